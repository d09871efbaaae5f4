// A 3D forum on the headless display with a game root whose media an
// effect loads from, for the tests of the snow and the fire: the working
// folder is the root's data/, the media files are written by the test,
// and the virtual clock moves only when the test advances it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/pixelmap/VxMemPixelmap.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "platform/CRuntime.h"
#include "platform/FileSystem.h"
#include "platform/backend/HeadlessBackend.h"

namespace effecttest {

class EffectMediaTest : public krtest::BackBufferTest {
protected:
    void SetUp() override
    {
        BackBufferTest::SetUp();
        forum = krtest::Install3dForum(1.0f);
        ASSERT_NE(forum, nullptr);
        root_ = std::filesystem::temp_directory_path() / ("effect-tests-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "data");
        std::filesystem::create_directories(root_ / "media");
        previousDir_ = platform::GetCurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory((root_ / "data").string()));
        platform::headless::SetClockStep(0);
    }
    void TearDown() override
    {
        platform::headless::SetClockStep(1000);
        krtest::Remove3dForums();
        krHostSetRoot(nullptr);
        if (!previousDir_.empty()) platform::SetCurrentDirectory(previousDir_);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
        BackBufferTest::TearDown();
    }

    std::string Media(const char* name) const { return (root_ / "media" / name).string(); }

    void WriteMaterial(const char* file, const char* name)
    {
        vx_material* material = VxMaterialAllocate(name);
        ASSERT_EQ(VxMaterialSave(Media(file).c_str(), material), 1u);
        VxMaterialFree(material);
    }
    void WriteTexture(const char* file, const char* name)
    {
        vx_pixelmap* map = VxMemPixelmapCreate(VX_PMT_INDEX_8, 2, 2, nullptr, 0, 2);
        map->identifier = VxResStrDup(map, name);
        ASSERT_EQ(VxPixelmapSave(Media(file).c_str(), map), 1u);
        VxPixelmapFree(map);
    }
    // A square of side 1 about its origin.
    void WriteModel(const char* file, const char* name)
    {
        vx_model* model = VxModelAllocate(name, 4, 2);
        const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (int i = 0; i < 4; ++i)
            model->vertices[i].p = vx_vector3{{corners[i][0], corners[i][1], 0.0f}};
        const vx_uint16 faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int f = 0; f < 2; ++f)
            for (int k = 0; k < 3; ++k)
                model->faces[f].vertices[k] = faces[f][k];
        ASSERT_EQ(VxModelSave(Media(file).c_str(), model), 1u);
        VxModelFree(model);
    }

    // The game-logic phase after the given milliseconds of the clock.
    void Pass(unsigned milliseconds)
    {
        platform::headless::AdvanceClock(milliseconds);
        title.scheduler->runPhase(krTheActorPhase);
    }
    int TasksTagged(const void* tag) const
    {
        int n = 0;
        for (KrSchedItem* item = krTheActorPhase->next; item != nullptr; item = item->next)
            if (item->tag == tag) ++n;
        return n;
    }
    int ObjectsChildren() const
    {
        int n = 0;
        for (vx_simple_node* node = forum->objects->children.head; node != nullptr; node = node->next)
            ++n;
        return n;
    }
    static vx_vector3 Where(const vx_actor* actor)
    {
        const vx_matrix34& m = actor->t.t.mat;
        return vx_vector3{{m.m[3][0], m.m[3][1], m.m[3][2]}};
    }

    Kr3dForum* forum = nullptr;

private:
    std::filesystem::path root_;
    std::string previousDir_;
};

// Seeds the runtime's generator with the first seed from 1 on that the
// test accepts: accept replays the draws from a freshly seeded generator.
template <typename Accept>
unsigned SeedWhere(Accept accept)
{
    for (unsigned seed = 1;; ++seed) {
        crt::srand(seed);
        if (accept()) {
            crt::srand(seed);
            return seed;
        }
    }
}

}  // namespace effecttest
