// The player: its pose, start pose, collision body, life status, tasks,
// mouse movement, deaths and script variables.
#include "game/creatures/FollowCam.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/core/VxDiag.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrForum.h"
#include "framework/KrKeyboardPoll.h"
#include "framework/KrLoad.h"
#include "framework/KrMemory.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "game/base/GameLevel.h"
#include "game/base/KeyBindings.h"
#include "game/base/PlayerPlace.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QvText.h"
#include "game/creatures/CreatureClock.h"
#include "game/gem/Gem.h"
#include "game/gem/GemVariables.h"
#include "game/media/QVDirectInput.h"
#include "game/ui/QVBackpack.h"
#include "game/ui/QVImageManager.h"
#include "game/ui/QVImageRectBase.h"
#include "game/ui/QVSelector.h"
#include "game/ui/Rorivire.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/effects/ColourTables.h"
#include "game/world/scene/CntrlpanMap.h"
#include "game/world/scene/QVFlowField.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/tests/WindowTestSupport.h"

namespace {

class FollowCamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sched_.createStandardPhases();
        title_.scheduler = &sched_;
        theTitle = &title_;
        QVCallJournal::Clear();
    }
    void TearDown() override
    {
        theTitle = nullptr;
        GameLevel::Set(GameLevel::First);
    }
    static FollowCam* Make()
    {
        return new FollowCam({1, 2, 3}, {0, 0, 0, 1}, 0, 3, 1000, 1, 10, 0.5f, 0, 0.9f, 0.1f, 0, 2, 4, 2, 3, {0, 1, 0},
                             2, 1, 0, 1.5f, 3, 1.1f, 1, 0);
    }
    int Tasks(KrSchedPhase* phase, const void* tag) const
    {
        int n = 0;
        for (KrSchedItem* i = phase->next; i; i = i->next)
            if (i->tag == tag) ++n;
        return n;
    }
    KrSched sched_{6, 16};
    KrTitleEnv title_{};
};

TEST_F(FollowCamTest, KeepsTheStartAndRefreshesTheCollisionBody)
{
    FollowCam* hero = Make();
    EXPECT_EQ(theHero, hero);
    hero->init();
    EXPECT_EQ(hero->lives, 4);
    EXPECT_FLOAT_EQ(hero->collisionObj->GetRadius(), 2.0f);
    EXPECT_EQ(Tasks(krTheActorPhase, hero), 1);
    EXPECT_EQ(Tasks(krTheCameraPhase, hero), 1);

    hero->setStartPos({5, 6, 7}, {0, 1, 0, 0});
    EXPECT_FLOAT_EQ(hero->position.x, 1.0f);
    hero->GoToStart();
    EXPECT_FLOAT_EQ(hero->position.z, 7.0f);
    EXPECT_FLOAT_EQ(hero->orientation.y, 1.0f);

    KrVector3 where{-1, -2, -3};
    KrRotation how{0, 0, 0, 1};
    hero->SetWhere(where, how);
    EXPECT_FLOAT_EQ(hero->collisionObj->GetPosition().y, -2.0f);
    delete hero;
    EXPECT_EQ(theHero, nullptr);
    EXPECT_EQ(Tasks(krTheActorPhase, hero), 0);
}

// The player's place is one thing, the player's own position: the
// creatures' view (posOfHero) and the lower levels' (PlayerPlace) point at
// it while the player lives and at nothing after.
TEST_F(FollowCamTest, ThePlayersPlaceHasOneOwnerAndTwoViews)
{
    FollowCam* hero = Make();
    ASSERT_NE(posOfHero, nullptr);
    EXPECT_EQ(posOfHero->position, &hero->position);
    EXPECT_EQ(PlayerPlace::Tracked(), &hero->position);
    KrVector3 where{3, 4, 5};
    KrRotation how{0, 0, 0, 1};
    hero->SetWhere(where, how);
    KrVector3 place{};
    ASSERT_TRUE(PlayerPlace::Get(place));
    EXPECT_EQ(place, KrVector3(3, 4, 5));
    EXPECT_EQ(*posOfHero->position, KrVector3(3, 4, 5));
    delete hero;
    EXPECT_EQ(posOfHero, nullptr);
    EXPECT_EQ(PlayerPlace::Tracked(), nullptr);
}

// The player is the being with GameObjID 0; its body has no radius until
// init gives it 2, and goes to the game's collision engine when there is
// one. It starts standing, with no head room known.
TEST_F(FollowCamTest, ThePlayersBodyAndDuckingState)
{
    QV3DCollDispatch engine;
    processCollDispatch = &engine;
    FollowCam* hero = Make();
    EXPECT_EQ(hero->GetGameObjID(), 0);
    EXPECT_EQ(hero->Health(), 100);
    EXPECT_EQ(hero->fellToDeath, 0);
    EXPECT_EQ(hero->deadlineFrame, 0);
    // Until it first enters a level the player is suspended.
    EXPECT_EQ(hero->lifeStatus, enHERO_SUSPENDED);
    ASSERT_EQ(engine.MoverCount(), 1);
    EXPECT_EQ(engine.MoverAt(0), hero->collisionObj);
    EXPECT_TRUE(hero->collisionObj->IsPlayers());
    EXPECT_EQ(hero->collisionObj->GetOwner(), static_cast<HobbinsObj*>(hero));
    EXPECT_EQ(hero->collisionObj->extra, 1.6f);
    EXPECT_EQ(hero->collisionObj->GetRadius(), 0.0f);
    hero->init();
    EXPECT_EQ(hero->collisionObj->GetRadius(), 2.0f);

    EXPECT_EQ(hero->GetDuckingState(), 0);
    EXPECT_FALSE(hero->okToStandUp);
    hero->ducking = 1;
    EXPECT_EQ(hero->GetDuckingState(), 1);
    hero->SetOKToStandUp(true);
    EXPECT_TRUE(hero->okToStandUp);
    delete hero;
    EXPECT_EQ(engine.MoverCount(), 0);
    processCollDispatch = nullptr;
}

// A landing levels the view from any look; a projectile's hit leaves the
// avatar as it was (its damage goes through the statistics).
TEST_F(FollowCamTest, ALandingLevelsTheViewAndAHitChangesNothing)
{
    FollowCam* hero = Make();
    for (const float look : {1.5f, -1.5f, 0.25f, 0.0f}) {
        hero->ActualUpLooking = look;
        hero->HitByProjectile(static_cast<GameObjID>(7));
        EXPECT_EQ(hero->ActualUpLooking, look);
        EXPECT_EQ(hero->Health(), 100);
        hero->StraightenOutWithLanding();
        EXPECT_EQ(hero->ActualUpLooking, 0.0f) << look;
    }
    delete hero;
}

TEST_F(FollowCamTest, HibernationSuspendsAndRemovesTheTasks)
{
    FollowCam* hero = Make();
    hero->init();
    hero->Hibernate();
    EXPECT_EQ(hero->lifeStatus, enHERO_SUSPENDED);
    EXPECT_EQ(Tasks(krTheActorPhase, hero), 0);
    EXPECT_EQ(Tasks(krTheCameraPhase, hero), 0);
    hero->deHibernate();
    EXPECT_EQ(hero->lifeStatus, enHERO_ALIVE);
    EXPECT_EQ(Tasks(krTheActorPhase, hero), 1);
    EXPECT_EQ(Tasks(krTheCameraPhase, hero), 1);
    delete hero;
}

// Waking a player that is awake (a chat panel closing without one having
// opened) must not schedule its tasks a second time.
TEST_F(FollowCamTest, WakingAnAwakePlayerKeepsOneTaskEach)
{
    FollowCam* hero = Make();
    hero->init();
    for (int i = 0; i < 3; ++i) {
        hero->deHibernate();
        EXPECT_EQ(Tasks(krTheActorPhase, hero), 1) << "call " << i;
        EXPECT_EQ(Tasks(krTheCameraPhase, hero), 1) << "call " << i;
    }
    hero->Hibernate();
    hero->deHibernate();
    EXPECT_EQ(Tasks(krTheActorPhase, hero), 1);
    EXPECT_EQ(Tasks(krTheCameraPhase, hero), 1);
    // The game-logic task comes first, as init inserted it.
    ASSERT_NE(krTheActorPhase->next, nullptr);
    EXPECT_EQ(krTheActorPhase->next->tag, hero);
    delete hero;
}

// A script sees the player's HEALTH, SOCIAL and Money and changes them;
// HEALTH is set as a whole number. Binding again does not double the
// bindings, and once the player is gone no binding is left.
TEST_F(FollowCamTest, TheScriptVariablesAreThePlayers)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "followcam-variables.gem";
    std::ofstream(file) << "WHEN LOADING BEGIN\nDEFINE SeenHealth HEALTH\nDEFINE HEALTH 42.9\n"
                           "DEFINE SOCIAL SOCIAL-10\nDEFINE Money Money+250\nEND\n";
    FollowCam* hero = Make();
    hero->init();
    hero->StartIntoLevel(2);
    FollowCam::initGEMVars();
    ASSERT_TRUE(GameEngine.AddEntriesFromFile(GEM::Global, file.c_str()));
    GameEngine.Loading();
    EXPECT_EQ(hero->Health(), 42);
    EXPECT_EQ(hero->TransferSocial, 90.0f);
    EXPECT_EQ(hero->money, 250.0f);
    const GEM::Variable* seen = GameEngine.GetVariable(GEM::Grammar::Letters("SeenHealth"));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Float, 100.0f);
    delete hero;
    // Without a player the variables are the script's own.
    GameEngine.Loading();
    const GEM::Variable* money = GameEngine.GetVariable(GEM::Grammar::Letters("Money"));
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->Float, 500.0f);
    GameEngine.Destroy();
    std::filesystem::remove(file);
}

// The panels' callbacks hand the identifier's first letter to the one
// player; with none they answer that the panel is done.
TEST_F(FollowCamTest, ThePanelCallbacksAskTheOnePlayer)
{
    EXPECT_TRUE(NotifyPlayerOfItemChoice("A"));
    EXPECT_TRUE(NotifyPlayerOfEscChoice("B"));
    EXPECT_EQ(title_.quit, 0);
    FollowCam* hero = Make();
    ASSERT_EQ(theHero, hero);
    // Not choosing an item, the item panel's letter is not taken.
    EXPECT_FALSE(NotifyPlayerOfItemChoice("Ax"));
    EXPECT_TRUE(NotifyPlayerOfEscChoice("Cx"));
    EXPECT_EQ(title_.quit, 0);
    EXPECT_TRUE(NotifyPlayerOfEscChoice("Bx"));
    EXPECT_EQ(title_.quit, 1);
    delete hero;
}

TEST_F(FollowCamTest, TakesTheMouseMovementAndAnswersThePanels)
{
    FollowCam* hero = Make();
    // Twice the motion, and screen downwards negative.
    hero->UpdateCursorPosition(-4, 9);
    EXPECT_EQ(hero->mouseDx, -8);
    EXPECT_EQ(hero->mouseDy, -18);
    EXPECT_TRUE(hero->EscRorivireMessage('C'));
    EXPECT_EQ(title_.quit, 0);
    // A new game of level 1; here the level table is empty, so the script
    // engine refuses it and nothing else changes.
    EXPECT_TRUE(hero->EscRorivireMessage('A'));
    EXPECT_EQ(title_.quit, 0);
    EXPECT_TRUE(hero->EscRorivireMessage('B'));
    EXPECT_EQ(title_.quit, 1);
    hero->ammunition[0] = 3;
    hero->FlushWeapons();
    EXPECT_EQ(hero->ammunition[0], 50);
    delete hero;
    const auto journal = QVCallJournal::Lines();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "FollowCam::UpdateCursorPosition -4 9"), journal.end());
}

// The player takes each read of the input reader once, at the start of its
// step, and drops the movement it has not used when the reader discards;
// a read made before the player was is not its.
TEST_F(FollowCamTest, TakesEachReadOfTheInputReaderOnceAndForgetsADiscard)
{
    QVDirectInput& reader = processDirectInput;
    const long x = reader.motionX, y = reader.motionY;
    const std::uint32_t reads = reader.motionReads, discards = reader.motionDiscards;
    reader.motionX = 40;
    ++reader.motionReads;
    reader.DiscardMotion();
    reader.motionX = 40;
    ++reader.motionReads;
    FollowCam* hero = Make();
    hero->mouseDxCarried = 5.0f;
    hero->TakeMouseMotion();
    EXPECT_EQ(hero->mouseDx, 0) << "a read from before the player";
    EXPECT_EQ(hero->mouseDxCarried, 5.0f) << "a discard from before the player";
    QVCallJournal::Clear();
    reader.motionX = 3;
    reader.motionY = -1;
    ++reader.motionReads;
    hero->TakeMouseMotion();
    EXPECT_EQ(hero->mouseDx, 6);
    EXPECT_EQ(hero->mouseDy, 2);
    hero->TakeMouseMotion();  // no new read: nothing taken again
    const auto journal = QVCallJournal::Lines();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "FollowCam::UpdateCursorPosition 3 -1"), 1);
    hero->mouseDxCarried = 5.0f;
    reader.DiscardMotion();  // no device: the movement is dropped and counted
    hero->TakeMouseMotion();
    EXPECT_EQ(hero->mouseDx, 0);
    EXPECT_EQ(hero->mouseDy, 0);
    EXPECT_EQ(hero->mouseDxCarried, 0.0f);
    reader.motionX = x;
    reader.motionY = y;
    reader.motionReads = reads;
    reader.motionDiscards = discards;
    delete hero;
}

// The player's camera in the 3D forum, the menu service it calls when it
// enters the menu level (here noting the page), and crosshair mode, which
// it enters in any other level.
class FollowCamViewTest : public FollowCamTest {
protected:
    void SetUp() override
    {
        FollowCamTest::SetUp();
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        kr3dInstallForums();
        saved_ = FollowCam::Services();
        FollowCamServices services;
        services.openMenu = &Opened;
        FollowCam::SetServices(&services);
        opened().clear();
        LeaveCrosshairMode();
    }
    void TearDown() override
    {
        EnterCrosshairMode();  // as the game starts
        FollowCam::SetServices(&saved_);
        krRTDeleteForums();
        for (KrRTForumEntry& entry : krRTForumTable)
            entry.creator = nullptr;
        krRT3dForumViewport = nullptr;
        krMediaTypeCreators[0] = krMediaTypeCreators[1] = nullptr;
        VxObjDbEnd();
        VxFwEnd();
        FollowCamTest::TearDown();
    }
    static void Opened(int page) { opened().push_back(page); }
    static std::vector<int>& opened()
    {
        static std::vector<int> pages;
        return pages;
    }
    // Where the forum's camera stands and which way it looks.
    static void Camera(KrVector3& where, KrVector3& looking)
    {
        KrForum* forum = krRTGetForum(krRT3dForumId);
        KrRotation how;
        ASSERT_EQ(kr3dGetPosition(forum, where), 0);
        ASSERT_EQ(kr3dGetRotation(forum, how), 0);
        how.rotateVector(KrVector3{0.0f, 0.0f, -1.0f}, looking);
    }
    FollowCamServices saved_;
};

TEST_F(FollowCamViewTest, TheCameraStandsAtTheStartAndFollowsThePose)
{
    FollowCam* hero = Make();
    ASSERT_NE(hero->forum, nullptr);
    hero->init();
    // A quarter turn about the up axis: looking along -x.
    const float s = std::sqrt(0.5f);
    hero->setStartPos({-5, 1.5f, 2}, {0, s, 0, s});
    hero->GoToStart();
    KrVector3 where, looking;
    Camera(where, looking);
    // The eyes are 5 units above the position.
    EXPECT_FLOAT_EQ(where.x, -5.0f);
    EXPECT_FLOAT_EQ(where.y, 6.5f);
    EXPECT_FLOAT_EQ(where.z, 2.0f);
    EXPECT_NEAR(looking.x, -1.0f, 1e-5);
    EXPECT_NEAR(looking.z, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(kr3dGetCameraYon(hero->forum), hero->farClipping);

    // A pose set elsewhere moves the camera, and so does the camera phase.
    KrVector3 there{1, 2, 3};
    KrRotation ahead{0, 0, 0, 1};
    hero->SetWhere(there, ahead);
    Camera(where, looking);
    EXPECT_FLOAT_EQ(where.z, 3.0f);
    EXPECT_NEAR(looking.z, -1.0f, 1e-5);
    hero->position = KrVector3{7, 8, 9};
    sched_.runPhase(krTheCameraPhase);
    Camera(where, looking);
    EXPECT_FLOAT_EQ(where.x, 7.0f);
    EXPECT_FLOAT_EQ(where.y, 13.0f);
    // Fully ducked, the eyes are at the position.
    hero->actualDucking = FollowCam::EyeHeight;
    sched_.runPhase(krTheCameraPhase);
    Camera(where, looking);
    EXPECT_FLOAT_EQ(where.y, 8.0f);
    hero->actualDucking = 0.0f;

    // Entering the level puts it back at the start, alive.
    EXPECT_EQ(hero->lifeStatus, enHERO_SUSPENDED);
    hero->StartIntoLevel(2);
    EXPECT_EQ(hero->lifeStatus, enHERO_ALIVE);
    Camera(where, looking);
    EXPECT_FLOAT_EQ(where.x, -5.0f);
    EXPECT_NEAR(looking.x, -1.0f, 1e-5);
    delete hero;
}

// Level 1 is the menu level: entering it opens the menu at its main page;
// other levels, and a level start without the shell's hook, open nothing.
TEST_F(FollowCamViewTest, TheMenuLevelOpensTheMenuAtItsMainPage)
{
    FollowCam* hero = Make();
    hero->init();
    const struct {
        int level;
        bool hooked;
        std::vector<int> pages;
    } cases[] = {{1, true, {0}}, {2, true, {}}, {0, true, {}}, {1, false, {}}};
    for (const auto& c : cases) {
        opened().clear();
        LeaveCrosshairMode();
        FollowCamServices services = FollowCam::Services();
        services.openMenu = c.hooked ? &Opened : nullptr;
        FollowCam::SetServices(&services);
        hero->StartIntoLevel(c.level);
        EXPECT_EQ(opened(), c.pages) << "level " << c.level << (c.hooked ? "" : " without the hook");
        EXPECT_EQ(IsCrosshairMode(), c.level != 1) << "level " << c.level;
    }
    delete hero;
}

// The camera step's look: up by ActualUpLooking about the player's own
// side axis, the left look dying away by thirds; SOCIAL clamped.
TEST_F(FollowCamViewTest, TheCameraLooksUpAndClampsSocial)
{
    FollowCam* hero = Make();
    hero->init();
    const float s = std::sqrt(0.5f);
    KrVector3 where{0, 0, 0};
    KrRotation facingMinusX{0, s, 0, s};
    hero->SetWhere(where, facingMinusX);
    hero->ActualUpLooking = 0.5f;
    hero->ActualLeftLooking = 9.0f;
    hero->TransferSocial = 130.0f;
    sched_.runPhase(krTheCameraPhase);
    KrVector3 eye, looking;
    Camera(eye, looking);
    EXPECT_FLOAT_EQ(eye.y, 5.0f);
    EXPECT_NEAR(looking.x, -std::cos(0.5f), 1e-5);
    EXPECT_NEAR(looking.y, std::sin(0.5f), 1e-5);
    EXPECT_NEAR(looking.z, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(hero->ActualLeftLooking, 3.0f);
    EXPECT_EQ(hero->TransferSocial, 100.0f);
    hero->TransferSocial = -4.0f;
    sched_.runPhase(krTheCameraPhase);
    EXPECT_FLOAT_EQ(hero->ActualLeftLooking, 1.0f);
    EXPECT_EQ(hero->TransferSocial, 0.0f);
    delete hero;
}

// Picking and the two menus: the player's own panels over images that note
// the panels' boxes (on a 100 by 100 screen) and their deletion, a picture
// under the mouse when a test points at it, the game's backpack, and a
// selector service that answers the test's hit; the script engine's events
// are counted by a script.
class FollowCamPickTest : public FollowCamViewTest {
protected:
    void SetUp() override
    {
        FollowCamViewTest::SetUp();
        noted() = Noted{};
        savedGem_ = GEM::Services();
        GEM::GameServices gem = savedGem_;
        GameLevel::Set(2);
        GEM::SetGameServices(&gem);
        screen_ = VxPixelmapAllocate(VX_PMT_RGB_565, 100, 100, nullptr, 0);
        ASSERT_NE(screen_, nullptr);
        processScreenSpec.SetPixelMap(screen_);
        const RorivireTestServices images = PanelImages();
        Rorivire::SetTestServices(&images);
        Rorivire::ResetShared();
        gameBackpack.Reset();
        ASSERT_TRUE(gameBackpack.AddItem("key", 1));

        script_ = std::filesystem::temp_directory_path() / ("followcam-pick-" + std::to_string(::getpid()) + ".gem");
        // Each event's value tells which came first.
        std::ofstream(script_) << "WHEN USE key DEFINE Used Applied+1\n"
                                  "WHEN MOUSEAPPLY key old_oak_door DEFINE Applied Used+1\n"
                                  "WHEN DROP key DEFINE Dropped 1\n";
        ASSERT_TRUE(GameEngine.AddEntriesFromFile(GEM::Global, script_.c_str()));
        krHostSetLeftButton(0);
        krHostSetRightButton(0);
    }
    void TearDown() override
    {
        krHostSetLeftButton(0);
        krHostSetRightButton(0);
        gameBackpack.Reset();
        Rorivire::SetTestServices(nullptr);
        Rorivire::ResetShared();
        processScreenSpec.SetPixelMap(nullptr);
        if (screen_ != nullptr) VxPixelmapFree(screen_);
        GameEngine.Destroy();
        std::filesystem::remove(script_);
        GEM::SetGameServices(&savedGem_);
        FollowCamViewTest::TearDown();
    }
    // The panels' images: a box or a picture each, its ticket the image
    // itself. A box's making and deletion go into the calls, with its place
    // in pixels.
    struct Image {
        std::string what;
        bool visible = true;
    };
    static Image* Of(RorivireTestServices::Ticket ticket) { return reinterpret_cast<Image*>(ticket); }
    static RorivireTestServices::Ticket Add(std::string what)
    {
        noted().images.push_back(Image{std::move(what)});
        return reinterpret_cast<RorivireTestServices::Ticket>(&noted().images.back());
    }
    static RorivireTestServices PanelImages()
    {
        RorivireTestServices links;
        links.createBox = [](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
            char line[64];
            std::snprintf(line, sizeof line, "box %d %d %d %d", l, t, r, b);
            noted().calls.push_back(line);
            return Add(line);
        };
        links.createBar = [](std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint32_t) {
            return Add("bar");
        };
        links.createPixelMap = [](const char* file, std::int32_t, std::int32_t) {
            return Add(std::string("picture ") + file);
        };
        links.deleteImage = [](RorivireTestServices::Ticket ticket) {
            if (Of(ticket)->what.rfind("box", 0) == 0) noted().calls.push_back("delete " + Of(ticket)->what);
        };
        links.showImage = [](RorivireTestServices::Ticket ticket, bool flag) { Of(ticket)->visible = flag; };
        links.imageVisible = [](RorivireTestServices::Ticket ticket) { return Of(ticket)->visible; };
        links.moveImage = [](RorivireTestServices::Ticket, std::int32_t, std::int32_t) {};
        links.setImageRight = [](RorivireTestServices::Ticket, std::int32_t) {};
        // Every image 10 pixels square at the origin: the pictures load.
        links.imageCoordinate = [](RorivireTestServices::Ticket, std::uint32_t selector) {
            const std::uint32_t edge = selector & 7u;
            return edge == QV_COORD_WIDTH || edge == QV_COORD_HEIGHT ? 10.0f : 0.0f;
        };
        links.mouseOverImage = [](RorivireTestServices::Ticket ticket) {
            return !noted().pointAt.empty() && Of(ticket)->what.find(noted().pointAt) != std::string::npos;
        };
        links.playSound = [](const char*) {};
        return links;
    }
    // A text's lines as a panel keeps them for its pages.
    static std::vector<std::string> Lines(const char* text)
    {
        std::vector<std::string> lines;
        std::string line;
        for (const char* c = text; *c != '\0'; ++c) {
            if (*c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += *c;
            }
        }
        if (!line.empty()) lines.push_back(line);
        return lines;
    }
    static std::vector<std::string> Reservoir(const Rorivire* panel)
    {
        std::vector<std::string> lines;
        if (panel == nullptr) return lines;
        for (auto* cell = panel->GetReservoir().GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
            lines.push_back(cell->GetItem());
        return lines;
    }
    static std::vector<std::string> InventoryMenu()
    {
        char* menu = gameBackpack.BuildInventoryMenu();
        std::vector<std::string> lines = Lines(menu);
        delete[] menu;
        return lines;
    }
    static float Variable(const char* name)
    {
        const GEM::Variable* v = GameEngine.GetVariable(GEM::Grammar::Letters(name));
        return v != nullptr ? v->Float : -1.0f;
    }
    // USE, MOUSEAPPLY and DROP: 1 for the first raised, 2 for the second.
    static std::vector<float> Events() { return {Variable("Used"), Variable("Applied"), Variable("Dropped")}; }
    static void ClearEvents()
    {
        for (const char* name : {"Used", "Applied", "Dropped"})
            GameEngine.SetVariable(GEM::Global, GEM::Grammar::Letters(name), 0.0f);
    }
    struct Noted {
        std::vector<std::string> calls;
        std::deque<Image> images;
        // What the mouse is over: the pictures whose description holds it.
        std::string pointAt;
    };
    static Noted& noted()
    {
        static Noted n;
        return n;
    }
    using Calls = std::vector<std::string>;
    std::filesystem::path script_;
    vx_pixelmap* screen_ = nullptr;
    GEM::GameServices savedGem_;
};

// The item panel's choices: an item, then use (USE before MOUSEAPPLY with
// the right-clicked object), drop (DROP, one unit fewer) or <none>; "<none>"
// in the item list closes it at once; any other letter on the second page
// repeats the previous choice.
TEST_F(FollowCamPickTest, TheItemPanelUsesOrDropsTheChosenItem)
{
    FollowCam* hero = Make();
    hero->init();
    const struct {
        const char* name;
        std::vector<char> letters;
        std::vector<bool> done;
        std::vector<float> events;  // Used, Applied, Dropped
        bool useOrDropPage;
        int keysLeft;
    } cases[] = {
        {"use", {'a', 'A'}, {false, true}, {1, 2, 0}, true, 1},
        {"drop", {'a', 'B'}, {false, true}, {0, 0, 1}, true, 0},
        {"another letter drops again", {'a', 'x'}, {false, true}, {0, 0, 1}, true, 0},
        {"none", {'a', 'C'}, {false, true}, {0, 0, 0}, true, 1},
        {"another letter does nothing again", {'a', 'Q'}, {false, true}, {0, 0, 0}, true, 1},
        {"<none> in the list", {'z'}, {true}, {0, 0, 0}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearEvents();
        gameBackpack.Reset();
        ASSERT_TRUE(gameBackpack.AddItem("key", 1));
        hero->RightClickRorivire = new Rorivire(0.6f, 0.1f, 0.9f, 0.9f, &NotifyPlayerOfItemChoice);
        gameBackpack.FillPanel(hero->RightClickRorivire);
        hero->RightClickingState = FollowCam::GettingItem;
        delete[] hero->EnvironmentObject;
        hero->EnvironmentObject = new char[16];
        std::snprintf(hero->EnvironmentObject, 16, "old_oak_door");
        for (std::size_t i = 0; i < c.letters.size(); ++i)
            EXPECT_EQ(hero->RightClickRorivireMessage(c.letters[i]), c.done[i]) << "letter " << c.letters[i];
        EXPECT_EQ(Events(), c.events);
        // The item list gives way to the use-or-drop page, and nothing else
        // stays on the panel.
        EXPECT_EQ(Reservoir(hero->RightClickRorivire),
                  c.useOrDropPage ? Lines(FollowCam::UseOrDropMarkup) : InventoryMenu());
        EXPECT_EQ(gameBackpack.GetCount("key"), c.keysLeft);
        EXPECT_EQ(hero->EnvironmentObject, nullptr);
        EXPECT_EQ(hero->RightClickingState, FollowCam::NoEnvironmentObject);
        delete hero->RightClickRorivire;
        hero->RightClickRorivire = nullptr;
    }
    // Not in a menu: nothing is done.
    EXPECT_FALSE(hero->RightClickRorivireMessage('A'));
    delete hero;
}

// The quit menu opens once with its mark-up; the camera step deletes a
// panel whose update reports it done (a click on its "Cancel"), in the
// same pass; entering a level cancels an open item panel and closes the
// quit menu.
TEST_F(FollowCamPickTest, PanelsOpenOnceAndCloseWhenDone)
{
    FollowCam* hero = Make();
    hero->init();
    hero->QuitToMenuDialog();
    hero->QuitToMenuDialog();
    EXPECT_EQ(noted().calls, Calls{"box 31 31 69 69"});
    ASSERT_NE(hero->EscRorivire, nullptr);
    EXPECT_EQ(Reservoir(hero->EscRorivire), Lines(FollowCam::QuitMenuMarkup));
    EXPECT_EQ(Rorivire::OpenCount(), 1);
    sched_.runPhase(krTheCameraPhase);
    EXPECT_NE(hero->EscRorivire, nullptr);
    QVCallJournal::Clear();
    noted().pointAt = "cancel1.pix";
    krHostSetLeftButton(1);
    sched_.runPhase(krTheCameraPhase);
    EXPECT_EQ(hero->EscRorivire, nullptr);
    EXPECT_EQ(noted().calls.back(), "delete box 31 31 69 69");
    EXPECT_EQ(Rorivire::OpenCount(), 0);
    EXPECT_EQ(QVCallJournal::Lines(), std::vector<std::string>{"FollowCam::EscRorivireMessage C"});
    noted().pointAt.clear();
    krHostSetLeftButton(0);

    // An item panel on its second page, cancelled by a level start.
    hero->RightClickRorivire = new Rorivire(0.6f, 0.1f, 0.9f, 0.9f, &NotifyPlayerOfItemChoice);
    hero->RightClickingState = FollowCam::GettingItem;
    EXPECT_FALSE(hero->RightClickRorivireMessage('a'));
    hero->RightClickRorivireMessage('A');  // the previous choice is use
    hero->RightClickingState = FollowCam::GettingItem;
    hero->RightClickRorivireMessage('a');
    ClearEvents();
    noted().calls.clear();
    hero->StartIntoLevel(2);
    EXPECT_EQ(hero->RightClickRorivire, nullptr);
    EXPECT_EQ(noted().calls, Calls{"delete box 60 10 90 90"});
    EXPECT_EQ(Events(), (std::vector<float>{0, 0, 0})) << "cancelled, not used";

    // The quit menu goes at every level start: it belongs to the game the
    // start replaces (a quick load made from it).
    for (int level : {1, 2}) {
        hero->QuitToMenuDialog();
        noted().calls.clear();
        hero->StartIntoLevel(level);
        EXPECT_EQ(hero->EscRorivire, nullptr) << "level " << level;
        EXPECT_EQ(noted().calls, Calls{"delete box 31 31 69 69"}) << "level " << level;
        EXPECT_EQ(Rorivire::OpenCount(), 0) << "level " << level;
    }
    delete hero;
}

// Clicks through the game's selector: a display with the 3D forum, the
// player at the origin (its eyes 5 units up, looking along -z) and a
// 2-unit cube named "old oak door" whose near face stands 9 units ahead of
// the eyes, under the view centre; the panels' boxes are noted on a 100 by
// 100 screen; the script engine's click is counted by a script.
class FollowCamClickTest : public krtest::BackBufferTest {
protected:
    void SetUp() override
    {
        BackBufferTest::SetUp();
        if (HasFatalFailure()) return;
        forum_ = krtest::Install3dForum(1.0f);
        ASSERT_NE(forum_, nullptr);
        savedGem_ = GEM::Services();
        GEM::GameServices gem = savedGem_;
        GEM::SetGameServices(&gem);
        GameLevel::Set(2);
        boxes().clear();
        RorivireTestServices links;
        links.createBox = [](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
            char line[64];
            std::snprintf(line, sizeof line, "box %d %d %d %d", l, t, r, b);
            boxes().push_back(line);
            return static_cast<RorivireTestServices::Ticket>(nullptr);
        };
        Rorivire::SetTestServices(&links);
        Rorivire::ResetShared();
        screen_ = VxPixelmapAllocate(VX_PMT_RGB_565, 100, 100, nullptr, 0);
        ASSERT_NE(screen_, nullptr);
        processScreenSpec.SetPixelMap(screen_);
        gameBackpack.Reset();
        ASSERT_TRUE(gameBackpack.AddItem("key", 1));

        const vx_model* shape = VxObjDbDefaultModel();
        ASSERT_NE(shape, nullptr);
        door_ = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        door_->identifier = const_cast<char*>("old oak door");
        door_->model = const_cast<vx_model*>(shape);
        door_->t.type = VX_TRANSFORM_TRANSLATION;
        door_->t.t.translate.t = vx_vector3{{0.0f, FollowCam::EyeHeight, -10.0f}};
        VxActorAdd(forum_->root, door_);

        script_ = std::filesystem::temp_directory_path() / ("followcam-click-" + std::to_string(::getpid()) + ".gem");
        std::ofstream(script_) << "WHEN MOUSECLICK old_oak_door DEFINE Clicked PROXIMITY\n";
        ASSERT_TRUE(GameEngine.AddEntriesFromFile(GEM::Global, script_.c_str()));
        EnterCrosshairMode();
        Click(false, false);
    }
    void TearDown() override
    {
        krHostSetLeftButton(0);
        krHostSetRightButton(0);
        GameEngine.Destroy();
        std::filesystem::remove(script_);
        gameBackpack.Reset();
        processScreenSpec.SetPixelMap(nullptr);
        if (screen_ != nullptr) VxPixelmapFree(screen_);
        Rorivire::SetTestServices(nullptr);
        Rorivire::ResetShared();
        GEM::SetGameServices(&savedGem_);
        GameLevel::Set(GameLevel::First);
        krtest::Remove3dForums();
        BackBufferTest::TearDown();
    }
    // One pick of the player with the buttons as given.
    void Click(bool left, bool right)
    {
        krHostSetLeftButton(left ? 1 : 0);
        krHostSetRightButton(right ? 1 : 0);
        if (hero_ != nullptr) hero_->PickObject();
    }
    static float Clicked()
    {
        const GEM::Variable* v = GameEngine.GetVariable(GEM::Grammar::Letters("Clicked"));
        return v != nullptr ? v->Float : -1.0f;
    }
    static std::vector<std::string>& boxes()
    {
        static std::vector<std::string> noted;
        return noted;
    }
    Kr3dForum* forum_ = nullptr;
    FollowCam* hero_ = nullptr;
    vx_actor* door_ = nullptr;
    vx_pixelmap* screen_ = nullptr;
    std::filesystem::path script_;
    GEM::GameServices savedGem_;
};

// A fresh left click on a pickable actor raises MOUSECLICK with its
// distance under the actor's name with '_' for blanks; there is no game
// object to pick up here. A right click opens the item panel with the
// inventory menu, outside the menu level and while no panel is open.
TEST_F(FollowCamClickTest, ClicksRaiseMouseClickAndOpenTheItemPanel)
{
    hero_ = new FollowCam({0, 0, 0}, {0, 0, 0, 1}, 0, 3, 1000, 1, 10, 0.5f, 0, 0.9f, 0.1f, 0, 2, 4, 2, 3, {0, 1, 0}, 2,
                          1, 0, 1.5f, 3, 1.1f, 1, 0);
    hero_->PlaceCamera();
    Click(true, false);
    EXPECT_NEAR(Clicked(), 9.0f, 1e-3f);
    EXPECT_EQ(hero_->RightClickRorivire, nullptr);
    GameEngine.SetVariable(GEM::Global, GEM::Grammar::Letters("Clicked"), 0.0f);
    Click(true, false);
    EXPECT_EQ(Clicked(), 0.0f) << "a held button is no new click";
    Click(false, false);

    const struct {
        int level;
        bool panelOpen;
        std::vector<std::string> boxes;
    } cases[] = {
        {2, false, {"box 60 10 90 90"}},
        {1, false, {}},
        {2, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.panelOpen ? ", a panel open" : ""));
        if (c.panelOpen) hero_->QuitToMenuDialog();
        boxes().clear();
        GameLevel::Set(c.level);
        Click(false, true);
        EXPECT_EQ(boxes(), c.boxes);
        if (!c.boxes.empty()) {
            ASSERT_NE(hero_->RightClickRorivire, nullptr);
            // The panel holds the backpack's menu, line by line.
            char* menu = gameBackpack.BuildInventoryMenu();
            std::vector<std::string> want;
            std::string line;
            for (const char* ch = menu; *ch != '\0'; ++ch) {
                if (*ch != '\n') {
                    line += *ch;
                    continue;
                }
                want.push_back(line);
                line.clear();
            }
            if (!line.empty()) want.push_back(line);
            delete[] menu;
            std::vector<std::string> lines;
            for (auto* cell = hero_->RightClickRorivire->GetReservoir().GetHead(); cell != nullptr;
                 cell = cell->GetCellTailwise())
                lines.push_back(cell->GetItem());
            EXPECT_EQ(lines, want);
            EXPECT_EQ(hero_->RightClickingState, FollowCam::GettingItem);
            ASSERT_NE(hero_->EnvironmentObject, nullptr);
            EXPECT_STREQ(hero_->EnvironmentObject, "old_oak_door");
            delete hero_->RightClickRorivire;
            hero_->RightClickRorivire = nullptr;
        } else {
            EXPECT_EQ(hero_->RightClickRorivire, nullptr);
        }
        delete hero_->EscRorivire;
        hero_->EscRorivire = nullptr;
        Click(false, false);
    }
    delete hero_;
    hero_ = nullptr;
}

}  // namespace

namespace {

// The life-status machine against services that note what they are asked:
// the pictures made and deleted, the game's suspension and the function
// the wait for a key would run, on a frame clock the test sets.
class FollowCamDeathTest : public FollowCamTest {
protected:
    void SetUp() override
    {
        FollowCamTest::SetUp();
        savedStats_ = PlayerStats::Services();
        savedPlayer_ = FollowCam::Services();
        savedClock_ = CreatureClock::Services();
        noted() = Noted{};
        QVImageManagerOpen(nullptr);
        NoteMissingPictures();
        PlayerStatsServices stats;
        stats.suspendGame = [] { ++noted().suspended; };
        stats.waitForClick = [](void (*function)()) { noted().resume = function; };
        stats.clearScreen = [] { ++noted().cleared; };
        PlayerStats::SetServices(&stats);
        FollowCam::SetServices(nullptr);
        CreatureClockServices clock;
        clock.frameCount = [] { return noted().frame; };
        CreatureClock::SetServices(&clock);
    }
    void TearDown() override
    {
        QVImageManagerClose();
        VxDiagHandlerSet(nullptr);
        PlayerStats::SetServices(&savedStats_);
        FollowCam::SetServices(&savedPlayer_);
        CreatureClock::SetServices(&savedClock_);
        FollowCamTest::TearDown();
    }
    // The pictures are the image manager's; their files do not exist, so
    // each picture loaded is noted by its file through the engine's
    // warning, and each shown stands at its place.
    static void NoteMissingPictures()
    {
        static vx_diaghandler noting{
            "FollowCamDeathTest",
            [](const char* message) {
                const std::string text = message;
                const std::string prefix = "Warning: Could not load file ";
                if (text.rfind(prefix, 0) == 0)
                    noted().pictures.push_back(text.substr(prefix.size(), text.size() - prefix.size() - 2));
            },
            nullptr};
        VxDiagHandlerSet(&noting);
    }
    static std::string Place(PlayerStats::Ticket picture)
    {
        const auto* image = dynamic_cast<const QVImageRectBase*>(processImageManager.GetImage(picture));
        return image != nullptr ? std::to_string(image->GetX()) + " " + std::to_string(image->GetY()) : "none";
    }
    struct Noted {
        std::vector<std::string> pictures;
        int suspended = 0;
        int cleared = 0;
        void (*resume)() = nullptr;
        std::uint32_t frame = 1000;
    };
    static Noted& noted()
    {
        static Noted n;
        return n;
    }
    void Pass() { sched_.runPhase(krTheActorPhase); }
    PlayerStatsServices savedStats_;
    FollowCamServices savedPlayer_;
    CreatureClockServices savedClock_;
};

// Four lives: three deaths show "youdied.pix" and bring the player back at
// the start, unhurt until 50 passes are over; the fourth shows
// "gameover.pix" and gives four lives again. A fall counts like any death.
TEST_F(FollowCamDeathTest, EachDeathWaitsForAKeyAndTheFourthIsTheLast)
{
    FollowCam* hero = Make();
    hero->init();
    hero->StartIntoLevel(2);
    const KrVector3 start = hero->startingPosition;
    // The heads-up displays' pictures are not the deaths'.
    noted().pictures.clear();
    const struct {
        bool fall;
        const char* picture;
        int livesShown;
        int livesAfter;
    } deaths[] = {{false, "..\\media\\youdied.pix", 3, 3},
                  {true, "..\\media\\youdied.pix", 2, 2},
                  {false, "..\\media\\youdied.pix", 1, 1},
                  {false, "..\\media\\gameover.pix", 0, 4}};
    // The heads-up displays' images.
    const std::size_t displays = processImageManager.ImageCount();
    int n = 0;
    for (const auto& d : deaths) {
        SCOPED_TRACE("death " + std::to_string(++n));
        KrVector3 aside{20, 0, 20};
        KrRotation how{0, 0, 0, 1};
        hero->SetWhere(aside, how);
        hero->ActualUpLooking = 0.7f;
        if (d.fall) {
            hero->FallToDeath();
            // Dying: the body falls on until the delay is over.
            for (int i = 0; i <= hero->dyingDelay; ++i) {
                Pass();
                ++noted().frame;
            }
        } else {
            hero->GotoHealth(0);
        }
        Pass();
        EXPECT_EQ(noted().suspended, n);
        ASSERT_EQ(noted().pictures.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(noted().pictures.back(), d.picture);
        EXPECT_EQ(Place(d.livesAfter == 4 ? FollowCam::PictureGameOverTicket : FollowCam::PictureDeadTicket), "0 0");
        EXPECT_EQ(processImageManager.ImageCount(), displays + 1);
        EXPECT_EQ(hero->lives, d.livesShown);
        EXPECT_EQ(hero->ActualUpLooking, 0.0f);
        ASSERT_EQ(noted().resume, &FollowCam::Resurrect);
        // Nothing more happens while the picture waits.
        Pass();
        EXPECT_EQ(noted().suspended, n);

        noted().resume();
        noted().resume = nullptr;
        EXPECT_EQ(noted().cleared, n);
        EXPECT_EQ(processImageManager.ImageCount(), displays) << "the picture is gone";
        EXPECT_EQ(FollowCam::PictureDeadTicket, nullptr);
        EXPECT_EQ(FollowCam::PictureGameOverTicket, nullptr);
        EXPECT_EQ(hero->lives, d.livesAfter);
        EXPECT_EQ(hero->lifeStatus, enHERO_ALIVE);
        EXPECT_EQ(hero->Health(), 100);
        EXPECT_EQ(hero->position, start);

        // Unhurt through the 50th pass after the resurrection, then not.
        EXPECT_TRUE(hero->IsASuperPerson());
        EXPECT_EQ(hero->timeWeWereBorn, static_cast<std::int32_t>(noted().frame));
        noted().frame += 50;
        Pass();
        hero->TakeDamage(10);
        EXPECT_EQ(hero->Health(), 100);
        EXPECT_TRUE(hero->IsASuperPerson());
        ++noted().frame;
        Pass();
        EXPECT_FALSE(hero->IsASuperPerson());
    }
    // Powers that began without a time never end by it.
    hero->BecomeSuperPerson();
    hero->timeWeWereBorn = -1;
    noted().frame += 100000;
    Pass();
    EXPECT_TRUE(hero->IsASuperPerson());
    delete hero;
}

}  // namespace

namespace {

// The modes, the cheat codes and the pause prompt, on the death test's
// noting services, with the window menu's commands, the game's resumption
// and the cursor clip noted too, and two registered materials whose fog
// the modes set. Before a level's colours are read the level's fog is the
// default: 10 to 500, colour 0.
class FollowCamModesTest : public FollowCamDeathTest {
protected:
    void SetUp() override
    {
        FollowCamDeathTest::SetUp();
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        platform::headless::Reset();
        platform::input::Reset();
        ClearCheatKeys();
        ReleaseColourTables();
        modes() = Modes{};
        FollowCamServices player = FollowCam::Services();
        player.menuCommand = [](KrHostState*, int id) { modes().commands.push_back(id); };
        player.resumeGame = [] { ++modes().resumed; };
        FollowCam::SetServices(&player);
        FollowCam::FlyToggle = FollowCam::FloatToggle = FollowCam::RenderingToggle = -1;
        FollowCam::PictureSuperman = nullptr;
        FollowCam::PausePhase = nullptr;
        for (vx_material*& material : materials_) {
            material = VxMaterialAllocate("stone");
            ASSERT_NE(material, nullptr);
            material->fog_min = 3.0f;
            material->fog_max = 33.0f;
            material->fog_colour = 0x123456;
            ASSERT_NE(VxMaterialAdd(material), nullptr);
        }
    }
    void TearDown() override
    {
        GameEngine.Destroy();
        for (vx_material* material : materials_)
            VxMaterialFree(material);
        ClearCheatKeys();
        platform::input::Reset();
        platform::headless::Reset();
        FollowCam::FlyToggle = FollowCam::FloatToggle = FollowCam::RenderingToggle = -1;
        FollowCam::PictureSuperman = nullptr;
        FollowCam::PausePhase = nullptr;
        VxObjDbEnd();
        VxFwEnd();
        FollowCamDeathTest::TearDown();
    }
    struct Modes {
        std::vector<int> commands;
        int resumed = 0;
    };
    static Modes& modes()
    {
        static Modes m;
        return m;
    }
    // A player in level 2 with the level's gravity 0.35 and the pictures
    // of its displays forgotten.
    FollowCam* MakeInLevel()
    {
        FollowCam* hero = Make();
        hero->init();
        hero->StartIntoLevel(2);
        hero->originalGravityStr = hero->gravityStr = 0.35f;
        noted().pictures.clear();
        return hero;
    }
    // Every material's fog: minimum, maximum, colour.
    struct Fog {
        float min, max;
        std::uint32_t colour;
        bool operator==(const Fog&) const = default;
    };
    void ExpectFog(const Fog& fog) const
    {
        for (const vx_material* m : materials_)
            EXPECT_EQ((Fog{m->fog_min, m->fog_max, m->fog_colour}), fog)
                << m->fog_min << " " << m->fog_max << " " << m->fog_colour;
    }
    // The texts the script engine shows, oldest first.
    static std::vector<std::string> Shown()
    {
        std::vector<std::string> texts;
        for (KrSchedItem* i = krThePresentationPhase->next; i; i = i->next) {
            if (i->callback != &QvText::DrawTask) continue;
            const auto* text = static_cast<const QvText*>(i->data);
            if (text->IsVisible() && text->GetText() != nullptr) texts.push_back(text->GetText());
        }
        return texts;
    }
    // Presses and releases each key, one movement step's cheat handling
    // after each.
    static void Type(FollowCam* hero, const char* keys)
    {
        for (const char* k = keys; *k != '\0'; ++k) {
            platform::headless::QueueKey(*k, true);
            platform::headless::QueueKey(*k, false);
            hero->HandleCheatCodes();
        }
    }
    vx_material* materials_[2] = {};
};

// Each mode's values, from values that no mode sets; other types only
// store the type.
TEST_F(FollowCamModesTest, EachModeSetsItsMovementAndEveryMaterialsFog)
{
    FollowCam* hero = MakeInLevel();
    // The start-up values walking puts back.
    EXPECT_EQ(hero->originalMaxTurning, 3.0f);
    EXPECT_EQ(hero->originalMaxFalling, 1000.0f);
    EXPECT_EQ(hero->originalWalkSpeed, 2.0f);
    EXPECT_EQ(hero->originalRunSpeed, 4.0f);
    EXPECT_EQ(hero->originalTurnSpeed, 1.5f);
    EXPECT_EQ(hero->originalReboundSpeed, 3.0f);
    struct Values {
        KrVector3 up;
        float maxTurn, turnSpeed, reboundSpeed, maxFalling, runSpeed, gravity, walkSpeed;
    };
    const Values scrambled{{0, 0, 1}, 9, 9, 9, 9, 9, 9, 9};
    const Fog untouched{3, 33, 0x123456};
    const struct {
        std::int32_t type;
        Values values;
        Fog fog;
    } cases[] = {
        {0, {{0, 1, 0}, 3, 1.5f, 3, 1000, 4, 0.35f, 9}, {10, 500, 0}},
        {2, {{0, 1, 0}, 3, 0.7f, 3, 0.01f, 0.5f, 0.1f, 9}, {1, 200, 80}},
        {4, {{0, 0, 1}, 9, 9, 9, 9, 9, 0, 9}, untouched},
        {3, scrambled, untouched},
        {1, scrambled, untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.type));
        hero->upDirection = scrambled.up;
        hero->vehicle.maxTurn = hero->turnSpeed = hero->reboundSpeed = hero->vehicle.maxDownSpeed = hero->runSpeed =
            hero->gravityStr = hero->walkSpeed = 9.0f;
        for (vx_material* m : materials_) {
            m->fog_min = untouched.min;
            m->fog_max = untouched.max;
            m->fog_colour = untouched.colour;
        }
        hero->SetState(static_cast<enHERO_MOTILE_TYPE>(c.type));
        EXPECT_EQ(hero->motileType, c.type);
        EXPECT_EQ(hero->upDirection, c.values.up);
        EXPECT_EQ(hero->vehicle.upDirection, &hero->upDirection);
        EXPECT_EQ(hero->vehicle.maxTurn, c.values.maxTurn);
        EXPECT_EQ(hero->turnSpeed, c.values.turnSpeed);
        EXPECT_EQ(hero->reboundSpeed, c.values.reboundSpeed);
        EXPECT_EQ(hero->vehicle.maxDownSpeed, c.values.maxFalling);
        EXPECT_EQ(hero->runSpeed, c.values.runSpeed);
        EXPECT_EQ(hero->gravityStr, c.values.gravity);
        EXPECT_EQ(hero->walkSpeed, c.values.walkSpeed);
        ExpectFog(c.fog);
    }
    delete hero;
}

// Fly, float and rendering: the first toggle switches on, the second off.
// Float on takes the gravity away; off gives the level's gravity and fog
// back.
TEST_F(FollowCamModesTest, EachToggleStartsOffAndFlips)
{
    FollowCam* hero = MakeInLevel();
    hero->SetState(FollowCam::MotileWaterLike);

    hero->ToggleFlyMode();
    EXPECT_TRUE(hero->flyState);
    EXPECT_EQ(FollowCam::FlyToggle, 1);
    hero->ToggleFlyMode();
    EXPECT_FALSE(hero->flyState);
    EXPECT_EQ(FollowCam::FlyToggle, -1);

    hero->ToggleFloatMode();
    EXPECT_EQ(FollowCam::FloatToggle, 1);
    EXPECT_EQ(hero->motileType, FollowCam::MotileFloat);
    EXPECT_EQ(hero->gravityStr, 0.0f);
    ExpectFog({1, 200, 80});
    hero->ToggleFloatMode();
    EXPECT_EQ(FollowCam::FloatToggle, -1);
    EXPECT_EQ(hero->motileType, enHERO_MOTILE_WALK);
    EXPECT_EQ(hero->gravityStr, 0.35f);
    ExpectFog({10, 500, 0});

    hero->ToggleRendering();
    EXPECT_EQ(FollowCam::RenderingToggle, 1);
    hero->ToggleRendering();
    EXPECT_EQ(FollowCam::RenderingToggle, -1);
    hero->ToggleRendering();
    // Wireframe on, solid off.
    EXPECT_EQ(modes().commands, (std::vector<int>{40010, 40009, 40010}));

    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"Fly mode on.", "Fly mode off.", "Float mode on.", "Float mode off."}));
    delete hero;
}

// Super powers from the cheat show the picture and never wear off by
// time; the same cheat takes them and the picture away.
TEST_F(FollowCamModesTest, TheCheatsSuperPowersNeverWearOffAndTheSameCheatEndsThem)
{
    FollowCam* hero = MakeInLevel();
    hero->ToggleSuperPowers();
    EXPECT_TRUE(hero->IsASuperPerson());
    EXPECT_EQ(hero->timeWeWereBorn, -1);
    EXPECT_EQ(noted().pictures, (std::vector<std::string>{"..\\media\\SuperMan.pix"}));
    ASSERT_NE(FollowCam::PictureSuperman, nullptr);
    EXPECT_EQ(Place(FollowCam::PictureSuperman), "0 0");
    const std::size_t shown = processImageManager.ImageCount();
    // The life's tick ends powers by time; here it must not (suspended, the
    // tick does nothing else).
    hero->SetLifeStatus(enHERO_SUSPENDED);
    for (std::uint32_t later : {51u, 100000u}) {
        noted().frame += later;
        FollowCam::Behave(hero);
        EXPECT_TRUE(hero->IsASuperPerson()) << later;
    }
    hero->TakeDamage(30);
    EXPECT_EQ(hero->Health(), 100);
    EXPECT_EQ(processImageManager.ImageCount(), shown) << "the picture stays";

    hero->ToggleSuperPowers();
    EXPECT_FALSE(hero->IsASuperPerson());
    EXPECT_EQ(processImageManager.ImageCount(), shown - 1) << "the picture is gone";
    EXPECT_EQ(FollowCam::PictureSuperman, nullptr);
    hero->TakeDamage(30);
    EXPECT_EQ(hero->Health(), 70);
    delete hero;
}

// A death puts walking back (float and water-like values, the level's fog)
// but leaves the float toggle on, so the next float toggle switches float
// off.
TEST_F(FollowCamModesTest, ADeathEndsFloatingButNotTheFloatToggle)
{
    FollowCam* hero = MakeInLevel();
    hero->ToggleFloatMode();
    ASSERT_EQ(hero->gravityStr, 0.0f);
    hero->SetState(FollowCam::MotileWaterLike);
    hero->motileType = FollowCam::MotileFloat;
    hero->GotoHealth(0);
    EXPECT_EQ(hero->GetLifeStatus(), enHERO_DEATH_TRIGGERED);
    EXPECT_EQ(hero->motileType, enHERO_MOTILE_WALK);
    EXPECT_EQ(hero->gravityStr, 0.35f);
    EXPECT_EQ(hero->runSpeed, 4.0f);
    EXPECT_EQ(hero->turnSpeed, 1.5f);
    EXPECT_EQ(hero->vehicle.maxDownSpeed, 1000.0f);
    ExpectFog({10, 500, 0});
    EXPECT_EQ(FollowCam::FloatToggle, 1);

    hero->ToggleFloatMode();
    EXPECT_EQ(FollowCam::FloatToggle, -1);
    EXPECT_EQ(hero->motileType, enHERO_MOTILE_WALK);
    EXPECT_EQ(hero->gravityStr, 0.35f);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Float mode on.", "Float mode off."}));
    delete hero;
}

// Each code typed (its letters in order) does nothing without F5; with F5
// held it applies its effect once and clears the history, so further
// steps do not apply it again.
TEST_F(FollowCamModesTest, CheatCodesApplyOnceWhileF5IsHeld)
{
    FollowCam* hero = MakeInLevel();
    struct State {
        int health;
        bool super;
        std::vector<std::string> pictures;
        std::vector<int> commands;
        float gravity;
        bool fly;
        bool operator==(const State&) const = default;
    };
    const auto now = [&] {
        return State{hero->Health(),   hero->IsASuperPerson(), noted().pictures,
                     modes().commands, hero->gravityStr,       hero->flyState};
    };
    const State before{40, false, {}, {}, 0.35f, false};
    const struct {
        const char* typed;
        State after;
    } cases[] = {
        {"ELVRUM", {100, false, {}, {}, 0.35f, false}},
        {"AKNEWT", {40, true, {"..\\media\\SuperMan.pix"}, {}, 0.35f, false}},
        {"IRBOG", {40, false, {}, {40010}, 0.35f, false}},
        {"XETNUP", {40, false, {}, {}, 0.0f, false}},
        {"MLARD", {40, false, {}, {}, 0.35f, true}},
        {"ROVK", {40, false, {}, {}, 0.35f, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        hero->GotoHealth(40);
        hero->LoseSuperPowers();
        FollowCam::PictureSuperman = nullptr;
        noted().pictures.clear();
        modes() = Modes{};
        hero->gravityStr = 0.35f;
        hero->SetState(enHERO_MOTILE_WALK);
        hero->flyState = false;
        FollowCam::FlyToggle = FollowCam::FloatToggle = FollowCam::RenderingToggle = -1;

        Type(hero, c.typed);
        EXPECT_TRUE(now() == before) << "without F5";
        // What was typed without F5 is forgotten.
        krFlushAsyncKeys();
        platform::headless::QueueKey(win32::VK_F5, true);
        Type(hero, c.typed);
        EXPECT_TRUE(now() == c.after) << "with F5";
        hero->HandleCheatCodes();
        hero->HandleCheatCodes();
        EXPECT_TRUE(now() == c.after) << "applied once";
        platform::headless::QueueKey(win32::VK_F5, false);
        hero->HandleCheatCodes();
    }
    delete hero;
}

// The pause prompt against a window that can be asked to close: with F10
// up it waits; pressed, its task and phase go out at once and the game
// resumes when F10 is released, or as soon as the window is asked to
// close (the request stays queued for the message loop).
TEST_F(FollowCamModesTest, ThePausePromptEndsOnF10OrOnAQuitRequest)
{
    // A wait that never ended would hold the suite: it fails here instead.
    alarm(30);
    win32::HWND window = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        OpenPumpedWindow("QelPauseTestWindow", "Pause", win32::WS_POPUP | win32::WS_CAPTION, &window));
    DrainMessages();

    FollowCam* hero = MakeInLevel();
    // The pause takes the four game phases out, with their tasks, and the
    // resumption puts them back before the presentation phase.
    static KrSched* scheduler = nullptr;
    scheduler = &sched_;
    FollowCamServices player = FollowCam::Services();
    player.resumeGame = [] {
        ++modes().resumed;
        for (KrSchedPhase* phase : {krTheActorPhase, krTheCollisionPhase, krTheCameraPhase, krTheAnchorPhase})
            scheduler->insertPhase(phase, krThePresentationPhase);
    };
    FollowCam::SetServices(&player);
    const auto inScheduler = [this](const KrSchedPhase* phase) {
        for (std::uint32_t i = 0; i < sched_.phaseCount(); ++i)
            if (sched_.phaseAt(i) == phase) return true;
        return false;
    };
    const std::int64_t never = -2;
    const struct {
        const char* name;
        bool f10;
        std::int64_t releaseAfterMs, closeAfterMs;
        bool ended;
        std::uint32_t atLeastMs, belowMs;
    } cases[] = {
        {"F10 up", false, never, never, false, 0, 50},
        {"F10 pressed and released", true, 300, never, true, 300, 400},
        {"F10 held and the window closed", true, 3600000, 100, true, 100, 200},
        {"F10 tapped between passes", true, 0, never, true, 0, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        modes() = Modes{};
        platform::input::Reset();
        for (KrSchedPhase* phase : {krTheActorPhase, krTheCollisionPhase, krTheCameraPhase, krTheAnchorPhase})
            sched_.removePhase(phase);
        FollowCam::PausePhase = sched_.insertPhase(FollowCam::PausePhase, krThePresentationPhase);
        ASSERT_NE(FollowCam::PausePhase, nullptr);
        sched_.insertFunc(FollowCam::PausePhase, &FollowCam::checkForUnPause, hero, hero, 1, 1, nullptr);
        const std::uint32_t start = win32::timeGetTime();
        if (c.f10) platform::headless::QueueKey(win32::VK_F10, true, start);
        if (c.releaseAfterMs != never) platform::headless::QueueKey(win32::VK_F10, false, start + c.releaseAfterMs);
        if (c.closeAfterMs != never) platform::headless::QueueCloseRequest(start + c.closeAfterMs);

        sched_.runPhase(FollowCam::PausePhase);
        const std::uint32_t waited = win32::timeGetTime() - start;
        EXPECT_GE(waited, c.atLeastMs);
        EXPECT_LT(waited, c.belowMs);
        EXPECT_EQ(modes().resumed, c.ended ? 1 : 0);
        EXPECT_EQ(Tasks(FollowCam::PausePhase, hero), c.ended ? 0 : 1);
        EXPECT_EQ(inScheduler(FollowCam::PausePhase), !c.ended);
        EXPECT_EQ(inScheduler(krTheActorPhase), c.ended);
        win32::MSG message;
        EXPECT_EQ(
            win32::PeekMessageA(&message, nullptr, win32::WM_SYSCOMMAND, win32::WM_SYSCOMMAND, win32::PM_NOREMOVE) != 0,
            c.closeAfterMs != never);
        EXPECT_TRUE(win32::IsWindow(window));
        // The player's game tasks stay in their phases.
        EXPECT_EQ(Tasks(krTheActorPhase, hero), 1);
        EXPECT_EQ(Tasks(krTheCameraPhase, hero), 1);

        // Whatever the prompt left, the next case starts from a running game.
        if (inScheduler(FollowCam::PausePhase)) {
            sched_.remove(hero);
            sched_.removePhase(FollowCam::PausePhase);
        }
        for (KrSchedPhase* phase : {krTheActorPhase, krTheCollisionPhase, krTheCameraPhase, krTheAnchorPhase})
            if (!inScheduler(phase)) sched_.insertPhase(phase, krThePresentationPhase);
        hero->deHibernate();
        platform::headless::Reset();
        DrainMessages();
    }
    krFree(FollowCam::PausePhase);
    FollowCam::PausePhase = nullptr;
    delete hero;
    win32::DestroyWindow(window);
    DrainMessages();
    win32::UnregisterClassA("QelPauseTestWindow", nullptr);
    alarm(0);
}

// The wait for F10's release holds the game up while it pumps the window:
// a click made while F10 is held belonged to the pause prompt, and none of
// it is left for the game that resumes (no button message waits in the
// queue, no button flag is set, no press of the button waits to be read).
TEST_F(FollowCamModesTest, AClickMadeAsThePauseEndsIsLeftWithThePrompt)
{
    alarm(30);
    win32::HWND window = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        OpenPumpedWindow("QelUnPauseClickWindow", "Pause", win32::WS_POPUP | win32::WS_CAPTION, &window));
    DrainMessages();
    FollowCam* hero = MakeInLevel();
    FollowCamServices player = FollowCam::Services();
    player.resumeGame = [] { ++modes().resumed; };
    FollowCam::SetServices(&player);
    modes() = Modes{};
    platform::input::Reset();
    krHostSetLeftButton(0);
    FollowCam::PausePhase = sched_.insertPhase(FollowCam::PausePhase, krThePresentationPhase);
    ASSERT_NE(FollowCam::PausePhase, nullptr);
    sched_.insertFunc(FollowCam::PausePhase, &FollowCam::checkForUnPause, hero, hero, 1, 1, nullptr);
    const std::uint32_t start = win32::timeGetTime();
    platform::headless::QueueKey(win32::VK_F10, true, start);
    platform::headless::QueueMouseMove(50, 50, start + 50);
    platform::headless::QueueMouseButton(0, true, start + 100);
    platform::headless::QueueMouseButton(0, false, start + 150);
    platform::headless::QueueKey(win32::VK_F10, false, start + 300);

    sched_.runPhase(FollowCam::PausePhase);
    EXPECT_EQ(modes().resumed, 1);
    win32::MSG message;
    EXPECT_EQ(win32::PeekMessageA(&message, nullptr, win32::WM_LBUTTONDOWN, win32::WM_MOUSEWHEEL, win32::PM_NOREMOVE),
              0)
        << "a button message of the prompt waits for the game";
    EXPECT_EQ(win32::PeekMessageA(&message, nullptr, win32::WM_KEYDOWN, win32::WM_SYSCHAR, win32::PM_NOREMOVE), 0)
        << "a key message of the prompt waits for the game";
    EXPECT_EQ(krHostLeftButton(), 0);
    EXPECT_FALSE(krKeyDown(win32::VK_LBUTTON)) << "the click waits to be read";
    DrainMessages();

    for (std::uint32_t i = 0; i < sched_.phaseCount(); ++i) {
        if (sched_.phaseAt(i) != FollowCam::PausePhase) continue;
        sched_.remove(hero);
        sched_.removePhase(FollowCam::PausePhase);
        break;
    }
    platform::headless::Reset();
    krFree(FollowCam::PausePhase);
    FollowCam::PausePhase = nullptr;
    delete hero;
    win32::DestroyWindow(window);
    DrainMessages();
    win32::UnregisterClassA("QelUnPauseClickWindow", nullptr);
    alarm(0);
}

}  // namespace

namespace {

// The movement step, driven pass by pass with keys held through the
// headless keyboard, in level 2 unless a test says otherwise, without a
// collision engine: a test says what the body touched.
class FollowCamMoveTest : public FollowCamTest {
protected:
    void SetUp() override
    {
        FollowCamTest::SetUp();
        platform::headless::Reset();
        platform::input::Reset();
        krFlushAsyncKeys();
        RestoreDefaultKeyBindings();
        savedGem_ = GEM::Services();
        savedPlayer_ = FollowCam::Services();
        savedClock_ = CreatureClock::Services();
        state() = State{};
        GEM::GameServices gem = savedGem_;
        GameLevel::Set(2);
        GEM::SetGameServices(&gem);
        FollowCamServices player;
        player.saveGame = [](const char* file) {
            state().calls.push_back(std::string("save ") + file);
            return true;
        };
        player.loadGame = [](const char* file) {
            state().calls.push_back(std::string("load ") + file);
            return true;
        };
        player.showPositionBox = [] { state().calls.push_back("position box"); };
        player.openCarousel = []() -> PlayerCarousel* {
            ++state().carousels;
            return new StillCarousel;
        };
        FollowCam::SetServices(&player);
        CreatureClockServices clock;
        clock.frameCount = [] { return state().frame; };
        CreatureClock::SetServices(&clock);
        savedStats_ = PlayerStats::Services();
        PlayerStatsServices stats;
        stats.suspendGame = [] { ++state().suspended; };
        PlayerStats::SetServices(&stats);
        // The pointer is free until a test takes it to the view centre.
        LeaveCrosshairMode();
        Rorivire::ResetShared();
        gameBackpack.Reset();
    }
    void TearDown() override
    {
        if (hero_ != nullptr) {
            delete hero_->EscRorivire;
            hero_->EscRorivire = nullptr;
            delete hero_->RightClickRorivire;
            hero_->RightClickRorivire = nullptr;
        }
        gameBackpack.Reset();
        EnterCrosshairMode();  // as the game starts
        PlayerStats::SetServices(&savedStats_);
        RestoreDefaultKeyBindings();
        for (int key : held_)
            platform::headless::QueueKey(key, false);
        delete hero_;
        GEM::SetGameServices(&savedGem_);
        FollowCam::SetServices(&savedPlayer_);
        CreatureClock::SetServices(&savedClock_);
        platform::input::Reset();
        FollowCamTest::TearDown();
    }
    // A carousel that stays open; the player deletes it when it goes.
    struct StillCarousel : PlayerCarousel {
        bool IsFinished() const override { return false; }
        const char* CurrentlySelected() override { return nullptr; }
    };
    struct State {
        int carousels = 0;
        std::vector<std::string> calls;
        int suspended = 0;
        std::uint32_t frame = 500;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    // A player of walk speed 2, run speed 4, jumps 2 (walking) and 3
    // (running), turn speed 1.5 and rebound 3, turning at most maxTurn.
    FollowCam* Hero(float maxTurn = 3.0f)
    {
        hero_ = new FollowCam({0, 0, 0}, {0, 0, 0, 1}, 0, maxTurn, 1000, 1, 10, 0.5f, 0, 0, 0, 0, 2, 4, 2, 3, {0, 1, 0},
                              2, 1, 0, 1.5f, 3, 1.1f, 1, 0);
        hero_->SetLifeStatus(enHERO_ALIVE);
        return hero_;
    }
    // The body stood on something of the material (contact normal up), or
    // touched nothing.
    void Stand(enMATERIAL_ID material)
    {
        hero_->collisionObj->collided = true;
        hero_->collisionObj->material = material;
        hero_->collisionObj->contactNormal = KrVector3{0.0f, 1.0f, 0.0f};
    }
    void Airborne() { hero_->collisionObj->collided = false; }
    void Hold(int key)
    {
        platform::headless::QueueKey(key, true);
        held_.push_back(key);
    }
    void Release(int key)
    {
        platform::headless::QueueKey(key, false);
        held_.erase(std::remove(held_.begin(), held_.end(), key), held_.end());
    }
    void Pass(int passes = 1)
    {
        for (int i = 0; i < passes; ++i) {
            FollowCam::move(hero_);
            krKeysSeen();  // the end of the title's pass
            ++state().frame;
        }
    }
    // The slider's value after each of the passes.
    std::vector<int> Values(const TraverseRuler& slider, int passes)
    {
        std::vector<int> values;
        for (int i = 0; i < passes; ++i) {
            Pass();
            values.push_back(slider.GetValue());
        }
        return values;
    }
    static constexpr int Left = 37, Right = 39, Forward = 'W', Backward = 'S', Jump = 32, Duck = 'C', Run = 16;
    static constexpr int StrafeLeft = 'A', StrafeRight = 'D', StrafeOn = 18, LookUp = 33, LookDown = 34;
    static constexpr int Exit = 27, Object = 'O';
    FollowCam* hero_ = nullptr;
    std::vector<int> held_;
    GEM::GameServices savedGem_;
    FollowCamServices savedPlayer_;
    CreatureClockServices savedClock_;
    PlayerStatsServices savedStats_;
};

// Forward raises the speed slider 4 a pass to 100; released it falls 20 a
// pass to 0; backward while still going forward brakes 20 a pass, then
// backs 4 a pass down to -50.
TEST_F(FollowCamMoveTest, TheSpeedSliderRisesFallsBrakesAndReverses)
{
    FollowCam* hero = Hero();
    Stand(enMATERIAL_STONE);
    const TraverseRuler& speed = hero->travruleSpeedSlider;
    Hold(Forward);
    std::vector<int> rising = Values(speed, 27);
    EXPECT_EQ(rising.front(), 4);
    EXPECT_EQ(rising[23], 96);
    EXPECT_EQ(rising[24], 100);
    EXPECT_EQ(rising.back(), 100);
    Release(Forward);
    EXPECT_EQ(Values(speed, 6), (std::vector<int>{80, 60, 40, 20, 0, 0}));
    Hold(Forward);
    Pass(10);
    ASSERT_EQ(speed.GetValue(), 40);
    Release(Forward);
    Hold(Backward);
    EXPECT_EQ(Values(speed, 6), (std::vector<int>{20, 0, -4, -8, -12, -16}));
    Pass(20);
    EXPECT_EQ(speed.GetValue(), -50);
}

// The turn keys step the yaw slider 6 a pass and let it back by 50; with
// the strafe modifier held they strafe instead (4 a pass, back by 50), as
// the strafe keys do.
TEST_F(FollowCamMoveTest, TurningAndStrafingSliders)
{
    FollowCam* hero = Hero();
    Stand(enMATERIAL_STONE);
    Hold(Right);
    EXPECT_EQ(Values(hero->travruleYawSpeedSlider, 3), (std::vector<int>{6, 12, 18}));
    Release(Right);
    Hold(Left);
    EXPECT_EQ(Values(hero->travruleYawSpeedSlider, 3), (std::vector<int>{0, -6, -12}));
    Release(Left);
    EXPECT_EQ(Values(hero->travruleYawSpeedSlider, 1), (std::vector<int>{0}));

    Hold(StrafeOn);
    Hold(Left);
    EXPECT_EQ(Values(hero->travruleStrafeSlider, 3), (std::vector<int>{-4, -8, -12}));
    EXPECT_EQ(hero->travruleYawSpeedSlider.GetValue(), 0);
    Release(Left);
    Release(StrafeOn);
    Hold(StrafeRight);
    EXPECT_EQ(Values(hero->travruleStrafeSlider, 2), (std::vector<int>{0, 4}));
    Release(StrafeRight);
    Hold(StrafeLeft);
    EXPECT_EQ(Values(hero->travruleStrafeSlider, 1), (std::vector<int>{0}));
}

// In crosshair mode the mouse turns the player by (|x| / 5)^2 with x's
// sign, x clamped to 50, and looks by y / 130, y clamped to 50; the turn
// rate then stays within the vehicle's maximum.
TEST_F(FollowCamMoveTest, TheMouseTurnsAndLooksInCrosshairMode)
{
    const struct {
        std::int32_t dx, dy;
        float turn, look;
    } cases[] = {
        {10, 0, 4.0f, 0.0f},
        {-20, 13, -16.0f, 0.1f},
        {200, -400, 100.0f, -50.0f / 130.0f},
        {-51, 50, -100.0f, 50.0f / 130.0f},
    };
    for (const auto& c : cases) {
        FollowCam* hero = Hero(1000.0f);
        Stand(enMATERIAL_STONE);
        EnterCrosshairMode();
        hero->mouseDx = c.dx;
        hero->mouseDy = c.dy;
        Pass();
        EXPECT_FLOAT_EQ(hero->vehicle.angularVelocity.x, c.turn) << c.dx;
        EXPECT_FLOAT_EQ(hero->ActualUpLooking, c.look) << c.dy;
        delete hero_;
        hero_ = nullptr;
    }
    // Out of crosshair mode (a panel or the carousel has the pointer) the
    // mouse does nothing, and its movement does not hold a turn left from
    // earlier either: that brakes by the rebound speed each pass.
    FollowCam* hero = Hero(1000.0f);
    Stand(enMATERIAL_STONE);
    LeaveCrosshairMode();
    hero->mouseDx = 40;
    hero->mouseDy = 40;
    hero->vehicle.angularVelocity.x = -10.0f;
    Pass();
    EXPECT_FLOAT_EQ(hero->vehicle.angularVelocity.x, -7.0f) << "the pointer's movement holds no turn";
    hero->mouseDx = 0;
    Pass();
    EXPECT_FLOAT_EQ(hero->vehicle.angularVelocity.x, -4.0f);
    EXPECT_FLOAT_EQ(hero->ActualUpLooking, 0.0f);
}

// The view's heading about the up axis, in degrees.
float HeadingOf(const FollowCam& hero)
{
    KrVector3 f;
    hero.orientation.rotateVector(krForwardAxis, f);
    return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
}

// A mouse movement turns the view by its size, within the vehicle's turn
// limit (3 here): a pass turns by no more of the movement than the limit
// takes, and the rest turns on in the next passes. So a larger movement
// always turns further, the other way for the other sign, and no pass
// turns faster than the limit.
TEST_F(FollowCamMoveTest, AMouseMovementTurnsByItsSizeWithinTheTurnLimit)
{
    const auto turnOf = [this](std::initializer_list<long> moves) {
        FollowCam* hero = Hero();
        Stand(enMATERIAL_STONE);
        EnterCrosshairMode();
        const float before = HeadingOf(*hero);
        float fastest = 0.0f;
        for (long dx : moves) {
            hero->UpdateCursorPosition(dx, 0);
            Pass();
            hero->UpdateCursorPosition(0, 0);
            for (int i = 0; i < 40; ++i) {
                fastest = std::max(fastest, std::fabs(hero->vehicle.angularVelocity.x));
                Pass();
            }
        }
        EXPECT_LE(fastest, 3.0f) << "the turn limit";
        float turned = HeadingOf(*hero) - before;
        if (turned > 180.0f) turned -= 360.0f;
        if (turned < -180.0f) turned += 360.0f;
        delete hero_;
        hero_ = nullptr;
        return turned;
    };
    const long sizes[] = {1, 2, 5, 10, 20, 30, 40, 60};
    float last = 0.0f;
    for (long size : sizes) {
        SCOPED_TRACE("a movement of " + std::to_string(size));
        const float right = turnOf({size});
        const float left = turnOf({-size});
        EXPECT_GT(std::fabs(right), std::fabs(last) + 0.1f) << "further than the smaller movement";
        EXPECT_NEAR(left, -right, 1e-3f) << "the same turn the other way";
        EXPECT_NE(right, 0.0f);
        last = right;
    }
    // A movement one way and twice that back: the view ends turned the
    // second way.
    const float net = turnOf({30, -60}), second = turnOf({-60});
    EXPECT_GT(std::fabs(net), 1.0f) << "30 one way, 60 back";
    EXPECT_GT(net * second, 0.0f) << "30 one way, 60 back";
}

// One jump per press, and only touching something: a press in mid-air or
// held through the landing does not jump; a fresh press on the ground
// does. The jump records its pass.
TEST_F(FollowCamMoveTest, OneJumpPerPressFromTheGround)
{
    FollowCam* hero = Hero();
    const float NoJump = -1.0f;
    const auto jumped = [&] {
        const bool did = hero->upThrustStr != NoJump;
        hero->upThrustStr = NoJump;
        return did;
    };
    hero->upThrustStr = NoJump;
    Stand(enMATERIAL_STONE);
    Hold(Jump);
    state().frame = 700;
    Pass();
    EXPECT_TRUE(jumped());
    EXPECT_EQ(hero->timeLastJumped, 700);
    Pass(3);
    EXPECT_FALSE(jumped()) << "held";
    Release(Jump);
    Pass();
    Airborne();
    Hold(Jump);
    Pass(2);
    EXPECT_FALSE(jumped()) << "pressed in mid-air";
    Stand(enMATERIAL_STONE);
    Pass(2);
    EXPECT_FALSE(jumped()) << "held through the landing";
    Release(Jump);
    Pass();
    Hold(Jump);
    Pass();
    EXPECT_TRUE(jumped()) << "a fresh press on the ground";
    // Ducked, the jump key does not jump.
    Release(Jump);
    Hold(Duck);
    Pass();
    Hold(Jump);
    Pass();
    EXPECT_FALSE(jumped());
    // Nor when the duck begins on the pass of the jump.
    Release(Jump);
    Release(Duck);
    hero->okToStandUp = true;
    Pass(3);
    ASSERT_EQ(hero->ducking, 0);
    Hold(Duck);
    Hold(Jump);
    Pass();
    EXPECT_FALSE(jumped()) << "ducking and jumping at once";
}

// Standing still, a running jump is a walking jump; moving, it is the
// running jump; the surface's jump factor scales both.
TEST_F(FollowCamMoveTest, WalkAndRunJumps)
{
    const struct {
        enMATERIAL_ID surface;
        bool run;
        float vx, vz;
        float thrust;
    } cases[] = {
        {enMATERIAL_STONE, false, 0.0f, 0.0f, 2.0f}, {enMATERIAL_STONE, true, 0.0f, 0.0f, 2.0f},
        {enMATERIAL_STONE, true, 0.5f, 0.0f, 3.0f},  {enMATERIAL_STONE, true, 0.0f, -0.25f, 3.0f},
        {enMATERIAL_STONE, false, 0.5f, 0.0f, 2.0f}, {enMATERIAL_WATER, true, 0.5f, 0.0f, 1.5f},
        {enMATERIAL_ICE, false, 0.0f, 0.0f, 1.8f},
    };
    for (const auto& c : cases) {
        FollowCam* hero = Hero();
        Stand(c.surface);
        hero->vehicle.velocity = hero->vehicle.previousVelocity = KrVector3{c.vx, 0.0f, c.vz};
        if (c.run) Hold(Run);
        Hold(Jump);
        Pass();
        EXPECT_FLOAT_EQ(hero->upThrustStr, c.thrust) << c.surface << " " << c.run << " " << c.vx << " " << c.vz;
        // The impulse goes up through the vertical part, less one pass of
        // gravity (the level's default 0.2).
        EXPECT_FLOAT_EQ(hero->vehicle.verticalVelocity.y, c.thrust - 0.2f);
        Release(Jump);
        Release(Run);
        Pass();  // the press counters are the step's own: let go
        delete hero_;
        hero_ = nullptr;
    }
}

// The surface sets the vehicle: on ice the thrust is 3% and the damping
// 0.999; in water the top speed is 0.4 of the walk speed and the thrust
// 0.8; on stone full thrust and 0.2; in the air 0.5.
TEST_F(FollowCamMoveTest, IceAndWaterPresets)
{
    const struct {
        enMATERIAL_ID surface;
        bool touching;
        float damping, topSpeed, forwardVelocity;
    } cases[] = {
        // One pass forward: the slider at 4, the thrust 4 x top speed / 100.
        {enMATERIAL_STONE, true, 0.2f, 2.0f, 0.08f},
        {enMATERIAL_ICE, true, 0.999f, 2.0f, 0.08f * 0.03f},
        {enMATERIAL_WATER, true, 0.5f, 0.8f, 0.032f * 0.8f},
        {enMATERIAL_ICE, false, 0.5f, 2.0f, 0.08f},  // touching nothing: air
    };
    for (const auto& c : cases) {
        FollowCam* hero = Hero();
        Stand(c.surface);
        if (!c.touching) Airborne();
        Hold(Forward);
        Pass();
        EXPECT_EQ(hero->materialWereOn, c.touching ? c.surface : enMATERIAL_AIR);
        EXPECT_FLOAT_EQ(hero->vehicle.damping, c.damping) << c.surface;
        EXPECT_FLOAT_EQ(hero->vehicle.topSpeed, c.topSpeed) << c.surface;
        // The player faces -z.
        EXPECT_FLOAT_EQ(hero->vehicle.steeringVelocity.z, -c.forwardVelocity) << c.surface;
        EXPECT_FLOAT_EQ(hero->vehicle.steeringVelocity.x, 0.0f);
        Release(Forward);
        delete hero_;
        hero_ = nullptr;
    }
    // Running: the run speed instead of the walk speed.
    FollowCam* hero = Hero();
    Stand(enMATERIAL_WATER);
    Hold(Run);
    Pass();
    EXPECT_FLOAT_EQ(hero->vehicle.topSpeed, 1.6f);
}

// Ducking goes down 2 a pass to 5; released without head room the player
// stays ducked and the warning shows; with head room it stands up 2 a pass
// and the warning goes.
TEST_F(FollowCamMoveTest, DuckingIsRefusedUnderALowCeiling)
{
    FollowCam* hero = Hero();
    Stand(enMATERIAL_STONE);
    Hold(Duck);
    std::vector<float> heights;
    for (int i = 0; i < 4; ++i) {
        Pass();
        heights.push_back(hero->actualDucking);
    }
    EXPECT_EQ(heights, (std::vector<float>{2.0f, 4.0f, 5.0f, 5.0f}));
    EXPECT_EQ(hero->ducking, 1);
    EXPECT_FALSE(hero->hText->IsVisible());
    Release(Duck);
    hero->okToStandUp = false;
    Pass(3);
    EXPECT_EQ(hero->ducking, 1);
    EXPECT_FLOAT_EQ(hero->actualDucking, 5.0f);
    EXPECT_TRUE(hero->hText->IsVisible());
    EXPECT_STREQ(hero->hText->GetText(), "You're way to tall to stand up here.....     ");
    hero->okToStandUp = true;
    heights.clear();
    for (int i = 0; i < 4; ++i) {
        Pass();
        heights.push_back(hero->actualDucking);
    }
    EXPECT_EQ(heights, (std::vector<float>{3.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(hero->ducking, 0);
    EXPECT_FALSE(hero->hText->IsVisible());
}

// The look keys move the look angle by the pitch slider x 0.0012 a pass;
// it never leaves [-1.5, 1.5], and centring levels it.
TEST_F(FollowCamMoveTest, TheLookIsClamped)
{
    FollowCam* hero = Hero();
    Stand(enMATERIAL_STONE);
    Hold(LookUp);
    Pass(3);
    EXPECT_FLOAT_EQ(hero->ActualUpLooking, (4 + 8 + 12) * 0.0012f);
    float highest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Pass();
        highest = std::max(highest, hero->ActualUpLooking);
    }
    EXPECT_EQ(highest, 1.5f);
    EXPECT_EQ(hero->ActualUpLooking, 1.5f);
    Release(LookUp);
    Hold(LookDown);
    float lowest = 2.0f;
    for (int i = 0; i < 80; ++i) {
        Pass();
        lowest = std::min(lowest, hero->ActualUpLooking);
    }
    EXPECT_EQ(lowest, -1.5f);
    Release(LookDown);
    Hold(101);  // the centre-view key
    Pass();
    EXPECT_EQ(hero->ActualUpLooking, 0.0f);
}

// Beyond 1,000,000 along x the player takes 100 damage a pass; super
// powers make it harmless.
TEST_F(FollowCamMoveTest, FarAlongXCostsAHundredHealth)
{
    const struct {
        float x;
        bool super;
        int health;
    } cases[] = {{2000000.0f, false, 0}, {-2000000.0f, false, 0}, {999999.0f, false, 100}, {2000000.0f, true, 100}};
    for (const auto& c : cases) {
        FollowCam* hero = Hero();
        Stand(enMATERIAL_STONE);
        hero->position.x = c.x;
        if (c.super) hero->BecomeSuperPerson();
        Pass();
        EXPECT_EQ(hero->Health(), c.health) << c.x << " " << c.super;
        delete hero_;
        hero_ = nullptr;
    }
}

// The level's game region is judged where the collision left the player,
// not where this pass's step wants him: a step into the floor that would
// end below the region (climbing down at a ladder's foot) is no fall out
// of the world; a body that is below it has fallen.
TEST_F(FollowCamMoveTest, TheGameRegionIsJudgedWhereTheBodyIs)
{
    CntrlpanMap::Load(nullptr);
    ASSERT_NE(CntrlpanMap::Current(), nullptr);
    const float bottom = CntrlpanMap::Current()->RegionMin().y;
    const struct {
        float bodyY, wantedY;
        enHERO_LIFE_STATUS status;
    } cases[] = {{bottom + 3.0f, bottom - 1.0f, enHERO_ALIVE}, {bottom - 1.0f, bottom - 1.0f, enHERO_DYING}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bodyY);
        FollowCam* hero = Hero();
        hero->position.y = c.bodyY;
        hero->collisionObj->SyncFromOwner();
        hero->position.y = c.wantedY;
        Stand(enMATERIAL_STONE);
        Pass();
        EXPECT_EQ(hero->lifeStatus, c.status);
        delete hero_;
        hero_ = nullptr;
    }
    CntrlpanMap::Clear();
}

// In the menu level only picking runs: the keys move nothing.
TEST_F(FollowCamMoveTest, TheMenuLevelIgnoresTheKeys)
{
    FollowCam* hero = Hero();
    Stand(enMATERIAL_STONE);
    GameLevel::Set(1);
    Hold(Forward);
    Hold(Duck);
    Pass(3);
    EXPECT_EQ(hero->travruleSpeedSlider.GetValue(), 0);
    EXPECT_EQ(hero->actualDucking, 0.0f);
    EXPECT_EQ(hero->position.y, 0.0f) << "no gravity either";
}

// Escape, the object key and the others of their kind act on the first
// pass of a press only: the quit menu opens once, the object line toggles
// once and the inventory carousel opens once.
TEST_F(FollowCamMoveTest, OneShotActionsFireOncePerPress)
{
    FollowCam* hero = Hero();
    Stand(enMATERIAL_STONE);
    Hold(Exit);
    Hold(Object);
    int quitMenus = 0;
    for (int i = 0; i < 4; ++i) {
        Pass();
        // As if closed at once: only a new press opens it again.
        if (hero->EscRorivire != nullptr) ++quitMenus;
        delete hero->EscRorivire;
        hero->EscRorivire = nullptr;
    }
    EXPECT_EQ(quitMenus, 1);
    EXPECT_EQ(hero->displayObject, 1);
    EXPECT_EQ(state().carousels, 1);
    Release(Object);
    Pass();
    delete hero->Inventory;  // as the camera step closes it
    hero->Inventory = nullptr;
    Hold(Object);
    Pass(2);
    EXPECT_EQ(hero->displayObject, -1);
    EXPECT_EQ(state().carousels, 2);
}

// The carousel the player holds: the camera step leaves an open one and
// deletes a finished one, keeping the item it had selected.
TEST_F(FollowCamMoveTest, TheCameraStepDeletesAFinishedCarouselKeepingItsSelection)
{
    FollowCam* hero = Hero();
    static int deleted = 0;
    struct Carousel : PlayerCarousel {
        bool finished = false;
        bool IsFinished() const override { return finished; }
        const char* CurrentlySelected() override { return "key"; }
        ~Carousel() override { ++deleted; }
    };
    deleted = 0;
    auto* carousel = new Carousel;
    hero->Inventory = carousel;
    hero->update();
    EXPECT_EQ(hero->Inventory, carousel);
    EXPECT_EQ(deleted, 0);
    carousel->finished = true;
    hero->update();
    EXPECT_EQ(hero->Inventory, nullptr);
    EXPECT_EQ(deleted, 1);
    EXPECT_STREQ(hero->InventoryItemLastSelected, "key");
}

// Escape on the item panel cancels it: after a drop, an item chosen again
// and Escape on the use-or-drop page drops nothing (nor on the list).
TEST_F(FollowCamMoveTest, EscapeCancelsTheItemPanelWithoutRepeatingTheLastChoice)
{
    FollowCam* hero = Hero();
    Stand(enMATERIAL_STONE);
    Pass();  // no key down: each press below is a first press
    ASSERT_TRUE(gameBackpack.AddItem("key", 1));
    ASSERT_TRUE(gameBackpack.AddItem("key", 1));
    const auto openPanel = [hero] {
        hero->RightClickRorivire = new Rorivire(0.6f, 0.1f, 0.9f, 0.9f, &NotifyPlayerOfItemChoice);
        hero->RightClickingState = FollowCam::GettingItem;
    };
    openPanel();
    EXPECT_FALSE(hero->RightClickRorivireMessage('a'));
    EXPECT_TRUE(hero->RightClickRorivireMessage('B'));
    ASSERT_EQ(gameBackpack.GetCount("key"), 1) << "one dropped";
    delete hero->RightClickRorivire;
    hero->RightClickRorivire = nullptr;

    for (bool itemChosen : {true, false}) {
        SCOPED_TRACE(itemChosen ? "on the use-or-drop page" : "on the list");
        openPanel();
        if (itemChosen) {
            EXPECT_FALSE(hero->RightClickRorivireMessage('a'));
        }
        Hold(Exit);
        Pass();
        Release(Exit);
        Pass();
        EXPECT_EQ(gameBackpack.GetCount("key"), 1) << "nothing dropped";
        EXPECT_EQ(hero->RightClickRorivire, nullptr);
        EXPECT_EQ(Rorivire::OpenCount(), 0) << "the panel is deleted";
        EXPECT_EQ(hero->RightClickingState, FollowCam::NoEnvironmentObject);
        EXPECT_EQ(hero->EscRorivire, nullptr) << "Escape on a panel opens no quit menu";
    }
}

// Escape opens the quit menu, and a second press closes it as its
// "Cancel" does: nothing else happens, whatever was chosen there before.
TEST_F(FollowCamMoveTest, EscapeClosesTheQuitMenuAsCancelDoes)
{
    FollowCam* hero = Hero();
    Stand(enMATERIAL_STONE);
    Pass();                         // no key down: each press below is a first press
    hero->EscRorivireMessage('B');  // exit chosen once before
    ASSERT_EQ(theTitle, &title_);
    title_.quit = 0;
    Hold(Exit);
    Pass(2);
    Release(Exit);
    Pass();
    ASSERT_NE(hero->EscRorivire, nullptr);
    EXPECT_EQ(Rorivire::OpenCount(), 1);
    Hold(Exit);
    Pass(3);
    Release(Exit);
    Pass();
    EXPECT_EQ(hero->EscRorivire, nullptr);
    EXPECT_EQ(Rorivire::OpenCount(), 0) << "deleted, and not opened again";
    EXPECT_EQ(title_.quit, 0) << "cancelled, not the earlier exit again";
}

// Quick save, quick load and the position box act once per press; the
// quick load says so first.
TEST_F(FollowCamMoveTest, QuickSaveLoadAndThePositionBoxOncePerPress)
{
    Hero();
    Stand(enMATERIAL_STONE);
    for (int key : {117, 118, int{'P'}}) {
        Hold(key);
        Pass(3);
        Release(key);
        Pass();
        Hold(key);
        Pass(2);
        Release(key);
        Pass();
    }
    EXPECT_EQ(state().calls, (std::vector<std::string>{"save SaveGame.txt", "save SaveGame.txt", "load SaveGame.txt",
                                                       "load SaveGame.txt", "position box", "position box"}));
}

// Help held: the step ends before anything moves. The pause action stops
// the game, puts a phase before the presentation phase with the pause
// prompt's task in it, and ends the step.
TEST_F(FollowCamMoveTest, HelpAndPauseEndTheStep)
{
    FollowCam* hero = Hero();
    Stand(enMATERIAL_STONE);
    Hold(112);  // help
    Hold(Forward);
    Pass(3);
    EXPECT_EQ(hero->travruleSpeedSlider.GetValue(), 0);
    EXPECT_EQ(hero->position.y, 0.0f);
    Release(112);

    BindActionKey(ACTION_PAUSE, 'K');
    const std::uint32_t phases = sched_.phaseCount();
    Hold('K');
    Pass();
    EXPECT_EQ(state().suspended, 1);
    EXPECT_EQ(hero->travruleSpeedSlider.GetValue(), 0);
    ASSERT_NE(FollowCam::PausePhase, nullptr);
    ASSERT_EQ(sched_.phaseCount(), phases + 1);
    std::uint32_t at = 0;
    while (sched_.phaseAt(at) != FollowCam::PausePhase && at < phases + 1)
        ++at;
    EXPECT_EQ(sched_.phaseAt(at + 1), krThePresentationPhase);
    EXPECT_EQ(Tasks(FollowCam::PausePhase, hero), 1);
    // The player takes its pause phase with it (the leak check sees any
    // cell left behind).
}

// Restart, every pass while held: the player back at the level's start,
// stopped, unhurt from this pass for the invulnerable passes.
TEST_F(FollowCamMoveTest, RestartPutsThePlayerBackAtTheStart)
{
    FollowCam* hero = Hero();
    Stand(enMATERIAL_STONE);
    hero->setStartPos({4, 2, -6}, {0, 0, 0, 1});
    hero->position = KrVector3{9, 9, 9};
    hero->vehicle.velocity = hero->vehicle.previousVelocity = KrVector3{1, 0, 0};
    Hold('R');
    state().frame = 900;
    Pass();
    EXPECT_TRUE(hero->IsASuperPerson());
    EXPECT_EQ(hero->timeWeWereBorn, 900);
    // The restart's pass still steps the vehicle: gravity alone.
    EXPECT_FLOAT_EQ(hero->position.x, 4.0f);
    EXPECT_FLOAT_EQ(hero->position.z, -6.0f);
    Pass();
    EXPECT_EQ(hero->timeWeWereBorn, 901) << "again while held";
}

// A restart in the pass whose quick load has loaded another level restarts
// the level the game is in now (here the menu level, whose start opens the
// menu), not the one the pass began in.
TEST_F(FollowCamMoveTest, ARestartAfterAQuickLoadInTheSamePassRestartsTheLevelLoaded)
{
    Hero();
    Stand(enMATERIAL_STONE);
    FollowCamServices player = FollowCam::Services();
    player.loadGame = [](const char* file) {
        state().calls.push_back(std::string("load ") + file);
        GameLevel::Set(1);
        return true;
    };
    player.openMenu = [](int page) { state().calls.push_back("menu " + std::to_string(page)); };
    player.closeMenu = [] { state().calls.push_back("close menu"); };
    FollowCam::SetServices(&player);
    Hold(118);  // the quick load
    Hold('R');
    Pass();
    EXPECT_EQ(state().calls, (std::vector<std::string>{"load SaveGame.txt", "menu 0"}));
}

// Swimming and floating: the jump key rises 0.2, the duck key sinks 0.2
// and stands up; forward goes where the camera looks. In fly mode the fly
// key stops a fall and pushes up 1.3 times gravity's pull.
TEST_F(FollowCamMoveTest, SwimmingFloatingAndFlying)
{
    const struct {
        std::int32_t mode;
        int key;
        float lookUp;
        float steeringY, steeringZ;
    } cases[] = {
        // In water the thrust is x 0.8.
        {2, Jump, 0.0f, 0.2f * 0.8f, 0.0f},
        {2, Duck, 0.0f, -0.2f * 0.8f, 0.0f},
        // Water: top speed 0.4 x 2; one pass forward: s = 4 x 0.8 / 100,
        // looking up 0.75: half forward, half up, x 0.8 thrust.
        {2, Forward, 0.75f, 0.032f * 0.5f * 0.8f, -0.032f * 0.5f * 0.8f},
        {4, Jump, 0.0f, 0.2f * 0.8f, 0.0f},
    };
    for (const auto& c : cases) {
        FollowCam* hero = Hero();
        Stand(enMATERIAL_WATER);
        hero->motileType = static_cast<enHERO_MOTILE_TYPE>(c.mode);
        hero->ActualUpLooking = c.lookUp;
        hero->actualDucking = 3.0f;
        Hold(c.key);
        Pass();
        SCOPED_TRACE(c.mode);
        EXPECT_FLOAT_EQ(hero->vehicle.steeringVelocity.y, c.steeringY);
        EXPECT_FLOAT_EQ(hero->vehicle.steeringVelocity.z, c.steeringZ);
        if (c.key == Duck) {
            EXPECT_EQ(hero->actualDucking, 1.0f);
        }
        if (c.mode == 4) {
            EXPECT_EQ(hero->vehicle.verticalVelocity.y, -0.2f) << "gravity alone after the float's stop";
        }
        Release(c.key);
        delete hero_;
        hero_ = nullptr;
    }
    FollowCam* hero = Hero();
    Stand(enMATERIAL_STONE);
    hero->vehicle.verticalVelocity.y = -3.0f;
    hero->flyState = true;
    Hold('E');
    Pass();
    // The push joins the pull down before gravity's strength scales both.
    EXPECT_FLOAT_EQ(hero->vehicle.verticalVelocity.y, (1.3f - 1.0f) * 0.2f);
}

// A flow field pushes the player through the vehicle's free part.
TEST_F(FollowCamMoveTest, AFlowFieldPushesThePlayer)
{
    QVFlowField::Init();
    QVFlowField::AddSource("current", 0, 0, 0, 1, 0, 0, 0.5f, 10, 0);
    FollowCam* hero = Hero();
    hero->vehicle.maxFreeSpeed = 1.0f;
    Stand(enMATERIAL_STONE);
    Pass();
    KrVector3 flow;
    QVFlowField::GetFlowAt(KrVector3{0, 0, 0}, flow);
    EXPECT_FLOAT_EQ(hero->vehicle.freeVelocity.x, flow.x);
    EXPECT_GT(flow.x, 0.0f);
    QVFlowField::Clear();
}

}  // namespace

// The surfaces' presets, by material.
TEST(FollowCamSurfaces, NineFourFactorPresetsAndNothingOutside)
{
    const struct {
        int index;
        float v[4];
    } cases[] = {
        {1, {0.2f, 1.0f, 1.0f, 1.0f}},  {2, {0.5f, 1.0f, 1.0f, 1.0f}},
        {3, {0.2f, 1.0f, 1.0f, 1.0f}},  {4, {0.999f, 1.0f, 0.9f, 0.03f}},
        {5, {0.05f, 0.6f, 0.8f, 1.0f}}, {6, {0.5f, 0.4f, 0.5f, 0.8f}},
        {7, {0.9f, 1.0f, 0.9f, 0.1f}},  {8, {0.2f, 1.0f, 1.0f, 1.0f}},
        {9, {0.2f, 1.0f, 1.0f, 1.0f}},  {0, {-1, -1, -1, -1}},
        {10, {-1, -1, -1, -1}},         {-3, {-1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        float a = -1, b = -1, d = -1, e = -1;
        FollowCam::SurfacePreset(c.index, a, b, d, e);
        EXPECT_FLOAT_EQ(a, c.v[0]) << c.index;
        EXPECT_FLOAT_EQ(b, c.v[1]) << c.index;
        EXPECT_FLOAT_EQ(d, c.v[2]) << c.index;
        EXPECT_FLOAT_EQ(e, c.v[3]) << c.index;
    }
}
