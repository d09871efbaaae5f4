// The shell's production services: what the player reaches through them.
#include "game/shell/Wiring.h"

#include <gtest/gtest.h>

#include "engine/VxEngine.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/KrForum.h"
#include "framework/KrLoad.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "game/creatures/FollowCam.h"
#include "game/shell/GlobalProps.h"
#include "game/ui/QVMenu.h"
#include "game/ui/QVSelector.h"

namespace {

class WiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sched_.createStandardPhases();
        title_.scheduler = &sched_;
        theTitle = &title_;
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        kr3dInstallForums();
        saved_ = FollowCam::Services();
        WireGameServices();
    }
    void TearDown() override
    {
        FollowCam::SetServices(&saved_);
        krRTDeleteForums();
        for (KrRTForumEntry& entry : krRTForumTable)
            entry.creator = nullptr;
        krRT3dForumViewport = nullptr;
        krMediaTypeCreators[0] = krMediaTypeCreators[1] = nullptr;
        VxObjDbEnd();
        VxFwEnd();
        theTitle = nullptr;
    }
    static FollowCam* Make()
    {
        return new FollowCam({1, 2, 3}, {0, 0, 0, 1}, 0, 3, 1000, 1, 10, 0.5f, 0, 0.9f, 0.1f, 0, 2, 4, 2, 3, {0, 1, 0},
                             2, 1, 0, 1.5f, 3, 1.1f, 1, 0);
    }
    KrSched sched_{6, 16};
    KrTitleEnv title_{};
    FollowCamServices saved_;
};

TEST_F(WiringTest, ThePlayerReachesTheShellsMenuCrosshairAndCursorClip)
{
    const FollowCamServices& services = FollowCam::Services();
    EXPECT_EQ(services.enterCrosshairMode, &EnterCrosshairMode);
    EXPECT_EQ(services.clipCursorToGameWindow, &GlobalProps::ClipCursorToGameWindow);
    EXPECT_NE(services.openMenu, nullptr);
    EXPECT_NE(services.closeMenu, nullptr);
}

// With the shell's services the player opens the game's own menu at its
// main page in the menu level, and closes it when it goes; other levels
// enter crosshair mode.
TEST_F(WiringTest, TheGamesMenuOpensAtItsMainPageAndClosesWithThePlayer)
{
    FollowCam* hero = Make();
    hero->init();
    LeaveCrosshairMode();
    hero->StartIntoLevel(1);
    EXPECT_TRUE(Menu.IsOpen());
    EXPECT_EQ(Menu.GetPage(), QVMenu::MainPage);
    EXPECT_FALSE(IsCrosshairMode());
    delete hero;
    EXPECT_FALSE(Menu.IsOpen());

    hero = Make();
    hero->init();
    hero->StartIntoLevel(2);
    EXPECT_FALSE(Menu.IsOpen());
    EXPECT_TRUE(IsCrosshairMode());
    delete hero;
}

}  // namespace
