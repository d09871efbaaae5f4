#include "game/gem/GemInterpreter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/math/KrVector.h"
#include "game/base/KeyBindings.h"
#include "game/gem/tests/ScriptText.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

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

    // Parses the script as one statement block and runs it.
    ExecutionSummary Run(const std::string& script)
    {
        ScriptText text(script);
        G::Statement_Block block;
        EXPECT_TRUE(text.Parse(block)) << Printable(script.c_str());
        EXPECT_EQ(text.Rest(), "") << Printable(script.c_str());
        return Execute(&block);
    }

    float Value(const std::string& number)
    {
        ScriptText text(number);
        G::Number node;
        EXPECT_TRUE(text.Parse(node)) << number;
        return CollapseNumber(&node);
    }

    bool Holds(const std::string& condition)
    {
        ScriptText text(condition);
        G::Condition node;
        EXPECT_TRUE(text.Parse(node)) << condition;
        return CollapseCondition(&node);
    }

    // A number variable's value; -12345 when there is none.
    float Number(const char* name)
    {
        Variable* variable = GetVariable(Letters(name));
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
    for (const Case& c : cases)
        EXPECT_EQ(GEM::TruncateToInt(c.value), c.expected) << c.value;
}

TEST(GemInterpreter, NumbersReadVariablesAsNumbersOnly)
{
    Engine engine;
    engine.SetVariable(GEM::Global, Letters("A"), 4.0f);
    engine.SetVariable(GEM::Local, Letters("T"), G::Characters("text"));
    struct Case {
        const char* number;
        float expected;
    } cases[] = {
        {"-5", -5.0f}, {"A", 4.0f},       {"A+1", 5.0f},    {"Undefined+1", 1.0f},
        {"T+1", 1.0f}, {"10-2-3", 11.0f}, {"2*3+4", 14.0f}, {"A/2", 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine.Value(c.number), c.expected) << c.number;
    EXPECT_TRUE(std::isinf(engine.Value("1/0")));
}

TEST(GemInterpreter, RandomStaysBelowItsOperandAndIsZeroForAZeroRange)
{
    Engine engine;
    for (int i = 0; i < 200; ++i) {
        float six = engine.Value("RANDOM 6");
        EXPECT_TRUE(six >= 0.0f && six <= 5.0f && six == std::floor(six)) << six;
        float negative = engine.Value("RANDOM -6");
        EXPECT_TRUE(negative >= 0.0f && negative <= 5.0f) << negative;
        EXPECT_EQ(engine.Value("RANDOM 1"), 0.0f);
    }
    // No range to draw from: no remainder by zero, the value is 0.
    for (const char* zero : {"RANDOM 0", "RANDOM 0.5", "RANDOM -0.9", "RANDOM Undefined", "RANDOM 0/0"})
        EXPECT_EQ(engine.Value(zero), 0.0f) << zero;
    // A huge range draws any value the generator gives.
    float huge = engine.Value("RANDOM 1/0");
    EXPECT_TRUE(huge >= 0.0f && huge <= 32767.0f);
}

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

TEST(GemInterpreter, IfElseAndWhileRunTheirBlocks)
{
    Engine engine;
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
    EXPECT_EQ(engine.GetVariable(Letters("Never")), nullptr);
}

TEST(GemInterpreter, PassDownDeepInsideEndsTheWholeBlock)
{
    Engine engine;
    EXPECT_EQ(engine.Run("BEGIN\n"
                         "  WHILE 1=1 BEGIN\n"
                         "    DEFINE N N+1\n"
                         "    IF N=3 PASSDOWN\n"
                         "  END\n"
                         "  DEFINE After 1\n"
                         "END"),
              GEM::PassDown);
    EXPECT_EQ(engine.Number("N"), 3.0f);
    EXPECT_EQ(engine.GetVariable(Letters("After")), nullptr);
}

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
        std::string script = std::string("COUNT I ") + c.bounds + " BEGIN DEFINE D I+D*10 DEFINE P P+1 END";
        EXPECT_EQ(engine.Run(script), GEM::Complete) << c.bounds;
        EXPECT_EQ(engine.Number("D"), c.digits) << c.bounds;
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

TEST(GemInterpreter, CaseTakesTheFirstMatchingArm)
{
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
             e.SetVariable(GEM::Global, Letters("V"), 9.0f);
             e.SetVariable(GEM::Global, Letters("Other"), 9.0f);
         },
         5.0f},
        {"eight", [](Engine& e) { e.SetVariable(GEM::Local, Letters("V"), 8.0f); }, 6.0f},
    };
    for (const Case& c : cases) {
        Engine engine;
        c.set(engine);
        EXPECT_EQ(engine.Run(script), GEM::Complete) << c.name;
        EXPECT_EQ(engine.Number("Arm"), c.arm) << c.name;
    }
}

TEST(GemInterpreter, CaseWithoutAMatchingArmCompletes)
{
    Engine engine;
    engine.SetVariable(GEM::Local, Letters("V"), 9.0f);
    EXPECT_EQ(engine.Run("CASE V BEGIN SWITCH \"9\" DEFINE Arm 1 SWITCH 5 DEFINE Arm 2 END"), GEM::Complete);
    EXPECT_EQ(engine.GetVariable(Letters("Arm")), nullptr);
}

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
    EXPECT_EQ(engine.Text("A"), "bee");
    EXPECT_EQ(engine.GetVariable(Letters("C")), nullptr);
    EXPECT_EQ(engine.Text("S"), "text");
    EXPECT_EQ(engine.Number("U"), 1.0f);
    EXPECT_EQ(engine.Number("X"), 1.0f);  // the local one hides the global one
    engine.ClearVariables(GEM::Local);
    EXPECT_EQ(engine.Number("X"), 2.0f);
    EXPECT_EQ(engine.Text("A"), "bee");

    EXPECT_EQ(engine.Run("BEGIN TEMPDEFINE X 3 UNDEFINE X DEFINE A 5 END"), GEM::Complete);
    EXPECT_EQ(engine.GetVariable(Letters("X")), nullptr);
    EXPECT_EQ(engine.Number("A"), 5.0f);
}

// DEFINE of a string variable that holds no text stores an empty text.
TEST(GemInterpreter, DefineOfAStringWithoutTextStoresAnEmptyText)
{
    Engine engine;
    ScriptText text("DEFINE A \"x\"");
    G::Statement statement;
    ASSERT_TRUE(text.Parse(statement));
    auto* define = static_cast<G::Command::Define*>(statement.GetCommand()->Untyped);
    ASSERT_EQ(define->Type, G::Command::Define::String_Define);
    // Point the string at a variable that does not exist.
    G::String* value = define->GetString();
    delete value->GetCharacters();
    value->Type = G::String::Variable_String;
    value->Untyped = new Letters("Missing");
    EXPECT_EQ(engine.ExecuteStatement(&statement), GEM::Complete);
    EXPECT_EQ(engine.Text("A"), "");
}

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
    g_spawn = {g_spawn.calls, kind, name, animation, model, path, mode, x, y, z};
}

// BEAST evaluates its numbers and takes its four texts as written: a bare
// word is the word, even when a variable has that name.
TEST(GemInterpreter, BeastHandsItsNumbersAndItsTextsAsWrittenToTheCreatureService)
{
    const GEM::GameServices saved = GEM::Services();
    GEM::GameServices services = saved;
    services.spawnCreature = RecordSpawn;
    GEM::SetGameServices(&services);
    g_spawn = {};
    Engine engine;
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
    EXPECT_EQ(g_spawn.calls, 1);
    EXPECT_EQ(engine.Number("After"), 1.0f);
    GEM::SetGameServices(&saved);
}

TEST(GemInterpreter, AStatementOfAnUnknownKindIsAnError)
{
    Engine engine;
    G::Flow_Control* flow = new G::Flow_Control;  // of no kind (7 lies in the enumeration's range)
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
FlowCalls& Flows()
{
    static FlowCalls calls;
    return calls;
}

std::string Fixed(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Two coordinates, "spot" at (1, 2, 3) and "east" at (4, 0, 0).
GEM::GameServices FlowServices()
{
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
        return false;
    };
    services.addFlowSource = [](const char* name, const KrVector3& p, const KrVector3& d, float strength, float size,
                                float length) {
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
    const GEM::GameServices services = FlowServices();
    GEM::SetGameServices(&services);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Flows().lines.clear();
        Engine engine;
        EXPECT_EQ(engine.Run(std::string("BEGIN\n  DEFINE S 2.5\n  ") + c.script + "\nEND"), GEM::Complete);
        EXPECT_EQ(Flows().lines, c.call != nullptr ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
    GEM::SetGameServices(nullptr);
    // Without the world the commands complete and do nothing.
    Flows().lines.clear();
    Engine engine;
    EXPECT_EQ(engine.Run("BEGIN\n  CREATEFLOWFIELD wind spot east 10 4 8\n  CHANGEFLOWFIELD wind SIZE 2\n"
                         "  DESTROYFLOWFIELD wind\nEND"),
              GEM::Complete);
    EXPECT_TRUE(Flows().lines.empty());
}

}  // namespace

// GETKEYSTROKE: the game stands until a digit or letter goes down, which
// Local KEYSTROKE then holds as its one character; keys pressed with it are
// dropped.
class GetKeyStroke : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::headless::Reset();
        platform::input::Reset();
    }
    void TearDown() override
    {
        DeleteKeyboardPoller();
        platform::input::Reset();
        DropQuitMessages();
    }
    static void DropQuitMessages()
    {
        win32::MSG message{};
        while (win32::PeekMessageA(&message, nullptr, win32::WM_QUIT, win32::WM_QUIT, win32::PM_REMOVE)) {}
    }
};

TEST_F(GetKeyStroke, WaitsForAQueuedKeyAndStoresItsCharacter)
{
    struct Case {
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
        for (int key : c.keys)
            platform::headless::QueueKey(key, false);
        GetNewlyPressedKey();
    }
}

TEST_F(GetKeyStroke, AKeyHeldSinceBeforeTheWaitDoesNotEndIt)
{
    Engine engine;
    platform::headless::QueueKey('H', true);
    GetNewlyPressedKey();
    const std::int64_t downAt = static_cast<std::int64_t>(win32::timeGetTime()) + 100;
    platform::headless::QueueKey('K', true, downAt);
    EXPECT_EQ(engine.Run("GETKEYSTROKE"), GEM::Complete);
    EXPECT_EQ(engine.Text("KEYSTROKE"), "K");
}

// QUITGAME posts the quit message and the trap goes on; a key wait after it
// ends at once, without a key, and leaves the message for the loop.
TEST_F(GetKeyStroke, QuitGameEndsTheWaitAndTheTrapRunsOn)
{
    Engine engine;
    const std::int64_t keyAt = static_cast<std::int64_t>(win32::timeGetTime()) + 100000;
    platform::headless::QueueKey('A', true, keyAt);
    EXPECT_EQ(engine.Run("BEGIN QUITGAME GETKEYSTROKE DEFINE After 1 END"), GEM::Complete);
    EXPECT_LT(static_cast<std::int64_t>(win32::timeGetTime()), keyAt);
    EXPECT_EQ(engine.Text("KEYSTROKE"), "<none>");
    EXPECT_EQ(engine.Number("After"), 1.0f);
    win32::MSG message{};
    ASSERT_TRUE(win32::PeekMessageA(&message, nullptr, win32::WM_QUIT, win32::WM_QUIT, win32::PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
}
