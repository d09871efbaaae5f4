/*
 * Tests the GEM script interpreter through Engine, a subclass that exposes its protected
 * evaluators: script text is parsed with ScriptText and then run or collapsed, and the variables
 * it leaves are read back. The first tests cover numbers, conditions, flow control and the DEFINE
 * family with no game attached. Later tests install a GEM::GameServices table whose captureless
 * lambdas each append one text line to a shared recorder, so a test compares the lines a script
 * produced with the expected list. The commands namespace does the same for inventory, panels,
 * pictures, sounds, CD music and video, under a fixture that resets the recorders and player
 * position for every test. The GetKeyStroke fixture drives the headless backend's queued keys and
 * mouse events. The service table is global state, so tests that install one put back the saved
 * table or clear it when they are done.
 */
#include "game/base/PlayerPlace.h"
#include "game/gem/GemInterpreter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrKeyboardPoll.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/math/KrVector.h"
#include "framework/tests/KrTestSupport.h"
#include "game/base/KeyBindings.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QVstartMap.h"
#include "game/gem/tests/ScriptFiles.h"
#include "game/gem/tests/ScriptText.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/mm/AviClip.h"
#include "platform/tests/WindowTestSupport.h"

namespace {

using G = GEM::Grammar;
using Letters = G::Letters;

// The engine with its interpreter reachable.
class Engine : public GEM {
public:
    using GEM::CollapseCondition;
    using GEM::CollapseNumber;
    using GEM::CollapseString;
    using GEM::Execute;
    using GEM::ExecuteStatement;
    using GEM::TextData;

    // Parses the script as one statement block and runs it.
    ExecutionSummary Run(const std::string& script)
    {
        // Tests pass both BEGIN ... END scripts and single bare commands here, so both parse as a
        // Statement_Block.
        ScriptText text(script);
        G::Statement_Block block;
        EXPECT_TRUE(text.Parse(block)) << Printable(script.c_str());
        // An empty rest means the grammar consumed the whole script; text it stopped before would
        // otherwise be silently skipped. These are EXPECTs, not ASSERTs, so Execute still runs on
        // whatever did parse.
        EXPECT_EQ(text.Rest(), "") << Printable(script.c_str());
        // The summary is what the tests compare: Complete, PassDown or Error.
        return Execute(&block);
    }

    float Value(const std::string& number)
    {
        // Parses a single Number expression; names inside it are looked up in the engine's
        // variables when it is collapsed.
        ScriptText text(number);
        G::Number node;
        EXPECT_TRUE(text.Parse(node)) << number;
        // The result is the float the interpreter would use, so 1/0 gives infinity and 0/0 NaN
        // rather than failing.
        return CollapseNumber(&node);
    }

    bool Holds(const std::string& condition)
    {
        // Parses a single Condition the same way Value parses a number.
        ScriptText text(condition);
        G::Condition node;
        EXPECT_TRUE(text.Parse(node)) << condition;
        return CollapseCondition(&node);
    }

    // A number variable's value; -12345 when there is none.
    float Number(const char* name)
    {
        // GetVariable finds a name in either scope; where a local and a global share a name, the
        // local one is found, as the DEFINE test shows.
        Variable* variable = GetVariable(Letters(name));
        // The -12345 sentinel lets a test tell a missing or text-valued variable from any value a
        // script sets, for example Answer before a scheduled trap has run.
        if (variable == nullptr || variable->Type != Variable::Float_Variable) return -12345.0f;
        return variable->Float;
    }

    std::string Text(const char* name)
    {
        Variable* variable = GetVariable(Letters(name));
        if (variable == nullptr || variable->Type != Variable::Characters_Variable) return "<none>";
        return variable->Text->CharP;
    }
};

// TruncateToInt rounds toward zero and clamps to the int range; 2147483648.0f is exactly 2^31, one
// past INT_MAX, so it clamps, while -2147483648.0f is INT_MIN itself and comes through exactly.
TEST(GemInterpreter, TruncateToIntSaturatesAndTakesNaNAsZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        int expected;
    } cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {0.0f, 0},
        {2147483520.0f, 2147483520},  // the largest float below 2^31
        {2147483648.0f, INT_MAX},
        {3e9f, INT_MAX},
        {-2147483648.0f, INT_MIN},
        {-3e9f, INT_MIN},
        {inf, INT_MAX},
        {-inf, INT_MIN},
        {std::nanf(""), 0},
    };
    // Streaming the input value into the failure names the case that broke.
    for (const Case& c : cases)
        EXPECT_EQ(GEM::TruncateToInt(c.value), c.expected) << c.value;
}

// Names read as numbers only: a text variable or an undefined one counts as 0, so T+1 and
// Undefined+1 are both 1.
TEST(GemInterpreter, NumbersReadVariablesAsNumbersOnly)
{
    Engine engine;
    // A global and a local are both set, to show that expressions find names in either scope.
    engine.SetVariable(GEM::Global, Letters("A"), 4.0f);
    engine.SetVariable(GEM::Local, Letters("T"), G::Characters("text"));
    struct Case {
        const char* number;
        float expected;
    } cases[] = {
        {"-5", -5.0f}, {"A", 4.0f},       {"A+1", 5.0f},    {"Undefined+1", 1.0f},
        {"T+1", 1.0f}, {"10-2-3", 11.0f}, {"2*3+4", 14.0f}, {"A/2", 2.0f},
    };
    // The cases show operators applied right to left with no precedence: 10-2-3 is 10-(2-3) = 11,
    // and 2*3+4 is 2*(3+4) = 14.
    for (const Case& c : cases)
        EXPECT_EQ(engine.Value(c.number), c.expected) << c.number;
    // Division by zero is no error; the float result is infinity.
    EXPECT_TRUE(std::isinf(engine.Value("1/0")));
}

TEST(GemInterpreter, RandomStaysBelowItsOperandAndIsZeroForAZeroRange)
{
    Engine engine;
    // Two hundred draws make a result outside the range likely to show up if the bounds were off
    // by one.
    for (int i = 0; i < 200; ++i) {
        float six = engine.Value("RANDOM 6");
        // RANDOM 6 gives a whole number from 0 to 5, one below the operand.
        EXPECT_TRUE(six >= 0.0f && six <= 5.0f && six == std::floor(six)) << six;
        float negative = engine.Value("RANDOM -6");
        // A negative operand draws from the same range as its magnitude: -6 also gives 0 to 5.
        EXPECT_TRUE(negative >= 0.0f && negative <= 5.0f) << negative;
        // With an operand of 1 the only value below it is 0.
        EXPECT_EQ(engine.Value("RANDOM 1"), 0.0f);
    }
    // No range to draw from: no remainder by zero, the value is 0.
    for (const char* zero : {"RANDOM 0", "RANDOM 0.5", "RANDOM -0.9", "RANDOM Undefined", "RANDOM 0/0"})
        EXPECT_EQ(engine.Value(zero), 0.0f) << zero;
    // A huge range draws any value the generator gives.
    float huge = engine.Value("RANDOM 1/0");
    EXPECT_TRUE(huge >= 0.0f && huge <= 32767.0f);
}

// Conditions compare numbers as numbers and texts as case-sensitive texts; <> is not-equal.
TEST(GemInterpreter, ConditionsCompareNumbersAndTexts)
{
    Engine engine;
    engine.SetVariable(GEM::Global, Letters("X"), 1.0f);
    engine.SetVariable(GEM::Global, Letters("Name"), G::Characters("door"));
    struct Case {
        const char* condition;
        bool expected;
    } cases[] = {
        {"X=1", true},           {"X = 1", true},
        {"X<1", false},          {"X<=1", true},
        {"X>0", true},           {"X>=2", false},
        {"X<>1", false},         {"Undefined=0", true},
        {"Name=\"door\"", true}, {"Name = \"Door\"", false},
        {"\"a\"=\"a\"", true},   {"Undefined = \"\"", false},  // a text that is not there equals nothing
        {"Name = Other", true},                                // two names compare as numbers: 0 = 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine.Holds(c.condition), c.expected) << c.condition;
}

// WHILE repeats its single statement until the condition fails, and IF runs ELSE only when the
// condition fails.
TEST(GemInterpreter, IfElseAndWhileRunTheirBlocks)
{
    Engine engine;
    // N climbs 0, 1, ..., 5 and stops once N<5 fails, so Five is set by the IF branch and Four by
    // the ELSE branch.
    EXPECT_EQ(engine.Run("BEGIN\n"
                         "  DEFINE N 0\n"
                         "  WHILE N<5 DEFINE N N+1\n"
                         "  IF N=5 DEFINE Five 1 ELSE DEFINE Five 0\n"
                         "  IF N=4 DEFINE Four 1 ELSE DEFINE Four 0\n"
                         "  IF N=4 DEFINE Never 1\n"
                         "END"),
              GEM::Complete);
    EXPECT_EQ(engine.Number("N"), 5.0f);
    EXPECT_EQ(engine.Number("Five"), 1.0f);
    EXPECT_EQ(engine.Number("Four"), 0.0f);
    // An IF without ELSE whose condition fails runs nothing, so Never is not created at all.
    EXPECT_EQ(engine.GetVariable(Letters("Never")), nullptr);
}

// A PASSDOWN reached two levels down, inside IF inside WHILE, leaves every enclosing statement at
// once and becomes the block's result.
TEST(GemInterpreter, PassDownDeepInsideEndsTheWholeBlock)
{
    Engine engine;
    // The condition 1=1 never fails, so only the PASSDOWN can end the loop; without it the run
    // would not return.
    EXPECT_EQ(engine.Run("BEGIN\n"
                         "  WHILE 1=1 BEGIN\n"
                         "    DEFINE N N+1\n"
                         "    IF N=3 PASSDOWN\n"
                         "  END\n"
                         "  DEFINE After 1\n"
                         "END"),
              GEM::PassDown);
    // N counted 1, 2, 3, and the third pass ended there.
    EXPECT_EQ(engine.Number("N"), 3.0f);
    // The statement after the loop never ran.
    EXPECT_EQ(engine.GetVariable(Letters("After")), nullptr);
}

// COUNT runs from FROM to TO in steps of one, upward or downward; both bounds are truncated, so
// 2.9 to 2.1 is 2 to 2 and makes one pass.
TEST(GemInterpreter, CountRunsItsBoundsEitherWay)
{
    struct Case {
        const char* bounds;
        float digits;  // the counter values as digits, first to last
        float passes;
    } cases[] = {
        {"FROM 1 TO 3", 123.0f, 3.0f}, {"FROM 3 TO 1", 321.0f, 3.0f},  {"FROM 2.9 TO 2.1", 2.0f, 1.0f},
        {"FROM 4 TO 4", 4.0f, 1.0f},   {"FROM -1 TO 1", -99.0f, 3.0f},  // -1, 0, 1: 1+(0+(-1)*10)*10
    };
    for (const Case& c : cases) {
        Engine engine;
        // Read right to left, D I+D*10 is I+(D*10), which appends each counter value as a digit:
        // 1, then 2+10 = 12, then 3+120 = 123.
        std::string script = std::string("COUNT I ") + c.bounds + " BEGIN DEFINE D I+D*10 DEFINE P P+1 END";
        EXPECT_EQ(engine.Run(script), GEM::Complete) << c.bounds;
        EXPECT_EQ(engine.Number("D"), c.digits) << c.bounds;
        // P counts the passes independently of the digits.
        EXPECT_EQ(engine.Number("P"), c.passes) << c.bounds;
    }
}

TEST(GemInterpreter, CountKeepsItsOwnCounterAndLeavesTheLastValue)
{
    Engine engine;
    EXPECT_EQ(engine.Run("COUNT I FROM 1 TO 3 BEGIN DEFINE P P+1 TEMPDEFINE I 100 END"), GEM::Complete);
    EXPECT_EQ(engine.Number("P"), 3.0f);
    EXPECT_EQ(engine.Number("I"), 100.0f);

    Engine plain;
    EXPECT_EQ(plain.Run("COUNT I FROM 1 TO 3 DEFINE P P+1"), GEM::Complete);
    EXPECT_EQ(plain.Number("I"), 3.0f);
}

// Bounds that are not numbers or lie beyond the int range are taken at the
// range's ends (NaN as 0), and the counter does not overflow there.
TEST(GemInterpreter, CountSaturatesItsBounds)
{
    // first records the counter on the first pass; passes shows the counter stopped at the end of
    // the range.
    struct Case {
        const char* bounds;
        float first;
        float passes;
    } cases[] = {
        {"FROM 0/0 TO 0", 0.0f, 1.0f},
        {"FROM 1/0 TO 99999999999", 2147483648.0f, 1.0f},
        {"FROM 2147483646 TO 1/0", 2147483648.0f, 1.0f},  // 2147483646 is 2^31 as a float
        {"FROM -1/0 TO -99999999999", -2147483648.0f, 1.0f},
        {"FROM 0-1/0 TO -99999999999", -2147483648.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Engine engine;
        std::string script = std::string("COUNT I ") + c.bounds + " BEGIN DEFINE P P+1 IF P=1 DEFINE First I END";
        EXPECT_EQ(engine.Run(script), GEM::Complete) << c.bounds;
        EXPECT_EQ(engine.Number("P"), c.passes) << c.bounds;
        EXPECT_EQ(engine.Number("First"), c.first) << c.bounds;
    }
}

// CASE compares its value with each SWITCH arm in order and runs the first that matches; a number
// arm matches only numbers and a quoted arm only texts, and DEFAULT catches the rest.
TEST(GemInterpreter, CaseTakesTheFirstMatchingArm)
{
    // The arm order matters: an undefined V reads as 0 and matches the first arm, while an empty
    // text skips it and matches the "" arm.
    const char* script =
        "CASE V BEGIN\n"
        "  SWITCH 0 DEFINE Arm 1\n"
        "  SWITCH \"\" DEFINE Arm 2\n"
        "  SWITCH \"A\" DEFINE Arm 3\n"
        "  SWITCH 7 DEFINE Arm 4\n"
        "  SWITCH Other DEFINE Arm 5\n"
        "  SWITCH DEFAULT DEFINE Arm 6\n"
        "END";
    struct Case {
        const char* name;
        // A plain function pointer is enough, because each case's setup lambda captures nothing.
        void (*set)(Engine&);
        float arm;
    } cases[] = {
        {"undefined", [](Engine&) {}, 1.0f},
        {"zero", [](Engine& e) { e.SetVariable(GEM::Local, Letters("V"), 0.0f); }, 1.0f},
        {"empty text", [](Engine& e) { e.SetVariable(GEM::Local, Letters("V"), G::Characters("")); }, 2.0f},
        {"text A", [](Engine& e) { e.SetVariable(GEM::Local, Letters("V"), G::Characters("A")); }, 3.0f},
        {"text a", [](Engine& e) { e.SetVariable(GEM::Local, Letters("V"), G::Characters("a")); }, 6.0f},
        {"seven", [](Engine& e) { e.SetVariable(GEM::Global, Letters("V"), 7.0f); }, 4.0f},
        // A bare name in an arm reads as a number, so a text never matches it.
        {"text of Other",
         [](Engine& e) {
             e.SetVariable(GEM::Global, Letters("V"), G::Characters("x"));
             e.SetVariable(GEM::Global, Letters("Other"), G::Characters("x"));
         },
         6.0f},
        {"number of Other",
         [](Engine& e) {
             // Both are 9, so the bare-name arm Other, read as the number 9, matches and gives arm
             // 5.
             e.SetVariable(GEM::Global, Letters("V"), 9.0f);
             e.SetVariable(GEM::Global, Letters("Other"), 9.0f);
         },
         5.0f},
        {"eight", [](Engine& e) { e.SetVariable(GEM::Local, Letters("V"), 8.0f); }, 6.0f},
    };
    // A fresh Engine per case keeps variables from one case out of the next.
    for (const Case& c : cases) {
        Engine engine;
        c.set(engine);
        EXPECT_EQ(engine.Run(script), GEM::Complete) << c.name;
        EXPECT_EQ(engine.Number("Arm"), c.arm) << c.name;
    }
}

// With no matching arm and no DEFAULT, CASE runs nothing and still completes.
TEST(GemInterpreter, CaseWithoutAMatchingArmCompletes)
{
    Engine engine;
    engine.SetVariable(GEM::Local, Letters("V"), 9.0f);
    // The text "9" does not match the number 9, and 5 does not either.
    EXPECT_EQ(engine.Run("CASE V BEGIN SWITCH \"9\" DEFINE Arm 1 SWITCH 5 DEFINE Arm 2 END"), GEM::Complete);
    EXPECT_EQ(engine.GetVariable(Letters("Arm")), nullptr);
}

// DEFINE writes the global scope and TEMPDEFINE the local one; copying a variable copies its value
// and its type.
TEST(GemInterpreter, DefineFamilyWritesItsScope)
{
    Engine engine;
    EXPECT_EQ(engine.Run("BEGIN\n"
                         "  TEMPDEFINE B \"bee\"\n"
                         "  DEFINE A B\n"        // a copy of a local text, into the global scope
                         "  DEFINE C Missing\n"  // copying nothing does nothing
                         "  DEFINE S \"text\"\n"
                         "  DEFINE U Missing+1\n"
                         "  TEMPDEFINE X 1\n"
                         "  DEFINE X 2\n"
                         "  DEFINE E Missing2\n"  // a variable copy, not a string: nothing
                         "END"),
              GEM::Complete);
    // A's text survives the local B it was copied from, as the check after ClearVariables shows.
    EXPECT_EQ(engine.Text("A"), "bee");
    EXPECT_EQ(engine.GetVariable(Letters("C")), nullptr);
    EXPECT_EQ(engine.Text("S"), "text");
    // Missing reads as 0 in a number, so U is 0+1.
    EXPECT_EQ(engine.Number("U"), 1.0f);
    EXPECT_EQ(engine.Number("X"), 1.0f);  // the local one hides the global one
    // Clearing the local scope removes the local X and leaves the global X visible.
    engine.ClearVariables(GEM::Local);
    EXPECT_EQ(engine.Number("X"), 2.0f);
    EXPECT_EQ(engine.Text("A"), "bee");

    // UNDEFINE X runs while a local X of 3 exists and a global X of 2 remains from the first run.
    EXPECT_EQ(engine.Run("BEGIN TEMPDEFINE X 3 UNDEFINE X DEFINE A 5 END"), GEM::Complete);
    // Afterwards X is found in neither scope.
    EXPECT_EQ(engine.GetVariable(Letters("X")), nullptr);
    // DEFINE A 5 replaces the text "bee" with a number; a variable's type follows its latest
    // value.
    EXPECT_EQ(engine.Number("A"), 5.0f);
}

// DEFINE of a string variable that holds no text stores an empty text.
TEST(GemInterpreter, DefineOfAStringWithoutTextStoresAnEmptyText)
{
    Engine engine;
    ScriptText text("DEFINE A \"x\"");
    G::Statement statement;
    ASSERT_TRUE(text.Parse(statement));
    // Untyped is the parsed command's payload; the static_cast is valid only because Type is
    // checked to be String_Define on the next line.
    auto* define = static_cast<G::Command::Define*>(statement.GetCommand()->Untyped);
    ASSERT_EQ(define->Type, G::Command::Define::String_Define);
    // Point the string at a variable that does not exist.
    G::String* value = define->GetString();
    // The Characters node is deleted by hand because the payload pointer is overwritten next; Type
    // and Untyped are then set to agree, so the string is read as a variable name.
    delete value->GetCharacters();
    value->Type = G::String::Variable_String;
    value->Untyped = new Letters("Missing");
    EXPECT_EQ(engine.ExecuteStatement(&statement), GEM::Complete);
    // The stored value is a text, empty, rather than no variable at all.
    EXPECT_EQ(engine.Text("A"), "");
}

// None of these four commands stops the block, which the DEFINE after them confirms.
TEST(GemInterpreter, CommandsOfPartsNotThereCompleteAndLeaveTheRestRunning)
{
    Engine engine;
    EXPECT_EQ(engine.Run("BEGIN\n"
                         "  PLAYSOUND bell\n"
                         "  WAIT 10\n"
                         "  LOADLEVEL nowhere\n"
                         "  SAY BEGIN\nHello\nEND\n"
                         "  DEFINE After 1\n"
                         "END"),
              GEM::Complete);
    EXPECT_EQ(engine.Number("After"), 1.0f);
}

// What BEAST handed to the creature service.
struct Spawn {
    int calls = 0;
    std::string kind, name, animation, model, path, mode;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
Spawn g_spawn;

void RecordSpawn(const char* kind, const char* name, float x, float y, float z, const char* animation,
                 const char* model, const char* path, const char* mode)
{
    ++g_spawn.calls;
    // The aggregate assignment rebuilds every field, so the count that was just incremented is
    // passed back into it; fields go in declaration order, which puts x, y, z after the texts
    // although the call takes them before.
    g_spawn = {g_spawn.calls, kind, name, animation, model, path, mode, x, y, z};
}

// BEAST evaluates its numbers and takes its four texts as written: a bare
// word is the word, even when a variable has that name.
TEST(GemInterpreter, BeastHandsItsNumbersAndItsTextsAsWrittenToTheCreatureService)
{
    // The current table is saved by value and restored at the end, so later tests see the services
    // they had before.
    const GEM::GameServices saved = GEM::Services();
    GEM::GameServices services = saved;
    services.spawnCreature = RecordSpawn;
    // The table is passed by address, so the local services stays in scope while BEAST runs.
    GEM::SetGameServices(&services);
    g_spawn = {};
    Engine engine;
    // X+3 evaluates to 5 with X at 2, while anim and path are handed over as the bare words even
    // though variables with those names exist.
    EXPECT_EQ(engine.Run("BEGIN\n"
                         "  DEFINE X 2\n"
                         "  DEFINE anim \"zzz\"\n"
                         "  DEFINE path 7\n"
                         "  BEAST bat b1 1 -2 X+3 \"dog.3da\" anim path \"wander\"\n"
                         "END"),
              GEM::Complete);
    EXPECT_EQ(g_spawn.calls, 1);
    EXPECT_EQ(g_spawn.kind, "bat");
    EXPECT_EQ(g_spawn.name, "b1");
    EXPECT_EQ(g_spawn.x, 1.0f);
    EXPECT_EQ(g_spawn.y, -2.0f);
    EXPECT_EQ(g_spawn.z, 5.0f);
    EXPECT_EQ(g_spawn.animation, "dog.3da");
    EXPECT_EQ(g_spawn.model, "anim");
    EXPECT_EQ(g_spawn.path, "path");
    EXPECT_EQ(g_spawn.mode, "wander");

    // Without the service BEAST makes nothing and the block goes on.
    services.spawnCreature = nullptr;
    GEM::SetGameServices(&services);
    EXPECT_EQ(engine.Run("BEGIN\n  BEAST bat b2 1 2 3 a m p s\n  DEFINE After 1\nEND"), GEM::Complete);
    // Still one call: the second BEAST made none.
    EXPECT_EQ(g_spawn.calls, 1);
    EXPECT_EQ(engine.Number("After"), 1.0f);
    GEM::SetGameServices(&saved);
}

// An unknown flow-control kind and a null block both come back as Error instead of running
// anything.
TEST(GemInterpreter, AStatementOfAnUnknownKindIsAnError)
{
    Engine engine;
    G::Flow_Control* flow = new G::Flow_Control;  // of no kind (7 lies in the enumeration's range)
    // 7 is forced into the enum to give the statement a kind with no handler.
    flow->Type = static_cast<G::Flow_Control::Flow_Control_Type>(7);
    G::Statement statement;
    statement.Type = G::Statement::Flow_Control_Statement;
    statement.Untyped = flow;
    EXPECT_EQ(engine.ExecuteStatement(&statement), GEM::Error);
    EXPECT_EQ(engine.Execute(nullptr), GEM::Error);
}

// What the flow-field commands hand the world.
struct FlowCalls {
    std::vector<std::string> lines;
};
// A function-local static gives the captureless service lambdas one shared recorder they can reach
// without captures.
FlowCalls& Flows()
{
    static FlowCalls calls;
    return calls;
}

// %g prints the shortest form, so 4.0 becomes "4" and 2.5 stays "2.5", which keeps the expected
// lines short.
std::string Fixed(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Two coordinates, "spot" at (1, 2, 3) and "east" at (4, 0, 0).
GEM::GameServices FlowServices()
{
    // Value-initialised, so every service not set below is empty.
    GEM::GameServices services{};
    services.coordinatePosition = [](const char* name, KrVector3* position) {
        if (std::strcmp(name, "spot") == 0) {
            position->setValue(1, 2, 3);
            return true;
        }
        if (std::strcmp(name, "east") == 0) {
            position->setValue(4, 0, 0);
            return true;
        }
        // Any other name is unknown, and the commands that need it make no call.
        return false;
    };
    services.addFlowSource = [](const char* name, const KrVector3& p, const KrVector3& d, float strength, float size,
                                float length) {
        // One line per call: name, position, direction, then strength, size and length, in that
        // order.
        Flows().lines.push_back(std::string("add ") + name + " " + Fixed(p.x) + "," + Fixed(p.y) + "," + Fixed(p.z) +
                                " " + Fixed(d.x) + "," + Fixed(d.y) + "," + Fixed(d.z) + " " + Fixed(strength) + " " +
                                Fixed(size) + " " + Fixed(length));
    };
    services.changeFlowSource = [](const char* name, int which, float value) {
        Flows().lines.push_back(std::string("change ") + name + " " + std::to_string(which) + " " + Fixed(value));
    };
    services.removeFlowSource = [](const char* name) { Flows().lines.push_back(std::string("remove ") + name); };
    return services;
}

// CREATEFLOWFIELD resolves its two coordinates, position and direction, before calling;
// CHANGEFLOWFIELD maps an exact upper-case word to a parameter number.
TEST(GemInterpreter, FlowFieldCommandsHandTheWorldTheirCoordinatesAndWords)
{
    struct Case {
        const char* script;
        const char* call;  // null: none
    } const cases[] = {
        {"CREATEFLOWFIELD wind spot east 10 4 8", "add wind 1,2,3 4,0,0 10 4 8"},
        {"CREATEFLOWFIELD wind spot spot S 0.5 -1", "add wind 1,2,3 1,2,3 2.5 0.5 -1"},
        {"CREATEFLOWFIELD wind nowhere east 10 4 8", nullptr},
        {"CREATEFLOWFIELD wind spot nowhere 10 4 8", nullptr},
        {"CHANGEFLOWFIELD wind STRENGTH 5", "change wind 0 5"},
        {"CHANGEFLOWFIELD wind LENGTH S", "change wind 1 2.5"},
        {"CHANGEFLOWFIELD wind SIZE 2", "change wind 2 2"},
        {"CHANGEFLOWFIELD wind strength 5", nullptr},
        {"CHANGEFLOWFIELD wind Size 5", nullptr},
        {"CHANGEFLOWFIELD wind SPEED 5", nullptr},
        {"DESTROYFLOWFIELD wind", "remove wind"},
    };
    // const and local, and kept in scope for the whole loop, because SetGameServices receives its
    // address.
    const GEM::GameServices services = FlowServices();
    GEM::SetGameServices(&services);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Clearing before each case keeps the comparison to that case's calls alone.
        Flows().lines.clear();
        Engine engine;
        EXPECT_EQ(engine.Run(std::string("BEGIN\n  DEFINE S 2.5\n  ") + c.script + "\nEND"), GEM::Complete);
        // A null call in the table means an empty list is expected.
        EXPECT_EQ(Flows().lines, c.call != nullptr ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
    // Clears the services so the run below has no world at all.
    GEM::SetGameServices(nullptr);
    // Without the world the commands complete and do nothing.
    Flows().lines.clear();
    Engine engine;
    EXPECT_EQ(engine.Run("BEGIN\n  CREATEFLOWFIELD wind spot east 10 4 8\n  CHANGEFLOWFIELD wind SIZE 2\n"
                         "  DESTROYFLOWFIELD wind\nEND"),
              GEM::Complete);
    EXPECT_TRUE(Flows().lines.empty());
}

// What the device, flip-book, creature, player and effect commands hand
// the game, one line per call. The level has the device "door" with the
// actions "slide" (running) and "lift" (waiting), the flip-book "flag", and
// the coordinates "spot" at (1, 2, 3) in cell_b and "east" at (4, 0, 0)
// without a cell. Particle system 99 cannot be made.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

void Call(const std::string& line) { Calls().push_back(line); }

// Joins two names with a space, as most recorder lines need.
std::string Names(const char* a, const char* b) { return std::string(a) + " " + b; }

// Builds on FlowServices, so the coordinates spot and east work here too.
GEM::GameServices WorldServices()
{
    GEM::GameServices services = FlowServices();
    services.deviceExists = [](const char* device) { return std::strcmp(device, "door") == 0; };
    services.setDeviceActionState = [](const char* d, const char* a, int code) {
        Call("state " + Names(d, a) + " " + std::to_string(code));
    };
    services.jumpDeviceToFrame = [](const char* d, const char* a, int frame) {
        Call("jump " + Names(d, a) + " " + std::to_string(frame));
    };
    services.setDevicePauseFrame = [](const char* d, const char* a, int frame) {
        Call("pause " + Names(d, a) + " " + std::to_string(frame));
    };
    // Answers 1 for a running action, 0 for a waiting one and -1 for any other name, whatever the
    // device.
    services.isDeviceActionPlaying = [](const char*, const char* a) {
        if (std::strcmp(a, "slide") == 0) return 1;
        if (std::strcmp(a, "lift") == 0) return 0;
        return -1;
    };
    services.showDeviceAction = [](const char* d, const char* a, bool shown) {
        Call("show " + Names(d, a) + " " + (shown ? "1" : "0"));
    };
    services.animMeshExists = [](const char* mesh) { return std::strcmp(mesh, "flag") == 0; };
    services.setAnimMeshAction = [](const char* m, int code) {
        Call(std::string("vta ") + m + " " + std::to_string(code));
    };
    services.setAnimMeshDirection = [](const char* m, int d) {
        Call(std::string("dir ") + m + " " + std::to_string(d));
    };
    services.showAnimMesh = [](const char* m, bool shown) { Call(std::string("vshow ") + m + (shown ? " 1" : " 0")); };
    services.jumpAnimMeshToFrame = [](const char* m, int f) {
        Call(std::string("vjump ") + m + " " + std::to_string(f));
    };
    services.setBeastData = [](const char* k, const char* n, const char* item, float v) {
        Call("data " + Names(k, n) + " " + item + " " + Fixed(v));
    };
    services.setBeastDisabled = [](const char* k, const char* n, int mode) {
        Call("disable " + Names(k, n) + " " + std::to_string(mode));
    };
    services.setBeastPath = [](const char* k, const char* n, const char* path) {
        Call("path " + Names(k, n) + " " + path);
    };
    services.placePlayer = [](const KrVector3& p) {
        Call("place " + Fixed(p.x) + "," + Fixed(p.y) + "," + Fixed(p.z));
    };
    services.setPlayerOrientation = [](float x, float y, float z, float w) {
        Call("orient " + Fixed(x) + " " + Fixed(y) + " " + Fixed(z) + " " + Fixed(w));
    };
    services.setPlayerGravity = [](float g) { Call("gravity " + Fixed(g)); };
    // Only spot lies in a cell; a null answer means no cell change is made.
    services.coordinateCell = [](const char* name) -> const char* {
        return std::strcmp(name, "spot") == 0 ? "cell_b" : nullptr;
    };
    services.setCurrentCell = [](const char* cell) { Call(std::string("cell ") + cell); };
    // The engine knows a particle system only by name: a word stands in.
    static int system = 0;
    services.createParticleSystem = [](int id) {
        Call("create " + std::to_string(id));
        return id == 99 ? nullptr : static_cast<QVParticleSystem*>(static_cast<void*>(&system));
    };
    services.loadParticleSystem = [](QVParticleSystem*, const char* file) { Call(std::string("load ") + file); };
    services.attachParticleSystem = [](QVParticleSystem*, const char* geometry) {
        Call(std::string("attach ") + geometry);
    };
    services.moveParticleSystem = [](QVParticleSystem*, const KrVector3& p) {
        Call("move " + Fixed(p.x) + "," + Fixed(p.y) + "," + Fixed(p.z));
    };
    services.destroyParticleSystem = [](int id) { Call("destroy " + std::to_string(id)); };
    // The fog pulse takes exactly thirteen ints, all written out in order.
    services.makeFogPulse = [](const int n[13]) {
        std::string line = "fog";
        for (int i = 0; i < 13; ++i)
            line += " " + std::to_string(n[i]);
        Call(line);
    };
    services.makeTexturePulse = [](const char* m, int start, int end, int period) {
        Call(std::string("texpulse ") + m + " " + std::to_string(start) + " " + std::to_string(end) + " " +
             std::to_string(period));
    };
    services.turnFlareOnOff = [](const char* g, bool on) { Call(std::string("flare ") + g + (on ? " 1" : " 0")); };
    services.changeTexture = [](const char* m, const char* t) { Call("texture " + Names(m, t)); };
    return services;
}

// A script and the exact calls it should produce, in order.
struct CommandCase {
    const char* script;
    std::vector<std::string> calls;
};

// Runs each script after DEFINE S 2.5 and DEFINE star "x" and compares the
// calls it made.
void RunCases(const std::vector<CommandCase>& cases)
{
    // Installed for the cases and cleared at the end, so a later test does not inherit these
    // lambdas.
    const GEM::GameServices services = WorldServices();
    GEM::SetGameServices(&services);
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.script);
        Calls().clear();
        Engine engine;
        // DEFINE After comes after the script, so a command that stopped the block would leave
        // After undefined.
        EXPECT_EQ(engine.Run(std::string("BEGIN\n  DEFINE S 2.5\n  DEFINE star \"x\"\n  ") + c.script +
                             "\n  DEFINE After 1\nEND"),
                  GEM::Complete);
        // The whole list is compared, so an extra call or a different order fails as well.
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(engine.Number("After"), 1.0f);
    }
    GEM::SetGameServices(nullptr);
}

// The loop word becomes a state code handed to the device: LOOP 2, PLAY 0, PING 5, PONG 6,
// PINGPONG 3, PAUSE 8, RESUME 9, STOP 7; PINGPONGONCE, FORWARD and BACKWARD all give 0 here. An
// unknown device gets no call.
TEST(GemInterpreter, PlayAnimationHandsTheDeviceTheCodeOfItsLoopWord)
{
    RunCases({
        {"PLAYANIMATION LOOP door slide", {"state door slide 2"}},
        {"PLAYANIMATION PLAY door slide", {"state door slide 0"}},
        {"PLAYANIMATION PING door slide", {"state door slide 5"}},
        {"PLAYANIMATION PONG door slide", {"state door slide 6"}},
        {"PLAYANIMATION PINGPONG door slide", {"state door slide 3"}},
        {"PLAYANIMATION PINGPONGONCE door slide", {"state door slide 0"}},
        {"PLAYANIMATION PAUSE door slide", {"state door slide 8"}},
        {"PLAYANIMATION RESUME door slide", {"state door slide 9"}},
        {"PLAYANIMATION STOP door slide", {"state door slide 7"}},
        {"PLAYANIMATION FORWARD door slide", {"state door slide 0"}},
        {"PLAYANIMATION BACKWARD door slide", {"state door slide 0"}},
        {"PLAYANIMATION LOOP gate slide", {}},
        {"STOPANIMATION door slide", {"state door slide 7"}},
        {"STOPANIMATION gate slide", {}},
    });
}

// For a flip-book, PLAY makes no call and FORWARD and BACKWARD set a direction, 0 or 1, instead of
// an action; PINGPONGONCE gets its own code 4, unlike on a device.
TEST(GemInterpreter, PlayVtaTellsTheFlipBookAnActionADirectionOrNothing)
{
    // SHOWVTA tests its number as a float, so 0.5 shows and 0-S, -2.5, hides; jump frames truncate
    // toward zero, 2.9 to 2 and -2.9 to -2.
    RunCases({
        {"PLAYVTA LOOP flag", {"vta flag 2"}},
        {"PLAYVTA PLAY flag", {}},
        {"PLAYVTA PING flag", {"vta flag 5"}},
        {"PLAYVTA PONG flag", {"vta flag 6"}},
        {"PLAYVTA PINGPONG flag", {"vta flag 3"}},
        {"PLAYVTA PINGPONGONCE flag", {"vta flag 4"}},
        {"PLAYVTA PAUSE flag", {"vta flag 8"}},
        {"PLAYVTA RESUME flag", {"vta flag 9"}},
        {"PLAYVTA STOP flag", {"vta flag 7"}},
        {"PLAYVTA FORWARD flag", {"dir flag 0"}},
        {"PLAYVTA BACKWARD flag", {"dir flag 1"}},
        {"PLAYVTA LOOP banner", {}},
        {"SHOWVTA flag 0", {"vshow flag 0"}},
        {"SHOWVTA flag 0.5", {"vshow flag 1"}},
        {"SHOWVTA flag 0-S", {"vshow flag 0"}},
        {"SHOWVTA banner 1", {}},
        {"VTAJUMPTOFRAME flag 2.9", {"vjump flag 2"}},
        {"VTAJUMPTOFRAME flag -2.9", {"vjump flag -2"}},
        {"VTAJUMPTOFRAME banner 2", {}},
    });
}

// Frames are truncated toward zero and saturate: NaN (0/0) is 0, the
// infinities the ends of the int range.
TEST(GemInterpreter, FrameCommandsTruncateTheirFramesAndSaturate)
{
    // 3.9 gives frame 3; 5000000000 lies past INT_MAX and clamps to it.
    RunCases({
        {"JUMPTOFRAME door slide 3.9", {"jump door slide 3"}},
        {"JUMPTOFRAME door slide 0/0", {"jump door slide 0"}},
        {"JUMPTOFRAME door slide 1/0", {"jump door slide 2147483647"}},
        {"JUMPTOFRAME door slide 5000000000", {"jump door slide 2147483647"}},
        {"JUMPTOFRAME door open 3", {}},
        {"JUMPTOFRAME gate slide 3", {}},
        {"PAUSEONFRAME door lift 12.7", {"pause door lift 12"}},
        {"PAUSEONFRAME door lift -1/0", {"pause door lift -2147483648"}},
        {"PAUSEONFRAME gate lift 12", {}},
        {"VTAJUMPTOFRAME flag 0/0", {"vjump flag 0"}},
        {"VTAJUMPTOFRAME flag -1/0", {"vjump flag -2147483648"}},
    });
}

// SHOWANIMATION tests its number as a float: 0.5 reveals and -0.5 hides.
TEST(GemInterpreter, ShowAnimationHidesAtZeroOrBelowAndRevealsAbove)
{
    RunCases({
        {"SHOWANIMATION door slide 0", {"show door slide 0"}},
        {"SHOWANIMATION door slide 1", {"show door slide 1"}},
        {"SHOWANIMATION door slide 0.5", {"show door slide 1"}},
        {"SHOWANIMATION door slide -0.5", {"show door slide 0"}},
        {"SHOWANIMATION gate slide 1", {}},
    });
}

// ISANIMPLAYING writes the action's status into the local ANIMSTATUS: 1 running, 0 waiting, -1 for
// an action the device lacks.
TEST(GemInterpreter, IsAnimPlayingWritesTheLocalAnimStatus)
{
    struct Case {
        const char* script;
        float status;
    } const cases[] = {
        {"ISANIMPLAYING door slide", 1.0f},
        {"ISANIMPLAYING door lift", 0.0f},
        {"ISANIMPLAYING door open", -1.0f},
        {"ISANIMPLAYING gate slide", 5.0f},  // unchanged
    };
    const GEM::GameServices services = WorldServices();
    GEM::SetGameServices(&services);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Engine engine;
        // ANIMSTATUS is set to 5 first, so a command that writes nothing leaves a visible 5.
        EXPECT_EQ(engine.Run(std::string("BEGIN\n  TEMPDEFINE ANIMSTATUS 5\n  ") + c.script + "\nEND"), GEM::Complete);
        EXPECT_EQ(engine.Number("ANIMSTATUS"), c.status);
    }
    GEM::SetGameServices(nullptr);
}

// SETBEASTDATA's name is taken as written, like BEAST's texts: the bare
// word star is the name even though a variable star exists.
TEST(GemInterpreter, CreatureCommandsHandTheirWordsToTheCreatureManager)
{
    // PAUSEBEAST and RESUMEBEAST set disable modes 1 and 3; SETPATH hands the path word on as
    // written, NULL included.
    RunCases({
        {"SETBEASTDATA dog \"*\" visualDist 40", {"data dog * visualDist 40"}},
        {"SETBEASTDATA dog star visualDist S", {"data dog star visualDist 2.5"}},
        {"SETBEASTDATA dog \"star\" visualDist S*2", {"data dog star visualDist 5"}},
        {"PAUSEBEAST dog star", {"disable dog star 1"}},
        {"RESUMEBEAST dog star", {"disable dog star 3"}},
        {"SETPATH dog star round", {"path dog star round"}},
        {"SETPATH dog star NULL", {"path dog star NULL"}},
    });
}

// JUMPTOCOORD places the player and also sets the current cell when the coordinate has one; an
// unknown coordinate does nothing.
TEST(GemInterpreter, PlayerCommandsPlaceTurnAndWeighThePlayer)
{
    RunCases({
        {"JUMPTOCOORD spot", {"place 1,2,3", "cell cell_b"}},
        {"JUMPTOCOORD east", {"place 4,0,0"}},
        {"JUMPTOCOORD nowhere", {}},
        {"SETORIENTATION 0 0 0 1", {"orient 0 0 0 1"}},
        {"SETORIENTATION 1 S 0 2", {"orient 1 2.5 0 2"}},
        // Four zeros are no rotation (normalised, NaN): refused.
        {"SETORIENTATION 0 0 0 0", {}},
        {"SETORIENTATION 0 Zero 0 0", {}},
        {"GRAVITYLEVEL S", {"gravity 2.5"}},
        {"GRAVITYLEVEL 0", {"gravity 0"}},
    });
}

// CREATEPARTICLESYS creates by truncated id, then loads the file, attaches the geometry and moves
// to the coordinate, skipping each step whose part is NULL, missing or unknown.
TEST(GemInterpreter, CreateParticleSysCreatesLoadsAttachesAndMoves)
{
    RunCases({
        {"CREATEPARTICLESYS sparkle.pef spot 7.9 \"geo\"",
         {"create 7", "load sparkle.pef", "attach geo", "move 1,2,3"}},
        {"CREATEPARTICLESYS NULL spot 7 \"NULL\"", {"create 7", "move 1,2,3"}},
        {"CREATEPARTICLESYS sparkle.pef nowhere 1 \"NULL\"", {"create 1", "load sparkle.pef"}},
        {"CREATEPARTICLESYS sparkle.pef spot 1 Missing", {"create 1", "load sparkle.pef", "move 1,2,3"}},
        {"CREATEPARTICLESYS sparkle.pef spot 99 \"geo\"", {"create 99"}},
        {"CREATEPARTICLESYS sparkle.pef spot 0/0 \"NULL\"", {"create 0", "load sparkle.pef", "move 1,2,3"}},
        {"DESTROYPARTICLESYS 7.9", {"destroy 7"}},
        {"DESTROYPARTICLESYS 0/0", {"destroy 0"}},
        {"DESTROYPARTICLESYS -1/0", {"destroy -2147483648"}},
    });
}

// Pulse and flare numbers are truncated toward zero and saturate; the flare
// switch is truncated before it is tested, so 0.5 switches off.
TEST(GemInterpreter, EffectCommandsTruncateTheirNumbers)
{
    // The fog numbers truncate toward zero: 1.9 to 1, -3.7 to -3, S to 2.
    RunCases({
        {"MAKEFOGPULSE 1.9 2.5 -3.7 4 5 6 7 8 9 10 11 12 13", {"fog 1 2 -3 4 5 6 7 8 9 10 11 12 13"}},
        {"MAKEFOGPULSE 0/0 1/0 -1/0 S 0 0 0 0 0 0 0 0 -0.5", {"fog 0 2147483647 -2147483648 2 0 0 0 0 0 0 0 0 0"}},
        {"MAKETEXTUREPULSE \"water\" 1.5 1/0 -2.5", {"texpulse water 1 2147483647 -2"}},
        {"MAKETEXTUREPULSE Missing 1 2 0/0", {"texpulse  1 2 0"}},
        {"TURNFLAREONOFF \"F1\" 2", {"flare F1 1"}},
        {"TURNFLAREONOFF \"F1\" 0.5", {"flare F1 0"}},
        {"TURNFLAREONOFF \"F1\" -0.9", {"flare F1 0"}},
        {"TURNFLAREONOFF \"F1\" 0/0", {"flare F1 0"}},
        {"TURNFLAREONOFF \"F1\" -1/0", {"flare F1 1"}},
        {"TURNFLAREONOFF Missing 1", {}},
        {"CHANGETEXTURE \"wall\" \"rust\"", {"texture wall rust"}},
        {"CHANGETEXTURE star \"rust\"", {"texture x rust"}},
        {"CHANGETEXTURE Missing \"rust\"", {}},
        {"CHANGETEXTURE \"wall\" Missing", {}},
    });
}

// A number that is not finite (x/0 or 0/0 in the script) never becomes a
// place, a force, a speed or a size: the command is refused with a warning
// naming it, and the trap goes on. (A coordinate at NaN made the player
// jumping to it fall to his death at once, and a NaN text position was
// converted to an int as the text was drawn.)
TEST(GemInterpreter, NumbersThatAreNotFiniteAreRefusedAsPlacesForcesSpeedsAndSizes)
{
    // Every recorder that a refused command could reach logs its call, so an empty list proves
    // none was made.
    GEM::GameServices services = WorldServices();
    services.createCoordinate = [](const char* name, float, float, float, const char*) {
        Call(std::string("coord ") + name);
    };
    services.createObject = [](const char* name, float, float, float) { Call(std::string("object ") + name); };
    services.spawnCreature = [](const char*, const char* name, float, float, float, const char*, const char*,
                                const char*, const char*) { Call(std::string("beast ") + name); };
    services.playSoundAtPos = [](const char* name, float, float, float, int) { Call(std::string("sound ") + name); };
    // Returning null is enough, since a refused command must not reach panel or picture creation
    // anyway.
    services.panelCreate = [](float, float, float, float, GEM::GameServices::PanelKind) -> Rorivire* {
        Call("panel");
        return nullptr;
    };
    services.createPicture = [](int, const char* path, int, int) -> QVImageTicket* {
        Call(std::string("picture ") + path);
        return nullptr;
    };
    // The table is a local of this test; it stays installed until it is cleared at the end.
    GEM::SetGameServices(&services);
    const struct {
        const char* script;
        const char* command;
    } cases[] = {
        {"CREATECOORD far zero/zero 2 0 cell_a", "CREATECOORD"},
        {"CREATECOORD far 1 -1/0 0 cell_a", "CREATECOORD"},
        {"CREATEOBJ key 1/0 0 0", "CREATEOBJ"},
        {"BEAST dog d1 0 0/0 0 a m p s", "BEAST"},
        {"GRAVITYLEVEL 1/zero", "GRAVITYLEVEL"},
        {"GRAVITYLEVEL 0/0", "GRAVITYLEVEL"},
        {"CREATEFLOWFIELD f spot east 0/0 1 1", "CREATEFLOWFIELD"},
        {"CREATEFLOWFIELD f spot east 1 1/0 1", "CREATEFLOWFIELD"},
        {"CREATEFLOWFIELD f spot east 1 1 -1/0", "CREATEFLOWFIELD"},
        {"CHANGEFLOWFIELD f STRENGTH 1/0", "CHANGEFLOWFIELD"},
        {"SETBEASTDATA dog d1 speed 0/0", "SETBEASTDATA"},
        {"PLAY3DSOUND bang 0/0 0 0", "PLAY3DSOUND"},
        {"CHATON 0 0 1/0 1", "CHATON"},
        {"SHOWPICT \"won.pix\" 0/0 0", "SHOWPICT"},
        {"TEXTPOS 1/0 0.5", "TEXTPOS"},
        {"TEXTPOS 0.5 zero/zero", "TEXTPOS"},
        {"TEXTTIME 0/0", "TEXTTIME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Calls().clear();
        Engine engine;
        // Snapshots the text layout so a refused TEXTPOS or TEXTTIME can be shown to have left it
        // unchanged; these commands record no call.
        const float textX = engine.TextData.NextX, textY = engine.TextData.NextY, textTime = engine.TextData.NextDur;
        // Collects the warnings written while the script runs.
        krtest::TraceCapture trace;
        EXPECT_EQ(engine.Run(std::string("BEGIN\n  DEFINE zero 0\n  ") + c.script + "\n  DEFINE After 1\nEND"),
                  GEM::Complete);
        EXPECT_EQ(Calls(), std::vector<std::string>{});
        EXPECT_EQ(engine.Number("After"), 1.0f);
        EXPECT_EQ(engine.TextData.NextX, textX);
        EXPECT_EQ(engine.TextData.NextY, textY);
        EXPECT_EQ(engine.TextData.NextDur, textTime);
        const std::string traced = trace.all();
        // The warning names the refused command, so each case is checked against its own.
        EXPECT_NE(traced.find(std::string("Warning: ") + c.command), std::string::npos) << traced;
        EXPECT_NE(traced.find("not finite; the command is refused."), std::string::npos) << traced;
    }
    // Finite numbers go through as before.
    Calls().clear();
    Engine engine;
    // The same commands with finite numbers go through: the coordinate and the gravity are
    // recorded, and TEXTPOS updates the layout.
    EXPECT_EQ(engine.Run("BEGIN\n  CREATECOORD far 1 2 3 cell_a\n  GRAVITYLEVEL 0.5\n  TEXTPOS 0.25 0.5\nEND"),
              GEM::Complete);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"coord far", "gravity 0.5"}));
    EXPECT_EQ(engine.TextData.NextX, 0.25f);
    GEM::SetGameServices(nullptr);
}

// Without the game's services every command completes and the block goes
// on.
TEST(GemInterpreter, DeviceAndEffectCommandsWithoutTheGameComplete)
{
    GEM::SetGameServices(nullptr);
    Engine engine;
    EXPECT_EQ(engine.Run("BEGIN\n  PLAYANIMATION LOOP door slide\n  STOPANIMATION door slide\n"
                         "  JUMPTOFRAME door slide 3\n  PAUSEONFRAME door slide 3\n  ISANIMPLAYING door slide\n"
                         "  SHOWANIMATION door slide 0\n  PLAYVTA LOOP flag\n  SHOWVTA flag 1\n"
                         "  VTAJUMPTOFRAME flag 2\n  PAUSEBEAST dog star\n  RESUMEBEAST dog star\n"
                         "  SETBEASTDATA dog star visualDist 4\n  SETPATH dog star round\n  GRAVITYLEVEL 1\n"
                         "  JUMPTOCOORD spot\n  SETORIENTATION 0 0 0 1\n  CREATEPARTICLESYS a.pef spot 1 \"NULL\"\n"
                         "  DESTROYPARTICLESYS 1\n  MAKEFOGPULSE 1 2 3 4 5 6 7 8 9 10 11 12 13\n"
                         "  MAKETEXTUREPULSE \"water\" 1 2 3\n  TURNFLAREONOFF \"F1\" 1\n"
                         "  CHANGETEXTURE \"wall\" \"rust\"\n  DEFINE After 1\nEND"),
              GEM::Complete);
    EXPECT_EQ(engine.Number("After"), 1.0f);
    // ISANIMPLAYING wrote nothing, because without services there is no device to ask.
    EXPECT_EQ(engine.Number("ANIMSTATUS"), -12345.0f);
}

}  // namespace

// The backpack, objects, panels, pictures, sounds, CD music and videos: the
// calls the commands hand the game, one line each.
namespace commands {

// The clips are looked for in ..\Media\AVI\ from the data folder: dir's
// data folder entered, and beside it an uncompressed 4 by 2 clip of that
// many pictures, cut short by cutBytes.
void EnterDataBesideAClip(const std::filesystem::path& dir, const char* name, int pictures, std::size_t cutBytes = 0)
{
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "Media" / "AVI");
    // The ASSERT returns only from this helper; callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // the test.
    ASSERT_TRUE(platform::SetCurrentDirectory((dir / "data").string()));
    platform::aviclip::ClipSpec spec;
    spec.width = 4;
    spec.height = 2;
    // Each picture is 4 by 2, eight pixels, all one colour.
    spec.pictures.assign(static_cast<std::size_t>(pictures), std::vector<std::uint32_t>(8, 0x336699));
    std::vector<std::uint8_t> clip = platform::aviclip::WriteUncompressed(spec);
    // Truncates the clip; cutBytes must not exceed its size.
    clip.resize(clip.size() - cutBytes);
    std::ofstream(dir / "Media" / "AVI" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(clip.data()), std::streamsize(clip.size()));
}

// The commands namespace keeps its own recorder, separate from the one in the anonymous namespace.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

void Call(const std::string& line) { Calls().push_back(line); }

// Numbers with up to three decimals, trailing zeros dropped.
std::string Num(float value)
{
    char text[32];
    // Three decimals, then trailing zeros and a bare point are trimmed: 6 prints as 6.000 and
    // becomes 6, 2.5 becomes 2.5, 0.0001 becomes 0.
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    std::string s = text;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// One game object's name and distance, as gameObjectDistance reports it.
struct Object {
    std::string name;
    float distance;
};
std::vector<Object>& Objects()
{
    static std::vector<Object> objects;
    return objects;
}

// The names the inventory check answers true for.
std::vector<std::string>& Held()
{
    static std::vector<std::string> held;
    return held;
}

// Stand-in panels: distinct addresses, counted.
Rorivire* PanelAt(int n) { return reinterpret_cast<Rorivire*>(static_cast<std::uintptr_t>(0x1000 * n)); }
// Counts panels made in the current test; SetUp resets it, so the first panel is number 1.
int& PanelsMade()
{
    static int made = 0;
    return made;
}
// Stand-in picture tickets: counted from 1 in each test.
std::uintptr_t& PicturesMade()
{
    // Counts pictures made in the current test, also reset in SetUp.
    static std::uintptr_t made = 0;
    return made;
}
// Inverts PanelAt: the address 0x3000 gives panel 3.
int PanelNumber(Rorivire* panel) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(panel) / 0x1000); }

GEM::GameServices Services()
{
    GEM::GameServices s;
    // Each lambda writes one line naming the call and its arguments.
    s.addInventory = [](const char* name) { Call(std::string("add ") + name); };
    s.removeInventory = [](const char* name) { Call(std::string("remove ") + name); };
    // An exact, case-sensitive match against Held.
    s.hasInventoryItem = [](const char* name) {
        for (const std::string& held : Held())
            if (held == name) return true;
        return false;
    };
    s.inventoryMenu = [] { return std::string("[menu]"); };
    s.allowPickup = [](const char* name, bool flag) { Call(std::string("allow ") + name + " " + (flag ? "1" : "0")); };
    s.destroyObject = [](const char* name) { Call(std::string("destroy ") + name); };
    s.createObject = [](const char* name, float x, float y, float z) {
        Call(std::string("object ") + name + " " + Num(x) + " " + Num(y) + " " + Num(z));
    };
    s.createCoordinate = [](const char* name, float x, float y, float z, const char* cell) {
        Call(std::string("coord ") + name + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + cell);
    };
    // Answers by index and returns false past the end of Objects, where GETPROXIMITYTO stops
    // asking.
    s.gameObjectDistance = [](int index, const char** name, float* distance) {
        if (index < 0 || static_cast<std::size_t>(index) >= Objects().size()) return false;
        *name = Objects()[index].name.c_str();
        *distance = Objects()[index].distance;
        return true;
    };
    s.panelCreate = [](float l, float t, float r, float b, GEM::GameServices::PanelKind kind) {
        // Panels are numbered in creation order, so the expected lines can name them.
        Rorivire* panel = PanelAt(++PanelsMade());
        Call("panel " + std::to_string(PanelNumber(panel)) +
             (kind == GEM::GameServices::ChatPanel ? " chat " : " pick ") + Num(l) + " " + Num(t) + " " + Num(r) + " " +
             Num(b));
        return panel;
    };
    s.panelAddText = [](Rorivire* panel, const char* text) {
        // Printable writes control characters as escapes, so a newline shows up as \n in the
        // expected lines.
        Call("text " + std::to_string(PanelNumber(panel)) + " " + Printable(text));
    };
    s.panelClearItems = [](Rorivire* panel) { Call("clear " + std::to_string(PanelNumber(panel))); };
    s.panelDelete = [](Rorivire* panel) { Call("delete " + std::to_string(PanelNumber(panel))); };
    // Never reports an update.
    s.panelUpdate = [](Rorivire*) { return false; };
    s.hibernatePlayer = [] { Call("hibernate"); };
    s.wakePlayer = [] { Call("wake"); };
    // The engine knows a ticket only by name: a count stands in.
    s.createPicture = [](int type, const char* path, int x, int y) {
        // The ticket is the count itself cast to a pointer; deletePicture casts it back to name
        // the picture.
        const std::uintptr_t next = ++PicturesMade();
        Call("picture " + std::to_string(next) + " " + std::to_string(type) + " " + path + " " + std::to_string(x) +
             " " + std::to_string(y));
        return reinterpret_cast<QVImageTicket*>(next);
    };
    s.deletePicture = [](QVImageTicket* ticket) {
        Call("unpicture " + std::to_string(reinterpret_cast<std::uintptr_t>(ticket)));
    };
    s.playSoundAtPos = [](const char* name, float x, float y, float z, int command) {
        Call(std::string("sound ") + name + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + std::to_string(command));
    };
    s.play2DSound = [](const char* name, int command) {
        Call(std::string("sound2d ") + name + " " + std::to_string(command));
    };
    s.pauseSound = [](const char* name) { Call(std::string("pause ") + name); };
    s.resumeSound = [](const char* name) { Call(std::string("resume ") + name); };
    s.stopSound = [](const char* name) { Call(std::string("stop ") + name); };
    // The track arrives as 8 bits, which the CD music test relies on.
    s.cdMusicPlay = [](unsigned char track, bool repeat) {
        Call("cd play " + std::to_string(track) + (repeat ? " repeat" : " once"));
    };
    s.cdMusicPause = [] { Call("cd pause"); };
    s.cdMusicResume = [] { Call("cd resume"); };
    s.cdMusicStop = [] { Call("cd stop"); };
    s.releaseDisplay = [] { Call("release display"); };
    s.takeBackDisplay = [] { Call("take back display"); };
    return s;
}

// Each test starts with empty recorders, counters from zero, these services installed and the
// player placed.
class GemGameCommands : public ScriptFiles {
protected:
    void SetUp() override
    {
        ScriptFiles::SetUp();
        Calls().clear();
        Objects().clear();
        Held().clear();
        PanelsMade() = 0;
        PicturesMade() = 0;
        // Copied into the fixture member so the table lives as long as the test; SetGameServices
        // receives its address.
        services = Services();
        GEM::SetGameServices(&services);
        // The player stands at (7, 8, 9).
        static const KrVector3 player(7, 8, 9);
        PlayerPlace::Track(&player);
    }
    void TearDown() override
    {
        // Undoes every global that SetUp or a test set: the player, the screen pixel map and the
        // services.
        PlayerPlace::Track(nullptr);
        processScreenSpec.SetPixelMap(nullptr);
        GEM::SetGameServices(nullptr);
        ScriptFiles::TearDown();
    }
    // Reads the traps into the engine's level scope.
    bool Traps(Engine& engine, const char* text)
    {
        // Writes the traps to a file in the test's folder and reads them into the local scope,
        // returning whether the read succeeded.
        Write("level.gem", text);
        return engine.AddEntriesFromFile(GEM::Local, "level.gem");
    }
    // Tests may change a slot here and call SetGameServices again, as PickObject does.
    GEM::GameServices services;
};

struct Case {
    const char* script;
    std::vector<std::string> calls;
};

// The fixture has already installed the services; each script starts with X defined as 3.
void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Calls().clear();
        Engine engine;
        EXPECT_EQ(engine.Run(std::string("BEGIN\n  DEFINE X 3\n  ") + c.script + "\nEND"), GEM::Complete);
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(GemGameCommands, InventoryAndObjectCommandsHandTheGameTheirNamesAndNumbers)
{
    // ALLOWPICKUP tests its number as a float: 0.0001 and -2 allow, while X-3, 0, forbids.
    RunCases({
        {"ADDINVENTORY key", {"add key"}},
        {"REMOVEINVENTORY key", {"remove key"}},
        {"ALLOWPICKUP key 0", {"allow key 0"}},
        {"ALLOWPICKUP key 0.0001", {"allow key 1"}},
        {"ALLOWPICKUP key -2", {"allow key 1"}},
        {"ALLOWPICKUP key X-3", {"allow key 0"}},
        {"CREATEOBJ gem 1 -2.5 X*2", {"object gem 1 -2.5 6"}},
        {"CREATECOORD doorway 0 2 X cell_a", {"coord doorway 0 2 3 cell_a"}},
        {"DESTROYOBJ key", {"destroy key"}},
    });
}

// CHECKINVENTORY writes HASITEM as 1 or 0; the match is case-sensitive, so Key is not key.
TEST_F(GemGameCommands, CheckInventorySetsHasItem)
{
    Held() = {"key"};
    struct Row {
        const char* name;
        float hasItem;
    } const rows[] = {{"key", 1.0f}, {"gem", 0.0f}, {"Key", 0.0f}};
    for (const Row& row : rows) {
        Engine engine;
        EXPECT_EQ(engine.Run(std::string("CHECKINVENTORY ") + row.name), GEM::Complete);
        EXPECT_EQ(engine.Number("HASITEM"), row.hasItem) << row.name;
    }
}

// The nearest of that name; 10000 when none has it; unchanged when the
// level has no game objects at all.
TEST_F(GemGameCommands, GetProximityToTakesTheNearestOfTheName)
{
    // The objects the level reports, the name asked for, and the PROXIMITY expected afterwards.
    struct Row {
        std::vector<Object> objects;
        const char* name;
        float proximity;
    } const rows[] = {
        {{{"key", 12.5f}, {"gem", 1.0f}, {"key", 4.25f}}, "key", 4.25f},
        {{{"key", 12.5f}}, "gem", 10000.0f},
        {{{"key", 20000.0f}}, "key", 10000.0f},
        {{{"Key", 2.0f}}, "key", 10000.0f},
        {{}, "key", -7.0f},
    };
    for (const Row& row : rows) {
        Objects() = row.objects;
        Engine engine;
        // PROXIMITY is seeded with -7, so a command that writes nothing shows -7.
        EXPECT_EQ(engine.Run(std::string("BEGIN\n  TEMPDEFINE PROXIMITY -7\n  GETPROXIMITYTO ") + row.name + "\nEND"),
                  GEM::Complete);
        EXPECT_EQ(engine.Number("PROXIMITY"), row.proximity) << row.name << " among " << row.objects.size();
    }
}

TEST_F(GemGameCommands, PickObjectOpensOnePanelAndAChoiceOfZNamesNone)
{
    Engine engine;
    EXPECT_EQ(engine.Run("PICKOBJECT"), GEM::Complete);
    // One pick panel at fixed fractions of the screen, with a heading and then the inventory menu.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"panel 1 pick 0.75 0.1 0.9 0.9", "text 1 Inventory:\\n\\n", "text 1 [menu]"}));
    // OBJECTPICKED holds "<selecting>" while the panel is open.
    EXPECT_EQ(engine.Text("OBJECTPICKED"), "<selecting>");
    // A second PICKOBJECT while the panel is open does nothing.
    Calls().clear();
    // Set by hand to show that the second PICKOBJECT does not overwrite it.
    engine.SetVariable(GEM::Local, "OBJECTPICKED", "held");
    EXPECT_EQ(engine.Run("PICKOBJECT"), GEM::Complete);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(engine.Text("OBJECTPICKED"), "held");
    // The choice 'z' names "<none>", raises OBJECTPICKED and closes the panel.
    services.itemNameForOption = [](char letter) { return std::string(letter == 'z' ? "<none>" : "key"); };
    // The table was changed after it was installed, so it is installed again.
    GEM::SetGameServices(&services);
    const char* trap = "WHEN OBJECTPICKED DEFINE Seen OBJECTPICKED\n";
    // The trap copies OBJECTPICKED into Seen, which shows it was raised with the chosen name.
    ASSERT_TRUE(Traps(engine, trap));
    engine.ObjectSelected('z');
    EXPECT_EQ(engine.Text("Seen"), "<none>");
    EXPECT_EQ(Calls(), std::vector<std::string>{"delete 1"});
    Calls().clear();
    EXPECT_EQ(engine.Run("PICKOBJECT"), GEM::Complete);
    // With the first panel closed, a new PICKOBJECT opens panel 2.
    EXPECT_EQ(Calls().front(), "panel 2 pick 0.75 0.1 0.9 0.9");
}

// CHATON suspends the player; SAY goes whole into the open panel; CHATOFF
// closes it and wakes the player, and without a panel does neither.
TEST_F(GemGameCommands, TheChatPanelHoldsThePlayerAndTakesTheSays)
{
    Engine engine;
    // CLEARCHAT and CHATOFF before any CHATON find no panel and make no call.
    EXPECT_EQ(engine.Run("BEGIN\n  CLEARCHAT\n  CHATOFF\n  CHATON 0.1 0.2 0.3 0.9\n"
                         "  SAY BEGIN\nHello\nthere\nEND\n  CLEARCHAT\nEND"),
              GEM::Complete);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"panel 1 chat 0.1 0.2 0.3 0.9", "hibernate", "text 1 Hello\\nthere\\n",
                                                 "clear 1"}));
    // SAY went to the panel, so the engine's own text is left empty.
    EXPECT_TRUE(engine.TextData.Text.IsEmpty());
    Calls().clear();
    EXPECT_EQ(engine.Run("BEGIN\n  CHATOFF\n  CHATOFF\nEND"), GEM::Complete);
    // The first CHATOFF deletes the panel and wakes the player; the second finds no panel and
    // makes no call.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"delete 1", "wake"}));
}

// A second CHATON closes the first panel before it opens its own; the
// player stays suspended and the second panel is the one CHATOFF closes.
TEST_F(GemGameCommands, ASecondChatOnClosesTheFirstPanel)
{
    Engine engine;
    EXPECT_EQ(engine.Run("BEGIN\n  CHATON 0 0 1 1\n  CHATON 0.5 0.5 1 1\n  CHATOFF\nEND"), GEM::Complete);
    // Each CHATON hibernates the player, the second after deleting panel 1; the single CHATOFF
    // then closes panel 2 and wakes the player once.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"panel 1 chat 0 0 1 1", "hibernate", "delete 1",
                                                 "panel 2 chat 0.5 0.5 1 1", "hibernate", "delete 2", "wake"}));
}

// A line chosen in the panel comes back as a scheduled RORIVIRESELECTED
// entry with the line right behind it, raised on the next pass.
TEST_F(GemGameCommands, AChosenChatLineRaisesItsScheduledTrapOnTheNextPass)
{
    Engine engine;
    // The scheduled entry's name is RORIVIRESELECTED followed by the chosen line, here yes.
    ASSERT_TRUE(Traps(engine, "WHEN SCHEDULED \"RORIVIRESELECTEDyes\" BEGIN\n  DEFINE Answer 1\n  CHATOFF\nEND\n"));
    EXPECT_EQ(engine.Run("CHATON 0 0 1 1"), GEM::Complete);
    // Scheduled with no delay, but not run until the next pass.
    engine.SlipSchedule("RORIVIRESELECTEDyes", 0);
    EXPECT_EQ(engine.Number("Answer"), -12345.0f);
    // One pass runs the trap, which sets Answer and closes the chat.
    GEM::Update(&engine);
    EXPECT_EQ(engine.Number("Answer"), 1.0f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"panel 1 chat 0 0 1 1", "hibernate", "delete 1", "wake"}));
}

// Pictures are keyed by their pixels and their name as written; the type
// comes from the extension, with case.
TEST_F(GemGameCommands, PicturesAreKeyedByPixelsAndExactName)
{
    // A 640 by 480 screen turns the position fractions into pixels: 0.5, 0.25 gives 320, 120.
    vx_pixelmap screen{};
    screen.width = 640;
    screen.height = 480;
    processScreenSpec.SetPixelMap(&screen);
    // The type follows the text after the first dot: bmp 0, gif 1, iff 2, tga 3, pix 4; a.GIF,
    // a.b.pix and plain all get 0. Pictures belong to each case's engine, and ticket numbers run
    // on across the cases.
    RunCases({
        {"SHOWPICT \"a.bmp\" 0.5 0.25", {"picture 1 0 ..\\media\\a.bmp 320 120"}},
        {"SHOWPICT \"a.gif\" 0 0", {"picture 2 1 ..\\media\\a.gif 0 0"}},
        {"SHOWPICT \"a.GIF\" 0 0", {"picture 3 0 ..\\media\\a.GIF 0 0"}},
        {"SHOWPICT \"a.iff\" 0 0", {"picture 4 2 ..\\media\\a.iff 0 0"}},
        {"SHOWPICT \"a.tga\" 0 0", {"picture 5 3 ..\\media\\a.tga 0 0"}},
        {"SHOWPICT \"a.pix\" 0 0", {"picture 6 4 ..\\media\\a.pix 0 0"}},
        {"SHOWPICT \"a.pix x\" 0 0", {"picture 7 4 ..\\media\\a.pix x 0 0"}},
        {"SHOWPICT \"a.b.pix\" 0 0", {"picture 8 0 ..\\media\\a.b.pix 0 0"}},
        {"SHOWPICT \"plain\" 0 0", {"picture 9 0 ..\\media\\plain 0 0"}},
        // The same name at the same pixels replaces the picture there.
        {"SHOWPICT \"p.tga\" 0.1 0.1\n SHOWPICT \"p.tga\" 0.1001 0.1",
         {"picture 10 3 ..\\media\\p.tga 64 48", "picture 11 3 ..\\media\\p.tga 64 48", "unpicture 10"}},
        {"SHOWPICT \"p.tga\" 0.1 0.1\n SHOWPICT \"p.tga\" 0.2 0.1",
         {"picture 12 3 ..\\media\\p.tga 64 48", "picture 13 3 ..\\media\\p.tga 128 48"}},
        // REMOVEPICT takes off the picture at the same pixels and name.
        {"SHOWPICT \"p.tga\" 0.1 0.1\n REMOVEPICT \"p.tga\" 0.1003 0.1",
         {"picture 14 3 ..\\media\\p.tga 64 48", "unpicture 14"}},
        {"SHOWPICT \"p.tga\" 0.1 0.1\n REMOVEPICT \"P.tga\" 0.1 0.1\n REMOVEPICT \"p.tga\" 0.2 0.1",
         {"picture 15 3 ..\\media\\p.tga 64 48"}},
    });
    // What is still shown goes with the engine's reset.
    Calls().clear();
    Engine engine;
    EXPECT_EQ(engine.Run("BEGIN\n SHOWPICT \"a.tga\" 0 0\n SHOWPICT \"b.tga\" 0 0\nEND"), GEM::Complete);
    // Destroy deletes the pictures still shown, in the order they were made.
    engine.Destroy();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"picture 16 3 ..\\media\\a.tga 0 0",
                                                 "picture 17 3 ..\\media\\b.tga 0 0", "unpicture 16", "unpicture 17"}));
}

// A leading 'l' or 'L' loops and is dropped, except for PAUSESOUND and
// RESUMESOUND; PLAYSOUND plays where the player is.
TEST_F(GemGameCommands, SoundNamesStartingWithLLoop)
{
    // The last number is the play command, 2 to loop and 1 once; PLAYSOUND uses the player's
    // place, (7, 8, 9). Only one leading l is dropped, so llamp plays lamp.
    RunCases({
        {"PLAYSOUND lift", {"sound ift 7 8 9 2"}},
        {"PLAYSOUND llamp", {"sound lamp 7 8 9 2"}},
        {"PLAYSOUND Lamp", {"sound amp 7 8 9 2"}},
        {"PLAYSOUND door", {"sound door 7 8 9 1"}},
        {"PLAY2DSOUND lbell", {"sound2d bell 2"}},
        {"PLAY2DSOUND bell", {"sound2d bell 1"}},
        {"PLAY3DSOUND ldoor 1 -2 X", {"sound door 1 -2 3 2"}},
        {"PLAY3DSOUND door 1 2 3", {"sound door 1 2 3 1"}},
        {"PAUSESOUND ldoor", {"pause ldoor"}},
        {"RESUMESOUND ldoor", {"resume ldoor"}},
        {"SOUNDOFF ldoor", {"stop door"}},
        {"SOUNDOFF door", {"stop door"}},
    });
}

// The script's track plus one, in 8 bits; the number saturates before it
// becomes an int, so NaN and the infinities give tracks too.
TEST_F(GemGameCommands, CdMusicPlaysTheTrackAfterTheScriptsWhileTheSwitchIsOn)
{
    // The start map carries the CD music switch; both states are tested.
    Write("on.map", "CDMUSIC\n1\n");
    Write("off.map", "CDMUSIC\n0\n");
    StartMap.Read("on.map");
    ASSERT_TRUE(StartMap.CDMusicSwitch());
    // Track is the truncated number plus one, kept to 8 bits: 2.7 gives 3, 255 gives 256 and so 0,
    // -1 gives 0. 1/0 clamps to INT_MAX, whose low byte is 255, so plus one gives 0; -1/0 clamps
    // to INT_MIN, low byte 0, giving 1; NaN becomes 0, giving 1.
    RunCases({
        {"CDMUSIC PLAY 2.7", {"cd play 3 once"}},
        {"CDMUSIC LOOP 0", {"cd play 1 repeat"}},
        {"CDMUSIC PLAY 255", {"cd play 0 once"}},
        {"CDMUSIC PLAY -1", {"cd play 0 once"}},
        {"CDMUSIC PLAY 0/0", {"cd play 1 once"}},
        {"CDMUSIC PLAY 1/0", {"cd play 0 once"}},
        {"CDMUSIC PLAY -1/0", {"cd play 1 once"}},
        {"CDMUSIC PLAY 10000000000", {"cd play 0 once"}},
        {"CDMUSIC PAUSE 1", {"cd pause"}},
        {"CDMUSIC RESUME 1", {"cd resume"}},
        {"CDMUSIC STOP 1", {"cd stop"}},
        {"CDMUSIC PINGPONG 1", {}},
    });
    StartMap.Read("off.map");
    ASSERT_FALSE(StartMap.CDMusicSwitch());
    // With the switch off, even STOP makes no call.
    RunCases({{"CDMUSIC PLAY 2", {}}, {"CDMUSIC STOP 1", {}}});
}

// The game is suspended around the video and restored after it, also when
// the file will not open, which a box says first, naming the clip; the
// script goes on after it either way. A file cut short does not open.
TEST_F(GemGameCommands, PlayVideoSuspendsAndRestoresTheGame)
{
    // A clip of three pictures with its last 40 bytes cut off; intro.avi is never written, so that
    // case is a missing file.
    ASSERT_NO_FATAL_FAILURE(EnterDataBesideAClip(dir, "cut.avi", 3, 40));
    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"intro.avi",
         "The specified file was not found. Make sure the path and filename are correct. (reading "
         "..\\Media\\AVI\\intro.avi)"},
        {"cut.avi",
         "The specified file cannot be played on the specified MCI device. (reading ..\\Media\\AVI\\cut.avi)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        platform::headless::ClearMessageBoxes();
        Calls().clear();
        // The left button is set before the run, so its reset to 0 afterwards is visible.
        krHostSetLeftButton(1);
        Engine engine;
        EXPECT_EQ(engine.Run(std::string("BEGIN\nPLAYVIDEO ") + c.file + "\nDEFINE After 1\nEND"), GEM::Complete);
        // The display is released and taken back even when the clip fails to open.
        EXPECT_EQ(Calls(), (std::vector<std::string>{"release display", "take back display"}));
        EXPECT_EQ(krHostLeftButton(), 0);
        const auto boxes = platform::headless::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Kono Bakayaro!");
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].type, win32::MB_ICONEXCLAMATION);
        // The script went on past PLAYVIDEO in both cases.
        const GEM::Variable* after = engine.GetVariable(GEM::Grammar::Letters("After"));
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->Float, 1.0f);
    }
}

// The clip holds the game while it pumps the window: a click made on it
// is no click in the game after it (a pick under the crosshair).
TEST_F(GemGameCommands, AClickOnTheClipIsLeftWithIt)
{
    ASSERT_NO_FATAL_FAILURE(EnterDataBesideAClip(dir, "gem.avi", 5));
    win32::HWND window = nullptr;
    // A shown window is pumped during the clip, and the queued clicks reach it.
    ASSERT_NO_FATAL_FAILURE(OpenPumpedWindow("QelClipClickWindow", "Clip", win32::WS_POPUP, &window));
    DrainMessages();
    platform::headless::ClearMessageBoxes();
    Engine engine;
    const std::int64_t now = static_cast<std::int64_t>(win32::timeGetTime());
    // The press and release fall inside the clip's playing time.
    platform::headless::QueueMouseButton(0, true, now + 100);
    platform::headless::QueueMouseButton(0, false, now + 150);
    EXPECT_EQ(engine.Run("PLAYVIDEO gem.avi"), GEM::Complete);
    // The clip was still playing when the click's release came.
    EXPECT_GE(static_cast<std::int64_t>(win32::timeGetTime()), now + 150) << "the clip played on past the click";
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());
    win32::MSG message{};
    // No button message from the clip is left in the queue for the game.
    EXPECT_EQ(win32::PeekMessageA(&message, nullptr, win32::WM_LBUTTONDOWN, win32::WM_MOUSEWHEEL, win32::PM_NOREMOVE),
              0)
        << "a button message of the clip is kept";
    EXPECT_EQ(krHostLeftButton(), 0);
    DrainMessages();
    win32::DestroyWindow(window);
    DrainMessages();
    win32::UnregisterClassA("QelClipClickWindow", nullptr);
}

// A key ends the clip early; the press belongs to the clip. Still held as
// the clip ends (a player's key stays down a tenth of a second or more), it
// is no press in the game after it (F6 saved the game, Escape opened the
// quit menu): the game sees it up until it is let go, and its next press
// counts again.
TEST_F(GemGameCommands, AKeyThatEndsTheClipIsNoPressInTheGameWhileItIsHeld)
{
    ASSERT_NO_FATAL_FAILURE(EnterDataBesideAClip(dir, "gem.avi", 5));
    win32::WNDCLASSA windowClass{};
    // DefWindowProcA handles everything, so the window needs no procedure of its own.
    windowClass.lpfnWndProc = &win32::DefWindowProcA;
    windowClass.lpszClassName = "QelClipKeyWindow";
    ASSERT_NE(win32::RegisterClassA(&windowClass), 0);
    win32::HWND window = win32::CreateWindowExA(0, "QelClipKeyWindow", "Clip", win32::WS_POPUP, 0, 0, 200, 150, nullptr,
                                                nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    win32::ShowWindow(window, win32::SW_SHOW);
    // Removes every queued message and dispatches only WM_PAINT, so key messages are read by the
    // key state and reach no window code.
    const auto drain = [] {
        win32::MSG message;
        while (win32::PeekMessageA(&message, nullptr, 0, 0, win32::PM_REMOVE))
            if (message.message == win32::WM_PAINT) win32::DispatchMessageA(&message);
    };
    drain();
    Engine engine;
    const std::int64_t now = static_cast<std::int64_t>(win32::timeGetTime());
    // The key goes down during the clip and is still held when it ends.
    platform::headless::QueueKey(win32::VK_F6, true, now + 100);
    EXPECT_EQ(engine.Run("PLAYVIDEO gem.avi"), GEM::Complete);
    // While it is held, the game sees the key as up, and as no press this pass.
    EXPECT_FALSE(krKeyDown(win32::VK_F6)) << "the key that ended the clip is a press in the game";
    EXPECT_FALSE(krKeyDownThisPass(win32::VK_F6));
    platform::headless::QueueKey(win32::VK_F6, false);
    drain();
    EXPECT_FALSE(krKeyDown(win32::VK_F6)) << "its release";
    // After a release, the next press counts again.
    platform::headless::QueueKey(win32::VK_F6, true);
    drain();
    EXPECT_TRUE(krKeyDown(win32::VK_F6)) << "the next press of the key";
    platform::headless::QueueKey(win32::VK_F6, false);
    drain();
    // Clears the asynchronous key state so no held key carries over into later tests.
    krFlushAsyncKeys();
    win32::DestroyWindow(window);
    drain();
    win32::UnregisterClassA("QelClipKeyWindow", nullptr);
}

}  // namespace commands

// GETKEYSTROKE: the game stands until a digit or letter goes down, which
// Local KEYSTROKE then holds as its one character; keys pressed with it are
// dropped.
class GetKeyStroke : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both resets give each test an empty event queue and fresh key state.
        platform::headless::Reset();
        platform::input::Reset();
    }
    void TearDown() override
    {
        // Clears the poller, the input state and any quit message QUITGAME posted, so a later
        // test's loop does not see them.
        DeleteKeyboardPoller();
        platform::input::Reset();
        DropQuitMessages();
    }
    static void DropQuitMessages()
    {
        win32::MSG message{};
        // Removes only WM_QUIT; other messages stay.
        while (win32::PeekMessageA(&message, nullptr, win32::WM_QUIT, win32::WM_QUIT, win32::PM_REMOVE)) {}
    }
};

TEST_F(GetKeyStroke, WaitsForAQueuedKeyAndStoresItsCharacter)
{
    struct Case {
        // Queued 200 ms after the current time; the check on the clock shows the wait really held
        // until then.
        std::vector<int> keys;  // down together, after the wait began
        const char* stroke;
    } cases[] = {
        {{'A'}, "A"},
        {{'7'}, "7"},
        {{'B', 'Q'}, "Q"},
        // Neither a function key nor the space bar is a key stroke.
        {{0x74, ' ', 'Z'}, "Z"},
    };
    for (const Case& c : cases) {
        Engine engine;
        const std::int64_t downAt = static_cast<std::int64_t>(win32::timeGetTime()) + 200;
        for (int key : c.keys)
            platform::headless::QueueKey(key, true, downAt);
        EXPECT_EQ(engine.Run("BEGIN GETKEYSTROKE DEFINE After 1 END"), GEM::Complete) << c.stroke;
        EXPECT_GE(static_cast<std::int64_t>(win32::timeGetTime()), downAt) << c.stroke;
        EXPECT_EQ(engine.Text("KEYSTROKE"), c.stroke);
        EXPECT_EQ(engine.Number("After"), 1.0f);
        // Releases the keys and reads the latch again, so no press carries into the next case.
        for (int key : c.keys)
            platform::headless::QueueKey(key, false);
        GetNewlyPressedKey();
    }
}

// A key held as the wait begins, whether the latch has seen it go down
// or not (a player walking with W into the last screen's wait), is no
// answer: only a key pressed during the wait is.
TEST_F(GetKeyStroke, AKeyHeldSinceBeforeTheWaitDoesNotEndIt)
{
    // Covers both a held key the latch has already seen and one it has not yet seen.
    for (const bool polledBefore : {true, false}) {
        SCOPED_TRACE(polledBefore);
        Engine engine;
        platform::headless::QueueKey('W', true);
        if (polledBefore) GetNewlyPressedKey();
        const std::int64_t downAt = static_cast<std::int64_t>(win32::timeGetTime()) + 100;
        // K, the only key pressed during the wait, is the answer, and W is ignored.
        platform::headless::QueueKey('K', true, downAt);
        EXPECT_EQ(engine.Run("GETKEYSTROKE"), GEM::Complete);
        EXPECT_EQ(engine.Text("KEYSTROKE"), "K");
        EXPECT_GE(static_cast<std::int64_t>(win32::timeGetTime()), downAt);
        platform::headless::QueueKey('W', false);
        platform::headless::QueueKey('K', false);
        GetNewlyPressedKey();
    }
}

// The wait holds the game while it pumps the window: what else was pressed
// or clicked during it belonged to the screen it held ("You won"). None of
// it is left for what comes after the key (the menu that M opens took a
// click kept from the last screen as its choice): no key or button message
// waits in the queue, no button flag is set and no press waits to be read.
// Where the pointer went stays.
TEST_F(GetKeyStroke, WhatWasPressedDuringTheWaitIsLeftWithIt)
{
    win32::HWND window = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenPumpedWindow("QelKeyWaitWindow", "Won", win32::WS_POPUP, &window));
    DrainMessages();
    Engine engine;
    const std::int64_t now = static_cast<std::int64_t>(win32::timeGetTime());
    // The move, the left click, the right press and the Escape press and release all come before
    // M, during the wait.
    platform::headless::QueueMouseMove(60, 70, now + 50);
    platform::headless::QueueMouseButton(0, true, now + 100);
    platform::headless::QueueMouseButton(0, false, now + 150);
    platform::headless::QueueMouseButton(1, true, now + 160);
    platform::headless::QueueKey(win32::VK_ESCAPE, true, now + 170);
    platform::headless::QueueKey(win32::VK_ESCAPE, false, now + 180);
    platform::headless::QueueKey('M', true, now + 300);
    EXPECT_EQ(engine.Run("GETKEYSTROKE"), GEM::Complete);
    EXPECT_EQ(engine.Text("KEYSTROKE"), "M");
    win32::MSG message{};
    // No button message and no key message of the wait is left in the queue.
    EXPECT_EQ(win32::PeekMessageA(&message, nullptr, win32::WM_LBUTTONDOWN, win32::WM_MOUSEWHEEL, win32::PM_NOREMOVE),
              0)
        << "a button message of the wait is kept: " << message.message;
    EXPECT_EQ(win32::PeekMessageA(&message, nullptr, win32::WM_KEYDOWN, win32::WM_SYSCHAR, win32::PM_NOREMOVE), 0)
        << "a key message of the wait is kept: " << message.message;
    // The pointer's move is kept, unlike the rest.
    EXPECT_TRUE(win32::PeekMessageA(&message, nullptr, win32::WM_MOUSEMOVE, win32::WM_MOUSEMOVE, win32::PM_NOREMOVE))
        << "the pointer's move goes on to the window";
    // Both button flags are cleared.
    EXPECT_EQ(krHostLeftButton(), 0);
    EXPECT_EQ(krHostRightButton(), 0);
    // Neither the left click nor Escape waits to be read as a press.
    EXPECT_FALSE(krKeyDown(win32::VK_LBUTTON)) << "the click waits to be read";
    EXPECT_FALSE(krKeyDown(win32::VK_ESCAPE)) << "Escape waits to be read";
    // The right button and M are still held.
    EXPECT_TRUE(krKeyDown(win32::VK_RBUTTON));
    EXPECT_TRUE(krKeyDown('M'));
    // Releases the keys still held and drains, so the window is torn down with no pending input.
    platform::headless::QueueMouseButton(1, false);
    platform::headless::QueueKey('M', false);
    GetNewlyPressedKey();
    DrainMessages();
    win32::DestroyWindow(window);
    DrainMessages();
    win32::UnregisterClassA("QelKeyWaitWindow", nullptr);
}

// QUITGAME posts the quit message and the trap goes on; a key wait after it
// ends at once, without a key, and leaves the message for the loop.
TEST_F(GetKeyStroke, QuitGameEndsTheWaitAndTheTrapRunsOn)
{
    Engine engine;
    // The key is queued 100 seconds ahead, so a wait that ended for it would show on the clock.
    const std::int64_t keyAt = static_cast<std::int64_t>(win32::timeGetTime()) + 100000;
    platform::headless::QueueKey('A', true, keyAt);
    EXPECT_EQ(engine.Run("BEGIN QUITGAME GETKEYSTROKE DEFINE After 1 END"), GEM::Complete);
    // The wait ended well before the key.
    EXPECT_LT(static_cast<std::int64_t>(win32::timeGetTime()), keyAt);
    // No key was stored, so KEYSTROKE was never created.
    EXPECT_EQ(engine.Text("KEYSTROKE"), "<none>");
    EXPECT_EQ(engine.Number("After"), 1.0f);
    win32::MSG message{};
    // The quit message is still queued, with exit code 0, for the game loop.
    ASSERT_TRUE(win32::PeekMessageA(&message, nullptr, win32::WM_QUIT, win32::WM_QUIT, win32::PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
}
