// The engine with a 3D forum (its "/camera" at the origin looking along -z
// and its "/Globals/Objects"), a scratch folder as the working folder, the
// status line recorded and the random numbers from their first seed.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/KrForum.h"
#include "framework/KrLoad.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/base/tests/StatusLineRecording.h"
#include "game/world/particles/QVParticleSystemManager.h"
#include "platform/CRuntime.h"
#include "platform/FileSystem.h"

namespace particletest {

using statustest::StatusLines;

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        kr3dInstallForums();
        forum_ = Kr3dForum::fromForum(krRTGetForum(krRT3dForumId));
        ASSERT_NE(forum_, nullptr);
        camera_ = VxActorSearch(forum_->root, "/camera");
        ASSERT_NE(camera_, nullptr);
        camera_->t.type = VX_TRANSFORM_MATRIX34;
        VxMatrix34Identity(&camera_->t.t.mat);
        statustest::RecordStatusLines();
        QVCallJournal::Clear();
        crt::srand(1);

        dir_ = std::filesystem::temp_directory_path() / ("particle-tests-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        previousDir_ = platform::GetCurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory(dir_.string()));
    }
    void TearDown() override
    {
        QVParticleSystemManager::Destroy();
        statustest::StopRecordingStatusLines();
        krRTDeleteForums();
        for (KrRTForumEntry& entry : krRTForumTable)
            entry.creator = nullptr;
        krRT3dForumViewport = nullptr;
        krMediaTypeCreators[0] = krMediaTypeCreators[1] = nullptr;
        krHostSetRoot(nullptr);
        VxObjDbEnd();
        VxFwEnd();
        if (!previousDir_.empty()) platform::SetCurrentDirectory(previousDir_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Writes a file of that text (bytes as given) in the working folder.
    void Write(const char* name, const std::string& text) const
    {
        std::ofstream out(dir_ / name, std::ios::binary);
        out << text;
    }

    Kr3dForum* forum_ = nullptr;
    vx_actor* camera_ = nullptr;
    std::filesystem::path dir_;
    std::string previousDir_;
};

// The demo's gem sparkle, as the generator writes it.
inline constexpr const char* SparkleText =
    "version1.0 sparkle\n"
    "0 6.2831855 1.2 0.35 0.02 0.01\n"
    "40 2 2 30 15\n"
    "1 0.85 0.4 0 0.1 0.2 0.6 0.3 0.1 0.1 0.1 0.1 0 -0.0005 0\n"
    "NULL NULL\n";

}  // namespace particletest
