/*
 * Tests the core script grammar through the ScriptText helper: numbers, white space, keywords,
 * names, quoted texts, conditions and statement blocks. Numbers are checked by writing each parsed
 * tree out with explicit grouping (Describe) and, for trees of literals only, by computing their
 * float value (Evaluate, guarded by OnlyLiterals). Block tables check that every rule either
 * succeeds with a known consumed length or fails with nothing consumed and no node. Further tests
 * cover node equality, very long lists, nesting limits and slow backtracking. The last test reads
 * a CR LF script file through the runtime's text mode.
 */
#include "game/gem/GemGrammar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/tests/VxTestCaseName.h"
#include "game/gem/GemCommands.h"
#include "game/gem/tests/ScriptText.h"
#include "platform/CRuntime.h"

namespace {

using G = GEM::Grammar;

// A number tree written out with its grouping made explicit, e.g.
// (10-(2-3)) or RANDOM[(6+1)].
std::string Describe(const G::Number& number)
{
    // Floats go through the stream's default format of six significant digits, so 16777216 prints
    // as 1.67772e+07.
    std::ostringstream out;
    switch (number.Type) {
    case G::Number::Float_Number: out << number.Float; break;
    case G::Number::Letters_Number: out << number.GetLetters()->CharP; break;
    case G::Number::Random_Number: out << "RANDOM[" << Describe(*number.GetOperand()) << "]"; break;
    case G::Number::Operation_Number: {
        const G::Number::Operation& op = *number.GetOperation();
        out << "(" << Describe(*op.Left) << "+-*/"[op.Operator->Type - 1] << Describe(*op.Right) << ")";
        break;
    }
    }
    return out.str();
}

// The value of a tree of literals, as 32-bit float arithmetic gives it.
float Evaluate(const G::Number& number)
{
    // The caller must pass only trees of literals. Any other leaf would be read as an operation
    // here.
    if (number.Type == G::Number::Float_Number) return number.Float;
    const G::Number::Operation& op = *number.GetOperation();
    float left = Evaluate(*op.Left);
    float right = Evaluate(*op.Right);
    switch (op.Operator->Type) {
    case G::Op::Add_Op: return left + right;
    case G::Op::Subtract_Op: return left - right;
    case G::Op::Multiply_Op: return left * right;
    case G::Op::Divide_Op: return left / right;
    }
    return 0.0f;
}

// Names and RANDOM make this false, so Evaluate is never run on trees whose value depends on
// variables.
bool OnlyLiterals(const G::Number& number)
{
    if (number.Type == G::Number::Float_Number) return true;
    if (number.Type != G::Number::Operation_Number) return false;
    return OnlyLiterals(*number.GetOperation()->Left) && OnlyLiterals(*number.GetOperation()->Right);
}

// A null tree means the text must not parse as a number. Value is checked only when the tree holds
// nothing but literals.
struct NumberCase {
    const char* text;
    const char* tree;  // null: not a number
    std::size_t consumed;
    float value;  // for trees of literals only
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << Printable(c.text); }

class NumberParse : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberParse, ReadsTheTreeAndStopsWhereThePartEnds)
{
    const NumberCase& c = GetParam();
    ScriptText text(c.text);
    G::Number number;
    bool ok = text.Parse(number);
    if (c.tree == nullptr) {
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(text.Consumed(), 0u) << c.text;
        // A failed parse leaves the node in its default Float_Number form.
        EXPECT_EQ(number.Type, G::Number::Float_Number);
        return;
    }
    ASSERT_TRUE(ok) << c.text;
    EXPECT_EQ(Describe(number), c.tree) << c.text;
    EXPECT_EQ(text.Consumed(), c.consumed) << c.text;
    if (OnlyLiterals(number)) {
        // Infinite results are compared exactly. Finite ones get EXPECT_FLOAT_EQ's slack of a few
        // units in the last place.
        if (std::isinf(c.value))
            EXPECT_EQ(Evaluate(number), c.value) << c.text;
        else
            EXPECT_FLOAT_EQ(Evaluate(number), c.value) << c.text;
    }
}

// HUGE_VALF is positive infinity on IEEE floats, the value an overlong literal is expected to
// reach.
const float Inf = HUGE_VALF;

// Operators have no precedence and group to the right: 10-2-3 is 10-(2-3) = 11, and 2*3+4 is
// 2*(3+4) = 14. 16777217 rounds to 16777216, as a float cannot hold 2^24 + 1. The 45-digit literal
// overflows to inf. Exponents, hex, a second dot, or a blank before an operator end the number.
// RANDOM takes the rest of the expression, but RANDOMX, a lone RANDOM, and RANDOM+1 read it as a
// name. A minus sign only counts right before a digit, and a number must start with a digit, so
// "-A", ".5" and a leading blank fail.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberParse,
    testing::Values(
        // No precedence, grouping to the right.
        NumberCase{"10-2-3", "(10-(2-3))", 6, 11.0f}, NumberCase{"2*3+4", "(2*(3+4))", 5, 14.0f},
        NumberCase{"8/2/2", "(8/(2/2))", 5, 8.0f}, NumberCase{"1-1*5", "(1-(1*5))", 5, -4.0f},
        NumberCase{"10--2", "(10--2)", 5, 12.0f}, NumberCase{"1.5*2", "(1.5*2)", 5, 3.0f},
        NumberCase{"-5", "-5", 2, -5.0f}, NumberCase{"0.25", "0.25", 4, 0.25f}, NumberCase{"7.", "7", 2, 7.0f},
        NumberCase{"16777217", "1.67772e+07", 8, 16777216.0f},
        NumberCase{"123456789012345678901234567890123456789012345", "inf", 45, Inf},
        NumberCase{"-123456789012345678901234567890123456789012345", "-inf", 46, -Inf},
        // The literal stops where the digits stop.
        NumberCase{"1e3", "1", 1, 1.0f}, NumberCase{"0x1F", "0", 1, 0.0f}, NumberCase{"2.5.3", "2.5", 3, 2.5f},
        NumberCase{"3-", "3", 1, 3.0f}, NumberCase{"4 +1", "4", 1, 4.0f},
        // Names, including those the C scanners would take for numbers.
        NumberCase{"Info", "Info", 4, 0.0f}, NumberCase{"nanny", "nanny", 5, 0.0f}, NumberCase{"inf", "inf", 3, 0.0f},
        NumberCase{"NAN", "NAN", 3, 0.0f}, NumberCase{"door.01", "door.01", 7, 0.0f},
        NumberCase{"A+1", "(A+1)", 3, 0.0f}, NumberCase{"A + 1", "A", 1, 0.0f},
        NumberCase{"HEALTH-10", "(HEALTH-10)", 9, 0.0f}, NumberCase{"2*X", "(2*X)", 3, 0.0f},
        // RANDOM takes the whole rest as its operand.
        NumberCase{"RANDOM 6+1", "RANDOM[(6+1)]", 10, 0.0f},
        NumberCase{"RANDOM\tRANDOM 3", "RANDOM[RANDOM[3]]", 15, 0.0f}, NumberCase{"RANDOMX", "RANDOMX", 7, 0.0f},
        NumberCase{"RANDOM", "RANDOM", 6, 0.0f}, NumberCase{"RANDOM+1", "(RANDOM+1)", 8, 0.0f},
        // Not numbers.
        NumberCase{"-A", nullptr, 0, 0.0f}, NumberCase{"+5", nullptr, 0, 0.0f}, NumberCase{" 5", nullptr, 0, 0.0f},
        NumberCase{"-.5", nullptr, 0, 0.0f}, NumberCase{".5", nullptr, 0, 0.0f}, NumberCase{"\"5\"", nullptr, 0, 0.0f},
        NumberCase{"", nullptr, 0, 0.0f}),
    [](const testing::TestParamInfo<NumberCase>& info) { return CaseName(info.param.text); });

// Blanks, tabs, line feeds and // comments running to a line feed or to the end of the text are
// skipped. A lone slash and CR are not.
TEST(GemGrammar, WhiteSpaceSkipsBlanksTabsLineFeedsAndComments)
{
    struct Case {
        const char* text;
        bool skipped;
        std::size_t consumed;
    } cases[] = {
        {" \t\nX", true, 3}, {"// note\nX", true, 8}, {"  // a comment at the very end", true, 30},
        {"/X", false, 0},    {"/", false, 0},         {"\r\nX", false, 0},  // CR is not white space
        {"X", false, 0},     {"", false, 0},
    };
    for (const Case& c : cases) {
        ScriptText text(c.text);
        // Parse returns true only when it skipped at least one character.
        EXPECT_EQ(G::WS::Parse(text.Cursor()), c.skipped) << c.text;
        EXPECT_EQ(text.Consumed(), c.consumed) << c.text;
    }
}

// ParseOut is case-sensitive and needs the whole keyword to be present. Begin_Block takes the
// BEGIN at the start of BEGINNING, since no word break is required after it.
TEST(GemGrammar, ParseOutMatchesKeywordsExactly)
{
    ScriptText text("BEGINNING");
    EXPECT_FALSE(G::ParseOut("begin", text.Cursor()));
    EXPECT_FALSE(G::ParseOut("BEGINNINGS", text.Cursor()));
    EXPECT_EQ(text.Consumed(), 0u);
    EXPECT_TRUE(G::Begin_Block::Parse(text.Cursor()));
    EXPECT_EQ(text.Rest(), "NING");
}

// A name starts with a letter and goes on through letters, digits, dots and underscores. A hyphen
// ends it, so "a_b9-2" gives "a_b9". A failure leaves CharP null and consumes nothing.
TEST(GemGrammar, Names)
{
    struct Case {
        const char* text;
        const char* name;  // null: no name
    } cases[] = {
        {"door.01 rest", "door.01"}, {"a_b9-2", "a_b9"}, {"Z", "Z"},
        {"9lives", nullptr},         {"_x", nullptr},    {".x", nullptr},
    };
    for (const Case& c : cases) {
        ScriptText text(c.text);
        G::Letters letters;
        bool ok = text.Parse(letters);
        if (c.name == nullptr) {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_EQ(letters.CharP, nullptr) << c.text;
            EXPECT_EQ(text.Consumed(), 0u);
        } else {
            ASSERT_TRUE(ok) << c.text;
            EXPECT_STREQ(letters.CharP, c.name);
            EXPECT_EQ(text.Consumed(), std::strlen(c.name));
        }
    }
}

// Building Letters from text keeps only the leading name. Texts with no leading name, such as "",
// "-" or null, give a null CharP and compare equal to each other. Comparison is case-sensitive.
TEST(GemGrammar, NamesBuiltFromTextKeepOnlyTheLeadingName)
{
    EXPECT_STREQ(G::Letters("door-2").CharP, "door");
    EXPECT_EQ(G::Letters("2door").CharP, nullptr);
    EXPECT_EQ(G::Letters(nullptr).CharP, nullptr);
    EXPECT_TRUE(G::Letters("") == G::Letters("-"));
    EXPECT_FALSE(G::Letters("") == G::Letters("a"));
    EXPECT_FALSE(G::Letters("Money") == G::Letters("money"));
    EXPECT_TRUE(G::Letters("Money") == G::Letters("Money!"));
}

// Quoted texts may span line feeds and keep // as ordinary characters. Without a closing quote the
// rule fails, consumes nothing and leaves no node.
TEST(GemGrammar, QuotedTexts)
{
    struct Case {
        const char* text;
        bool ok;
        const char* value;
        std::size_t consumed;
    } cases[] = {
        {"\"two\nlines\" X", true, "two\nlines", 11},
        {"\"\"", true, "", 2},
        {"\"a//b\"", true, "a//b", 6},
        // No closing quote: the rule fails at the end of the text.
        {"\"never closed", false, nullptr, 0},
        {"\"", false, nullptr, 0},
    };
    for (const Case& c : cases) {
        ScriptText text(c.text);
        G::String string;
        bool ok = text.Parse(string);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(text.Consumed(), c.consumed) << c.text;
        if (ok) {
            ASSERT_EQ(string.Type, G::String::Characters_String);
            EXPECT_STREQ(string.GetCharacters()->CharP, c.value);
        } else {
            EXPECT_EQ(string.Untyped, nullptr);
        }
    }

    // An unquoted name is also a String, of Variable_String form. It stops before "=", which is
    // not a name character.
    ScriptText name("SCREENTYPE=");
    G::String variable;
    ASSERT_TRUE(name.Parse(variable));
    EXPECT_EQ(variable.Type, G::String::Variable_String);
    EXPECT_STREQ(variable.GetLetters()->CharP, "SCREENTYPE");
}

// Blanks and line feeds may surround the comparison operator. Two names compare as numbers, and a
// quoted text on either side makes a string condition. Per the cases, strings allow only "=", and
// "=<" or "!=" are not operators.
TEST(GemGrammar, Conditions)
{
    struct Case {
        const char* text;
        bool ok;
        int type;  // 0: none
        int test;
        std::size_t consumed;
    } cases[] = {
        {"X=1", true, G::Condition::Number_Condition, G::Test::Equality_Test, 3},
        {"X = 1", true, G::Condition::Number_Condition, G::Test::Equality_Test, 5},
        {"X\n=\t1", true, G::Condition::Number_Condition, G::Test::Equality_Test, 5},
        {"X<1", true, G::Condition::Number_Condition, G::Test::Lesser_Than_Test, 3},
        {"X>1", true, G::Condition::Number_Condition, G::Test::Greater_Than_Test, 3},
        {"X<=1", true, G::Condition::Number_Condition, G::Test::Lesser_Than_Or_Equal_Test, 4},
        {"X>=1", true, G::Condition::Number_Condition, G::Test::Greater_Than_Or_Equal_Test, 4},
        {"X<>1", true, G::Condition::Number_Condition, G::Test::Not_Equal_Test, 4},
        {"A = B", true, G::Condition::Number_Condition, G::Test::Equality_Test, 5},  // two names compare as numbers
        {"A = \"x\"", true, G::Condition::String_Condition, 0, 7},
        {"\"a\"=\"b\"", true, G::Condition::String_Condition, 0, 7},
        {"\"a\" < \"b\"", false, 0, 0, 0},
        {"X=<1", false, 0, 0, 0},
        {"X", false, 0, 0, 0},
        {"X=", false, 0, 0, 0},
        {"X!=1", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ScriptText text(c.text);
        G::Condition condition;
        bool ok = text.Parse(condition);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(text.Consumed(), c.consumed) << c.text;
        if (!ok) {
            EXPECT_EQ(condition.Untyped, nullptr);
            continue;
        }
        EXPECT_EQ(condition.Type, c.type) << c.text;
        if (c.type == G::Condition::Number_Condition) {
            // The test operator is checked for number conditions only; string cases carry 0 there.
            EXPECT_EQ(condition.GetNumbers()->Compare->Type, c.test) << c.text;
        }
    }
}

// A statement block followed by the rest of the text; consumed -1 means the
// whole text.
struct BlockCase {
    // Consumed -1 stands for the length of the whole text and is resolved at 850.
    const char* text;
    bool ok;
    long consumed;
};

void PrintTo(const BlockCase& c, std::ostream* out) { *out << Printable(c.text); }

class BlockParse : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockParse, ParsesOrFailsCleanly)
{
    const BlockCase& c = GetParam();
    ScriptText text(c.text);
    G::Statement_Block block;
    bool ok = text.Parse(block);
    EXPECT_EQ(ok, c.ok) << c.text;
    std::size_t expected = c.consumed < 0 ? text.Size() : static_cast<std::size_t>(c.consumed);
    // A failed block must consume nothing, whatever the table says.
    EXPECT_EQ(text.Consumed(), ok ? expected : 0u) << c.text;
    if (!ok) {
        EXPECT_EQ(block.Untyped, nullptr);
    }
}

// Keywords must be followed by white space where a block or condition comes next ("IF X=1BEGIN",
// "IFX", "TO3" fail). A failed ELSE keeps the IF, whose 15 characters are all that is taken. An
// empty BEGIN END or CASE fails, and DEFAULT must be the last SWITCH. CR is not white space, so CR
// LF blocks fail. A comment after the final END is left: 18 characters, "BEGIN\nQUITGAME\nEND".
// PASSDOWNX stops after PASSDOWN.
INSTANTIATE_TEST_SUITE_P(
    Table, BlockParse,
    testing::Values(
        BlockCase{"IF X=1 QUITGAME", true, -1}, BlockCase{"IF X = 1 QUITGAME", true, -1},
        BlockCase{"IF X=1BEGIN\nQUITGAME\nEND", false, 0}, BlockCase{"IF X=1 BEGIN\nQUITGAME\nEND", true, -1},
        BlockCase{"IFX=1 QUITGAME", false, 0}, BlockCase{"IF X=1 QUITGAME ELSE PAUSEGAME", true, -1},
        // A failed ELSE leaves the cursor after the first block.
        BlockCase{"IF X=1 QUITGAME ELSEPAUSEGAME", true, 15},
        BlockCase{"IF X=1 QUITGAME\n// why\nELSE\nIF Y=2 PAUSEGAME ELSE RESUMEGAME", true, -1},
        BlockCase{"BEGIN\n  QUITGAME\n  PAUSEGAME // done\nEND", true, -1}, BlockCase{"BEGIN QUITGAME END", true, -1},
        BlockCase{"BEGIN END", false, 0}, BlockCase{"BEGIN QUITGAME", false, 0},
        BlockCase{"BEGIN QUITGAMEEND", false, 0}, BlockCase{"BEGIN\r\nQUITGAME\r\nEND", false, 0},
        BlockCase{"BEGIN\nQUITGAME\nEND // last line without LF", true, 18},
        BlockCase{
            "CASE X BEGIN SWITCH 1 QUITGAME SWITCH \"a\" PAUSEGAME SWITCH B PAUSEGAME SWITCH DEFAULT RESUMEGAME END",
            true, -1},
        BlockCase{"CASE X BEGIN\nSWITCH 1 QUITGAME\nEND", true, -1},
        BlockCase{"CASE X BEGIN SWITCH DEFAULT QUITGAME SWITCH 1 PAUSEGAME END", false, 0},
        BlockCase{"CASE X BEGIN END", false, 0}, BlockCase{"COUNT I FROM 1 TO 3 DEFINE S S+I", true, -1},
        BlockCase{"COUNT I FROM A-1 TO RANDOM 4 BEGIN\nQUITGAME\nEND", true, -1},
        BlockCase{"COUNT I FROM 1 TO3 QUITGAME", false, 0}, BlockCase{"WHILE X<3 DEFINE X X+1", true, -1},
        BlockCase{"WHILE X<3 BEGIN\nIF X=2 PASSDOWN\nDEFINE X X+1\nEND", true, -1}, BlockCase{"PASSDOWN", true, -1},
        BlockCase{"PASSDOWNX", true, 8}, BlockCase{"X", false, 0}, BlockCase{"", false, 0}),
    [](const testing::TestParamInfo<BlockCase>& info) { return CaseName(info.param.text); });

// The list keeps the blank and line feed before END unconsumed, leaving them for the block rule
// that matches END.
TEST(GemGrammar, AStatementListEndsBeforeTheWhiteSpaceBeforeEnd)
{
    ScriptText text("QUITGAME\n  PAUSEGAME \n END");
    G::Statement_List list;
    ASSERT_TRUE(text.Parse(list));
    EXPECT_EQ(text.Rest(), " \n END");
    ASSERT_NE(list.Next, nullptr);
    EXPECT_EQ(list.Next->Next, nullptr);
}

// Each flow-control construct has its own node kind. The IF, CASE, COUNT and WHILE statements must
// come back in source order, with no statement after them.
TEST(GemGrammar, NodesOfTheConstructs)
{
    ScriptText text(
        "BEGIN\n"
        "IF A = \"yes\" QUITGAME ELSE PASSDOWN\n"
        "CASE K BEGIN SWITCH 2 QUITGAME SWITCH DEFAULT PAUSEGAME END\n"
        "COUNT I FROM 3 TO 1 QUITGAME\n"
        "WHILE I<>0 TEMPDEFINE I I-1\n"
        "END");
    G::Statement_Block block;
    ASSERT_TRUE(text.Parse(block));
    ASSERT_EQ(block.Type, G::Statement_Block::Statement_List_Statement_Block);

    int expectedKinds[] = {
        G::Flow_Control::Conditional_Flow_Control,
        G::Flow_Control::Encasing_Flow_Control,
        G::Flow_Control::For_Loop_Flow_Control,
        G::Flow_Control::While_Loop_Flow_Control,
    };
    const G::Statement_List* list = block.GetStatementList();
    for (int kind : expectedKinds) {
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Contents->Type, G::Statement::Flow_Control_Statement);
        EXPECT_EQ(list->Contents->GetFlowControl()->Type, kind);
        list = list->Next;
    }
    EXPECT_EQ(list, nullptr);

    const G::Statement_List* first = block.GetStatementList();
    const G::Conditional* conditional = first->Contents->GetFlowControl()->GetConditional();
    EXPECT_EQ(conditional->IfClause->Type, G::Condition::String_Condition);
    ASSERT_NE(conditional->ElseStatements, nullptr);
    const G::Statement* otherwise = conditional->ElseStatements->GetStatement();
    EXPECT_EQ(otherwise->GetFlowControl()->Type, G::Flow_Control::PassDown_Flow_Control);
    // PASSDOWN has a type but no node.
    EXPECT_EQ(otherwise->GetFlowControl()->Untyped, nullptr);

    const G::Encasing* encasing = first->Next->Contents->GetFlowControl()->GetEncasing();
    EXPECT_STREQ(encasing->VariableToTest->CharP, "K");
    EXPECT_EQ(encasing->Switches->Contents->Type, G::Switch::Number_Switch);
    EXPECT_EQ(encasing->Switches->Next->Contents->Type, G::Switch::Default_Switch);
    // A DEFAULT switch likewise has no node, and it ends the switch list here.
    EXPECT_EQ(encasing->Switches->Next->Contents->Untyped, nullptr);
    EXPECT_EQ(encasing->Switches->Next->Next, nullptr);

    const G::For_Loop* loop = first->Next->Next->Contents->GetFlowControl()->GetForLoop();
    EXPECT_STREQ(loop->VariableToCount->CharP, "I");
    // A COUNT whose start is above its end parses; the bounds are kept as written.
    EXPECT_EQ(loop->StartingInteger->Float, 3.0f);
    EXPECT_EQ(loop->EndingInteger->Float, 1.0f);

    const G::While_Loop* whileLoop = first->Next->Next->Next->Contents->GetFlowControl()->GetWhileLoop();
    EXPECT_EQ(whileLoop->Test->GetNumbers()->Compare->Type, G::Test::Not_Equal_Test);
    EXPECT_EQ(whileLoop->While_Statements->GetStatement()->GetCommand()->Type, G::Command::Temporary_Define_Command);
}

// Equality compares whole trees. Names compare case-sensitively, a name never equals a literal,
// and a quoted "A" never equals the name A. A node built directly from a float or text equals the
// same value parsed from script.
TEST(GemGrammar, EqualityOfNodes)
{
    auto number = [](const char* source) {
        ScriptText text(source);
        auto node = std::make_unique<G::Number>();
        EXPECT_TRUE(text.Parse(*node));
        return node;
    };
    EXPECT_TRUE(*number("10-2-3") == *number("10-2-3"));
    EXPECT_FALSE(*number("10-2-3") == *number("10-2*3"));
    EXPECT_TRUE(*number("RANDOM X") == *number("RANDOM X"));
    EXPECT_FALSE(*number("X") == *number("x"));
    EXPECT_FALSE(*number("1") == *number("X"));
    EXPECT_TRUE(G::Number(2.0f) == *number("2.0"));

    auto string = [](const char* source) {
        ScriptText text(source);
        auto node = std::make_unique<G::String>();
        EXPECT_TRUE(text.Parse(*node));
        return node;
    };
    EXPECT_TRUE(*string("\"a b\"") == *string("\"a b\""));
    EXPECT_FALSE(*string("\"A\"") == *string("A"));
    EXPECT_TRUE(*string("A") == *string("A"));
    EXPECT_TRUE(G::String(new G::Characters("a b")) == *string("\"a b\""));
}

// A list of 20000 statements must parse in full, down to the closing END.
TEST(GemGrammar, LongStatementListsParse)
{
    std::string script = "BEGIN\n";
    for (int i = 0; i < 20000; ++i)
        script += "DEFINE X X+1\n";
    script += "END";
    ScriptText text(script);
    G::Statement_Block block;
    ASSERT_TRUE(text.Parse(block));
    EXPECT_EQ(text.Consumed(), text.Size());
}

// Some nesting limit applies. 5000 nested IFs fail with nothing consumed, while a 5000-term sum
// succeeds on a leading part. 20 levels of IF stay within the limit.
TEST(GemGrammar, TooDeeplyNestedScriptsFailInsteadOfOverflowing)
{
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "IF X=1 ";
    deep += "QUITGAME";
    ScriptText statements(deep);
    G::Statement_Block block;
    EXPECT_FALSE(statements.Parse(block));
    EXPECT_EQ(statements.Consumed(), 0u);

    std::string chain = "1";
    for (int i = 0; i < 5000; ++i)
        chain += "+1";
    ScriptText numbers(chain);
    G::Number number;
    // The number rule succeeds with the part it could take, so Consumed stays below Size.
    ASSERT_TRUE(numbers.Parse(number));  // the part that fits
    EXPECT_LT(numbers.Consumed(), numbers.Size());

    std::string nested;
    for (int i = 0; i < 20; ++i)
        nested += "IF X=1 ";
    nested += "QUITGAME";
    ScriptText fine(nested);
    EXPECT_TRUE(fine.Parse(block));
}

TEST(GemGrammar, NestedFailingSwitchArmsFailQuickly)
{
    // Each level's arm is a name; a broken innermost block must not make the
    // parser retry every level's arm once as a number and once as a string.
    std::string script;
    // With three attempts per level, 40 levels would mean about 3^40 retries of the innermost
    // block.
    const int levels = 40;
    for (int i = 0; i < levels; ++i)
        script += "CASE X BEGIN SWITCH A ";
    script += "NOSUCHCOMMAND";
    for (int i = 0; i < levels; ++i)
        script += " END";
    ScriptText text(script);
    G::Statement_Block block;
    EXPECT_FALSE(text.Parse(block));
}

// Script files reach the parser through the runtime's text mode, which
// turns CR LF into LF; the grammar itself never treats CR as white space.
const char WindowsScript[] =
    "BEGIN\r\n"
    "  // written on Windows\r\n"
    "  IF HEALTH<10 SAY BEGIN\r\n"
    "  You feel weak.\r\n"
    "  END\r\n"
    "  DEFINE Money Money+5\r\n"
    "END\r\n";

// The file is opened in mode "r", the runtime's text mode. A failed open is reported, and an empty
// string is returned so the test goes on to fail at the parse.
std::string ReadAsText(const std::string& path)
{
    std::FILE* file = crt::fopen(path.c_str(), "r");
    EXPECT_NE(file, nullptr) << path;
    std::string text;
    if (file == nullptr) return text;
    char buffer[256];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

TEST(GemScriptText, AScriptWithCrLfParsesWhenReadInTextMode)
{
    // The file is written in binary mode, so its CR LF pairs reach the disk unchanged.
    std::filesystem::path folder = std::filesystem::path(QEL_BINARY_DIR) / "gem-test-scripts";
    std::filesystem::create_directories(folder);
    std::string path = (folder / "crlf.gem").string();
    {
        std::ofstream out(path, std::ios::binary);
        out << WindowsScript;
    }

    std::string text = ReadAsText(path);
    // No CR may survive the text-mode read.
    EXPECT_EQ(text.find('\r'), std::string::npos);

    ScriptText script(text);
    G::Statement_Block block;
    ASSERT_TRUE(script.Parse(block));
    // The line feed left after the final END is not part of the block, so it is skipped here
    // before checking that everything was consumed.
    G::WS::Parse(script.Cursor());
    EXPECT_EQ(script.Consumed(), script.Size());

    const G::Statement* ifStatement = block.GetStatementList()->Contents;
    const G::Conditional* conditional = ifStatement->GetFlowControl()->GetConditional();
    const G::Command* say = conditional->IfStatements->GetStatement()->GetCommand();
    ASSERT_EQ(say->Type, G::Command::Say_Command);
    // SAY keeps each line's leading blanks, and each line now ends in a bare line feed.
    EXPECT_STREQ(static_cast<G::Command::Say*>(say->Untyped)->Lines, "  You feel weak.\n");

    // The same bytes with their CRs left in do not parse: CR is not white
    // space to the grammar.
    ScriptText raw(WindowsScript);
    G::Statement_Block rawBlock;
    EXPECT_FALSE(raw.Parse(rawBlock));

    // The script file is removed once the test is done.
    std::filesystem::remove(path);
}

}  // namespace
