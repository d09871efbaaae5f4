// What the flip-book tests share: the engine begun and the 3D forum made
// (its root holding "Globals" with "Anims"), a private folder for the
// model files the tests write with the engine's writer, and recorders of
// the status lines and the engine's warnings.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/KrForum.h"
#include "framework/KrLoad.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVStatus.h"
#include "game/base/tests/StatusLineRecording.h"
#include "game/world/anim/Vta.h"
#include "game/world/scene/ActorBinding.h"

namespace vtatest {

using statustest::StatusLines;

inline std::vector<std::string>& Warnings()
{
    static std::vector<std::string> lines;
    return lines;
}

class FlipBookWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        kr3dInstallForums();
        forum_ = Kr3dForum::fromForum(krRTGetForum(krRT3dForumId));
        ASSERT_NE(forum_, nullptr);
        ASSERT_NE(forum_->anims, nullptr);
        Warnings().clear();
        diag_.identifier = "flip-book tests";
        diag_.warning = [](const char* m) { Warnings().emplace_back(m); };
        diag_.failure = [](const char* m) { Warnings().emplace_back(m); };
        previousDiag_ = VxDiagHandlerSet(&diag_);
        statustest::RecordStatusLines();
        // Short paths: the engine's warning cuts its text at 127 characters.
        static int run = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("vta-" + std::to_string(::getpid()) + "-" + std::to_string(++run));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override
    {
        statustest::StopRecordingStatusLines();
        VxDiagHandlerSet(previousDiag_);
        krRTDeleteForums();
        for (KrRTForumEntry& entry : krRTForumTable)
            entry.creator = nullptr;
        krRT3dForumViewport = nullptr;
        krMediaTypeCreators[0] = krMediaTypeCreators[1] = nullptr;
        krHostSetRoot(nullptr);
        VxObjDbEnd();
        VxFwEnd();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string Path(const std::string& file) const { return (dir_ / file).string(); }

    // An engine model file of one small model per name, in order; model i
    // is a triangle at x = i. Returns the file's path.
    std::string WriteFrames(const std::string& file, const std::vector<std::string>& names)
    {
        std::vector<vx_model*> models;
        for (std::size_t i = 0; i < names.size(); ++i) {
            vx_model* m = VxModelAllocate(names[i].c_str(), 3, 1);
            const float x = static_cast<float>(i);
            m->vertices[0].p = vx_vector3{{x, 0.0f, 0.0f}};
            m->vertices[1].p = vx_vector3{{x, 1.0f, 0.0f}};
            m->vertices[2].p = vx_vector3{{x, 0.0f, 1.0f}};
            m->faces[0].vertices[0] = 0;
            m->faces[0].vertices[1] = 1;
            m->faces[0].vertices[2] = 2;
            models.push_back(m);
        }
        const std::string path = Path(file);
        EXPECT_EQ(VxModelSaveMany(path.c_str(), models.data(), static_cast<vx_uint16>(models.size())),
                  static_cast<vx_uint32>(models.size()));
        for (vx_model* m : models)
            VxModelFree(m);
        return path;
    }

    // "<actor><suffix><n>" names, the suffix and number making the 8
    // characters a frame adds to its actor's name ("door" -> "door_frm0001").
    static std::vector<std::string> FrameNames(const std::string& actor, int count, const char* suffix = "_frm")
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "%04d", i);
            names.push_back(actor + suffix + number);
        }
        return names;
    }

    std::string WriteText(const std::string& file, const std::string& text)
    {
        const std::string path = Path(file);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f != nullptr) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return path;
    }

    // A model actor named `name` under `parent` (the forum's root when
    // null), showing a model of its own, made by maker (a piece of the
    // level's scene unless said otherwise, as the fixed element marks it).
    vx_actor* Actor(const char* name, vx_actor* parent = nullptr, ActorMaker maker = ActorMaker::LevelScene)
    {
        vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        actor->identifier = VxResStrDup(actor, name);
        MarkMadeBy(&actor, 1, maker);
        actor->model = VxModelAllocate("own shape", 3, 1);
        VxActorAdd(parent != nullptr ? parent : forum_->root, actor);
        return actor;
    }

    // The index of the model the flip-book's actor shows in its models
    // array; -1 for a model not of the array (or no actor).
    static int Shown(const Vta& vta)
    {
        if (vta.actor == nullptr) return -1;
        for (int i = 0; i < vta.modelSlots; ++i)
            if (vta.models[i] != nullptr && vta.models[i] == vta.actor->model) return i;
        return -1;
    }

    static const char* ModelName(const Vta& vta, int frame)
    {
        vx_model* m = vta.models[frame];
        return m != nullptr && m->identifier != nullptr ? m->identifier : "(none)";
    }

    Kr3dForum* forum_ = nullptr;
    vx_diaghandler diag_{};
    vx_diaghandler* previousDiag_ = nullptr;
    std::filesystem::path dir_;
};

}  // namespace vtatest
