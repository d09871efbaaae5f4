// SceneManager: the phase order each static leaves (read from the live
// phase array), edits inside a running pass, the resume waiter with
// scripted keys, level starts and their range check, level completion,
// menus and movies, and the display's release and retake.
#include "game/base/GameLevel.h"
#include "game/shell/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrLoad.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/KeyBindings.h"
#include "game/base/LevelStateStore.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVstartMap.h"
#include "game/base/SettingStorage.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/QVObstacle.h"
#include "game/gem/Gem.h"
#include "game/gem/GemInterpreter.h"
#include "game/screens/InventoryInterface.h"
#include "game/screens/QVMenu.h"
#include "game/shell/GlobalProps.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/SaveGame.h"
#include "game/shell/tests/TitleFixture.h"
#include "game/ui/QVBackpack.h"
#include "game/ui/QVSelector.h"
#include "game/ui/Rorivire.h"
#include "game/ui/tests/RorivireTestSupport.h"
#include "game/world/effects/ColourTables.h"
#include "game/world/effects/QVScheduler.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/scene/QVFlowField.h"
#include "platform/DInput.h"
#include "platform/Debug.h"
#include "platform/FileSystem.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"

using namespace win32;
namespace hl = platform::headless;
using Lines = std::vector<std::string>;

namespace {

constexpr int kLevels = shelltest::TitleFixture::kLevels;

// Names the phases of the live array: 1 to 6 for the standard ones, "x"
// for the resume waiter's, "?" for any other.
std::string Order()
{
    const KrSchedPhase* named[] = {krTheActorPhase,  krTheCollisionPhase,    krTheCameraPhase,
                                   krTheAnchorPhase, krThePresentationPhase, krTheEndFramePhase};
    std::string out;
    for (std::uint32_t i = 0; i < theTitle->scheduler->phaseCount(); ++i) {
        const KrSchedPhase* phase = theTitle->scheduler->phaseAt(i);
        std::string name = "?";
        for (int n = 0; n < 6; ++n)
            if (named[n] == phase) name = std::to_string(n + 1);
        if (phase == SceneManager::resumePhase) name = "x";
        out += (out.empty() ? "" : " ") + name;
    }
    return out;
}

bool Contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool Traced(const std::string& text)
{
    for (const std::string& line : platform::TraceLog())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// A scene manager and the game's GlobalProps over four small levels, on a
// scheduler of the six standard phases.
class SceneManagerTest : public shelltest::TitleFixture {
protected:
    SceneManagerTest() : TitleFixture("scenemgr tests", "FIXELEM\nScene: level.pp\n") {}
    void SetUp() override
    {
        title_.platformData = &platform_;
        TitleFixture::SetUp();
        if (HasFatalFailure()) return;
        SceneManager::keyPressCount = 1;
        SceneManager::heldKey = 0;
        GEM::SetGameServices(nullptr);
        GameEngine.Destroy();
        props_ = static_cast<GlobalProps*>(GlobalProps::Create());
        ASSERT_NE(props_, nullptr);
        manager_ = new SceneManager;
        QVCallJournal::Clear();
    }
    void TearDown() override
    {
        delete manager_;
        KrScene::deleteGlobalScene();
        delete props_;
        DeleteKeyboardPoller();
        GEM::SetGameServices(nullptr);
        GameEngine.Destroy();
        kr3dRenderMode = 0;
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        TitleFixture::TearDown();
    }
    void Pass() { sched_.runAllPhases(); }

    KrPlatformData platform_{};
    GlobalProps* props_ = nullptr;
    SceneManager* manager_ = nullptr;
};

TEST_F(SceneManagerTest, TheConstructorMakesItTheCurrentSceneAndOffersTheLevelServices)
{
    EXPECT_EQ(SceneManager::current, manager_);
    EXPECT_EQ(KrScene::getCurrentScene(), manager_);
    EXPECT_EQ(GameLevel::Current(), 1);
    EXPECT_EQ(SceneManager::count, 0);
    EXPECT_EQ(SceneManager::listpMaps, nullptr);
    EXPECT_TRUE(Traced("SceneManager constructor\n"));
    ASSERT_NE(GEM::Services().startGameLevel, nullptr);
    EXPECT_NE(GEM::Services().initShellVariables, nullptr);
    EXPECT_NE(GEM::Services().resetGameObjects, nullptr);
    // The playable levels the level map checks are GlobalProps' count.
    EXPECT_EQ(GlobalProps::GetNumPlayableGameLevels(), kLevels);
}

// The objects of the scripts' mouse traps become the selector's while the
// scene manager offers it; once it is gone, reading registers nothing.
TEST_F(SceneManagerTest, ScriptMouseTrapsMakeTheirObjectsSelectable)
{
    std::FILE* file = std::fopen("hatch.gem", "w");
    ASSERT_NE(file, nullptr);
    std::fputs("WHEN MOUSECLICK hatch01 DEFINE R 1\nWHEN MOUSEAPPLY key lid DEFINE A 1\n", file);
    std::fclose(file);
    const auto names = [] {
        std::vector<std::string> out;
        if (const LList<QVSelectable*>* list = levelSelector.GetList())
            for (auto* cell = list->GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
                out.push_back(cell->GetItem()->name);
        return out;
    };
    levelSelector.Clear();
    ASSERT_NE(GEM::Services().registerSelectable, nullptr);
    EXPECT_TRUE(GameEngine.AddEntriesFromFile(GEM::Local, "hatch.gem"));
    EXPECT_EQ(names(), (std::vector<std::string>{"lid", "hatch01"}));  // the newest first
    EXPECT_EQ(levelSelector.GetCount(), 2);
    levelSelector.Clear();

    delete manager_;
    manager_ = nullptr;
    EXPECT_EQ(GEM::Services().registerSelectable, nullptr);
    EXPECT_TRUE(GameEngine.AddEntriesFromFile(GEM::Local, "hatch.gem"));
    EXPECT_TRUE(names().empty());
}

TEST_F(SceneManagerTest, TheBootSceneClassMakesASceneManager)
{
    delete manager_;
    manager_ = nullptr;
    SceneManager::RegisterClassCreator();
    KrScene* scene = krClassCreators[KrClass_BootScene].createScene();
    manager_ = dynamic_cast<SceneManager*>(scene);
    EXPECT_NE(manager_, nullptr);
    EXPECT_EQ(krClassCreators[KrClass_BootScene].size, sizeof(SceneManager));
    krResetClassCreators();
}

// The menu's "load" reads the saved game back; the inventory carousel
// holds the game while it is open.
TEST_F(SceneManagerTest, TheMenuLoadsTheSavedGameAndTheCarouselPausesTheGame)
{
    manager_->init();
    ASSERT_EQ(GameLevel::Current(), 1);
    ASSERT_TRUE(SaveGameToFile(SaveGameFileName));
    // As the script engine starts a level: the level first, then the start.
    GameLevel::Set(2);
    GEM::Services().startGameLevel(2);
    ASSERT_EQ(GameLevel::Current(), 2);
    ::processMenu.Open();
    ::processMenu.SelectPage(QVMenu::MainPage);
    EXPECT_TRUE(::processMenu.Choice('b'));
    EXPECT_EQ(GameLevel::Current(), 1);
    // "New game" starts a fresh game at level 2.
    ::processMenu.SelectPage(QVMenu::MainPage);
    Take();
    EXPECT_TRUE(::processMenu.Choice('a'));
    EXPECT_EQ(GameLevel::Current(), 2);
    const Lines road = Take();
    EXPECT_NE(std::find(road.begin(), road.end(), "SceneManager::startGameLevel 2"), road.end());
    ::processMenu.Close();

    ASSERT_TRUE(gameBackpack.AddItem("key", 1));
    {
        InventoryInterface carousel;
        EXPECT_EQ(processGamePaused, 1);
        carousel.PreDelete();
        EXPECT_EQ(processGamePaused, 0);
    }
    gameBackpack.Reset();

    // Without a scene manager the menu cannot load and the carousel
    // leaves the game running.
    delete manager_;
    manager_ = nullptr;
    ::processMenu.Open();
    ::processMenu.SelectPage(QVMenu::MainPage);
    EXPECT_FALSE(::processMenu.Choice('b'));
    ::processMenu.Close();
    ASSERT_TRUE(gameBackpack.AddItem("key", 1));
    {
        InventoryInterface carousel;
        EXPECT_EQ(processGamePaused, 0);
        carousel.PreDelete();
    }
    gameBackpack.Reset();
}

// The script command BEAST reaches the level's creature manager while the
// scene manager offers it, and does nothing in a level without one.
TEST_F(SceneManagerTest, ScriptBeastsGoToTheLevelsCreatureManagerWhenThereIsOne)
{
    std::FILE* file = std::fopen("beasts.gem", "w");
    ASSERT_NE(file, nullptr);
    std::fputs("WHEN LOADING BEGIN\nBEAST obstacle o1 1 2 3 a m p \"2.5\"\nDEFINE Done 1\nEND\n", file);
    std::fclose(file);
    ASSERT_TRUE(GameEngine.AddEntriesFromFile(GEM::Local, "beasts.gem"));
    ASSERT_NE(GEM::Services().spawnCreature, nullptr);
    ASSERT_EQ(levelCreatureManager, nullptr);
    GameEngine.Loading();  // no manager: nothing to make, nothing to crash
    auto* creatures = new CreatureManager;
    levelCreatureManager = creatures;
    GameEngine.Loading();
    ASSERT_EQ(creatures->count[CreatureManager::ObstacleList], 1);
    EXPECT_EQ(creatures->obstacles.GetHead()->GetItem()->radius, 2.5f);
    delete creatures;
    EXPECT_EQ(levelCreatureManager, nullptr);
    GameEngine.Loading();
    const GEM::Variable* done = GameEngine.GetVariable(GEM::Grammar::Letters("Done"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->Float, 1.0f);

    delete manager_;
    manager_ = nullptr;
    EXPECT_EQ(GEM::Services().spawnCreature, nullptr);
}

// The global LOADING trap of a new game runs before the level is loaded:
// there is no schedulable list, flow-field list or creature manager yet.
// Every command then does nothing, frees what it made, and the trap goes on.
TEST_F(SceneManagerTest, WorldCommandsInALoadingTrapBeforeAnyLevelDoNothing)
{
    ASSERT_TRUE(GameObjs.CreateCoord(1, 2, 3, "spot", nullptr));
    ASSERT_TRUE(GameObjs.CreateCoord(4, 0, 0, "east", nullptr));
    std::FILE* file = std::fopen("early.gem", "w");
    ASSERT_NE(file, nullptr);
    std::fputs(
        "WHEN LOADING BEGIN\n"
        "MAKEFOGPULSE 1 2 3 4 5 6 7 8 9 10 11 12 13\n"
        "MAKETEXTUREPULSE \"water\" 1 2 1\n"
        "CREATEFLOWFIELD wind spot east 10 4 8\n"
        "BEAST obstacle o1 1 2 3 a m p \"2.5\"\n"
        "SETBEASTDATA dog \"*\" visualDist 40\n"
        "SETPATH dog star round\n"
        "PAUSEBEAST dog star\n"
        "RESUMEBEAST dog star\n"
        "PLAYANIMATION LOOP door slide\n"
        "JUMPTOFRAME door slide 3\n"
        "ISANIMPLAYING door slide\n"
        "SHOWANIMATION door slide 0\n"
        "PLAYVTA LOOP flag\n"
        "SHOWVTA flag 0\n"
        "VTAJUMPTOFRAME flag 2\n"
        "TURNFLAREONOFF \"F1\" 0\n"
        "CHANGETEXTURE \"wall\" \"rust\"\n"
        "CREATEPARTICLESYS sparkle.pef spot 1 \"NULL\"\n"
        "DESTROYPARTICLESYS 1\n"
        "DEFINE Done 1\nEND\n",
        file);
    std::fclose(file);
    ASSERT_TRUE(GameEngine.AddEntriesFromFile(GEM::Global, "early.gem"));
    ASSERT_NE(GEM::Services().makeFogPulse, nullptr);
    ASSERT_NE(GEM::Services().makeTexturePulse, nullptr);
    ASSERT_EQ(levelCreatureManager, nullptr);
    ASSERT_FALSE(QVFlowField::HasList());
    GameEngine.Loading();
    const GEM::Variable* done = GameEngine.GetVariable(GEM::Grammar::Letters("Done"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->Float, 1.0f);
    EXPECT_EQ(QVScheduler::Count(), 0u);
    EXPECT_EQ(QVFlowField::SourceCount(), 0);
    EXPECT_EQ(GameEngine.GetVariable(GEM::Grammar::Letters("ANIMSTATUS")), nullptr);
    GameObjs.ClearGameObjects();
}

// JUMPTOCOORD keeps the player's facing, SETORIENTATION its position (the
// four numbers kept as given), GRAVITYLEVEL only the gravity strength.
TEST_F(SceneManagerTest, PlayerCommandsPlaceTurnAndWeighThePlayer)
{
    ASSERT_NE(theHero, nullptr);
    ASSERT_TRUE(GameObjs.CreateCoord(4, 1, -2, "east", nullptr));
    KrVector3 start(0.0f, 0.5f, 0.0f);
    KrRotation facing(0.0f, 0.6f, 0.0f, 0.8f);
    theHero->SetWhere(start, facing);
    const float walkGravity = theHero->originalGravityStr;
    std::FILE* file = std::fopen("player.gem", "w");
    ASSERT_NE(file, nullptr);
    std::fputs(
        "WHEN OTHER jump 0 BEGIN\nJUMPTOCOORD east\nEND\n"
        "WHEN OTHER nowhere 0 BEGIN\nJUMPTOCOORD nowhere\nEND\n"
        "WHEN OTHER turn 0 BEGIN\nSETORIENTATION 0 0 0 2\nEND\n"
        "WHEN OTHER weigh 0 BEGIN\nGRAVITYLEVEL 0.75\nEND\n",
        file);
    std::fclose(file);
    ASSERT_TRUE(GameEngine.AddEntriesFromFile(GEM::Local, "player.gem"));

    GameEngine.Other("jump", 0.0f);
    EXPECT_EQ(theHero->position, KrVector3(4.0f, 1.0f, -2.0f));
    EXPECT_EQ(theHero->orientation.y, 0.6f);
    EXPECT_EQ(theHero->orientation.w, 0.8f);

    GameEngine.Other("nowhere", 0.0f);
    EXPECT_EQ(theHero->position, KrVector3(4.0f, 1.0f, -2.0f));

    GameEngine.Other("turn", 0.0f);
    EXPECT_EQ(theHero->position, KrVector3(4.0f, 1.0f, -2.0f));
    EXPECT_EQ(theHero->orientation.x, 0.0f);
    EXPECT_EQ(theHero->orientation.y, 0.0f);
    EXPECT_EQ(theHero->orientation.z, 0.0f);
    EXPECT_EQ(theHero->orientation.w, 2.0f);

    GameEngine.Other("weigh", 0.0f);
    EXPECT_EQ(theHero->gravityStr, 0.75f);
    EXPECT_EQ(theHero->originalGravityStr, walkGravity);
    GameObjs.ClearGameObjects();
}

// The script commands of the backpack, the panels and the videos reach the
// game while the scene manager offers them: the backpack answers, a video
// that will not open says so while the game is suspended and restored, and
// the chat panel opens; without the scene manager they do nothing.
TEST_F(SceneManagerTest, ScriptCommandsReachTheBackpackThePanelsAndTheGamesSuspension)
{
    std::FILE* file = std::fopen("commands.gem", "w");
    ASSERT_NE(file, nullptr);
    std::fputs(
        "WHEN LOADING BEGIN\nCHECKINVENTORY key\nDEFINE Held HASITEM\nPLAYVIDEO nothing.avi\n"
        "CHATON 0.1 0.1 0.9 0.9\nEND\n",
        file);
    std::fclose(file);
    ASSERT_TRUE(GameEngine.AddEntriesFromFile(GEM::Local, "commands.gem"));
    ASSERT_TRUE(gameBackpack.AddItem("key", 1));
    platform::headless::ClearMessageBoxes();
    const int panels = Rorivire::OpenCount();
    Take();
    GameEngine.Loading();
    const GEM::Variable* held = GameEngine.GetVariable(GEM::Grammar::Letters("Held"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Float, 1.0f);
    const Lines lines = Take();
    const auto cleanup = std::find(lines.begin(), lines.end(), "QVSoundManager::CleanupSounds");
    const auto reload = std::find(lines.begin(), lines.end(), "QVSoundManager::LoadSounds 0");
    EXPECT_TRUE(cleanup != lines.end() && reload != lines.end() && cleanup < reload);
    EXPECT_EQ(processGamePaused, 0);
    const auto boxes = platform::headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Kono Bakayaro!");
    EXPECT_EQ(Rorivire::OpenCount(), panels + 1);
    GameEngine.Destroy();
    EXPECT_EQ(Rorivire::OpenCount(), panels);
    gameBackpack.Reset();

    delete manager_;
    manager_ = nullptr;
    EXPECT_EQ(GEM::Services().hasInventoryItem, nullptr);
    EXPECT_EQ(GEM::Services().panelCreate, nullptr);
    EXPECT_EQ(GEM::Services().releaseDisplay, nullptr);
}

TEST_F(SceneManagerTest, TheDestructorWithdrawsItself)
{
    // The world's slots come and go with the scene manager's.
    EXPECT_NE(GEM::Services().addFlowSource, nullptr);
    EXPECT_NE(GEM::Services().coordinatePosition, nullptr);
    delete manager_;
    manager_ = nullptr;
    EXPECT_EQ(SceneManager::current, nullptr);
    EXPECT_EQ(KrScene::getCurrentScene(), nullptr);
    EXPECT_EQ(GEM::Services().startGameLevel, nullptr);
    EXPECT_EQ(GEM::Services().itemNameForOption, nullptr);
    EXPECT_EQ(GEM::Services().panelUpdate, nullptr);
    EXPECT_EQ(GEM::Services().panelDelete, nullptr);
    EXPECT_EQ(GEM::Services().panelAddText, nullptr);
    EXPECT_EQ(GEM::Services().addFlowSource, nullptr);
    EXPECT_EQ(GEM::Services().coordinatePosition, nullptr);
    EXPECT_EQ(GEM::Services().deviceExists, nullptr);
    EXPECT_EQ(GEM::Services().setDeviceActionState, nullptr);
    EXPECT_EQ(GEM::Services().placePlayer, nullptr);
    EXPECT_EQ(GEM::Services().makeFogPulse, nullptr);
    EXPECT_EQ(GEM::Services().changeTexture, nullptr);
}

// A script engine whose panels the tests open.
class PanelEngine : public GEM {
public:
    using GEM::ObjectSelectionRorivire;
    using GEM::RorivireShell;

    std::string Text(const char* name)
    {
        Variable* variable = GetVariable(Grammar::Letters(name));
        if (variable == nullptr || variable->Type != Variable::Characters_Variable || variable->Text == nullptr)
            return "(none)";
        return variable->Text->CharP;
    }
};

// A panel whose passes report what the test says; it counts its passes and
// tells when it is deleted.
class ScriptedPanel : public Rorivire {
public:
    ScriptedPanel(bool* deleted) : Rorivire(0.1f, 0.1f, 0.9f, 0.9f, nullptr), deleted_(deleted) {}
    ~ScriptedPanel() override { *deleted_ = true; }
    bool Update() override
    {
        ++passes;
        return finish;
    }
    int passes = 0;
    bool finish = false;

private:
    bool* deleted_;
};

// The script engine's object-selection panel names the backpack's items.
TEST_F(SceneManagerTest, TheScriptsSelectionPanelNamesTheBackpacksItems)
{
    gameBackpack.Reset();
    ASSERT_TRUE(gameBackpack.AddItem("rope", 1));
    ASSERT_TRUE(gameBackpack.AddItem("gem", 2));
    PanelEngine engine;
    for (auto [letter, name] : {std::pair{'a', "gem"}, {'b', "rope"}, {'c', ""}, {'z', "<none>"}}) {
        engine.ObjectSelected(letter);
        EXPECT_EQ(engine.Text("OBJECTPICKED"), name) << letter;
    }
    gameBackpack.Reset();
}

// The script engine's panels run as text panels: each pass updates them,
// a finished one is deleted, and SAY adds its lines to the open chat panel.
TEST_F(SceneManagerTest, TheScriptsPanelsAreTextPanels)
{
    {
        const RorivireTestServices services = rorivire_test::FakeLinks();
        Rorivire::SetTestServices(&services);
    }
    Rorivire::ResetShared();
    {
        PanelEngine engine;
        bool chatDeleted = false, selectionDeleted = false;
        auto* chat = new ScriptedPanel(&chatDeleted);
        auto* selection = new ScriptedPanel(&selectionDeleted);
        engine.RorivireShell = chat;
        engine.ObjectSelectionRorivire = selection;

        engine.SlipSay("Hello\nthere");
        std::vector<std::string> lines;
        for (auto* cell = chat->GetReservoir().GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
            lines.emplace_back(cell->GetItem());
        EXPECT_EQ(lines, (std::vector<std::string>{"Hello", "there"}));

        GEM::Update(&engine);
        EXPECT_EQ(chat->passes, 1);
        EXPECT_EQ(selection->passes, 1);
        selection->finish = true;
        GEM::Update(&engine);
        EXPECT_TRUE(selectionDeleted);
        EXPECT_EQ(engine.ObjectSelectionRorivire, nullptr);
        EXPECT_FALSE(chatDeleted);
        EXPECT_EQ(chat->passes, 2);

        // A choice in the selection panel closes it through the engine.
        bool chosenDeleted = false;
        engine.ObjectSelectionRorivire = new ScriptedPanel(&chosenDeleted);
        engine.ObjectSelected('z');
        EXPECT_TRUE(chosenDeleted);
        EXPECT_EQ(engine.ObjectSelectionRorivire, nullptr);

        chat->finish = true;
        GEM::Update(&engine);
        EXPECT_TRUE(chatDeleted);
        EXPECT_EQ(engine.RorivireShell, nullptr);
    }
    EXPECT_TRUE(rorivire_test::images.empty()) << "the panels' boxes are freed";
    Rorivire::SetTestServices(nullptr);
    Rorivire::ResetShared();
}

// A new game empties the backpack before the first level starts.
TEST_F(SceneManagerTest, ANewGameEmptiesTheBackpack)
{
    gameBackpack.Reset();
    ASSERT_TRUE(gameBackpack.AddItem("rope", 1));
    manager_->init();
    EXPECT_EQ(gameBackpack.GetItemCount(), 0);
    EXPECT_EQ(gameBackpack.GetFreeSpace(), QVBackpack::Capacity);
    EXPECT_FALSE(gameBackpack.HasItem("rope"));
}

// The per-level state store files its texts under the game's current
// level; without a scene manager it is level 1 again.
TEST_F(SceneManagerTest, TheLevelStateStoreFollowsTheCurrentLevel)
{
    LevelStateStore store;
    GameLevel::Set(3);
    EXPECT_EQ(LevelStateStore::CurrentLevel(), 3);
    store.Put("lever down");
    GameLevel::Set(2);
    EXPECT_EQ(store.Get(), nullptr);
    store.Put("door open");
    GameLevel::Set(3);
    std::unique_ptr<Word> text(store.Get());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(static_cast<const char*>(*text), "lever down");
    EXPECT_EQ(store.Count(), 2u);

    delete manager_;
    manager_ = nullptr;
    EXPECT_EQ(LevelStateStore::CurrentLevel(), 1);
}

// The device and creature stores are the script engine's while the scene
// manager offers them: a level's texts stored and restored, the save form
// (the device store, then the creatures' store) written and read.
TEST_F(SceneManagerTest, TheDeviceStoreServesTheScriptEngineAndTheSaveGame)
{
    const GEM::GameServices& services = GEM::Services();
    ASSERT_NE(services.clearCreatureStore, nullptr);
    ASSERT_NE(services.storeLevelState, nullptr);
    ASSERT_NE(services.restoreLevelState, nullptr);
    ASSERT_NE(services.writeLevelStores, nullptr);
    ASSERT_NE(services.readLevelStores, nullptr);
    gameDeviceStore.Clear();
    gameCreatureStore.Clear();
    GameLevel::Set(3);
    std::ostringstream out;
    services.writeLevelStores(out);
    // No devices and no creatures: an empty text for level 3 in each.
    EXPECT_EQ(out.str(), "O 3 '' XO 3 '' X");

    std::istringstream in("O 2 '\"slide\" 5 0 0 1 3' O 3 '' X O 4 '1 2 3 0 0 0 1 ' X");
    GEM::GameServices::PutLevelStores put = services.readLevelStores(in);
    ASSERT_TRUE(put);
    EXPECT_EQ(gameDeviceStore.Count(), 1u);  // not yet in place
    EXPECT_EQ(gameCreatureStore.Count(), 1u);
    put();
    EXPECT_EQ(gameDeviceStore.Count(), 2u);
    GameLevel::Set(2);
    std::unique_ptr<Word> text(gameDeviceStore.Get());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(static_cast<const char*>(*text), "\"slide\" 5 0 0 1 3");
    GameLevel::Set(4);
    ASSERT_EQ(gameCreatureStore.Count(), 1u);
    std::unique_ptr<Word> creatures(gameCreatureStore.Get());
    ASSERT_NE(creatures, nullptr);
    EXPECT_STREQ(static_cast<const char*>(*creatures), "1 2 3 0 0 0 1 ");

    std::istringstream cut("O 2 'x' X O 4");
    EXPECT_FALSE(services.readLevelStores(cut));
    // Texts the devices and the creatures never write: a damaged save.
    for (const char* damaged : {"O 2 '\"slide\" 5 0 0 2147483647 3' X O 4 '' X", "O 2 '' X O 4 'creatures' X",
                                "O 2 '' X O 4 '1 2 3 0 0 0 0 ' X"}) {
        std::istringstream text(damaged);
        EXPECT_FALSE(services.readLevelStores(text)) << damaged;
    }
    services.clearCreatureStore();
    EXPECT_EQ(gameCreatureStore.Count(), 0u);

    delete manager_;
    manager_ = nullptr;
    EXPECT_EQ(GEM::Services().storeLevelState, nullptr);
    EXPECT_EQ(GEM::Services().restoreLevelState, nullptr);
    EXPECT_EQ(GEM::Services().writeLevelStores, nullptr);
    EXPECT_EQ(GEM::Services().readLevelStores, nullptr);
}

// Each static, from a given phase order, and the order it leaves.
TEST_F(SceneManagerTest, EachStaticLeavesItsPhaseOrder)
{
    struct Case {
        const char* name;
        void (*before)();
        void (*act)();
        const char* order;
        int paused;
    };
    const Case cases[] = {
        {"suspend", [] {}, [] { SceneManager::suspendGame(); }, "5 6", 1},
        {"resume after suspend", [] { SceneManager::suspendGame(); }, [] { SceneManager::resumeGame(); }, "1 2 3 4 5 6",
         0},
        {"click to resume", [] { SceneManager::suspendGame(); }, [] { SceneManager::clickToResume(nullptr); }, "x 5 6",
         1},
        {"main menu", [] {}, [] { SceneManager::displayMainMenu(); }, "1 4 5 6", 0},
        {"movie", [] {}, [] { SceneManager::playMovie(3); }, "4 5 6", 0},
        {"credits", [] {}, [] { SceneManager::playCreditsMovie(); }, "4 5 6", 0},
        {"new level after a menu", [] { SceneManager::displayMainMenu(); }, [] { SceneManager::resumeGameNewLevel(); },
         "1 2 3 4 5 6", 0},
        {"level complete", [] {}, [] { SceneManager::levelComplete(); }, "x 5 6", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the six phases in order, nobody waiting.
        sched_.remove(manager_);
        if (SceneManager::resumePhase) sched_.removePhase(SceneManager::resumePhase);
        SceneManager::resumeGame();
        ASSERT_EQ(Order(), "1 2 3 4 5 6");
        c.before();
        c.act();
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(processGamePaused, c.paused);
        KrScene::deleteGlobalScene();
    }
    sched_.remove(manager_);
    SceneManager::resumeGame();
}

// init puts the collision and camera phases back before the anchor, after
// a phase that was added to the end meanwhile, and fills the level scenes.
TEST_F(SceneManagerTest, InitPutsTheCameraPhasesBeforeTheAnchorAndFillsTheLevelScenes)
{
    sched_.removePhase(krTheCameraPhase);
    sched_.insertPhase(krTheCameraPhase, nullptr);
    ASSERT_EQ(Order(), "1 2 4 5 6 3");
    manager_->init();
    EXPECT_EQ(Order(), "1 2 3 4 5 6");
    for (int level = 1; level <= SceneManager::MaxGameLevels; ++level)
        EXPECT_EQ(manager_->gameLevel[level - 1], level + 7);
    // It asked the script engine for level 1 as a new game.
    const Lines lines = Take();
    EXPECT_TRUE(Contains(lines, "QVGameObjs::ClearGameObjects"));
    EXPECT_TRUE(Contains(lines, "SceneManager::startGameLevel 1"));
    EXPECT_EQ(KrScene::getCurrentScene(), manager_);
    EXPECT_NE(KrScene::getGlobalScene(), manager_);
}

TEST_F(SceneManagerTest, StartsALevelInOrder)
{
    manager_->init();
    Take();
    kr3dRenderMode = 0;  // as level completion leaves it
    SceneManager::setGameLevel(3);
    SceneManager::startGameLevel();
    EXPECT_EQ(kr3dRenderMode, 1);
    Lines lines = Take();
    ASSERT_GE(lines.size(), 8u);
    const Lines head(lines.begin(), lines.begin() + 9);
    EXPECT_EQ(head,
              (Lines{"SceneManager::startGameLevel 3", "CameraProp::GetPosition 3", "CameraProp::GetOrientation 3",
                     "FollowCam::setStartPos 0 0 0", "FollowCam::GoToStart", "QvLevelMap::QvLevelMap 3",
                     "KrScene::deleteGlobalScene", "QVSoundManager::CleanupSounds", "CDMusicStop"}));
    // The old level ends in one place, before anything of the new one:
    // its scene first, its media records after its world, then the new
    // level's colours.
    const auto purge = std::find(lines.begin(), lines.end(), "kr3dPurgeLevelMedia");
    const auto colours = std::find(lines.begin(), lines.end(), "LoadLevelColourTables");
    const auto unload = std::find(lines.begin(), lines.end(), "UnloadLevelFixelem");
    ASSERT_TRUE(purge != lines.end() && colours != lines.end() && unload != lines.end());
    EXPECT_LT(unload, purge);
    EXPECT_EQ(purge + 1, colours);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "KrScene::deleteGlobalScene"), 1);
    // After the world: the level's scene, the player into the level, the
    // menu checks and the keys.
    const auto load = std::find(lines.begin(), lines.end(), "KrScene::load 10");
    ASSERT_NE(load, lines.end());
    EXPECT_EQ(*(load - 1), "QvLevelMap::~QvLevelMap");
    EXPECT_EQ(*(load + 1), "FollowCam::StartIntoLevel");
    const Lines tail(lines.end() - 2, lines.end());
    EXPECT_EQ(tail, (Lines{"UpdateMaterialFlagChecks", "UpdateKeyboardPoller"}));
    // The game's current level, which the colour tables, the sound list and
    // the stores read, is the level started.
    EXPECT_EQ(GameLevel::Current(), 3);
    EXPECT_NE(KrScene::getGlobalScene(), nullptr);
    EXPECT_EQ(KrScene::getCurrentScene(), manager_);
}

// Only the playable levels start; anything else is traced and ignored.
TEST_F(SceneManagerTest, LevelsOutsideThePlayableOnesAreRefused)
{
    manager_->init();
    for (int level : {0, -1, kLevels + 1, 40, 41, 1000}) {
        SCOPED_TRACE(level);
        Take();
        platform::ClearTraceLog();
        SceneManager::setGameLevel(level);
        EXPECT_EQ(GameLevel::Current(), 1);
        EXPECT_TRUE(Traced("is not a playable level"));
        // The script engine's road refuses it too and starts nothing.
        GEM::Services().startGameLevel(level);
        EXPECT_EQ(GameLevel::Current(), 1);
        EXPECT_TRUE(Take().empty());
    }
    // A level that is not playable any more is not started.
    GameLevel::Set(0);
    platform::ClearTraceLog();
    SceneManager::startGameLevel();
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(Traced("level 0 is not a playable level"));
    SceneManager::setGameLevel(kLevels);
    EXPECT_EQ(GameLevel::Current(), kLevels);
}

TEST_F(SceneManagerTest, CompletingALevelMovesOnAndTheLastOneSuspendsThePlayer)
{
    manager_->init();
    SceneManager::setGameLevel(kLevels - 1);
    kr3dRenderMode = 2;
    theHero->ammunition[0] = 7;
    theHero->lives = 2;
    Take();
    SceneManager::levelComplete();
    EXPECT_EQ(GameLevel::Current(), kLevels);
    EXPECT_EQ(kr3dRenderMode, 0);
    EXPECT_EQ(processSettings.WeaponCount[0], 7);
    EXPECT_EQ(processSettings.numOfLives, 2);
    EXPECT_EQ(manager_->resumeFunc, &SceneManager::playNextComicSeq);
    EXPECT_EQ(theHero->GetLifeStatus(), enHERO_ALIVE);
    EXPECT_EQ(Order(), "x 5 6");

    sched_.remove(manager_);
    SceneManager::resumeGame();
    SceneManager::levelComplete();
    EXPECT_EQ(GameLevel::Current(), 0);
    EXPECT_EQ(theHero->GetLifeStatus(), enHERO_SUSPENDED);
    sched_.remove(manager_);
    SceneManager::resumeGame();
}

TEST_F(SceneManagerTest, MenusAndMoviesPutThePlayerToSleep)
{
    const struct {
        void (*act)();
        Lines journal;
    } cases[] = {
        {[] { SceneManager::displayMainMenu(); }, {"LoadIntroPalette", "FollowCam::Hibernate"}},
        {[] { SceneManager::displayNewMenu(enLOAD_MENU); }, {"FollowCam::Hibernate"}},
        {[] { SceneManager::playMovie(1); }, {"FollowCam::Hibernate"}},
        {[] { SceneManager::displayNewMenu(static_cast<enMENU_CHOICE>(enNUM_MENU_TYPES)); }, {}},
        {[] { SceneManager::prepNewGame(); }, {"PlayerStats::FlushWeapons"}},
    };
    for (const auto& c : cases) {
        Take();
        c.act();
        EXPECT_EQ(Take(), c.journal);
    }
    EXPECT_EQ(theHero->GetLifeStatus(), enHERO_SUSPENDED);
    SceneManager::resumeGameNewLevel();
    const Lines lines = Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "SceneManager::startGameLevel 1");
    EXPECT_EQ(lines.back(), "FollowCam::deHibernate");
    // The movie took the game logic out too; a new level after it brings
    // back only the collision and camera phases.
    EXPECT_EQ(Order(), "2 3 4 5 6");
}

// A phase-1 task that suspends the game: the later game phases do not run
// in that pass, the end of frame does.
TEST_F(SceneManagerTest, PhaseEditsActWithinTheRunningPass)
{
    static std::string ran;
    ran.clear();
    sched_.insertFunc(
        krTheActorPhase,
        [](void*) {
            ran += "1";
            SceneManager::suspendGame();
        },
        nullptr, &ran, 1, 1, "suspend");
    sched_.insertFunc(
        krTheCollisionPhase, [](void*) { ran += "2"; }, nullptr, &ran, 1, 1, "two");
    sched_.insertFunc(
        krTheCameraPhase, [](void*) { ran += "3"; }, nullptr, &ran, 1, 1, "three");
    sched_.insertFunc(
        krTheEndFramePhase, [](void*) { ran += "6"; }, nullptr, &ran, 1, 1, "six");
    Pass();
    EXPECT_EQ(ran, "16");
    ran.clear();
    Pass();
    EXPECT_EQ(ran, "6");
    // Resumed from the end of frame: the next pass runs everything.
    SceneManager::resumeGame();
    sched_.remove(&ran);
    sched_.insertFunc(
        krTheActorPhase, [](void*) { ran += "1"; }, nullptr, &ran, 1, 1, "one");
    sched_.insertFunc(
        krTheCollisionPhase, [](void*) { ran += "2"; }, nullptr, &ran, 1, 1, "two");
    sched_.insertFunc(
        krTheEndFramePhase, [](void*) { ran += "6"; }, nullptr, &ran, 1, 1, "six");
    ran.clear();
    Pass();
    EXPECT_EQ(ran, "126");
    sched_.remove(&ran);
}

// The waiter with scripted keys: passes go on while it waits; a key held
// when it starts does not resume; releasing it and pressing again does.
class Waiter : public SceneManagerTest {
protected:
    static int& resumed()
    {
        static int n = 0;
        return n;
    }
    static int& drawn()
    {
        static int n = 0;
        return n;
    }
    void SetUp() override
    {
        SceneManagerTest::SetUp();
        resumed() = 0;
        drawn() = 0;
        sched_.insertFunc(
            krThePresentationPhase, [](void*) { ++drawn(); }, nullptr, &drawn(), 1, 1, "draw");
    }
    void TearDown() override
    {
        sched_.remove(&drawn());
        SceneManagerTest::TearDown();
    }
    void Key(int vk, bool down)
    {
        hl::QueueKey(vk, down);
        hl::AdvanceClock(1);
    }
    // Runs passes, saying after each whether the game is still paused.
    std::string Passes(int n)
    {
        std::string out;
        for (int i = 0; i < n; ++i) {
            Pass();
            out += processGamePaused ? "p" : "r";
        }
        return out;
    }
};

TEST_F(Waiter, AHeldKeyDoesNotResumeAReleaseAndAPressDo)
{
    Key('A', true);
    SceneManager::suspendGame();
    SceneManager::clickToResume([] { ++resumed(); });
    EXPECT_EQ(Passes(4), "pppp");  // held throughout
    Key('A', false);
    EXPECT_EQ(Passes(2), "pp");  // its release counts as a second press
    EXPECT_EQ(SceneManager::keyPressCount, 0);
    Key('B', true);
    EXPECT_EQ(Passes(3), "ppp");  // down: not yet
    Key('B', false);
    EXPECT_EQ(Passes(1), "r");  // seen released: resumed
    EXPECT_EQ(resumed(), 1);
    EXPECT_EQ(drawn(), 10);
    EXPECT_EQ(Order(), "1 2 3 4 5 6");
    EXPECT_EQ(manager_->resumeFunc, nullptr);
    EXPECT_EQ(SceneManager::keyPressCount, 1);
}

TEST_F(Waiter, AQuickTapResumesOnlyAfterAPassWithoutAKey)
{
    SceneManager::suspendGame();
    SceneManager::clickToResume([] { ++resumed(); });
    // A tap on the first pass: the count goes from 1 to 2.
    Key(VK_SPACE, true);
    Key(VK_SPACE, false);
    EXPECT_EQ(Passes(2), "pp");
    EXPECT_EQ(SceneManager::keyPressCount, 2);
    EXPECT_EQ(Passes(1), "p");
    Key(VK_SPACE, true);
    Key(VK_SPACE, false);
    EXPECT_EQ(Passes(2), "pr");
    EXPECT_EQ(resumed(), 1);
    // Keys below 3 and above 145 are not looked at.
    SceneManager::suspendGame();
    SceneManager::clickToResume(nullptr);
    Key(VK_LBUTTON, true);
    Key(146, true);
    EXPECT_EQ(Passes(3), "ppp");
    EXPECT_EQ(SceneManager::heldKey, 0);
    Key(VK_LBUTTON, false);
    Key(146, false);
    Key('Q', true);
    Key('Q', false);
    EXPECT_EQ(Passes(2), "pr");
}

// The wait for a click: keys, pressed or held, do not end it; a click
// does, once released, and the next wait takes keys again. A click made
// before the wait began is no answer to it.
TEST_F(Waiter, AWaitForAClickTakesOnlyAMouseButton)
{
    Key(VK_LBUTTON, true);
    Key(VK_LBUTTON, false);
    SceneManager::suspendGame();
    SceneManager::waitForClick([] { ++resumed(); });
    EXPECT_EQ(Passes(2), "pp");
    Key('W', true);
    EXPECT_EQ(Passes(2), "pp");
    Key(VK_SPACE, true);
    Key(VK_SPACE, false);
    EXPECT_EQ(Passes(3), "ppp");
    EXPECT_EQ(SceneManager::heldKey, 0);
    Key('W', false);
    EXPECT_EQ(Passes(2), "pp");
    Key(VK_LBUTTON, true);
    EXPECT_EQ(Passes(2), "pp");
    Key(VK_LBUTTON, false);
    EXPECT_EQ(Passes(1), "r");
    EXPECT_EQ(resumed(), 1);
    // The right button serves as well; a later wait for a key takes keys.
    SceneManager::suspendGame();
    SceneManager::waitForClick(nullptr);
    Passes(1);
    Key(VK_RBUTTON, true);
    Key(VK_RBUTTON, false);
    EXPECT_EQ(Passes(2), "pr");
    SceneManager::suspendGame();
    SceneManager::clickToResume(nullptr);
    Passes(1);
    Key('Q', true);
    Key('Q', false);
    EXPECT_EQ(Passes(2), "pr");
}

// A resume function that installs another keeps it; one that does not is
// cleared.
TEST_F(Waiter, AResumeFunctionThatWaitsAgainIsKept)
{
    static SceneManager::ResumeFunc second = [] { ++resumed(); };
    SceneManager::suspendGame();
    SceneManager::clickToResume([] {
        ++resumed();
        SceneManager::suspendGame();
        SceneManager::clickToResume(second);
    });
    Passes(1);
    Key('C', true);
    Key('C', false);
    EXPECT_EQ(Passes(2), "pp");
    EXPECT_EQ(resumed(), 1);
    EXPECT_EQ(manager_->resumeFunc, second);
    EXPECT_EQ(Order(), "x 5 6");
    Passes(1);
    Key('C', true);
    Key('C', false);
    EXPECT_EQ(Passes(2), "pr");
    EXPECT_EQ(resumed(), 2);
    EXPECT_EQ(manager_->resumeFunc, nullptr);
}

// The display goes and comes back; the registry keeps its pixelmaps and
// materials.
class Display : public SceneManagerTest {
protected:
    void SetUp() override
    {
        SceneManagerTest::SetUp();
        ASSERT_EQ(VxBegin(), VX_OK);
    }
    void TearDown() override
    {
        VxEnd();
        SceneManagerTest::TearDown();
    }
};

TEST_F(Display, ReleasingAndRetakingKeepsTheRegistryAndTheMaterials)
{
    vx_pixelmap* maps[3];
    const char* names[3] = {"wall.tga", "floor.tga", "sky.bmp"};
    for (int i = 0; i < 3; ++i) {
        vx_pixelmap*& map = maps[i];
        map = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
        ASSERT_NE(map, nullptr);
        map->identifier = names[i];
        ASSERT_NE(VxMapAdd(map), nullptr);
    }
    vx_material* material = VxMaterialAllocate("stone");
    material->colour_map = maps[1];
    VxMaterialAdd(material);
    ASSERT_EQ(VxMapCount("*"), 3);
    Take();

    SceneManager::dominateTheSubversiveParadigm();
    EXPECT_EQ(SceneManager::count, 3);
    ASSERT_NE(SceneManager::listpMaps, nullptr);
    EXPECT_EQ(VxMapCount("*"), 0);
    EXPECT_EQ(Order(), "5 6");
    EXPECT_EQ(processGamePaused, 1);
    // A second release would lose the first list: refused.
    vx_pixelmap** held = SceneManager::listpMaps;
    SceneManager::dominateTheSubversiveParadigm();
    EXPECT_EQ(SceneManager::listpMaps, held);

    SceneManager::restoreTheEvilHegemony();
    EXPECT_EQ(SceneManager::count, 0);
    EXPECT_EQ(SceneManager::listpMaps, nullptr);
    EXPECT_EQ(VxMapCount("*"), 3);
    vx_pixelmap* found[3] = {};
    ASSERT_EQ(VxMapFindMany("*", found, 3), 3);
    for (vx_pixelmap* map : maps)
        EXPECT_NE(std::find(found, found + 3, map), found + 3);
    EXPECT_EQ(VxMaterialFind("stone"), material);
    EXPECT_EQ(material->colour_map, maps[1]);
    EXPECT_EQ(Order(), "1 2 3 4 5 6");
    EXPECT_EQ(processGamePaused, 0);
    const Lines lines = Take();
    EXPECT_TRUE(Contains(lines, "QVSoundManager::CleanupSounds"));
    EXPECT_TRUE(Contains(lines, "krHostFreeBuffers"));
    // No display ran here, so none is started again.
    EXPECT_FALSE(Contains(lines, "krHostStartDevice"));
    EXPECT_EQ(lines.back(), "QVSoundManager::LoadSounds 0");
}

TEST_F(Display, AnEmptyRegistryReleasesAndRetakesNothing)
{
    SceneManager::dominateTheSubversiveParadigm();
    EXPECT_EQ(SceneManager::count, 0);
    EXPECT_EQ(SceneManager::listpMaps, nullptr);
    SceneManager::restoreTheEvilHegemony();
    EXPECT_EQ(VxMapCount("*"), 0);
    EXPECT_EQ(Order(), "1 2 3 4 5 6");
}

}  // namespace
