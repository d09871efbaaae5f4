/*
 * Tests the command rule of the script grammar through the ScriptText helper, which parses a node
 * from a text and reports how much it consumed. A table holds one sample of every command, ordered
 * to match the command Type numbers 1 to 64. The table is parsed both as one BEGIN/END block and
 * line by line. Parameterised tables then check keyword prefixes, argument counts and white space,
 * the three value forms of DEFINE, and how SAY collects lines up to END. The remaining tests look
 * inside the parsed nodes, and check that reusing a Command for a second parse replaces what it
 * held.
 */
#include "game/gem/GemCommands.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/tests/VxTestCaseName.h"
#include "game/gem/tests/ScriptText.h"

namespace {

using G = GEM::Grammar;
using Command = G::Command;

// Every command once, in the order of its Type.
const char* const EveryCommand[] = {
    "ADDINVENTORY key",
    "ALLOWPICKUP key 0",
    "BEAST Dog rex 1 2 3 \"dog.3da\" \"dog.dat\" \"path1\" \"wander\"",
    "CDMUSIC PLAY 3",
    "CHANGEFLOWFIELD wind strength -2.5",
    "CHANGETEXTURE \"wall\" \"wall2\"",
    "CHATON 0.1 0.1 0.9 0.5",
    "CHATOFF",
    "CHECKINVENTORY key",
    "CLEARCHAT",
    "CREATECOORD here 1 2 3 cell_01",
    "CREATEFLOWFIELD wind here north 1 2 3",
    "CREATEOBJ key 1 2 3",
    "CREATEPARTICLESYS smoke here 7 \"chimney\"",
    "DEFINE SCORE SCORE+10",
    "DESTROYFLOWFIELD wind",
    "DESTROYOBJ key",
    "DESTROYPARTICLESYS 7",
    "GETKEYSTROKE",
    "GETPROXIMITYTO key",
    "GRAVITYLEVEL 0.5",
    "ISANIMPLAYING door1 open",
    "JUMPTOCOORD here",
    "JUMPTOFRAME door1 open 12",
    "LOADLEVEL level2",
    "MAKETEXTUREPULSE \"water\" 1 8 2",
    "MAKEFOGPULSE 1 2 3 4 5 6 7 8 9 10 11 12 13",
    "OPENWEB \"www\"",
    "OTHER thing 4",
    "PAUSEBEAST Dog rex",
    "PAUSEGAME",
    "PAUSEONFRAME door1 open 3",
    "PAUSESOUND hum",
    "PICKOBJECT",
    "PLAY2DSOUND click",
    "PLAY3DSOUND hum 1 2 3",
    "PLAYANIMATION LOOP door1 open",
    "PLAYSOUND bell",
    "PLAYVIDEO intro",
    "PLAYVTA PINGPONG flag",
    "QUITGAME",
    "REMOVEINVENTORY key",
    "REMOVEPICT \"map.pix\" 10 20",
    "RESUMEBEAST Dog rex",
    "RESUMEGAME",
    "RESUMESOUND hum",
    "SAY BEGIN\nHello\nEND",
    "SCHEDULE \"later\" 2.9",
    "SETBEASTDATA Dog \"rex\" SPEED 5",
    "SETORIENTATION 0 0 0 1",
    "SETPATH beast rex path2",
    "SHOWANIMATION door1 open 1",
    "SHOWPICT \"map.pix\" 10 20",
    "SHOWVTA flag 1",
    "SOUNDOFF hum",
    "STOPANIMATION door1 open",
    "TEMPDEFINE T \"text\"",
    "TEXTCOLOR 255 128 0",
    "TEXTPOS 0.5 0.9",
    "TEXTTIME 4",
    "TURNFLAREONOFF \"lamp\" 0",
    "UNDEFINE SCORE",
    "VTAJUMPTOFRAME flag 3",
    "WAIT 10",
};

TEST(GemCommands, EveryKeywordParsesIntoItsTypeInTableOrder)
{
    // The count ties the table to the 64 command types. Adding a command means adding one sample
    // in Type order and raising the 64 here, at 300 and at 307.
    static_assert(sizeof(EveryCommand) / sizeof(EveryCommand[0]) == 64);
    // The samples are wrapped in BEGIN/END with a line feed after each one, so the whole table
    // parses as one statement block.
    std::string script = "BEGIN\n";
    for (const char* line : EveryCommand)
        script += std::string(line) + "\n";
    script += "END";

    ScriptText text(script);
    G::Statement_Block block;
    ASSERT_TRUE(text.Parse(block));
    // Consumed equal to Size shows that the closing END was taken too and nothing is left over.
    EXPECT_EQ(text.Consumed(), text.Size());

    std::vector<int> types;
    for (const G::Statement_List* list = block.GetStatementList(); list != nullptr; list = list->Next) {
        ASSERT_EQ(list->Contents->Type, G::Statement::Command_Statement);
        // Types are collected in source order and compared with 1..64, so the table order must
        // follow the enum, which starts at 1.
        types.push_back(list->Contents->GetCommand()->Type);
    }
    std::vector<int> expected;
    for (int type = 1; type <= 64; ++type)
        expected.push_back(type);
    EXPECT_EQ(types, expected);
}

TEST(GemCommands, EachCommandAloneConsumesExactlyItsText)
{
    for (int i = 0; i < 64; ++i) {
        // The appended " ~" cannot belong to any command. A Rest of exactly " ~" therefore shows
        // the command stopped right after its own text and left the trailing blank in place.
        ScriptText text(std::string(EveryCommand[i]) + " ~");
        Command command;
        ASSERT_TRUE(text.Parse(command)) << EveryCommand[i];
        // The sample at index i has Type i + 1, because types start at 1.
        EXPECT_EQ(command.Type, i + 1) << EveryCommand[i];
        EXPECT_EQ(text.Rest(), " ~") << EveryCommand[i];
    }
}

TEST(GemCommands, ANewCommandStartsAsOtherWithNoNode)
{
    Command command;
    EXPECT_EQ(command.Type, Command::Other_Command);
    EXPECT_EQ(command.Untyped, nullptr);
    ScriptText text("NOSUCH 1");
    // An unknown keyword fails without consuming anything and without creating a node.
    EXPECT_FALSE(text.Parse(command));
    EXPECT_EQ(command.Type, Command::Other_Command);
    EXPECT_EQ(command.Untyped, nullptr);
    EXPECT_EQ(text.Consumed(), 0u);
}

// Type 0 means the parse must fail. Consumed is the number of characters the rule must take from
// the start of the text.
struct CommandCase {
    const char* text;
    int type;  // 0: no command
    std::size_t consumed;
};

// gtest calls this overload to show a case in failure output; only the script text is printed.
void PrintTo(const CommandCase& c, std::ostream* out) { *out << Printable(c.text); }

class CommandParse : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandParse, MatchesOrLeavesTheCursor)
{
    const CommandCase& c = GetParam();
    ScriptText text(c.text);
    Command command;
    bool ok = text.Parse(command);
    // Success is expected exactly when the case names a command type.
    EXPECT_EQ(ok, c.type != 0) << c.text;
    if (ok)
        EXPECT_EQ(command.Type, c.type) << c.text;
    else
        EXPECT_EQ(command.Untyped, nullptr) << c.text;
    // Failing cases expect 0, so a failure must put the cursor back at the start.
    EXPECT_EQ(text.Consumed(), c.consumed) << c.text;
}

// CHATOFFX gives CHATOFF after 7 characters, because a keyword without arguments needs no word
// break after it. CHATONX fails because CHATON needs four numbers. Keywords are upper-case only.
// An argument needs white space before it, and a // comment counts as white space:
// "ALLOWPICKUP\tkey // why\n1" is taken whole, all 24 characters. MAKEFOGPULSE stops after its
// 13th number (42 characters) and leaves the 14th. "WAIT A *2" stops at 6 characters, "WAIT A",
// since an operator must follow with no blank. A name is not allowed to begin with a digit.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandParse,
    testing::Values(
        CommandCase{"CHATOFF", Command::Chat_Off_Command, 7},
        CommandCase{"CHATON 1 2 3 4", Command::Chat_On_Command, 14},
        CommandCase{"CHATONX", 0, 0},  // CHATON needs its four numbers
        CommandCase{"CHATOFFX", Command::Chat_Off_Command, 7}, CommandCase{"QUITGAMEX", Command::Quit_Game_Command, 8},
        CommandCase{"quitgame", 0, 0}, CommandCase{"ALLOWPICKUP key", 0, 0}, CommandCase{"ALLOWPICKUPkey 1", 0, 0},
        CommandCase{"ALLOWPICKUP key 1", Command::Allow_Pickup_Command, 17},
        CommandCase{"ALLOWPICKUP\tkey // why\n1", Command::Allow_Pickup_Command, 24},
        CommandCase{"ALLOWPICKUP 1 1", 0, 0}, CommandCase{"MAKEFOGPULSE 1 2 3 4 5 6 7 8 9 10 11 12", 0, 0},
        CommandCase{"MAKEFOGPULSE 1 2 3 4 5 6 7 8 9 10 11 12 13 14", Command::Make_Fog_Pulse_Command, 42},
        CommandCase{"MAKETEXTUREPULSE \"w\" 1 2 3", Command::Make_Texture_Pulse_Command, 26},
        CommandCase{"PLAYSOUND bell", Command::Play_Sound_Command, 14},
        CommandCase{"PLAY2DSOUND bell", Command::Play_2D_Sound_Command, 16},
        CommandCase{"SHOWPICT \"map.pix 1 2", 0, 0},
        CommandCase{"SHOWPICT name 1 2", Command::Show_Picture_Command, 17}, CommandCase{"CDMUSIC LOOPY 3", 0, 0},
        CommandCase{"CDMUSIC STOP 3", Command::CD_Music_Command, 14}, CommandCase{"WAIT A*2", Command::Wait_Command, 8},
        CommandCase{"WAIT A *2", Command::Wait_Command, 6}, CommandCase{"UNDEFINE 5", 0, 0},
        CommandCase{"SETBEASTDATA Dog rex SPEED RANDOM 5", Command::Set_Beast_Data_Command, 35}, CommandCase{"", 0, 0}),
    [](const testing::TestParamInfo<CommandCase>& info) { return CaseName(info.param.text); });

// Each loop word after PLAYANIMATION must give its own Loop_Type, followed by the device and
// action names.
TEST(GemCommands, LoopTypes)
{
    struct Case {
        const char* word;
        int type;
    } cases[] = {
        {"LOOP", Command::Loop_Type::Loop},          {"PLAY", Command::Loop_Type::Play},
        {"PING", Command::Loop_Type::Ping},          {"PONG", Command::Loop_Type::Pong},
        {"PINGPONG", Command::Loop_Type::Ping_Pong}, {"PINGPONGONCE", Command::Loop_Type::Ping_Pong_Once},
        {"PAUSE", Command::Loop_Type::Pause},        {"RESUME", Command::Loop_Type::Resume},
        {"STOP", Command::Loop_Type::Stop},          {"FORWARD", Command::Loop_Type::Forward},
        {"BACKWARD", Command::Loop_Type::Backward},
    };
    for (const Case& c : cases) {
        ScriptText text(std::string("PLAYANIMATION ") + c.word + " d a");
        Command command;
        ASSERT_TRUE(text.Parse(command)) << c.word;
        ASSERT_EQ(command.Type, Command::Play_Animation_Command);
        // Untyped is cast to the node class that its Type names, and the ASSERT on Type comes
        // first so the two match.
        auto* play = static_cast<Command::Play_Animation*>(command.Untyped);
        EXPECT_EQ(play->LoopType->Type, c.type) << c.word;
        EXPECT_STREQ(play->DeviceName->CharP, "d");
        EXPECT_STREQ(play->ActionName->CharP, "a");
    }
    Command::Load_Type load;
    // A Load_Type built with no text starts as New.
    EXPECT_EQ(load.Type, Command::Load_Type::New);
}

// The BEAST arguments fill the node's fields in order, and each one keeps the form in which it was
// written.
TEST(GemCommands, ArgumentsLandInTheirFields)
{
    ScriptText text("BEAST Dog rex 1 -2 X+3 \"dog.3da\" model path \"wander\"");
    Command command;
    ASSERT_TRUE(text.Parse(command));
    ASSERT_EQ(command.Type, Command::Beast_Command);
    auto* beast = static_cast<Command::Beast*>(command.Untyped);
    EXPECT_STREQ(beast->BeastKind->CharP, "Dog");
    EXPECT_STREQ(beast->BeastName->CharP, "rex");
    EXPECT_EQ(beast->XPos->Float, 1.0f);
    EXPECT_EQ(beast->YPos->Float, -2.0f);
    // X+3 is kept as an operation node, not folded to a float.
    EXPECT_EQ(beast->ZPos->Type, G::Number::Operation_Number);
    EXPECT_STREQ(beast->AnimFile->GetCharacters()->CharP, "dog.3da");
    // An unquoted word where a string is expected becomes a Variable_String naming the word.
    EXPECT_EQ(beast->ModelFile->Type, G::String::Variable_String);
    EXPECT_STREQ(beast->PathName->GetLetters()->CharP, "path");
    EXPECT_STREQ(beast->Style->GetCharacters()->CharP, "wander");

    ScriptText fog("MAKEFOGPULSE 1 2 3 4 5 6 7 8 9 10 11 12 13");
    Command pulse;
    ASSERT_TRUE(fog.Parse(pulse));
    auto* fogPulse = static_cast<Command::Make_Fog_Pulse*>(pulse.Untyped);
    // The thirteen numbers land in order: R1 takes the 1st, Peak the 11th, End the 12th and
    // How_Often the 13th.
    EXPECT_EQ(fogPulse->R1->Float, 1.0f);
    EXPECT_EQ(fogPulse->Peak->Float, 11.0f);
    EXPECT_EQ(fogPulse->End->Float, 12.0f);
    EXPECT_EQ(fogPulse->How_Often->Float, 13.0f);
}

// Command 0 means no command is parsed. Form is the expected Define::Type, and rest is the text
// left after the parse.
struct DefineCase {
    const char* text;
    int command;  // 0: no command
    int form;
    const char* rest;
};

void PrintTo(const DefineCase& c, std::ostream* out) { *out << Printable(c.text); }

class DefineParse : public testing::TestWithParam<DefineCase> {};

TEST_P(DefineParse, ChoosesTheFormOfTheValue)
{
    const DefineCase& c = GetParam();
    ScriptText text(c.text);
    Command command;
    bool ok = text.Parse(command);
    ASSERT_EQ(ok, c.command != 0) << c.text;
    // Rest is checked before the early return, so a failing case must leave the whole text
    // unconsumed.
    EXPECT_EQ(text.Rest(), c.rest) << c.text;
    if (!ok) return;
    ASSERT_EQ(command.Type, c.command) << c.text;
    auto* define = static_cast<Command::Define*>(command.Untyped);
    EXPECT_STREQ(define->VariableName->CharP, "A");
    EXPECT_EQ(define->Type, c.form) << c.text;
}

// Per these cases, a lone name at the end of the text, or before a line feed or a comment, is kept
// as a name. A name followed by an operator with no blank gives the number form. "B +1" also gives
// the number form but stops before " +1". "RANDOM 6" is kept as the name RANDOM, leaving " 6".
// DEFINE with no value, an unclosed quote, or no blank after DEFINE fails.
INSTANTIATE_TEST_SUITE_P(
    Table, DefineParse,
    testing::Values(
        DefineCase{"DEFINE A B", Command::Define_Command, Command::Define::Letters_Define, ""},
        DefineCase{"DEFINE A B\nQUITGAME", Command::Define_Command, Command::Define::Letters_Define, "\nQUITGAME"},
        DefineCase{"DEFINE A B // a comment", Command::Define_Command, Command::Define::Letters_Define,
                   " // a comment"},
        DefineCase{"DEFINE A B+1", Command::Define_Command, Command::Define::Number_Define, ""},
        DefineCase{"DEFINE A B +1", Command::Define_Command, Command::Define::Number_Define, " +1"},
        DefineCase{"DEFINE A 5", Command::Define_Command, Command::Define::Number_Define, ""},
        DefineCase{"DEFINE A -5", Command::Define_Command, Command::Define::Number_Define, ""},
        DefineCase{"DEFINE A \"some text\"", Command::Define_Command, Command::Define::String_Define, ""},
        DefineCase{"DEFINE A RANDOM 6", Command::Define_Command, Command::Define::Letters_Define, " 6"},
        DefineCase{"TEMPDEFINE A Info", Command::Temporary_Define_Command, Command::Define::Letters_Define, ""},
        DefineCase{"TEMPDEFINE A 2*3+4", Command::Temporary_Define_Command, Command::Define::Number_Define, ""},
        DefineCase{"TEMPDEFINE A \"x\"", Command::Temporary_Define_Command, Command::Define::String_Define, ""},
        DefineCase{"DEFINE A", 0, 0, "DEFINE A"}, DefineCase{"DEFINE A \"open", 0, 0, "DEFINE A \"open"},
        DefineCase{"DEFINEA 5", 0, 0, "DEFINEA 5"}),
    [](const testing::TestParamInfo<DefineCase>& info) { return CaseName(info.param.text); });

// The same Command is parsed twice. The second parse must replace the Letters node with a Number
// node, which the accessors then return.
TEST(GemCommands, DefineValueNodes)
{
    ScriptText text("DEFINE A B");
    Command command;
    ASSERT_TRUE(text.Parse(command));
    auto* define = static_cast<Command::Define*>(command.Untyped);
    EXPECT_STREQ(define->GetLetters()->CharP, "B");

    ScriptText number("DEFINE SCORE SCORE+10");
    ASSERT_TRUE(number.Parse(command));
    define = static_cast<Command::Define*>(command.Untyped);
    EXPECT_EQ(define->GetNumber()->Type, G::Number::Operation_Number);
}

// A null lines means SAY must fail. Otherwise lines is the expected text between the BEGIN line
// and END, with each kept line ending in its line feed.
struct SayCase {
    const char* text;
    const char* lines;  // null: SAY fails
    const char* rest;
};

void PrintTo(const SayCase& c, std::ostream* out) { *out << Printable(c.text); }

class SayParse : public testing::TestWithParam<SayCase> {};

TEST_P(SayParse, TakesTheLinesUpToEnd)
{
    const SayCase& c = GetParam();
    ScriptText text(c.text);
    Command command;
    bool ok = text.Parse(command);
    // A failed SAY consumes nothing, even when it has read a long way looking for END.
    if (c.lines == nullptr) {
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(text.Consumed(), 0u) << c.text;
        return;
    }
    ASSERT_TRUE(ok) << c.text;
    ASSERT_EQ(command.Type, Command::Say_Command);
    EXPECT_STREQ(static_cast<Command::Say*>(command.Untyped)->Lines, c.lines) << c.text;
    EXPECT_EQ(text.Rest(), c.rest) << c.text;
}

// Words after BEGIN on its own line are dropped. END may be indented, and letters after it stay
// unconsumed ("ENDING" leaves "ING"). Quotes and slashes inside the lines are kept verbatim. END
// must be upper-case, so "End" never closes the text. Text that ends before END fails. BEGIN is
// required right after SAY.
INSTANTIATE_TEST_SUITE_P(
    Table, SayParse,
    testing::Values(SayCase{"SAY BEGIN\nHello\nWorld\nEND", "Hello\nWorld\n", ""},
                    SayCase{"SAY BEGIN\nEND\nQUITGAME", "", "\nQUITGAME"},
                    SayCase{"SAY BEGIN ignored here\nHi there\n   END", "Hi there\n", ""},
                    SayCase{"SAY\nBEGIN\n  spaced  \n\tEND X", "  spaced  \n", " X"},
                    SayCase{"SAY BEGIN\nHELLO\nENDING", "HELLO\n", "ING"},
                    SayCase{"SAY BEGIN\n\"quotes\" // and slashes\nEND", "\"quotes\" // and slashes\n", ""},
                    // An E or EN that does not go on skips the character after it.
                    SayCase{"SAY BEGIN\nTHEEND\nEND", "THEEND\n", ""},
                    SayCase{"SAY BEGIN\nMy FRIEND\nEND", nullptr, nullptr},
                    SayCase{"SAY BEGIN\nHello\nEnd", nullptr, nullptr}, SayCase{"SAY BEGIN\nHello", nullptr, nullptr},
                    SayCase{"SAY BEGIN\nHello E", nullptr, nullptr}, SayCase{"SAY BEGIN\nHello EN", nullptr, nullptr},
                    // The script ends on the BEGIN line: no reading past the end.
                    SayCase{"SAY BEGIN", nullptr, nullptr}, SayCase{"SAY BEGIN trailing words", nullptr, nullptr},
                    SayCase{"SAYBEGIN\nHi\nEND", nullptr, nullptr}, SayCase{"SAY Hi\nEND", nullptr, nullptr}),
    [](const testing::TestParamInfo<SayCase>& info) { return CaseName(info.param.text); });

// The SAY's own END must close only the SAY, so the outer block still reaches ADDINVENTORY and its
// own END.
TEST(GemCommands, ASayBlockSitsInAStatementList)
{
    ScriptText text("BEGIN\nSAY BEGIN\nYou found the key.\nEND\nADDINVENTORY key\nEND");
    G::Statement_Block block;
    ASSERT_TRUE(text.Parse(block));
    EXPECT_EQ(text.Consumed(), text.Size());
    const G::Statement_List* list = block.GetStatementList();
    auto* say = static_cast<Command::Say*>(list->Contents->GetCommand()->Untyped);
    EXPECT_STREQ(say->Lines, "You found the key.\n");
    EXPECT_EQ(list->Next->Contents->GetCommand()->Type, Command::Add_Inventory_Command);
}

// One Command is reused for three parses. A successful parse replaces the SAY node, and a failed
// one leaves no node at all, not the earlier CREATEOBJ.
TEST(GemCommands, ReparsingANodeReplacesWhatItHeld)
{
    Command command;
    ScriptText first("SAY BEGIN\nOne\nEND");
    ASSERT_TRUE(first.Parse(command));
    ScriptText second("CREATEOBJ key 1 2 3");
    ASSERT_TRUE(second.Parse(command));
    EXPECT_EQ(command.Type, Command::Create_Object_Command);
    ScriptText third("CREATEOBJ key 1 2");
    EXPECT_FALSE(third.Parse(command));
    EXPECT_EQ(command.Untyped, nullptr);
}

}  // namespace
