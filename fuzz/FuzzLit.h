// What the two Lit file harnesses share: the level's models the seeds name
// ("hall", "room" and the faceless "bare"), and one run that writes the
// input after the version's magic as a Lit file and applies it. The models
// keep their sizes and faces, and whatever the file holds, the reading
// ends (no hang) without touching memory past a model's vertices.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/QVStatus.h"
#include "game/world/effects/QVPreLight.h"
#include "platform/Debug.h"

namespace fuzzlit {

struct Shape {
    const char* name;
    int vertices, faces;
};
constexpr Shape Shapes[] = {{"hall", 4, 2}, {"room", 3, 1}, {"bare", 2, 0}};

inline void IgnoreStatus(const char*) {}

inline void Run(const char* magic, const std::uint8_t* data, std::size_t size)
{
    std::string bytes = std::string(magic) + "\n";
    bytes.append(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::ScratchPath("level.lit");
    fuzz::WriteFile(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    QVPreLight prelight;
    prelight.ApplyLitFile(path.c_str());
    // A missing model's trace goes with the run, so that the kept trace
    // log does not count as a run's leak.
    platform::ClearTraceLog();
    for (const Shape& s : Shapes) {
        vx_model* model = VxModelFind(s.name);
        if (model == nullptr || model->nvertices != s.vertices || model->nfaces != s.faces)
            fuzz::Broken("a model changed its shape");
    }
}

inline void Initialize(const char* name)
{
    fuzz::PrivateSettings(name);
    fuzz::QuietDiagnostics();
    if (VxBegin() != VX_OK) fuzz::Broken("engine begin failed");
    std::atexit([] { VxEnd(); });
    Status.SetRecorder(&IgnoreStatus);
    vx_material* material = VxMaterialAllocate("stone");
    VxMaterialAdd(material);
    for (const Shape& s : Shapes) {
        vx_model* model = VxModelAllocate(s.name, s.vertices, s.faces);
        model->flags |= VX_MODF_UPDATEABLE;
        for (int f = 0; f < s.faces; ++f) {
            model->faces[f].material = material;
            for (int c = 0; c < 3; ++c)
                model->faces[f].vertices[c] = static_cast<vx_uint16>((f + c) % s.vertices);
        }
        VxModelAdd(model);
    }
}

}  // namespace fuzzlit
