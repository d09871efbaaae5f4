// The player's mouse in the running demo: level 2 with the start-up map's
// key (grab radius 4), placed by the test straight ahead of the player,
// and the player looking down at it so that it sits under the crosshair.
// Clicks are queued on the headless window; the script engine's events
// are watched through entries of the test's own, whose values tell which
// event came first.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxPick.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/base/GameLevel.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVScreenSpec.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/gem/GemVariables.h"
#include "game/screens/QVMenu.h"
#include "game/shell/SceneManager.h"
#include "game/ui/QVBackpack.h"
#include "game/ui/Rorivire.h"
#include "game/ui/RorivireItem.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/particles/QVParticleSystemManager.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

namespace fs = std::filesystem;

float Variable(const char* name)
{
    const GEM::Variable* v = GameEngine.GetVariable(GEM::Grammar::Letters(name));
    return v != nullptr ? v->Float : -1.0f;
}

void SetVariable(const char* name, float value)
{
    GameEngine.SetVariable(GEM::Global, GEM::Grammar::Letters(name), value);
}

// The entries, in place of the level's own for these events: PICKUP and
// MOUSECLICK of the key, USE, MOUSEAPPLY and DROP. Each event's value is
// one more than the other's, so the first raised holds 1 and the second 2.
constexpr const char* WatchScript =
    "WHEN PICKUP key DEFINE PickedUp Clicked+1\n"
    "WHEN MOUSECLICK key\n"
    "BEGIN\n"
    "  DEFINE Clicked PickedUp+1\n"
    "  DEFINE Near PROXIMITY\n"
    "END\n"
    "WHEN USE key DEFINE Used Applied+1\n"
    "WHEN MOUSEAPPLY key gem DEFINE Applied Used+1\n"
    "WHEN DROP key DEFINE Dropped 1\n";

void ClearEvents()
{
    for (const char* name : {"PickedUp", "Clicked", "Near", "Used", "Applied", "Dropped"})
        SetVariable(name, 0.0f);
}

// The player's forward direction along the floor.
KrVector3 Forward()
{
    KrVector3 ahead;
    theHero->orientation.rotateVector(KrVector3{0.0f, 0.0f, -1.0f}, ahead);
    ahead.y = 0.0f;
    const float length = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
    return KrVector3{ahead.x / length, 0.0f, ahead.z / length};
}

// The player's look lowered onto a key `ahead` units in front of it.
void LookAtKey(float ahead) { theHero->ActualUpLooking = std::atan2(1.0f - FollowCam::EyeHeight, ahead); }

// An object `ahead` units in front of the player, one unit above its
// position, and the player's look lowered onto it.
bool PlaceAhead(const char* object, float ahead)
{
    const KrVector3 f = Forward();
    const KrVector3 p = theHero->position;
    if (!GameObjs.CreateObject(p.x + f.x * ahead, p.y + 1.0f, p.z + f.z * ahead, object)) return false;
    LookAtKey(ahead);
    return true;
}

int KeysInTheLevel()
{
    int n = 0;
    for (int i = 0; i < GameObjs.GameObjectCount(); ++i) {
        const QVGameObject* o = GameObjs.GameObjectAt(i);
        if (o->type == enOBJ_OBJECT && o->Name != nullptr && std::string(o->Name) == "key") ++n;
    }
    return n;
}

// Points at the item panel's option of that letter and clicks it, as the
// player does; what is missing, or empty.
std::string ChooseOption(char letter, std::int64_t now)
{
    Rorivire* panel = theHero->RightClickRorivire;
    if (panel == nullptr) return "no panel to choose in";
    const Rorivire::Item* option = nullptr;
    for (auto* cell = panel->GetItemList().GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        const char* id = cell->GetItem()->GetOptionIdentifier();
        if (id != nullptr && id[0] == letter) option = cell->GetItem();
    }
    if (option == nullptr) return std::string("no option ") + letter;
    const auto centre = [option](std::uint32_t low, std::uint32_t high) {
        return static_cast<int>(
            (option->GetCoordinate(low | QV_COORD_PIXELS) + option->GetCoordinate(high | QV_COORD_PIXELS)) / 2.0f);
    };
    platform::headless::QueueMouseMove(centre(QV_COORD_LEFT, QV_COORD_RIGHT), centre(QV_COORD_TOP, QV_COORD_BOTTOM),
                                       now + 5);
    // A text option knows the pointer is over it once it has been drawn
    // so: the click comes two passes later.
    platform::headless::QueueMouseButton(0, true, now + 150);
    platform::headless::QueueMouseButton(0, false, now + 200);
    return {};
}

// One click of the case, and what came of it.
struct Click {
    const char* name;
    float ahead;        // where the object under the crosshair lies
    bool newKey;        // an object of its own placed there
    bool fullBackpack;  // the backpack filled before the click
    bool rightButton = false;
    const char* object = "key";
    // The panel's options chosen one after the other once the click is
    // done, by their letters.
    std::string choices = {};
    // Seen after the click (and the keys).
    float pickedUp = -1, clicked = -1, near = -1;
    float used = -1, applied = -1, dropped = -1;
    bool carried = false;
    int keysInLevel = -1;
    bool itemPanel = false;
};

struct Picking {
    std::vector<Click> clicks;
    std::size_t index = 0;
    int phase = 0;  // 0 place, 1 click, 2 keys, 3 wait
    std::size_t choice = 0;
    int passes = 0;
    fs::path script;
    bool done = false;
    std::string failure;
};
Picking g_pick;

void Finish(const std::string& failure = {})
{
    g_pick.failure = failure;
    g_pick.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

void WatchThePicking()
{
    Picking& p = g_pick;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (p.done) return;
    if (level == 1) {
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        return;
    }
    if (level != 2 || theHero == nullptr || ++p.passes < 5) return;
    if (p.passes == 5) {
        if (!GameEngine.AddEntriesFromFile(GEM::Local, p.script.c_str())) return Finish("the test's entries");
        // Replacing the level's entries is worth a warning, which the test
        // expects.
        platform::headless::ClearMessageBoxes();
        gameBackpack.Reset();
    }
    if (p.index == p.clicks.size()) return Finish();
    Click& c = p.clicks[p.index];
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    switch (p.phase) {
    case 0:
        ClearEvents();
        gameBackpack.Reset();
        if (c.fullBackpack) gameBackpack.AddItem("rock", QVBackpack::Capacity);
        if (c.rightButton) gameBackpack.AddItem("key", 1);
        if (c.newKey && !PlaceAhead(c.object, c.ahead)) return Finish(std::string(c.name) + ": no object was made");
        LookAtKey(c.ahead);
        p.phase = 1;
        p.passes = 6;
        return;
    case 1:
        // The objects' update (every 101 ms) has measured the distance.
        if (p.passes < 10) return;
        platform::headless::QueueMouseButton(c.rightButton ? 1 : 0, true, now + 10);
        platform::headless::QueueMouseButton(c.rightButton ? 1 : 0, false, now + 60);
        p.phase = 2;
        return;
    case 2:
        if (p.passes < 16) return;
        // The choices, one every eight passes: the pointer onto the
        // option, and a click.
        if (p.choice < c.choices.size()) {
            if (p.passes % 8 != 0) return;
            const std::string failure = ChooseOption(c.choices[p.choice], now);
            if (!failure.empty()) return Finish(std::string(c.name) + ": " + failure);
            ++p.choice;
            return;
        }
        p.phase = 3;
        p.passes = 16;
        return;
    default:
        if (p.passes < 22) return;
        c.pickedUp = Variable("PickedUp");
        c.clicked = Variable("Clicked");
        c.near = Variable("Near");
        c.carried = gameBackpack.HasItem("key");
        c.keysInLevel = KeysInTheLevel();
        c.used = Variable("Used");
        c.applied = Variable("Applied");
        c.dropped = Variable("Dropped");
        c.itemPanel = theHero->RightClickRorivire != nullptr;
        ++p.index;
        p.choice = 0;
        p.phase = 0;
        p.passes = 5;
        return;
    }
}

class PickingPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pick = Picking{};
        g_pick.script = fs::temp_directory_path() / ("picking-" + std::to_string(::getpid()) + ".gem");
        std::ofstream(g_pick.script) << WatchScript;
    }
    void TearDown() override
    {
        gameBackpack.Reset();
        std::filesystem::remove(g_pick.script);
    }
    void Play(demotest::DemoRootBoot& boot)
    {
        boot.EachPass(WatchThePicking);
        EXPECT_EQ(boot.Run(30000), 0);
        EXPECT_TRUE(platform::headless::MessageBoxes().empty()) << platform::headless::MessageBoxes().front().text;
        ASSERT_TRUE(g_pick.done) << "stopped at click " << g_pick.index << " phase " << g_pick.phase;
        ASSERT_EQ(g_pick.failure, "");
    }
};

// Out of reach (6 units ahead) and with a full backpack the click raises
// only MOUSECLICK, with the distance from the eye; with room the key goes
// into the backpack, PICKUP first and MOUSECLICK second, and leaves the
// level.
TEST_F(PickingPlay, ALeftClickPicksUpTheKeyOnlyInReachAndWithRoom)
{
    demotest::DemoRootBoot boot("pickingleft");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_pick.clicks = {
        {"out of reach", 6.0f, true, false},
        {"a full backpack", 2.5f, true, true},
        {"in reach", 2.5f, false, false},
    };
    Play(boot);
    const float eyeToFar = std::sqrt(6.0f * 6.0f + 4.0f * 4.0f);
    const float eyeToNear = std::sqrt(2.5f * 2.5f + 4.0f * 4.0f);
    const struct {
        float pickedUp, clicked, near;
        bool carried;
        int keys;
    } want[] = {
        // The level's own key, placed in the stone room when it loads, is
        // counted with the test's.
        {0, 1, eyeToFar, false, 2},
        {0, 1, eyeToNear, false, 3},
        {1, 2, eyeToNear, true, 2},
    };
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const Click& c = g_pick.clicks[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.pickedUp, want[i].pickedUp);
        EXPECT_EQ(c.clicked, want[i].clicked);
        // The pick meets the key's near face, a little before its middle.
        EXPECT_NEAR(c.near, want[i].near, 0.2f);
        EXPECT_EQ(c.carried, want[i].carried);
        EXPECT_EQ(c.keysInLevel, want[i].keys);
        EXPECT_FALSE(c.itemPanel);
    }
}

// A right click on the gem opens the item panel with the backpack's menu;
// the keys choose the key and then what to do with it: use it on the gem
// (USE first, MOUSEAPPLY second) or drop it (DROP, a key at the player's
// feet, the backpack without it). The panel closes either way.
TEST_F(PickingPlay, TheRightClickMenuUsesOrDropsAnItem)
{
    demotest::DemoRootBoot boot("pickingright");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    // Each case carries one key and right-clicks the gem 2.5 ahead.
    g_pick.clicks = {
        {"use", 2.5f, true, false, true, "gem", "aA"},
        {"drop", 2.5f, false, false, true, "gem", "aB"},
        {"<none> in the list", 2.5f, false, false, true, "gem", "z"},
        {"<none> on the second page", 2.5f, false, false, true, "gem", "aC"},
    };
    Play(boot);
    const struct {
        float used, applied, dropped;
        bool carried;
        int keys;
    } want[] = {
        // The level's own key, placed in the stone room when it loads, is
        // counted with the dropped one.
        {1, 2, 0, true, 1},
        {0, 0, 1, false, 2},  // the key dropped at the player's feet
        {0, 0, 0, true, 2},
        {0, 0, 0, true, 2},
    };
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const Click& c = g_pick.clicks[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.used, want[i].used);
        EXPECT_EQ(c.applied, want[i].applied);
        EXPECT_EQ(c.dropped, want[i].dropped);
        EXPECT_EQ(c.carried, want[i].carried);
        EXPECT_EQ(c.keysInLevel, want[i].keys);
        EXPECT_FALSE(c.itemPanel) << "the panel closes";
        EXPECT_EQ(c.clicked, 0.0f) << "a right click raises no MOUSECLICK";
    }
}

// The gem 2.15 units ahead, under the crosshair, with a sparkle of its
// own between it and the eye: motes that hang still where the view's
// centre line passes, 1.2 units out. A particle is an effect: the click
// passes through the motes and takes the gem. A click that met a mote
// took nothing and raised MOUSECLICK for "particle".
constexpr const char* SparkleWatchScript =
    "WHEN PICKUP gem DEFINE GemTaken 1\n"
    "WHEN MOUSECLICK gem DEFINE GemClicked 1\n"
    "WHEN MOUSECLICK particle DEFINE MoteClicked 1\n";
// Thirty motes, three born a pass, that neither move nor fade.
constexpr const char* StillSparkle =
    "version1.0 still\n"
    "0 0 0 0 0 0\n"
    "30 3 0 100000 0\n"
    "1 0.85 0.4 0 0 0 1 0.85 0.4 0 0 0 0 0 0\n"
    "NULL NULL\n";
constexpr std::int32_t StillSparkleId = 77;

struct SparkleClick {
    fs::path script, effect;
    int passes = 0;
    int phase = 0;  // 0 place, 1 sparkle, 2 click, 3 wait
    bool done = false;
    std::string failure;
    std::string nearest;  // what the crosshair's line meets first, motes and all
    float gemTaken = -1, gemClicked = -1, moteClicked = -1;
    bool carried = false;
};
SparkleClick g_sparkle;

void FinishSparkle(const std::string& failure = {})
{
    g_sparkle.failure = failure;
    g_sparkle.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

// The nearest face of any model under the view's centre, as the engine's
// pick sees it, skipping nothing but the overlay pictures.
struct Nearest {
    vx_actor* testing = nullptr;
    vx_actor* actor = nullptr;
    float t = 1.0e30f;
};

vx_int32 OnNearestFace(vx_model*, vx_material*, const vx_vector3*, const vx_vector3*, vx_scalar t, vx_int32, vx_int32,
                       vx_int32, const vx_vector3*, const vx_vector2*, void* arg)
{
    auto* n = static_cast<Nearest*>(arg);
    if (t < n->t) {
        n->t = t;
        n->actor = n->testing;
    }
    return 0;
}

vx_int32 OnNearestActor(vx_actor* actor, vx_model* model, vx_material* material, const vx_vector3* position,
                        const vx_vector3* direction, vx_scalar tNear, vx_scalar tFar, void* arg)
{
    auto* n = static_cast<Nearest*>(arg);
    n->testing = actor;
    if (model->identifier == nullptr || std::string(model->identifier).find("qvImageGeometry") == std::string::npos)
        VxModelPick2D(model, material, position, direction, tNear, tFar, OnNearestFace, arg);
    return 0;
}

std::string NearestUnderTheCrosshair(vx_actor* root, vx_actor* camera)
{
    Nearest n;
    VxScenePick2D(root, camera, krHostBackBuffer(), 0, 0, OnNearestActor, &n);
    return n.actor != nullptr && n.actor->identifier != nullptr ? n.actor->identifier : "";
}

void WatchTheSparkleClick()
{
    SparkleClick& c = g_sparkle;
    if (c.done) return;
    const int level = demotest::CurrentLevel();
    if (level == 1) return demotest::StartLevelTwo();
    if (level != 2 || theHero == nullptr || ++c.passes < 5) return;
    vx_actor* root = krHostRoot();
    vx_actor* camera = root != nullptr ? VxActorSearch(root, "/camera") : nullptr;
    if (camera == nullptr) return FinishSparkle("no camera");
    switch (c.phase) {
    case 0:
        if (!GameEngine.AddEntriesFromFile(GEM::Local, c.script.c_str())) return FinishSparkle("the test's entries");
        platform::headless::ClearMessageBoxes();
        gameBackpack.Reset();
        for (const char* name : {"GemTaken", "GemClicked", "MoteClicked"})
            SetVariable(name, 0.0f);
        if (!PlaceAhead("gem", 2.15f)) return FinishSparkle("no gem was made");
        c.phase = 1;
        c.passes = 5;
        return;
    case 1: {
        // The view has settled on the gem: the sparkle goes onto its
        // centre line, between the eye and the gem.
        if (c.passes < 10) return;
        QVParticleSystem* sparkle = QVParticleSystemManager::CreateSystem(StillSparkleId);
        if (!QVParticleSystemManager::LoadSystem(sparkle, c.effect.c_str())) return FinishSparkle("the sparkle");
        vx_matrix34 eye;
        VxActorToRoot(camera, root, &eye);
        const float out = 1.2f;
        QVParticleSystemManager::MoveSystem(sparkle, eye.m[3][0] - eye.m[2][0] * out, eye.m[3][1] - eye.m[2][1] * out,
                                            eye.m[3][2] - eye.m[2][2] * out);
        c.phase = 2;
        return;
    }
    case 2: {
        // The objects' update (every 101 ms) has measured the distance,
        // and motes have been born.
        if (c.passes < 16) return;
        c.nearest = NearestUnderTheCrosshair(root, camera);
        demotest::Click(0);
        c.phase = 3;
        return;
    }
    default:
        if (c.passes < 24) return;
        c.gemTaken = Variable("GemTaken");
        c.gemClicked = Variable("GemClicked");
        c.moteClicked = Variable("MoteClicked");
        c.carried = gameBackpack.HasItem("gem");
        return FinishSparkle();
    }
}

class SparklePlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_sparkle = SparkleClick{};
        const std::string tag = std::to_string(::getpid());
        g_sparkle.script = fs::temp_directory_path() / ("sparkle-" + tag + ".gem");
        g_sparkle.effect = fs::temp_directory_path() / ("sparkle-" + tag + ".pef");
        std::ofstream(g_sparkle.script) << SparkleWatchScript;
        std::ofstream(g_sparkle.effect) << StillSparkle;
    }
    void TearDown() override
    {
        gameBackpack.Reset();
        fs::remove(g_sparkle.script);
        fs::remove(g_sparkle.effect);
    }
};

TEST_F(SparklePlay, AClickOnTheGemPassesThroughItsSparkleAndTakesIt)
{
    demotest::DemoRootBoot boot("pickingsparkle");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    boot.EachPass(WatchTheSparkleClick);
    EXPECT_EQ(boot.Run(30000), 0);
    EXPECT_TRUE(platform::headless::MessageBoxes().empty()) << platform::headless::MessageBoxes().front().text;
    ASSERT_TRUE(g_sparkle.done) << "stopped in phase " << g_sparkle.phase;
    ASSERT_EQ(g_sparkle.failure, "");
    // The motes are in front of the gem, where the click goes.
    EXPECT_EQ(g_sparkle.nearest, "particle");
    EXPECT_EQ(g_sparkle.moteClicked, 0.0f);
    EXPECT_EQ(g_sparkle.gemClicked, 1.0f);
    EXPECT_EQ(g_sparkle.gemTaken, 1.0f);
    EXPECT_TRUE(g_sparkle.carried);
}

// The demo's level 2 with its key made within reach ahead of the start
// (the start is at x -8, looking along +x: the key lies 2.42 ahead) and
// traps of the test's that load the level again while the click that
// raised them is still being handled. Each play clicks the key once, with
// the player's look lowered onto it.
constexpr const char* LevelKeyLine = "    CREATEOBJ key -11 0.05 5";
constexpr const char* KeyAheadLine = "    CREATEOBJ key -5.58 0.5 0";

struct Reloading {
    bool rightButton = false;
    std::string choices;  // the item panel's options, chosen in turn
    int passes = 0;
    int phase = 0;  // 0 look, 1 click, 2 choose, 3 wait
    std::size_t choice = 0;
    bool done = false;
    std::string failure;
    // Seen once the click is done.
    int level = -1;
    float taken = -1, used = -1, applied = -1;
    bool carried = false;
    int keysInLevel = -1;
    bool itemPanel = true;
};
Reloading g_reload;

void FinishReloading(const std::string& failure = {})
{
    g_reload.failure = failure;
    g_reload.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

// The player's look lowered onto the level's key; false when there is none.
bool LookAtTheKey()
{
    for (int i = 0; i < GameObjs.GameObjectCount(); ++i) {
        const QVGameObject* o = GameObjs.GameObjectAt(i);
        if (o->type != enOBJ_OBJECT || o->Name == nullptr || std::string(o->Name) != "key") continue;
        const KrVector3 p = theHero->position;
        const float along = std::sqrt((o->X - p.x) * (o->X - p.x) + (o->Z - p.z) * (o->Z - p.z));
        theHero->ActualUpLooking = std::atan2(o->Y - (p.y + FollowCam::EyeHeight), along);
        return true;
    }
    return false;
}

void WatchTheReloading()
{
    Reloading& r = g_reload;
    if (r.done) return;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (level == 1 && r.phase == 0) {
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        return;
    }
    if (theHero == nullptr || ++r.passes < 5) return;
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    switch (r.phase) {
    case 0:
        if (level != 2) return;
        for (const char* name : {"Taken", "Used", "Applied"})
            SetVariable(name, 0.0f);
        gameBackpack.Reset();
        if (r.rightButton) gameBackpack.AddItem("key", 1);
        if (!LookAtTheKey()) return FinishReloading("no key in the level");
        r.phase = 1;
        return;
    case 1:
        // The objects' update (every 101 ms) has measured the distance.
        if (r.passes < 10) return;
        platform::headless::QueueMouseButton(r.rightButton ? 1 : 0, true, now + 10);
        platform::headless::QueueMouseButton(r.rightButton ? 1 : 0, false, now + 60);
        r.phase = 2;
        return;
    case 2:
        if (r.passes < 16) return;
        if (r.choice < r.choices.size()) {
            if (r.passes % 8 != 0) return;
            const std::string failure = ChooseOption(r.choices[r.choice], now);
            if (!failure.empty()) return FinishReloading(failure);
            ++r.choice;
            return;
        }
        r.phase = 3;
        r.passes = 16;
        return;
    default:
        if (r.passes < 30) return;
        r.level = level;
        r.taken = Variable("Taken");
        r.used = Variable("Used");
        r.applied = Variable("Applied");
        r.carried = gameBackpack.HasItem("key");
        r.keysInLevel = KeysInTheLevel();
        r.itemPanel = theHero->RightClickRorivire != nullptr;
        return FinishReloading();
    }
}

class ReloadingPlay : public ::testing::Test {
protected:
    void SetUp() override { g_reload = Reloading{}; }
    void TearDown() override { gameBackpack.Reset(); }

    // The demo root's copy with level 2's key ahead of the start and the
    // traps' beginnings replaced as given (each "from" text with "to").
    static void Rewrite(const demotest::RootCopy& copy, const std::vector<std::pair<std::string, std::string>>& edits)
    {
        const std::filesystem::path script = copy.Data("demo2.GEM");
        copy.ReplaceLine(script, LevelKeyLine, KeyAheadLine);
        std::string text = demotest::RootCopy::Read(script);
        for (const auto& [from, to] : edits) {
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        std::ofstream(script, std::ios::trunc) << text;
    }
    void Play(const demotest::RootCopy& copy, const char* tag)
    {
        demotest::DemoRootBoot boot(tag, copy.Root());
        ASSERT_TRUE(boot.Ready());
        boot.EachPass(WatchTheReloading);
        EXPECT_EQ(boot.Run(30000), 0);
        EXPECT_TRUE(platform::headless::MessageBoxes().empty()) << platform::headless::MessageBoxes().front().text;
        ASSERT_TRUE(g_reload.done) << "stopped in phase " << g_reload.phase;
        ASSERT_EQ(g_reload.failure, "");
    }
};

// A PICKUP trap that takes the clicked key out of play and loads the level
// again, which frees it: the click finds it gone and takes nothing more
// (the backpack has it; no key is left in the level). Read after the trap,
// the freed key was a use after free.
TEST_F(ReloadingPlay, APickupTrapThatDestroysTheKeyAndLoadsTheLevel)
{
    demotest::RootCopy copy("reloadpickup");
    if (!copy.Ready()) GTEST_SKIP() << "no demo root";
    Rewrite(copy, {{"WHEN PICKUP key\nBEGIN\n",
                    "WHEN PICKUP key\nBEGIN\n  DEFINE Taken Taken+1\n  DESTROYOBJ key\n  LOADLEVEL demo2\n"}});
    Play(copy, "reloadpickup");
    EXPECT_EQ(g_reload.taken, 1.0f);
    EXPECT_EQ(g_reload.level, 2);
    EXPECT_TRUE(g_reload.carried);
    EXPECT_EQ(g_reload.keysInLevel, 0);
    EXPECT_FALSE(g_reload.itemPanel);
}

// The item panel's "use" of the key on the key ahead: a USE trap that
// loads the level again (whose start cancels the panel) is followed by
// MOUSEAPPLY with both names all the same, in the level loaded.
TEST_F(ReloadingPlay, AUseTrapThatLoadsTheLevelIsFollowedByMouseApplyWithBothNames)
{
    demotest::RootCopy copy("reloaduse");
    if (!copy.Ready()) GTEST_SKIP() << "no demo root";
    Rewrite(copy, {{"WHEN PICKUP key\n",
                    "WHEN USE key\nBEGIN\n  DEFINE Used Applied+1\n  LOADLEVEL demo2\nEND\n\n"
                    "WHEN MOUSEAPPLY key key DEFINE Applied Used+1\n\n"
                    "WHEN PICKUP key\n"}});
    g_reload.rightButton = true;
    g_reload.choices = "aA";
    Play(copy, "reloaduse");
    EXPECT_EQ(g_reload.used, 1.0f);
    EXPECT_EQ(g_reload.applied, 2.0f) << "MOUSEAPPLY key key after USE";
    EXPECT_EQ(g_reload.level, 2);
    EXPECT_TRUE(g_reload.carried);
    EXPECT_EQ(g_reload.keysInLevel, 1);
    EXPECT_FALSE(g_reload.itemPanel);
}

}  // namespace
