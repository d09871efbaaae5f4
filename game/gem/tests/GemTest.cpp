/*
 * Tests for how the script engine dispatches events: each test writes script files through the
 * ScriptFiles fixture, loads them into the global or local scope with AddEntriesFromFile, raises
 * an event and reads the variables its traps defined. The Engine subclass exposes the protected
 * trap lists and the range poll list, and reads float variables by name. The tests cover a level
 * trap passing an event down to the global one, bound values copied around each trap run, flow
 * control, includes, CR LF scripts, replacing a scope's traps, a trap ending in error, Destroy,
 * and reloading a scope while one of its traps runs. Namespace-scope variables are shared between
 * a test and the binding callbacks it installs, and each test resets them before it raises an
 * event.
 */
#include "game/gem/Gem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/gem/GemInterpreter.h"
#include "game/gem/GemScriptFile.h"
#include "game/gem/tests/ScriptFiles.h"

namespace {

using G = GEM::Grammar;
using Letters = G::Letters;

// The engine with its scopes reachable.
class Engine : public GEM {
public:
    using GEM::GlobalTraps;
    using GEM::LocalTraps;
    using GEM::RangePollList;

    // Returns the sentinel -12345 when the variable is absent or not a float, so a case that
    // expects -12345 asserts that no trap defined it.
    float Number(const char* name)
    {
        Variable* variable = GetVariable(Letters(name));
        if (variable == nullptr || variable->Type != Variable::Float_Variable) return -12345.0f;
        return variable->Float;
    }
    bool Has(const char* name) { return GetVariable(Letters(name)) != nullptr; }
};

class GemEngine : public ScriptFiles {};

// The global GameEngine is used here rather than a local Engine. Destroy must remove both the
// variable and the loading trap, so the second Loading call defines nothing.
TEST_F(GemEngine, TheGlobalEngineReadsStartUpAndRunsItsLoadingTrap)
{
    Write("StartUp.GEM",
          "// the game's global traps\n"
          "WHEN LOADING BEGIN\n"
          "  DEFINE Started 1\n"
          "  DEFINE Title \"Velmorrow\"\n"
          "END\n");
    EXPECT_TRUE(GameEngine.AddEntriesFromFile(GEM::Global, "StartUp.GEM"));
    GameEngine.Loading();
    const GEM::Variable* started = GameEngine.GetVariable(Letters("Started"));
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->Float, 1.0f);
    GameEngine.Destroy();
    EXPECT_EQ(GameEngine.GetVariable(Letters("Started")), nullptr);
    GameEngine.Loading();
    EXPECT_EQ(GameEngine.GetVariable(Letters("Started")), nullptr);
    EXPECT_TRUE(warnings.empty());
}

// The level's trap hides the global one unless it passes the event down;
// then both run, the level's first.
TEST_F(GemEngine, ALevelTrapPassesDownToTheGlobalOne)
{
    Write("StartUp.GEM",
          "WHEN PICKUP key DEFINE Order 2+Order*10\n"
          "WHEN PICKUP lamp DEFINE Order 2+Order*10\n"
          "WHEN PICKUP coin DEFINE Order 2+Order*10\n");
    Write("level.gem",
          "WHEN PICKUP key BEGIN DEFINE Order 1+Order*10 PASSDOWN DEFINE Never 1 END\n"
          "WHEN PICKUP lamp DEFINE Order 1+Order*10\n");
    // Each trap computes its digit plus Order times 10, and Order starts unset as 0, so the value
    // records which traps ran and in what order. For key, the level trap gives 1 and the global
    // trap then gives 2+1*10=12. Lamp has only a level trap, which does not pass down, so Order is
    // 1.
    struct Case {
        const char* name;
        float order;
    } cases[] = {
        {"key", 12.0f},    // level, then global
        {"lamp", 1.0f},    // the level's only
        {"coin", 2.0f},    // no level trap: the global one
        {"key-2", 12.0f},  // the leading name
        {"stone", -12345.0f},
    };
    for (const Case& c : cases) {
        Engine engine;
        ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Global, "StartUp.GEM"));
        ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
        engine.Pickup(c.name);
        EXPECT_EQ(engine.Number("Order"), c.order) << c.name;
        // Never is defined after PASSDOWN, and no case defines it, so the level trap's statements
        // after PASSDOWN never run.
        EXPECT_FALSE(engine.Has("Never")) << c.name;
    }
}

// The game-side value bound to the script variable Money by TransferAdd. It is reset before each
// test that uses it.
float money = 0.0f;

// The bound values are copied in before and out after each trap run, so the
// global trap sees what the level's trap left.
TEST_F(GemEngine, BoundValuesAreCopiedAroundEachTrapRun)
{
    Write("StartUp.GEM", "WHEN USE purse DEFINE Money Money*2\n");
    Write("level.gem", "WHEN USE purse BEGIN DEFINE Money Money+1 PASSDOWN END\n");
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Global, "StartUp.GEM"));
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
    // Trace: 5 is copied in and the level trap makes it 6. That value is copied out, then copied
    // in again for the global trap, which doubles it to 12. On the second event the game's new
    // value 1 goes to 2 and then to 4.
    money = 5.0f;
    engine.TransferAdd("Money", &money);
    engine.Use("purse");
    EXPECT_EQ(money, 12.0f);
    money = 1.0f;  // the game changes it between events
    engine.Use("purse");
    EXPECT_EQ(money, 4.0f);
}

// Every entry point raises its own message.
TEST_F(GemEngine, EachEventFindsTheTrapOfItsMessage)
{
    Write("level.gem",
          "WHEN COLLIDEWITH wall DEFINE Hit 1\n"
          "WHEN DROP key DEFINE Hit 2\n"
          "WHEN ENTERRANGE door 10 DEFINE Hit 3\n"
          "WHEN EXITRANGE door 10 DEFINE Hit 4\n"
          "WHEN FIVESECOND DEFINE Hit 5\n"
          "WHEN LOADING DEFINE Hit 6\n"
          "WHEN MOUSEAPPLY key door DEFINE Hit 7\n"
          "WHEN MOUSECLICK door DEFINE Hit PROXIMITY\n"
          "WHEN OBJECTPICKED DEFINE Hit 9\n"
          "WHEN OTHER word 2.5 DEFINE Hit 10\n"
          "WHEN PICKUP key DEFINE Hit 11\n"
          "WHEN SCHEDULED \"tick\" DEFINE Hit 12\n"
          "WHEN USE key DEFINE Hit 13\n");
    // Mouse_Click expects 8 because the trap defines Hit from PROXIMITY, the distance the event
    // was raised with. The near-miss cases show that the range, the argument order and the letter
    // case must all match exactly.
    struct Case {
        const char* event;
        std::function<void(Engine&)> raise;
        float hit;
    } cases[] = {
        {"Collide", [](Engine& e) { e.Collide("wall"); }, 1.0f},
        {"Drop", [](Engine& e) { e.Drop("key"); }, 2.0f},
        {"Enter_Range", [](Engine& e) { EXPECT_EQ(e.Enter_Range("door", 10.0f), GEM::Complete); }, 3.0f},
        {"Exit_Range", [](Engine& e) { EXPECT_EQ(e.Exit_Range("door", 10.0f), GEM::Complete); }, 4.0f},
        {"Five_Second", [](Engine& e) { e.Five_Second(); }, 5.0f},
        {"Loading", [](Engine& e) { e.Loading(); }, 6.0f},
        {"Mouse_Apply", [](Engine& e) { e.Mouse_Apply("key", "door"); }, 7.0f},
        {"Mouse_Click", [](Engine& e) { e.Mouse_Click("door", 8.0f); }, 8.0f},
        {"Object_Picked", [](Engine& e) { e.Object_Picked(); }, 9.0f},
        {"Other", [](Engine& e) { e.Other("word", 2.5f); }, 10.0f},
        {"Pickup", [](Engine& e) { e.Pickup("key"); }, 11.0f},
        {"Scheduled", [](Engine& e) { e.Scheduled("tick"); }, 12.0f},
        {"Use", [](Engine& e) { e.Use("key"); }, 13.0f},
        // Near misses run nothing.
        {"Enter_Range 11", [](Engine& e) { e.Enter_Range("door", 11.0f); }, -12345.0f},
        {"Mouse_Apply reversed", [](Engine& e) { e.Mouse_Apply("door", "key"); }, -12345.0f},
        {"Scheduled WILDDESTTEXT", [](Engine& e) { e.Scheduled("WILDDESTTEXT\x01"); }, -12345.0f},
        {"Use Key", [](Engine& e) { e.Use("Key"); }, -12345.0f},
    };
    for (const Case& c : cases) {
        Engine engine;
        ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
        c.raise(engine);
        EXPECT_EQ(engine.Number("Hit"), c.hit) << c.event;
    }
}

TEST_F(GemEngine, FlowControlRunsInsideATrap)
{
    Write("level.gem",
          "WHEN LOADING BEGIN\n"
          "  COUNT I FROM 1 TO 4 DEFINE Sum Sum+I\n"
          "  WHILE Sum>1 DEFINE Sum Sum/2\n"
          "  IF Sum=0.625 DEFINE Kind \"half\" ELSE DEFINE Kind \"other\"\n"
          "  CASE Kind BEGIN\n"
          "    SWITCH \"other\" DEFINE Arm 1\n"
          "    SWITCH \"half\" DEFINE Arm 2\n"
          "    SWITCH DEFAULT DEFINE Arm 3\n"
          "  END\n"
          "END\n");
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
    engine.Loading();
    EXPECT_EQ(engine.Number("Sum"), 0.625f);  // 10 / 2 / 2 / 2 / 2
    EXPECT_EQ(engine.Number("Arm"), 2.0f);
    EXPECT_EQ(engine.Number("I"), 4.0f);
}

TEST_F(GemEngine, AnIncludedTrapRunsLikeTheFilesOwn)
{
    // The traps of the INCLUDEd file join the scope of the file that includes them, here the
    // global scope.
    Write("StartUp.GEM", "WHEN LOADING DEFINE Started 1\nINCLUDE common.gem\n");
    Write("common.gem", "WHEN USE key DEFINE Used 1\n");
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Global, "StartUp.GEM"));
    engine.Use("key");
    EXPECT_EQ(engine.Number("Used"), 1.0f);
}

// A script with CR LF line ends behaves as its LF twin: CR never reaches
// the grammar.
TEST_F(GemEngine, ACrLfScriptBehavesAsItsLfTwin)
{
    const std::string script =
        "// twin\n"
        "WHEN LOADING BEGIN\n"
        "  COUNT I FROM 1 TO 3 DEFINE S S+I\n"
        "  IF S=6 TEMPDEFINE Six 1\n"
        "  SAY BEGIN\n"
        "  Six it is.\n"
        "  END\n"
        "  DEFINE Text \"two\n"
        "lines\"\n"
        "END\n"
        "WHEN PICKUP key DEFINE Picked S*2\n";
    std::string crlf;
    // Every LF becomes CR LF, including the one inside the quoted string. Text must still read
    // "two\nlines", which shows that no CR reached the stored string either.
    for (char c : script)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Write("lf.gem", script);
    Write("crlf.gem", crlf);

    Engine lf, dos;
    ASSERT_TRUE(lf.AddEntriesFromFile(GEM::Local, "lf.gem"));
    ASSERT_TRUE(dos.AddEntriesFromFile(GEM::Local, "crlf.gem"));
    for (Engine* engine : {&lf, &dos}) {
        engine->Loading();
        engine->Pickup("key");
    }
    for (const char* name : {"S", "Six", "Picked"})
        EXPECT_EQ(dos.Number(name), lf.Number(name)) << name;
    // S is 1+2+3 = 6, so the PICKUP trap gives 6*2 = 12.
    EXPECT_EQ(dos.Number("Picked"), 12.0f);
    const GEM::Variable* text = dos.GetVariable(Letters("Text"));
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->Type, GEM::Variable::Characters_Variable);
    EXPECT_STREQ(text->Text->CharP, "two\nlines");
    EXPECT_TRUE(warnings.empty());
}

// Reading a file replaces the scope's traps; another scope is refused.
TEST_F(GemEngine, AddEntriesFromFileReplacesTheScopesTraps)
{
    Write("one.gem", "WHEN USE a DEFINE A 1\nWHEN USE b DEFINE B 1\n");
    Write("two.gem", "WHEN USE c DEFINE C 1\n");
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "one.gem"));
    // Each scope has its own list. Loading one.gem into both scopes and then two.gem into Local
    // leaves 1 trap locally and 2 globally.
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Global, "one.gem"));
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "two.gem"));
    EXPECT_EQ(engine.LocalTraps.GetEntryList().GetSize(), 1u);
    EXPECT_EQ(engine.GlobalTraps.GetEntryList().GetSize(), 2u);
    // A scope value outside Global and Local is refused, and a missing file is refused too. The
    // missing file also leaves the local scope empty rather than keeping two.gem's trap, and the
    // two refusals together leave exactly one warning.
    EXPECT_FALSE(engine.AddEntriesFromFile(static_cast<GEM::Scope>(2), "two.gem"));
    EXPECT_FALSE(engine.AddEntriesFromFile(GEM::Local, "absent.gem"));
    EXPECT_TRUE(engine.LocalTraps.GetEntryList().IsEmpty());
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(GemEngine, ATrapEndingInErrorStopsTheEvent)
{
    Write("StartUp.GEM", "WHEN USE key DEFINE Global 1\n");
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Global, "StartUp.GEM"));
    // A statement of a kind that no script text makes.
    auto* flow = new G::Flow_Control;
    flow->Type = static_cast<G::Flow_Control::Flow_Control_Type>(7);
    auto* statement = new G::Statement;
    statement->Type = G::Statement::Flow_Control_Statement;
    statement->Untyped = flow;
    auto* block = new G::Statement_Block;
    block->Untyped = statement;
    engine.LocalTraps.AddEntry(new G::Message(G::Message::Use_Message, new G::Message::Use("key")), block);
    engine.Use("key");
    EXPECT_FALSE(engine.Has("Global"));
}

TEST_F(GemEngine, DestroyLeavesNothingBehind)
{
    Write("StartUp.GEM", "WHEN LOADING DEFINE G 1\n");
    Write("level.gem", "WHEN ENTERRANGE door 10 DEFINE L 1\nWHEN LOADING PASSDOWN\n");
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Global, "StartUp.GEM"));
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
    // Setup for the Destroy test: a local variable, a binding, a defined global, and one range
    // poll created from the ENTERRANGE trap.
    engine.SetVariable(GEM::Local, Letters("L"), 1.0f);
    money = 3.0f;
    engine.TransferAdd("Money", &money);
    engine.Loading();
    ASSERT_TRUE(engine.Has("G"));
    ASSERT_EQ(engine.RangePollList.GetSize(), 1u);

    engine.Destroy();
    EXPECT_FALSE(engine.Has("G"));
    EXPECT_FALSE(engine.Has("L"));
    EXPECT_TRUE(engine.LocalTraps.GetEntryList().IsEmpty());
    EXPECT_TRUE(engine.GlobalTraps.GetEntryList().IsEmpty());
    EXPECT_TRUE(engine.RangePollList.IsEmpty());
    // No binding: a trap run copies nothing in.
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "StartUp.GEM"));
    engine.Loading();
    EXPECT_FALSE(engine.Has("Money"));
}

// A trap may replace the traps of its own scope while it runs (a level
// change does). The running trap's tree stays until the outermost event
// returns; AddressSanitizer checks that nothing freed is read.
Engine* reloading = nullptr;
// Selects which scope the getter reloads: "local", "global" or "inner".
std::string reloadCase;
// Counts getter calls within one event, so the getter can tell which trap run is about to start.
int getterCalls = 0;

// The getter of a binding runs right before each trap run, once the trap is
// found: the level's trap is the first call, the global trap the second.
float ReloadWhileRunning()
{
    // Call 0 comes before the level trap runs and call 1 before the global trap runs. In the inner
    // case, call 1 comes instead from the nested Five_Second trap run.
    int call = getterCalls++;
    // With reloading null, the getter only counts calls. This lets the test raise a last event
    // without triggering another reload.
    if (reloading == nullptr) return 0.0f;
    if (reloadCase == "local" && call == 0) reloading->AddEntriesFromFile(GEM::Local, "next.gem");
    if (reloadCase == "global" && call == 1) reloading->AddEntriesFromFile(GEM::Global, "next.gem");
    // An event inside the event, whose trap run reloads the outer trap's
    // scope.
    if (reloadCase == "inner" && call == 0) reloading->Five_Second();
    if (reloadCase == "inner" && call == 1) reloading->AddEntriesFromFile(GEM::Local, "next.gem");
    return 0.0f;
}

// The setter of the Hook binding discards the value copied out after each run.
void Ignore(float) {}

TEST_F(GemEngine, TrapsCleanedOutWhileTheirEventRunsAreFreedAfterIt)
{
    Write("StartUp.GEM", "WHEN PICKUP key BEGIN COUNT I FROM 1 TO 10 DEFINE Sum Sum+I DEFINE GlobalRan 1 END\n");
    Write("level.gem",
          "WHEN PICKUP key BEGIN COUNT I FROM 1 TO 10 DEFINE Sum Sum+I DEFINE LocalRan 1 PASSDOWN END\n"
          "WHEN FIVESECOND DEFINE Inner 1\n");
    Write("next.gem", "WHEN PICKUP key DEFINE NextRan 1\n");
    // Each pickup trap adds 1 to 10, so two traps give 55+55 = 110. Sum is 110 in every case only
    // if both traps ran to the end from the trees they started with.
    struct Case {
        const char* scope;
        float sum;
    } cases[] = {
        {"local", 110.0f},   // the level's trap reloads the level's scope before it runs
        {"global", 110.0f},  // the global trap, found after the level's passed down
        {"inner", 110.0f},   // the level's trap, from an event raised inside its event
    };
    for (const Case& c : cases) {
        Engine engine;
        ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Global, "StartUp.GEM"));
        ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
        // Binds Hook through a getter and a setter instead of a float, so ReloadWhileRunning runs
        // right before each trap run.
        engine.TransferAdd("Hook", &ReloadWhileRunning, &Ignore);
        reloading = &engine;
        reloadCase = c.scope;
        getterCalls = 0;
        engine.Pickup("key");
        EXPECT_EQ(engine.Number("Sum"), c.sum) << c.scope;
        EXPECT_EQ(engine.Number("LocalRan"), 1.0f) << c.scope;
        EXPECT_EQ(engine.Number("GlobalRan"), 1.0f) << c.scope;
        if (reloadCase == "inner") {
            EXPECT_EQ(engine.Number("Inner"), 1.0f);
        }

        // Afterwards the scope holds the new file's traps.
        reloading = nullptr;
        // Without a reload, the scope that was reloaded answers with next.gem's trap. In the
        // "global" case the level's trap still passes down to next.gem, so NextRan is defined in
        // every case.
        engine.Pickup("key");
        EXPECT_EQ(engine.Number("NextRan"), 1.0f) << c.scope;
    }
}

}  // namespace
