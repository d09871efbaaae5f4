// A player's deaths in the running demo, as a player meets them: level 2
// started from the menu, the key in the backpack, and four deaths by
// health a few steps from the start. Each death stops the game behind its
// picture, which says "Click to go on": keys held and pressed there (W, as
// a player who was walking, and SPACE) change nothing, and a click brings
// the player back at the level's start, where he stands until he moves.
// The fourth shows "gameover.pix" and its click starts a new game at the
// menu (level 1): four lives, an empty backpack, the game running, and no
// death left over; "New Game" then starts level 2 afresh.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/KrTitle.h"
#include "framework/math/KrVector.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/SceneManager.h"
#include "game/ui/QVBackpack.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

using demotest::CurrentLevel;

// What one death showed, and what its click left.
struct Death {
    bool deadPicture = false;
    bool gameOverPicture = false;
    bool pausedBehindThePicture = false;
    // After W held for a while, and after SPACE pressed and released.
    bool pictureAfterKeys = false;
    bool pausedAfterKeys = false;
    int statusAfterKeys = -1;
    // A few passes after the click.
    bool pictureAfterClick = true;
    bool paused = true;
    int level = -1;
    int lives = -1;
    int status = -1;
    int keysCarried = -1;
    bool menuOpen = false;
    KrVector3 where{};
};

struct Deaths {
    int passes = 0;
    int index = 0;
    int phase = 0;
    int at = 0;  // the pass the phase began
    Death seen[4];
    KrVector3 start{};
    // After the game over: the passes watched, and whether any showed a
    // death; then level 2 again from "New Game".
    bool diedAgain = false;
    std::int64_t clickAt = 0;
    int levelAfterNewGame = -1;
    int keysAfterNewGame = -1;
    bool done = false;
};
Deaths g_deaths;

bool PictureUp() { return FollowCam::PictureDeadTicket != nullptr || FollowCam::PictureGameOverTicket != nullptr; }

void Finish()
{
    g_deaths.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

enum Phase { Start, Kill, Picture, Keys, Click, After, GameOver, NewGame };

void WatchTheDeaths()
{
    Deaths& d = g_deaths;
    if (d.done || theHero == nullptr) return;
    ++d.passes;
    const int level = CurrentLevel();
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    const int since = d.passes - d.at;
    const auto next = [&d](int phase) {
        d.phase = phase;
        d.at = d.passes;
    };
    Death& death = d.seen[d.index < 4 ? d.index : 3];
    switch (d.phase) {
    case Start:
        if (level != 1 || d.passes < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        next(Kill);
        return;
    case Kill:
        // Past the 50 passes in which a resurrected player is unhurt.
        if (since < (d.index == 0 ? 5 : 60)) return;
        if (d.index == 0) {
            d.start = theHero->startingPosition;
            gameBackpack.AddItem("key", 1);
        }
        {
            KrVector3 aside = theHero->position + KrVector3{3.0f, 0.0f, 1.0f};
            KrRotation how = theHero->orientation;
            theHero->SetWhere(aside, how);
        }
        theHero->GotoHealth(0);
        next(Picture);
        return;
    case Picture:
        if (!PictureUp()) {
            if (since > 20) Finish();
            return;
        }
        death.deadPicture = FollowCam::PictureDeadTicket != nullptr;
        death.gameOverPicture = FollowCam::PictureGameOverTicket != nullptr;
        death.pausedBehindThePicture = processGamePaused == 1;
        // A player who was walking holds W on; then he presses SPACE.
        demotest::Key('W', true);
        next(Keys);
        return;
    case Keys:
        if (since == 10) demotest::Key('W', false);
        if (since == 14) platform::headless::QueueKey(win32::VK_SPACE, true, now + 10);
        if (since == 16) platform::headless::QueueKey(win32::VK_SPACE, false, now + 10);
        if (since == 18) demotest::Key('W', true);
        if (since < 22) return;
        death.pictureAfterKeys = PictureUp();
        death.pausedAfterKeys = processGamePaused == 1;
        death.statusAfterKeys = theHero->lifeStatus;
        // The click, with W still held: it is the click that counts.
        demotest::Key('W', false);
        demotest::Click(0);
        next(Click);
        return;
    case Click:
        if (since < 12) return;
        death.pictureAfterClick = PictureUp();
        death.paused = processGamePaused == 1;
        death.level = level;
        death.lives = theHero->lives;
        death.status = theHero->lifeStatus;
        death.keysCarried = gameBackpack.GetCount("key");
        death.menuOpen = processMenu.IsOpen();
        death.where = theHero->position;
        if (++d.index < 4) {
            next(Kill);
            return;
        }
        next(GameOver);
        return;
    case GameOver:
        // The menu level runs on; a key pressed there shows no death.
        if (since == 5) demotest::Key('W', true);
        if (since == 12) demotest::Key('W', false);
        if (PictureUp()) d.diedAgain = true;
        if (since < 30) return;
        // The menu's "New Game", clicked.
        if (!demotest::ClickNewGameOnceTheMenuIsUp(now, &d.clickAt)) return;
        next(NewGame);
        return;
    default:
        if (PictureUp()) d.diedAgain = true;
        if (level != 2 || since < 30) {
            if (since > 200) Finish();
            return;
        }
        d.levelAfterNewGame = level;
        d.keysAfterNewGame = gameBackpack.GetCount("key");
        Finish();
        return;
    }
}

TEST(DeathPlay, EachDeathWaitsForAClickAndTheFourthStartsANewGameAtTheMenu)
{
    demotest::DemoRootBoot boot("deathplay");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_deaths = Deaths{};
    boot.EachPass(WatchTheDeaths);

    EXPECT_EQ(boot.Run(60000), 0);
    ASSERT_TRUE(g_deaths.done) << "stopped in death " << g_deaths.index + 1 << ", phase " << g_deaths.phase;
    ASSERT_EQ(g_deaths.index, 4) << "no picture after death " << g_deaths.index + 1;
    EXPECT_EQ(g_deaths.start, KrVector3(-8.0f, 2.0f, 0.0f)) << "level 2's start (its CAMERAPROP)";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("death " + std::to_string(i + 1));
        const Death& death = g_deaths.seen[i];
        const bool last = i == 3;
        EXPECT_EQ(death.deadPicture, !last);
        EXPECT_EQ(death.gameOverPicture, last);
        EXPECT_TRUE(death.pausedBehindThePicture);
        EXPECT_TRUE(death.pictureAfterKeys) << "keys do not end the picture that asks for a click";
        EXPECT_TRUE(death.pausedAfterKeys);
        EXPECT_EQ(death.statusAfterKeys, enHERO_DEAD);
        EXPECT_FALSE(death.pictureAfterClick) << "a click ends it";
        EXPECT_FALSE(death.paused);
        EXPECT_EQ(death.level, last ? 1 : 2);
        EXPECT_EQ(death.lives, last ? 4 : 3 - i);
        if (!last) {
            EXPECT_EQ(death.status, enHERO_ALIVE);
            EXPECT_EQ(death.keysCarried, 1);
            EXPECT_EQ(death.where, g_deaths.start) << "back at the start, and standing";
        } else {
            EXPECT_EQ(death.keysCarried, 0) << "a new game starts with an empty backpack";
            EXPECT_TRUE(death.menuOpen) << "the new game starts at the menu";
        }
    }
    EXPECT_FALSE(g_deaths.diedAgain);
    EXPECT_EQ(g_deaths.levelAfterNewGame, 2);
    EXPECT_EQ(g_deaths.keysAfterNewGame, 0);
}

}  // namespace

namespace {

// A game left for the menu after a death (Escape, "Main Menu") and a new
// game from the menu's "New Game": the new game has its four lives again.
struct MenuAgain {
    int passes = 0;
    int step = 0;
    int at = 0;
    std::int64_t clickAt = 0;
    int livesBeforeTheMenu = -1;
    int levelOfTheMenu = -1;
    int livesInTheNewGame = -1;
    bool done = false;
};
MenuAgain g_again;

void FinishAgain()
{
    g_again.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

void WatchTheMenuAgain()
{
    MenuAgain& m = g_again;
    if (m.done || theHero == nullptr) return;
    ++m.passes;
    const int level = CurrentLevel();
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    const int since = m.passes - m.at;
    const auto next = [&m] {
        ++m.step;
        m.at = m.passes;
    };
    if (since > 300) return FinishAgain();
    switch (m.step) {
    case 0:
        if (level != 1 || !demotest::ClickNewGameOnceTheMenuIsUp(now, &m.clickAt)) return;
        next();
        return;
    case 1:
        if (level != 2 || since < 30) return;
        theHero->GotoHealth(0);
        next();
        return;
    case 2:
        if (!PictureUp()) return;
        demotest::Click(0);
        next();
        return;
    case 3:
        if (PictureUp() || processGamePaused != 0 || since < 10) return;
        m.livesBeforeTheMenu = theHero->lives;
        demotest::Key(27, true);
        next();
        return;
    case 4:
        if (since == 3) demotest::Key(27, false);
        if (since < 8) return;
        if (theHero->EscRorivire == nullptr || !demotest::ChooseOption('A', theHero->EscRorivire)) return FinishAgain();
        next();
        return;
    case 5:
        if (level != 1 || since < 10) return;
        m.levelOfTheMenu = level;
        if (!demotest::ClickNewGameOnceTheMenuIsUp(now, &m.clickAt)) return;
        next();
        return;
    default:
        if (level != 2 || since < 10) return;
        m.livesInTheNewGame = theHero->lives;
        FinishAgain();
        return;
    }
}

TEST(DeathPlay, ANewGameFromTheMenuHasFourLivesAgain)
{
    demotest::DemoRootBoot boot("deathmenu");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_again = MenuAgain{};
    boot.EachPass(WatchTheMenuAgain);
    EXPECT_EQ(boot.Run(60000), 0);
    ASSERT_TRUE(g_again.done) << "stopped at step " << g_again.step;
    EXPECT_EQ(g_again.livesBeforeTheMenu, 3) << "one life lost";
    EXPECT_EQ(g_again.levelOfTheMenu, 1);
    EXPECT_EQ(g_again.livesInTheNewGame, 4);
}

}  // namespace
