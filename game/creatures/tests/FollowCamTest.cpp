// The player: its pose, start pose, collision body, life status, tasks,
// mouse movement, deaths and script variables.
#include "game/creatures/FollowCam.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/KrForum.h"
#include "framework/KrKeyboardPoll.h"
#include "framework/KrLoad.h"
#include "framework/KrMemory.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "game/base/KeyBindings.h"
#include "game/base/KrCallJournal.h"
#include "game/base/QvText.h"
#include "game/creatures/CreatureClock.h"
#include "game/gem/Gem.h"
#include "game/gem/GemVariables.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/effects/ColourTables.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

class FollowCamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sched_.createStandardPhases();
        title_.scheduler = &sched_;
        theTitle = &title_;
        krClearCallJournal();
    }
    void TearDown() override { theTitle = nullptr; }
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

// The player is the being with GameObjID 0; its body has no radius until
// init gives it 2, and goes to the game's collision engine when there is
// one. It starts standing, with no head room known.
TEST_F(FollowCamTest, ThePlayersBodyAndDuckingState)
{
    QV3DCollDispatch engine;
    theCollDispatch = &engine;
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
    theCollDispatch = nullptr;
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
    const auto journal = krCallJournal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "FollowCam::UpdateCursorPosition -4 9"), journal.end());
}

// The player's camera in the 3D forum, and the services it calls when it
// enters a level: here they note what they were asked.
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
        services.enterCrosshairMode = [] { crosshair = true; };
        FollowCam::SetServices(&services);
        opened().clear();
        crosshair = false;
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
    static inline bool crosshair = false;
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
        crosshair = false;
        FollowCamServices services = FollowCam::Services();
        services.openMenu = c.hooked ? &Opened : nullptr;
        FollowCam::SetServices(&services);
        hero->StartIntoLevel(c.level);
        EXPECT_EQ(opened(), c.pages) << "level " << c.level << (c.hooked ? "" : " without the hook");
        EXPECT_EQ(crosshair, c.level != 1) << "level " << c.level;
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

// Picking and the two menus against panel, selector and backpack services
// that note what they are asked, with the script engine's events counted
// by a script.
class FollowCamPickTest : public FollowCamViewTest {
protected:
    void SetUp() override
    {
        FollowCamViewTest::SetUp();
        noted() = Noted{};
        savedGem_ = GEM::Services();
        GEM::GameServices gem = savedGem_;
        gem.currentGameLevel = [] { return noted().level; };
        GEM::SetGameServices(&gem);
        FollowCamServices services = FollowCam::Services();
        services.openPanel = [](float l, float t, float r, float b, PlayerPanel kind) {
            char line[96];
            std::snprintf(line, sizeof line, "open %s %g %g %g %g", kind == PlayerPanel::Items ? "items" : "quit", l, t,
                          r, b);
            noted().calls.push_back(line);
            return reinterpret_cast<Rorivire*>(&noted().panels[noted().opened++ % 4]);
        };
        services.addPanelText = [](Rorivire*, const char* text) {
            noted().calls.push_back(std::string("text ") + text);
        };
        services.clearPanel = [](Rorivire*) { noted().calls.push_back("clear"); };
        services.fillInventoryMenu = [](Rorivire*) { noted().calls.push_back("inventory menu"); };
        services.updatePanel = [](Rorivire*) { return noted().panelDone; };
        services.deletePanel = [](Rorivire*) { noted().calls.push_back("delete"); };
        services.pickObject = [](vx_actor*, vx_actor*, float* distance) {
            *distance = 7.5f;
            return noted().hit;
        };
        services.itemNameForOption = [](char letter) {
            char* name = new char[8];
            std::snprintf(name, 8, "%s", letter == 'a' ? "key" : "");
            return name;
        };
        services.removeFromBackpack = [](const char* name) {
            noted().calls.push_back(std::string("remove ") + name);
            return true;
        };
        FollowCam::SetServices(&services);

        script_ = std::filesystem::temp_directory_path() / ("followcam-pick-" + std::to_string(::getpid()) + ".gem");
        std::ofstream(script_) << "WHEN MOUSECLICK old_oak_door DEFINE Clicked PROXIMITY\n"
                                  // Each event's value tells which came first.
                                  "WHEN USE key DEFINE Used Applied+1\n"
                                  "WHEN MOUSEAPPLY key old_oak_door DEFINE Applied Used+1\n"
                                  "WHEN DROP key DEFINE Dropped 1\n";
        ASSERT_TRUE(GameEngine.AddEntriesFromFile(GEM::Global, script_.c_str()));
        door_.identifier = const_cast<char*>("old oak door");
        krHostSetLeftButton(0);
        krHostSetRightButton(0);
    }
    void TearDown() override
    {
        krHostSetLeftButton(0);
        krHostSetRightButton(0);
        GameEngine.Destroy();
        std::filesystem::remove(script_);
        GEM::SetGameServices(&savedGem_);
        FollowCamViewTest::TearDown();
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
        vx_actor* hit = nullptr;
        int level = 2;
        bool panelDone = false;
        int opened = 0;
        int panels[4] = {};
    };
    static Noted& noted()
    {
        static Noted n;
        return n;
    }
    using Calls = std::vector<std::string>;
    vx_actor door_{};
    std::filesystem::path script_;
    GEM::GameServices savedGem_;
};

// A left click raises MOUSECLICK with the distance under the actor's name
// with '_' for blanks; there is no game object to pick up here. A right
// click opens the item panel with the inventory menu, outside the menu
// level and while no panel is open.
TEST_F(FollowCamPickTest, ClicksRaiseMouseClickAndOpenTheItemPanel)
{
    FollowCam* hero = Make();
    hero->init();
    noted().hit = &door_;
    krHostSetLeftButton(1);
    hero->PickObject();
    EXPECT_EQ(Variable("Clicked"), 7.5f);
    EXPECT_TRUE(noted().calls.empty());
    krHostSetLeftButton(0);

    const struct {
        int level;
        bool panelOpen;
        Calls calls;
    } cases[] = {
        {2, false, {"open items 0.6 0.1 0.9 0.9", "inventory menu"}},
        {1, false, {}},
        {2, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.panelOpen ? ", a panel open" : ""));
        noted().calls.clear();
        noted().level = c.level;
        hero->EscRorivire = c.panelOpen ? reinterpret_cast<Rorivire*>(&noted().panels[3]) : nullptr;
        krHostSetRightButton(1);
        hero->PickObject();
        EXPECT_EQ(noted().calls, c.calls);
        if (!c.calls.empty()) {
            EXPECT_EQ(hero->RightClickingState, FollowCam::GettingItem);
            ASSERT_NE(hero->EnvironmentObject, nullptr);
            EXPECT_STREQ(hero->EnvironmentObject, "old_oak_door");
            hero->RightClickRorivire = nullptr;
        }
    }
    hero->EscRorivire = nullptr;
    delete hero;
}

// The item panel's choices: an item, then use (USE before MOUSEAPPLY with
// the right-clicked object), drop (DROP, one unit fewer) or <none>; "<none>"
// in the item list closes it at once; any other letter on the second page
// repeats the previous choice.
TEST_F(FollowCamPickTest, TheItemPanelUsesOrDropsTheChosenItem)
{
    FollowCam* hero = Make();
    hero->init();
    const std::string useOrDrop = std::string("text ") + FollowCam::UseOrDropMarkup;
    const struct {
        const char* name;
        std::vector<char> letters;
        std::vector<bool> done;
        std::vector<float> events;  // Used, Applied, Dropped
        Calls calls;
    } cases[] = {
        {"use", {'a', 'A'}, {false, true}, {1, 2, 0}, {"clear", useOrDrop}},
        {"drop", {'a', 'B'}, {false, true}, {0, 0, 1}, {"clear", useOrDrop, "remove key"}},
        {"another letter drops again", {'a', 'x'}, {false, true}, {0, 0, 1}, {"clear", useOrDrop, "remove key"}},
        {"none", {'a', 'C'}, {false, true}, {0, 0, 0}, {"clear", useOrDrop}},
        {"another letter does nothing again", {'a', 'Q'}, {false, true}, {0, 0, 0}, {"clear", useOrDrop}},
        {"<none> in the list", {'z'}, {true}, {0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearEvents();
        noted().calls.clear();
        hero->RightClickRorivire = reinterpret_cast<Rorivire*>(&noted().panels[0]);
        hero->RightClickingState = FollowCam::GettingItem;
        delete[] hero->EnvironmentObject;
        hero->EnvironmentObject = new char[16];
        std::snprintf(hero->EnvironmentObject, 16, "old_oak_door");
        for (std::size_t i = 0; i < c.letters.size(); ++i)
            EXPECT_EQ(hero->RightClickRorivireMessage(c.letters[i]), c.done[i]) << "letter " << c.letters[i];
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(noted().calls, c.calls);
        EXPECT_EQ(hero->EnvironmentObject, nullptr);
        EXPECT_EQ(hero->RightClickingState, FollowCam::NoEnvironmentObject);
    }
    // Not in a menu: nothing is done.
    EXPECT_FALSE(hero->RightClickRorivireMessage('A'));
    hero->RightClickRorivire = nullptr;
    delete hero;
}

// The quit menu opens once with its mark-up; the camera step deletes a
// panel whose update reports it done, in the same pass; entering a level
// cancels an open item panel, and the menu level closes the quit menu.
TEST_F(FollowCamPickTest, PanelsOpenOnceAndCloseWhenDone)
{
    FollowCam* hero = Make();
    hero->init();
    hero->QuitToMenuDialog();
    hero->QuitToMenuDialog();
    EXPECT_EQ(noted().calls,
              (Calls{"open quit 0.31 0.31 0.69 0.69", std::string("text ") + FollowCam::QuitMenuMarkup}));
    ASSERT_NE(hero->EscRorivire, nullptr);
    sched_.runPhase(krTheCameraPhase);
    EXPECT_NE(hero->EscRorivire, nullptr);
    noted().panelDone = true;
    sched_.runPhase(krTheCameraPhase);
    EXPECT_EQ(hero->EscRorivire, nullptr);
    EXPECT_EQ(noted().calls.back(), "delete");
    noted().panelDone = false;

    // An item panel on its second page, cancelled by a level start.
    hero->RightClickRorivire = reinterpret_cast<Rorivire*>(&noted().panels[1]);
    hero->RightClickingState = FollowCam::GettingItem;
    EXPECT_FALSE(hero->RightClickRorivireMessage('a'));
    hero->RightClickRorivireMessage('A');  // the previous choice is use
    hero->RightClickRorivire = reinterpret_cast<Rorivire*>(&noted().panels[1]);
    hero->RightClickingState = FollowCam::GettingItem;
    hero->RightClickRorivireMessage('a');
    ClearEvents();
    noted().calls.clear();
    hero->StartIntoLevel(2);
    EXPECT_EQ(hero->RightClickRorivire, nullptr);
    EXPECT_EQ(noted().calls, Calls{"delete"});
    EXPECT_EQ(Events(), (std::vector<float>{0, 0, 0})) << "cancelled, not used";

    hero->QuitToMenuDialog();
    noted().calls.clear();
    hero->StartIntoLevel(1);
    EXPECT_EQ(hero->EscRorivire, nullptr);
    EXPECT_EQ(noted().calls, Calls{"delete"});
    delete hero;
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
        PlayerStatsServices stats;
        stats.createPicture = [](const char* file, std::int32_t x, std::int32_t y) -> PlayerStats::Ticket {
            Noted& n = noted();
            n.pictures.push_back(std::string(file) + " " + std::to_string(x) + " " + std::to_string(y));
            return &n.tickets[n.pictures.size() % 8];
        };
        stats.suspendGame = [] { ++noted().suspended; };
        stats.clickToResume = [](void (*function)()) { noted().resume = function; };
        stats.clearScreen = [] { ++noted().cleared; };
        PlayerStats::SetServices(&stats);
        FollowCamServices player;
        player.deletePicture = [](PlayerStats::Ticket picture) { noted().deleted.push_back(picture); };
        FollowCam::SetServices(&player);
        CreatureClockServices clock;
        clock.frameCount = [] { return noted().frame; };
        CreatureClock::SetServices(&clock);
    }
    void TearDown() override
    {
        PlayerStats::SetServices(&savedStats_);
        FollowCam::SetServices(&savedPlayer_);
        CreatureClock::SetServices(&savedClock_);
        FollowCamTest::TearDown();
    }
    struct Noted {
        std::vector<std::string> pictures;
        std::vector<PlayerStats::Ticket> deleted;
        int suspended = 0;
        int cleared = 0;
        void (*resume)() = nullptr;
        std::uint32_t frame = 1000;
        int tickets[8] = {};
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
    } deaths[] = {{false, "..\\media\\youdied.pix 0 0", 3, 3},
                  {true, "..\\media\\youdied.pix 0 0", 2, 2},
                  {false, "..\\media\\youdied.pix 0 0", 1, 1},
                  {false, "..\\media\\gameover.pix 0 0", 0, 4}};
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
        EXPECT_EQ(hero->lives, d.livesShown);
        EXPECT_EQ(hero->ActualUpLooking, 0.0f);
        ASSERT_EQ(noted().resume, &FollowCam::Resurrect);
        // Nothing more happens while the picture waits.
        Pass();
        EXPECT_EQ(noted().suspended, n);

        noted().resume();
        noted().resume = nullptr;
        EXPECT_EQ(noted().cleared, n);
        ASSERT_EQ(noted().deleted.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(noted().deleted.back(), &noted().tickets[n % 8]);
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
        player.clipCursorToGameWindow = [] { ++modes().clipped; };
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
        int clipped = 0;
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
    EXPECT_EQ(noted().pictures, (std::vector<std::string>{"..\\media\\SuperMan.pix 0 0"}));
    ASSERT_NE(FollowCam::PictureSuperman, nullptr);
    const PlayerStats::Ticket picture = FollowCam::PictureSuperman;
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
    EXPECT_TRUE(noted().deleted.empty());

    hero->ToggleSuperPowers();
    EXPECT_FALSE(hero->IsASuperPerson());
    EXPECT_EQ(noted().deleted, (std::vector<PlayerStats::Ticket>{picture}));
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
        int clipped;
        bool operator==(const State&) const = default;
    };
    const auto now = [&] {
        return State{hero->Health(),   hero->IsASuperPerson(), noted().pictures, modes().commands,
                     hero->gravityStr, hero->flyState,         modes().clipped};
    };
    const State before{40, false, {}, {}, 0.35f, false, 0};
    const struct {
        const char* typed;
        State after;
    } cases[] = {
        {"ELVRUM", {100, false, {}, {}, 0.35f, false, 0}},
        {"AKNEWT", {40, true, {"..\\media\\SuperMan.pix 0 0"}, {}, 0.35f, false, 0}},
        {"IRBOG", {40, false, {}, {40010}, 0.35f, false, 0}},
        {"XETNUP", {40, false, {}, {}, 0.0f, false, 0}},
        {"MLARD", {40, false, {}, {}, 0.35f, true, 0}},
        {"ROVK", {40, false, {}, {}, 0.35f, false, 1}},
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
    win32::WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &win32::DefWindowProcA;
    windowClass.lpszClassName = "QelPauseTestWindow";
    ASSERT_NE(win32::RegisterClassA(&windowClass), 0);
    win32::HWND window = win32::CreateWindowExA(0, "QelPauseTestWindow", "Pause", win32::WS_POPUP | win32::WS_CAPTION,
                                                0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    win32::ShowWindow(window, win32::SW_SHOW);
    // Forgets what is queued; a paint is answered (it stays until then).
    const auto drain = [] {
        win32::MSG message;
        while (win32::PeekMessageA(&message, nullptr, 0, 0, win32::PM_REMOVE))
            if (message.message == win32::WM_PAINT) win32::DispatchMessageA(&message);
    };
    drain();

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
        drain();
    }
    krFree(FollowCam::PausePhase);
    FollowCam::PausePhase = nullptr;
    delete hero;
    win32::DestroyWindow(window);
    drain();
    win32::UnregisterClassA("QelPauseTestWindow", nullptr);
    alarm(0);
}

}  // namespace
