// Scene media lists: the input is the list text ("kind,file,..."). The
// files it may name, "t", "m", "g" and "a" in the scratch folder, hold the
// same bytes, so the registry loaders also read whatever the list is. The
// reader must stop at 255 pairs, keep its arrays null-terminated and free
// everything with the reference.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/VxLevelBudget.h"
#include "engine/core/VxTypes.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/forum3d/Kr3dMediaRef.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input is a level of its own, with the level's memory budget whole.
    VxLevelBudgetNewLevel();
    static bool begun = false;
    if (!begun) {
        fuzz::PrivateSettings("media_list");
        fuzz::QuietDiagnostics();
        if (VxBegin() != VX_OK) fuzz::Broken("engine begin failed");
        std::atexit([] { VxEnd(); });
        begun = true;
    }
    for (const char* name : {"t", "m", "g", "a"})
        fuzz::WriteFile(fuzz::ScratchPath(name), data, size);
    // Bare names in the list are found in the scratch folder.
    std::string list(reinterpret_cast<const char*>(data), size);
    list = list.c_str();  // up to the first NUL
    const std::string resolved = fuzz::ScratchMediaList(list);
    auto* ref = new Kr3dSceneGraphMediaRef;
    vx_actor** actors = kr3dReadSceneMedia(ref, resolved.c_str());
    if (actors) {
        int n = 0;
        while (actors[n])
            ++n;
        if (n != ref->actorCount) fuzz::Broken("actor count differs from the array");
    }
    delete ref;
    return 0;
}
