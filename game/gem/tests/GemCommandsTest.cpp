#include "game/gem/GemCommands.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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
    static_assert(sizeof(EveryCommand) / sizeof(EveryCommand[0]) == 64);
    std::string script = "BEGIN\n";
    for (const char* line : EveryCommand)
        script += std::string(line) + "\n";
    script += "END";

    ScriptText text(script);
    G::Statement_Block block;
    ASSERT_TRUE(text.Parse(block));
    EXPECT_EQ(text.Consumed(), text.Size());

    std::vector<int> types;
    for (const G::Statement_List* list = block.GetStatementList(); list != nullptr; list = list->Next) {
        ASSERT_EQ(list->Contents->Type, G::Statement::Command_Statement);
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
        ScriptText text(std::string(EveryCommand[i]) + " ~");
        Command command;
        ASSERT_TRUE(text.Parse(command)) << EveryCommand[i];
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
    EXPECT_FALSE(text.Parse(command));
    EXPECT_EQ(command.Type, Command::Other_Command);
    EXPECT_EQ(command.Untyped, nullptr);
    EXPECT_EQ(text.Consumed(), 0u);
}

struct CommandCase {
    const char* text;
    int type;  // 0: no command
    std::size_t consumed;
};

void PrintTo(const CommandCase& c, std::ostream* out)
{
    *out << Printable(c.text);
}

class CommandParse : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandParse, MatchesOrLeavesTheCursor)
{
    const CommandCase& c = GetParam();
    ScriptText text(c.text);
    Command command;
    bool ok = text.Parse(command);
    EXPECT_EQ(ok, c.type != 0) << c.text;
    if (ok)
        EXPECT_EQ(command.Type, c.type) << c.text;
    else
        EXPECT_EQ(command.Untyped, nullptr) << c.text;
    EXPECT_EQ(text.Consumed(), c.consumed) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandParse, testing::Values(
    CommandCase{"CHATOFF", 8, 7},
    CommandCase{"CHATON 1 2 3 4", 7, 14},
    CommandCase{"CHATONX", 0, 0},  // CHATON needs its four numbers
    CommandCase{"CHATOFFX", 8, 7},
    CommandCase{"QUITGAMEX", 41, 8},
    CommandCase{"quitgame", 0, 0},
    CommandCase{"ALLOWPICKUP key", 0, 0},
    CommandCase{"ALLOWPICKUPkey 1", 0, 0},
    CommandCase{"ALLOWPICKUP key 1", 2, 17},
    CommandCase{"ALLOWPICKUP\tkey // why\n1", 2, 24},
    CommandCase{"ALLOWPICKUP 1 1", 0, 0},
    CommandCase{"MAKEFOGPULSE 1 2 3 4 5 6 7 8 9 10 11 12", 0, 0},
    CommandCase{"MAKEFOGPULSE 1 2 3 4 5 6 7 8 9 10 11 12 13 14", 27, 42},
    CommandCase{"MAKETEXTUREPULSE \"w\" 1 2 3", 26, 26},
    CommandCase{"PLAYSOUND bell", 38, 14},
    CommandCase{"PLAY2DSOUND bell", 35, 16},
    CommandCase{"SHOWPICT \"map.pix 1 2", 0, 0},
    CommandCase{"SHOWPICT name 1 2", 53, 17},
    CommandCase{"CDMUSIC LOOPY 3", 0, 0},
    CommandCase{"CDMUSIC STOP 3", 4, 14},
    CommandCase{"WAIT A*2", 64, 8},
    CommandCase{"WAIT A *2", 64, 6},
    CommandCase{"UNDEFINE 5", 0, 0},
    CommandCase{"SETBEASTDATA Dog rex SPEED RANDOM 5", 49, 35},
    CommandCase{"", 0, 0}));

TEST(GemCommands, LoopTypes)
{
    struct Case {
        const char* word;
        int type;
    } cases[] = {
        {"LOOP", 1}, {"PLAY", 2}, {"PING", 3}, {"PONG", 4}, {"PINGPONG", 5}, {"PINGPONGONCE", 6},
        {"PAUSE", 7}, {"RESUME", 8}, {"STOP", 9}, {"FORWARD", 10}, {"BACKWARD", 11},
    };
    for (const Case& c : cases) {
        ScriptText text(std::string("PLAYANIMATION ") + c.word + " d a");
        Command command;
        ASSERT_TRUE(text.Parse(command)) << c.word;
        ASSERT_EQ(command.Type, Command::Play_Animation_Command);
        auto* play = static_cast<Command::Play_Animation*>(command.Untyped);
        EXPECT_EQ(play->LoopType->Type, c.type) << c.word;
        EXPECT_STREQ(play->DeviceName->CharP, "d");
        EXPECT_STREQ(play->ActionName->CharP, "a");
    }
    Command::Load_Type load;
    EXPECT_EQ(load.Type, Command::Load_Type::New);
}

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
    EXPECT_EQ(beast->ZPos->Type, G::Number::Operation_Number);
    EXPECT_STREQ(beast->AnimFile->GetCharacters()->CharP, "dog.3da");
    EXPECT_EQ(beast->ModelFile->Type, G::String::Variable_String);
    EXPECT_STREQ(beast->PathName->GetLetters()->CharP, "path");
    EXPECT_STREQ(beast->Style->GetCharacters()->CharP, "wander");

    ScriptText fog("MAKEFOGPULSE 1 2 3 4 5 6 7 8 9 10 11 12 13");
    Command pulse;
    ASSERT_TRUE(fog.Parse(pulse));
    auto* fogPulse = static_cast<Command::Make_Fog_Pulse*>(pulse.Untyped);
    EXPECT_EQ(fogPulse->R1->Float, 1.0f);
    EXPECT_EQ(fogPulse->Peak->Float, 11.0f);
    EXPECT_EQ(fogPulse->End->Float, 12.0f);
    EXPECT_EQ(fogPulse->How_Often->Float, 13.0f);
}

struct DefineCase {
    const char* text;
    int command;  // 15 DEFINE, 57 TEMPDEFINE, 0 none
    int form;     // 1 copy, 2 number, 3 text
    const char* rest;
};

void PrintTo(const DefineCase& c, std::ostream* out)
{
    *out << Printable(c.text);
}

class DefineParse : public testing::TestWithParam<DefineCase> {};

TEST_P(DefineParse, ChoosesTheFormOfTheValue)
{
    const DefineCase& c = GetParam();
    ScriptText text(c.text);
    Command command;
    bool ok = text.Parse(command);
    ASSERT_EQ(ok, c.command != 0) << c.text;
    EXPECT_EQ(text.Rest(), c.rest) << c.text;
    if (!ok)
        return;
    ASSERT_EQ(command.Type, c.command) << c.text;
    auto* define = static_cast<Command::Define*>(command.Untyped);
    EXPECT_STREQ(define->VariableName->CharP, "A");
    EXPECT_EQ(define->Type, c.form) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, DefineParse, testing::Values(
    DefineCase{"DEFINE A B", 15, 1, ""},
    DefineCase{"DEFINE A B\nQUITGAME", 15, 1, "\nQUITGAME"},
    DefineCase{"DEFINE A B // a comment", 15, 1, " // a comment"},
    DefineCase{"DEFINE A B+1", 15, 2, ""},
    DefineCase{"DEFINE A B +1", 15, 2, " +1"},
    DefineCase{"DEFINE A 5", 15, 2, ""},
    DefineCase{"DEFINE A -5", 15, 2, ""},
    DefineCase{"DEFINE A \"some text\"", 15, 3, ""},
    DefineCase{"DEFINE A RANDOM 6", 15, 1, " 6"},
    DefineCase{"TEMPDEFINE A Info", 57, 1, ""},
    DefineCase{"TEMPDEFINE A 2*3+4", 57, 2, ""},
    DefineCase{"TEMPDEFINE A \"x\"", 57, 3, ""},
    DefineCase{"DEFINE A", 0, 0, "DEFINE A"},
    DefineCase{"DEFINE A \"open", 0, 0, "DEFINE A \"open"},
    DefineCase{"DEFINEA 5", 0, 0, "DEFINEA 5"}));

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

struct SayCase {
    const char* text;
    const char* lines;  // null: SAY fails
    const char* rest;
};

void PrintTo(const SayCase& c, std::ostream* out)
{
    *out << Printable(c.text);
}

class SayParse : public testing::TestWithParam<SayCase> {};

TEST_P(SayParse, TakesTheLinesUpToEnd)
{
    const SayCase& c = GetParam();
    ScriptText text(c.text);
    Command command;
    bool ok = text.Parse(command);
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

INSTANTIATE_TEST_SUITE_P(Table, SayParse, testing::Values(
    SayCase{"SAY BEGIN\nHello\nWorld\nEND", "Hello\nWorld\n", ""},
    SayCase{"SAY BEGIN\nEND\nQUITGAME", "", "\nQUITGAME"},
    SayCase{"SAY BEGIN ignored here\nHi there\n   END", "Hi there\n", ""},
    SayCase{"SAY\nBEGIN\n  spaced  \n\tEND X", "  spaced  \n", " X"},
    SayCase{"SAY BEGIN\nHELLO\nENDING", "HELLO\n", "ING"},
    SayCase{"SAY BEGIN\n\"quotes\" // and slashes\nEND", "\"quotes\" // and slashes\n", ""},
    // An E or EN that does not go on skips the character after it.
    SayCase{"SAY BEGIN\nTHEEND\nEND", "THEEND\n", ""},
    SayCase{"SAY BEGIN\nMy FRIEND\nEND", nullptr, nullptr},
    SayCase{"SAY BEGIN\nHello\nEnd", nullptr, nullptr},
    SayCase{"SAY BEGIN\nHello", nullptr, nullptr},
    SayCase{"SAY BEGIN\nHello E", nullptr, nullptr},
    SayCase{"SAY BEGIN\nHello EN", nullptr, nullptr},
    // The script ends on the BEGIN line: no reading past the end.
    SayCase{"SAY BEGIN", nullptr, nullptr},
    SayCase{"SAY BEGIN trailing words", nullptr, nullptr},
    SayCase{"SAYBEGIN\nHi\nEND", nullptr, nullptr},
    SayCase{"SAY Hi\nEND", nullptr, nullptr}));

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
