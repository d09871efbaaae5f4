// The sky: the backdrop it makes with the image manager, its material's
// scale and flag, the scrolling by the player's mouse movement, and Stop.
#include "game/world/effects/QVSky.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrSched.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "game/base/QVScreenSpec.h"
#include "game/media/QVDirectInput.h"
#include "game/ui/QVImageGeometryPixelMap.h"
#include "game/ui/QVImageManager.h"
#include "platform/FileSystem.h"

namespace {

class QVSkyTest : public krtest::BackBufferTest {
protected:
    void SetUp() override
    {
        BackBufferTest::SetUp();
        if (HasFatalFailure()) return;
        // The sky's picture, in the folder the game reads from.
        folder_ = std::filesystem::temp_directory_path() / ("qvsky-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        previous_ = platform::GetCurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory(folder_.string()));
        vx_pixelmap* picture = VxPixelmapAllocate(back->type, 8, 8, nullptr, 0);
        ASSERT_NE(picture, nullptr);
        VxPixelmapFill(picture, 0x1234);
        ASSERT_EQ(VxPixelmapSave(QVSky::Picture, picture), 1u);
        VxPixelmapFree(picture);
        ASSERT_NE(krtest::Install3dForum(1.25f), nullptr);
        processScreenSpec.SetPixelMap(nullptr);
        QVImageManagerOpen(nullptr);
        processDirectInput.motionX = processDirectInput.motionY = 0;
    }
    void TearDown() override
    {
        QVSky::Level().Stop();
        processDirectInput.motionX = processDirectInput.motionY = 0;
        QVImageManagerClose();
        processScreenSpec.SetPixelMap(nullptr);
        krtest::Remove3dForums();
        if (!previous_.empty()) platform::SetCurrentDirectory(previous_);
        std::filesystem::remove_all(folder_);
        BackBufferTest::TearDown();
    }
    int Tasks() const
    {
        int n = 0;
        for (KrSchedItem* item = krTheActorPhase->next; item != nullptr; item = item->next)
            if (item->tag == &QVSky::Level()) ++n;
        return n;
    }
    void Pass() { title.scheduler->runPhase(krTheActorPhase); }
    static float U() { return QVSky::Level().Material()->map_transform.m[2][0]; }
    static float V() { return QVSky::Level().Material()->map_transform.m[2][1]; }

    std::filesystem::path folder_;
    std::string previous_;
};

TEST_F(QVSkyTest, InitMakesAHalfScaleBackdropOverTheScreenAndSchedulesTheScroll)
{
    QVSky::Level().Init();
    ASSERT_NE(QVSky::Level().Ticket(), nullptr);
    auto* quad = dynamic_cast<QVImageGeometryPixelMap*>(processImageManager.GetImage(QVSky::Level().Ticket()));
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->GetRight(), QVSky::Width);
    EXPECT_EQ(quad->GetBottom(), QVSky::Height);
    ASSERT_NE(QVSky::Level().Material(), nullptr);
    EXPECT_EQ(QVSky::Level().Material(), quad->GetMaterial());
    // The backdrop's flags, and the sky's own.
    EXPECT_EQ(QVSky::Level().Material()->flags,
              QVImageGeometryPixelMap::BackdropMaterialFlags | QVSky::SkyMaterialFlag);
    EXPECT_EQ(QVSky::Level().Material()->flags, 0x820800u);
    const vx_matrix23& m = QVSky::Level().Material()->map_transform;
    EXPECT_FLOAT_EQ(m.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(m.m[1][1], 0.5f);
    EXPECT_EQ(Tasks(), 1);
}

// Each pass: u from 1 (when not above 0) plus dx / 200, v minus dy / 200,
// with dx and dy the pass's mouse movement as the view takes it (twice the
// counts the input reader read, y upward).
TEST_F(QVSkyTest, ThePlayersMouseMovementScrollsTheSky)
{
    QVSky::Level().Init();
    ASSERT_NE(QVSky::Level().Material(), nullptr);
    struct Case {
        long x, y;  // the reader's counts
        float u, v;
    };
    const Case cases[] = {
        {10, 20, 1.1f, 1.2f},   {0, 0, 1.1f, 1.2f},      {-20, -10, 0.9f, 1.1f},
        {-200, 0, -1.1f, 1.1f}, {50, -250, 1.5f, -1.4f},  // u started again from 1; so does v next
        {0, 0, 1.5f, 1.0f},
    };
    for (const Case& c : cases) {
        processDirectInput.motionX = c.x;
        processDirectInput.motionY = c.y;
        Pass();
        EXPECT_NEAR(U(), c.u, 1e-5) << c.x << " " << c.y;
        EXPECT_NEAR(V(), c.v, 1e-5) << c.x << " " << c.y;
    }
}

TEST_F(QVSkyTest, StopEndsTheScrollAndLeavesTheBackdrop)
{
    QVSky::Level().Init();
    ASSERT_NE(QVSky::Level().Material(), nullptr);
    QVSky::Level().Stop();
    EXPECT_EQ(Tasks(), 0);
    EXPECT_NE(processImageManager.GetImage(QVSky::Level().Ticket()), nullptr);
    processDirectInput.motionX = 25;
    Pass();
    EXPECT_EQ(U(), 0.0f);
}

// Without the image manager there is no backdrop, and so no sky.
TEST_F(QVSkyTest, WithoutABackdropThereIsNoSky)
{
    QVImageManagerClose();
    QVSky::Level().Init();
    EXPECT_EQ(QVSky::Level().Ticket(), nullptr);
    EXPECT_EQ(QVSky::Level().Material(), nullptr);
    EXPECT_EQ(Tasks(), 0);
}

}  // namespace
