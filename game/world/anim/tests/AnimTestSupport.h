// A small world for the animation's tests: the collision test world with
// the 3D forum's groups "Globals/Anims" under its root (handed to the
// display host as the world root), node actors with small models, the
// engine's reports and the readers' status lines recorded, and a scratch
// folder as the working directory for the 3DA files a test writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxModel.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/base/tests/MapFileTestSupport.h"
#include "game/base/tests/StatusLineRecording.h"
#include "game/world/anim/QV3DAnim.h"
#include "game/world/collision/tests/CollisionTestSupport.h"
#include "game/world/scene/ActorBinding.h"
#include "platform/FileSystem.h"

namespace animtest {

using Lines = std::vector<std::string>;

using statustest::StatusLines;
inline Lines& Reports()
{
    static Lines lines;
    return lines;
}

// One 4x3 matrix, row by row, translation last.
using Matrix = std::array<float, 12>;

inline Matrix Translation(float x, float y, float z) { return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z}; }

inline bool Same(const vx_matrix34& m, const Matrix& e)
{
    for (int k = 0; k < 12; ++k)
        if (m.m[k / 3][k % 3] != e[static_cast<std::size_t>(k)]) return false;
    return true;
}

// Little-endian 32-bit words, as the binary form stores them.
inline void PutWord(std::string& out, std::uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        out.push_back(static_cast<char>(v >> (8 * b) & 0xFF));
}
inline void PutFloat(std::string& out, float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutWord(out, bits);
}

// The binary form: magic line, counts, separator, names, frame-major
// matrices (frames x names).
inline std::string BinaryForm(std::int32_t frames, const std::vector<std::string>& names,
                              const std::vector<std::vector<Matrix>>& matrices, char separator = '\n')
{
    std::string out = "PELORA_3DA_B_001\n";
    PutWord(out, static_cast<std::uint32_t>(frames));
    PutWord(out, static_cast<std::uint32_t>(names.size()));
    out.push_back(separator);
    for (const std::string& n : names)
        out += n + "\n";
    for (const auto& frame : matrices)
        for (const Matrix& m : frame)
            for (float f : m)
                PutFloat(out, f);
    return out;
}

// One transform line of the text forms.
inline std::string Transform(const std::string& name, const Matrix& m)
{
    std::string out = "transform \"" + name + "\"";
    char number[32];
    for (float f : m) {
        std::snprintf(number, sizeof number, " %g", static_cast<double>(f));
        out += number;
    }
    return out + "\n";
}

class AnimWorld : public colltest::CollisionWorld {
protected:
    void SetUp() override
    {
        CollisionWorld::SetUp();
        parts_.clear();
        partsMadeBy_ = ActorMaker::LevelScene;
        Reports().clear();
        previous_ = VxDiagHandlerSet(&handler_);
        statustest::RecordStatusLines();
        vx_actor* globals = Group("Globals", root_);
        anims_ = Group("Anims", globals);
        krHostSetRoot(reinterpret_cast<vx_object*>(root_));
        QVCallJournal::Clear();
        previousDir_ = platform::GetCurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory(folder_.path()));
    }
    void TearDown() override
    {
        platform::SetCurrentDirectory(previousDir_);
        krHostSetRoot(nullptr);
        statustest::StopRecordingStatusLines();
        VxDiagHandlerSet(previous_);
        CollisionWorld::TearDown();
    }

    vx_actor* Group(const char* name, vx_actor* parent)
    {
        vx_actor* a = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        a->identifier = VxResStrDup(a, name);
        VxActorAdd(parent, a);
        return a;
    }
    // A node actor with a one-triangle model (kept whole on update), made
    // by partsMadeBy_ (a file's piece the readers bind, as its loader marks
    // it).
    vx_actor* Part(const char* name, vx_actor* parent = nullptr)
    {
        vx_actor* a =
            Surface(name, {colltest::V3(0, 0, 0), colltest::V3(4, 0, 0), colltest::V3(0, 0, 4)}, {{0, 1, 2}}, parent);
        a->model->flags |= VX_MODF_UPDATEABLE;
        MarkMadeBy(&a, 1, partsMadeBy_);
        parts_.push_back(a);
        return a;
    }
    // Every part made so far made by maker instead, and the parts made
    // from now on.
    void PartsMadeBy(ActorMaker maker)
    {
        partsMadeBy_ = maker;
        MarkMadeBy(parts_.data(), static_cast<std::int32_t>(parts_.size()), maker);
    }
    void Write(const std::string& name, const std::string& bytes) const { folder_.write(name, bytes); }

    maptest::ScratchFolder folder_;
    vx_actor* anims_ = nullptr;
    // The level's scene files, unless a test says otherwise.
    ActorMaker partsMadeBy_ = ActorMaker::LevelScene;
    std::vector<vx_actor*> parts_;
    vx_diaghandler handler_{"anim test", [](const char* m) { Reports().emplace_back(m); },
                            [](const char* m) { Reports().emplace_back(m); }};
    vx_diaghandler* previous_ = nullptr;
    std::string previousDir_;
};

}  // namespace animtest
