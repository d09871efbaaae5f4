#include "game/base/GameLevel.h"
#include "game/base/LevelStateStore.h"
#include "game/base/PlayerPlace.h"
#include "game/gem/GemLevelLoad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/math/KrVector.h"
#include "game/base/QVstartMap.h"
#include "game/gem/GemInterpreter.h"
#include "game/gem/GemScriptFile.h"
#include "game/gem/GemUpdate.h"
#include "game/gem/tests/ScriptFiles.h"

namespace {

using Letters = GEM::Grammar::Letters;

class Engine : public GEM {
public:
    using GEM::GlobalTraps;
    using GEM::LocalTraps;
    using GEM::RangePollList;
    using GEM::ScheduleList;
    using GEM::TextData;

    void Pass() { Update(this); }
    const Variable* Find(const char* name) { return GetVariable(Letters(name)); }
    float Number(const char* name)
    {
        const Variable* variable = Find(name);
        if (variable == nullptr || variable->Type != Variable::Float_Variable) return -1.0f;
        return variable->Float;
    }
    std::string Text(const char* name)
    {
        const Variable* variable = Find(name);
        if (variable == nullptr || variable->Type != Variable::Characters_Variable) return "(not a text)";
        return variable->Text != nullptr ? variable->Text->CharP : "(absent)";
    }
    std::string Schedule()
    {
        std::string list;
        for (LCell<MiniSMPT*>* cell = ScheduleList.GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
            list += std::string(cell->GetItem()->EventCharacters.CharP) + ":" +
                    std::to_string(cell->GetItem()->FramesToCompletion) + " ";
        return list;
    }
};

// What the engine asks of the game, journalled with what the engine holds
// at that moment.
struct Game {
    static inline std::vector<std::string> journal;
    static inline Engine* engine = nullptr;

    static std::string Traps()
    {
        return " (global " + std::to_string(engine->GlobalTraps.GetEntryList().GetSize()) + ", local " +
               std::to_string(engine->LocalTraps.GetEntryList().GetSize()) + ")";
    }
    static void Start(int level) { journal.push_back("start level " + std::to_string(level) + Traps()); }
    static int Current() { return GameLevel::Current(); }
    static void ResetObjects() { journal.push_back("reset objects"); }
    static void ClearCreatures() { journal.push_back("clear creatures"); }
    static void Store() { journal.push_back("store level" + Traps()); }
    static void Restore() { journal.push_back("restore level" + Traps()); }
    // As the shell does: its variables, then LOADING with the global traps
    // alone.
    static void ShellVariables()
    {
        journal.push_back("shell variables" + Traps());
        engine->SetVariable(GEM::Global, "SCREENTYPE", "headless");
        engine->Loading();
    }
    static void PlayerVariables() { journal.push_back("player variables"); }

    static GEM::GameServices Services()
    {
        GEM::GameServices services;
        services.startGameLevel = &Start;
        services.resetGameObjects = &ResetObjects;
        services.clearCreatureStore = &ClearCreatures;
        services.storeLevelState = &Store;
        services.restoreLevelState = &Restore;
        services.initShellVariables = &ShellVariables;
        services.initPlayerVariables = &PlayerVariables;
        return services;
    }
};

class GemLevelLoad : public ScriptFiles {
protected:
    void SetUp() override
    {
        ScriptFiles::SetUp();
        QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
        const char* rows[] = {"cave.map", "hall.map", "crypt.map"};
        for (int i = 0; i < 3; ++i)
            std::strcpy(table->mapFiles[i], rows[i]);
        table->numMapFiles = 3;
        for (const char* row : rows)
            Write(row, "");
        Write("StartUp.GEM",
              "WHEN LOADING DEFINE Boot Boot+1\n"
              "WHEN PICKUP key BEGIN LOADLEVEL hall DEFINE After 1 END\n"
              "WHEN PICKUP stone BEGIN LOADLEVEL nowhere DEFINE After 1 END\n");
        Write("cave.GEM",
              "WHEN LOADING BEGIN TEMPDEFINE InCave 1 SCHEDULE \"drip\" 1 PASSDOWN END\n"
              "WHEN ENTERRANGE well 5 DEFINE Wet 1\n");
        Write("hall.GEM",
              "WHEN LOADING TEMPDEFINE InHall 1\n"
              "WHEN PICKUP door LOADLEVEL CAVE\n");
        Game::journal.clear();
        Game::engine = &engine;
        GameLevel::Set(0);
        GEM::GameServices services = Game::Services();
        GEM::SetGameServices(&services);
    }
    void TearDown() override
    {
        GEM::SetGameServices(nullptr);
        GameLevel::Set(GameLevel::First);
        PlayerPlace::Track(nullptr);
        Game::engine = nullptr;
        StartMap.Release();
        ScriptFiles::TearDown();
    }

    Engine engine;
};

using Journal = std::vector<std::string>;

TEST_F(GemLevelLoad, ScriptFilesAreNamedAfterTheMapFile)
{
    struct Case {
        const char* map;
        const char* script;
    } cases[] = {
        {"cave.map", "cave.GEM"}, {"a.b.map", "a.GEM"}, {"tower", "tower.GEM"}, {".map", ".GEM"}, {"", ".GEM"}};
    for (const Case& c : cases)
        EXPECT_EQ(GemLevelScriptName(c.map), c.script) << c.map;
}

// A new game: everything goes, "StartUp.GEM" is read again, the shell's and
// the player's variables are set, the level is started with no level traps,
// and then the level's file is read and LOADING raised.
TEST_F(GemLevelLoad, ANewGameResetsReadsStartUpAgainAndLoadsTheLevelScriptAfterTheLevel)
{
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "hall.GEM"));
    engine.SetVariable(GEM::Global, "Old", 1.0f);
    engine.SetVariable(GEM::Local, "Here", 1.0f);
    engine.SlipSchedule("pending", 10);
    engine.SlipSay("on screen");
    GameLevel::Set(2);
    gameDeviceStore.Put("door open");
    engine.Load_Level_By_Number(1, GEM::LoadNew);
    // Both stores are emptied: a level of the earlier game entered again
    // by a later LOADLEVEL finds neither its devices nor its creatures.
    EXPECT_EQ(gameDeviceStore.Count(), 0u);
    EXPECT_EQ(Game::journal, (Journal{"clear creatures", "reset objects", "shell variables (global 3, local 0)",
                                      "player variables", "start level 1 (global 3, local 0)"}));
    EXPECT_EQ(engine.LocalTraps.GetEntryList().GetSize(), 2u);
    EXPECT_EQ(engine.Number("InCave"), 1.0f);
    // LOADING twice: once with only the global traps, once passed down.
    EXPECT_EQ(engine.Number("Boot"), 2.0f);
    EXPECT_EQ(engine.Text("SCREENTYPE"), "headless");
    EXPECT_EQ(engine.Find("Old"), nullptr);
    EXPECT_EQ(engine.Find("Here"), nullptr);
    // The text's removal was a scheduled entry too; the level's LOADING made
    // one.
    EXPECT_EQ(engine.Schedule(), "drip:15 ");
    EXPECT_EQ(engine.RangePollList.GetSize(), 1u);
    EXPECT_TRUE(warnings.empty());
}

// A level the game cannot load (its map file does not open) is not
// loaded at all, new game or level change: nothing of the running game is
// cleared, no level is started, the trap that asked goes on, and one
// warning names the file each time.
TEST_F(GemLevelLoad, ALevelThatCannotLoadLeavesTheGameWhereItWas)
{
    engine.Load_Level_By_Number(1, GEM::LoadNew);
    Remove("hall.map");
    engine.SetVariable(GEM::Global, "Kept", 7.0f);
    engine.SetVariable(GEM::Local, "Here", 1.0f);
    Game::journal.clear();
    warnings.clear();
    EXPECT_FALSE(engine.Load_Level_By_Number(2, GEM::LoadNew));
    engine.Pickup("key");
    EXPECT_EQ(warnings, (std::vector<std::string>(2, "Warning: Error opening Map file hall.map.")));
    EXPECT_EQ(Game::journal, Journal{});
    EXPECT_EQ(engine.Number("Kept"), 7.0f);
    EXPECT_EQ(engine.Number("Here"), 1.0f);
    EXPECT_EQ(engine.Number("InCave"), 1.0f);
    EXPECT_EQ(engine.LocalTraps.GetEntryList().GetSize(), 2u);
    EXPECT_EQ(engine.Number("After"), 1.0f) << "the trap goes on";
    Write("hall.map", "");
    EXPECT_TRUE(engine.Load_Level_By_Number(2, GEM::LoadNew));
    EXPECT_EQ(engine.Number("InHall"), 1.0f);
}

// A level change from a script stores the level it leaves, keeps the global
// state (the changed "StartUp.GEM" is not read), and ends the trap.
TEST_F(GemLevelLoad, ALevelChangeFromAScriptKeepsTheGlobalState)
{
    engine.Load_Level_By_Number(1, GEM::LoadNew);
    Write("StartUp.GEM", "WHEN LOADING DEFINE Reread 1\n");
    engine.SetVariable(GEM::Global, "Kept", 7.0f);
    engine.SetVariable(GEM::Local, "Here", 1.0f);
    engine.SlipSchedule("pending", 10);
    Game::journal.clear();
    engine.Pickup("key");
    EXPECT_EQ(Game::journal, (Journal{"store level (global 3, local 2)", "start level 2 (global 3, local 0)",
                                      "restore level (global 3, local 2)"}));
    EXPECT_EQ(engine.Find("After"), nullptr) << "the trap goes no further";
    EXPECT_EQ(engine.Number("Kept"), 7.0f);
    EXPECT_EQ(engine.Find("Here"), nullptr);
    EXPECT_EQ(engine.Find("InCave"), nullptr);
    EXPECT_EQ(engine.Number("InHall"), 1.0f);
    EXPECT_EQ(engine.Find("Reread"), nullptr);
    EXPECT_EQ(engine.Number("Boot"), 2.0f) << "the hall's LOADING hides the global one";
    EXPECT_EQ(engine.Schedule(), "drip:15 pending:150 ");
    EXPECT_TRUE(engine.RangePollList.IsEmpty());

    // And back, by a name in another case.
    Game::journal.clear();
    engine.Pickup("door");
    EXPECT_EQ(Game::journal, (Journal{"store level (global 3, local 2)", "start level 1 (global 3, local 0)",
                                      "restore level (global 3, local 2)"}));
    EXPECT_EQ(engine.Number("InCave"), 1.0f);
    EXPECT_EQ(engine.Number("Boot"), 3.0f);
    EXPECT_EQ(engine.RangePollList.GetSize(), 1u);
}

TEST_F(GemLevelLoad, ANameOutsideTheTableLetsTheTrapGoOn)
{
    engine.Load_Level_By_Number(1, GEM::LoadNew);
    Game::journal.clear();
    engine.Pickup("stone");
    EXPECT_TRUE(Game::journal.empty());
    EXPECT_EQ(engine.Number("After"), 1.0f);
}

// Level numbers index the level table: anything outside it changes nothing.
TEST_F(GemLevelLoad, ALevelOutsideTheTableIsRefused)
{
    engine.SetVariable(GEM::Global, "Kept", 7.0f);
    for (int level : {0, -1, 4, 255, 256, 100000}) {
        for (int type : {GEM::LoadNew, GEM::LoadContinue}) {
            engine.Load_Level_By_Number(level, type);
            EXPECT_TRUE(Game::journal.empty()) << level;
            EXPECT_EQ(engine.Number("Kept"), 7.0f) << level;
        }
    }
}

// Levels whose LOADING traps load one another stop after a few loads
// instead of exhausting the stack; the trap that was refused goes on.
TEST_F(GemLevelLoad, LevelsLoadingEachOtherStop)
{
    Write("cave.GEM", "WHEN LOADING BEGIN LOADLEVEL hall DEFINE Refused Refused+1 END\n");
    Write("hall.GEM", "WHEN LOADING BEGIN LOADLEVEL cave DEFINE Refused Refused+1 END\n");
    EXPECT_TRUE(engine.Load_Level_By_Number(1, GEM::LoadNew));
    int starts = 0;
    for (const std::string& line : Game::journal)
        starts += line.rfind("start level", 0) == 0 ? 1 : 0;
    EXPECT_EQ(starts, GEM::MaxNestedLevelLoads);
    EXPECT_EQ(engine.Number("Refused"), 1.0f);
}

// A level without a script runs without level traps; the reader has said so.
TEST_F(GemLevelLoad, AMissingLevelScriptLeavesTheLevelWithoutLocalTraps)
{
    engine.Load_Level_By_Number(3, 7);  // any type but 2 is a new game
    EXPECT_EQ(Game::journal.back(), "start level 3 (global 3, local 0)");
    EXPECT_TRUE(engine.LocalTraps.GetEntryList().IsEmpty());
    EXPECT_EQ(engine.Number("Boot"), 2.0f);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("No Gem File for this level."), std::string::npos) << warnings[0];
}

KrVector3 playerAt{0.0f, 0.0f, 0.0f};

bool Well(int index, const char** name, KrVector3* position)
{
    if (index > 1) return false;
    *name = "well";
    *position = KrVector3{static_cast<float>(index), 0.0f, 0.0f};
    return true;
}

// A range trap that changes level ends the pass: the polls it removed are
// not touched, and the new level's polls start outside.
TEST_F(GemLevelLoad, ARangeTrapThatChangesLevelEndsThePass)
{
    Write("cave.GEM", "WHEN ENTERRANGE well 5 BEGIN DEFINE Wet Wet+1 LOADLEVEL hall END\n");
    Write("hall.GEM", "WHEN ENTERRANGE well 5 DEFINE HallWet HallWet+1\n");
    GEM::GameServices services = Game::Services();
    services.gameObjectAt = &Well;
    GEM::SetGameServices(&services);
    PlayerPlace::Track(&playerAt);
    engine.Load_Level_By_Number(1, GEM::LoadNew);
    GEM::Update(&engine);
    EXPECT_EQ(engine.Number("Wet"), 1.0f) << "the second well is not polled after the change";
    EXPECT_EQ(engine.Find("HallWet"), nullptr);
    GEM::Update(&engine);
    EXPECT_EQ(engine.Number("HallWet"), 1.0f) << "the new poll enters once: both wells share its flag";
    EXPECT_EQ(engine.Number("Wet"), 1.0f);
}

// The level's one device in the fake game: shut when its level starts,
// stored and put back through the device store as the game does.
struct Door {
    static inline std::string state;
    static void Start(int level)
    {
        Game::Start(level);
        state = "shut";
    }
    static void Store()
    {
        Game::Store();
        gameDeviceStore.Put(state.c_str());
    }
    static void Restore()
    {
        Game::Restore();
        const std::unique_ptr<Word> text(gameDeviceStore.Get());
        if (text != nullptr && !text->IsNull()) state = static_cast<const char*>(*text);
    }
    static GEM::GameServices Services()
    {
        GEM::GameServices services = Game::Services();
        services.startGameLevel = &Start;
        services.storeLevelState = &Store;
        services.restoreLevelState = &Restore;
        return services;
    }
};

// A LOADLEVEL inside a LOADING: the level whose LOADING runs is half built
// (its door shut again), so the load it makes stores nothing of it; the
// level entered comes back from its store once, as the player left it.
// Loaded again by its own LOADING, the level the player left keeps its
// open door; loading another level, the half-built one leaves its store
// as it was.
TEST_F(GemLevelLoad, ALoadMadeByALoadingStoresNothingOfTheHalfBuiltLevel)
{
    struct Case {
        const char* name;
        const char* hallScript;
        std::string doorAfter;
        Journal journal;
    } cases[] = {
        {"hall loads itself",
         "WHEN LOADING BEGIN IF STEP = 1 BEGIN DEFINE STEP 2 LOADLEVEL hall END END\n"
         "WHEN PICKUP door BEGIN DEFINE STEP 1 LOADLEVEL hall END\n",
         "hall open",
         {"store level (global 3, local 2)", "start level 2 (global 3, local 0)", "start level 2 (global 3, local 0)",
          "restore level (global 3, local 2)"}},
        {"hall loads the cave",
         "WHEN LOADING BEGIN IF STEP = 1 BEGIN DEFINE STEP 2 LOADLEVEL cave END END\n"
         "WHEN PICKUP door BEGIN DEFINE STEP 1 LOADLEVEL hall END\n",
         "cave open",
         {"store level (global 3, local 2)", "start level 2 (global 3, local 0)", "start level 1 (global 3, local 0)",
          "restore level (global 3, local 2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("hall.GEM", c.hallScript);
        GEM::GameServices services = Door::Services();
        GEM::SetGameServices(&services);
        ASSERT_TRUE(engine.Load_Level_By_Number(1, GEM::LoadNew));
        // The player opens the cave's door and goes to the hall.
        Door::state = "cave open";
        ASSERT_TRUE(engine.Load_Level_By_Number(2, GEM::LoadContinue));
        EXPECT_EQ(Door::state, "shut");
        Door::state = "hall open";
        Game::journal.clear();
        engine.Pickup("door");
        EXPECT_EQ(engine.Number("STEP"), 2.0f);
        EXPECT_EQ(Door::state, c.doorAfter);
        EXPECT_EQ(Game::journal, c.journal);
        // Each level's store as the player left it.
        std::ostringstream stores;
        gameDeviceStore.Write(stores);
        EXPECT_EQ(stores.str(), "O 1 'cave open' O 2 'hall open' X");
    }
}

void ResetEngine() { Game::engine->Destroy(); }

// A trap that resets the engine while the scheduled entries are walked
// (here through a level change the game answers with a reset): the walk
// ends and touches nothing freed.
TEST_F(GemLevelLoad, AResetDuringTheScheduledWalkEndsIt)
{
    Write("cave.GEM",
          "WHEN SCHEDULED \"first\" BEGIN DEFINE First 1 LOADLEVEL hall END\n"
          "WHEN SCHEDULED \"second\" DEFINE Second 1\n");
    engine.Load_Level_By_Number(1, GEM::LoadNew);
    GEM::GameServices services = Game::Services();
    services.storeLevelState = &ResetEngine;
    GEM::SetGameServices(&services);
    engine.SlipSchedule("first", 0);
    engine.SlipSchedule("second", 0);
    engine.SlipSchedule("third", 0);
    GEM::Update(&engine);
    EXPECT_EQ(engine.Find("Second"), nullptr);
    EXPECT_EQ(engine.Schedule(), "");
    EXPECT_EQ(engine.Number("InHall"), 1.0f);
}

// The save text

std::string Save(GEM& gem)
{
    std::ostringstream out;
    gem.SerializeTo(out);
    return out.str();
}

TEST_F(GemLevelLoad, TheScriptStateIsSavedAsText)
{
    GEM::SetGameServices(nullptr);
    GameLevel::Set(0);
    Engine saved;
    saved.SetVariable(GEM::Local, "N", 3.0f);
    saved.SetVariable(GEM::Global, "DOORSTATE", "open");
    saved.SlipSchedule("DOORTIMER", 3);
    EXPECT_EQ(Save(saved), "<none> O N # 3 X O DOORSTATE W \"open\" X O 45 \"DOORTIMER\" X XX");
    GEM::GameServices services = Game::Services();
    GEM::SetGameServices(&services);
    GameLevel::Set(1);
    EXPECT_EQ(Save(saved), "cave O N # 3 X O DOORSTATE W \"open\" X O 45 \"DOORTIMER\" X XX");
    GameLevel::Set(2);
    EXPECT_EQ(Save(saved).substr(0, 7), "hall O ");
    EXPECT_TRUE(Game::journal.empty());
}

// Reading a save starts its level as a new game (both LOADING events run)
// and then puts the variables and entries back over what the traps set.
TEST_F(GemLevelLoad, ASavedStateReadsBackIntoItsLevel)
{
    GameLevel::Set(1);
    Engine saved;
    saved.SetVariable(GEM::Local, "InCave", 5.0f);
    saved.SetVariable(GEM::Global, "Boot", 9.0f);
    saved.SetVariable(GEM::Global, "DOORSTATE", "open");
    saved.SlipSchedule("DOORTIMER", 3);
    const std::string text = Save(saved);

    std::istringstream in(text);
    EXPECT_TRUE(engine.SerializeFrom(in));
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    EXPECT_EQ(Game::journal.back(), "start level 1 (global 3, local 0)");
    EXPECT_EQ(engine.Number("InCave"), 5.0f);
    EXPECT_EQ(engine.Number("Boot"), 9.0f);
    EXPECT_EQ(engine.Text("DOORSTATE"), "open");
    EXPECT_EQ(engine.Find("SCREENTYPE"), nullptr) << "the saved globals replace all of them";
    EXPECT_EQ(engine.Schedule(), "DOORTIMER:45 ") << "the saved entries replace the LOADING trap's";
    EXPECT_EQ(engine.LocalTraps.GetEntryList().GetSize(), 2u);
    EXPECT_EQ(Save(engine), text);
}

TEST_F(GemLevelLoad, LevelNamesAreMatchedWithoutCaseAndAnUnknownOneLoadsNoLevel)
{
    struct Case {
        const char* name;
        const char* start;
    } cases[] = {{"CAVE", "start level 1 (global 3, local 0)"},
                 {"Hall", "start level 2 (global 3, local 0)"},
                 {"nowhere", nullptr},
                 {"<none>", nullptr}};
    for (const Case& c : cases) {
        Game::journal.clear();
        Engine reader;
        Game::engine = &reader;
        reader.SetVariable(GEM::Global, "Old", 1.0f);
        std::istringstream in(std::string(c.name) + " O L # 1 X O G # 2 X X XX");
        EXPECT_TRUE(reader.SerializeFrom(in)) << c.name;
        if (c.start != nullptr)
            EXPECT_EQ(Game::journal.back(), c.start) << c.name;
        else
            EXPECT_TRUE(Game::journal.empty()) << c.name;
        EXPECT_EQ(reader.Number("L"), 1.0f);
        EXPECT_EQ(reader.Number("G"), 2.0f);
        EXPECT_EQ(reader.Find("Old"), nullptr);
    }
    Game::engine = &engine;
}

// Every value survives: numbers in "%g" form (with infinities and NaN),
// empty texts, absent ones ("<NULL>"), texts with blanks and line ends.
TEST_F(GemLevelLoad, ValuesOfEveryKindReadBack)
{
    GEM::SetGameServices(nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    const float numbers[] = {0.0f, -2.5f, 0.1f, 123456.0f, 1e20f, -1e-7f, inf, -inf};
    Engine saved;
    for (std::size_t i = 0; i < std::size(numbers); ++i)
        saved.SetVariable(GEM::Global, ("N" + std::to_string(i)).c_str(), numbers[i]);
    saved.SetVariable(GEM::Global, "NotANumber", std::nanf(""));
    saved.SetVariable(GEM::Local, "Empty", "");
    saved.SetVariable(GEM::Local, "Lines", "two words\nand a line");
    saved.SetVariable(GEM::Local, Letters("Absent"), GEM::Grammar::Characters(nullptr));
    const std::string text = Save(saved);
    EXPECT_NE(text.find("O Absent W \"<NULL>\" "), std::string::npos) << text;
    EXPECT_NE(text.find("O N2 # 0.100000001 "), std::string::npos) << text;
    EXPECT_NE(text.find("O N3 # 123456 "), std::string::npos) << text;
    EXPECT_NE(text.find("O N4 # 1.00000002e+20 "), std::string::npos) << text;

    Engine reader;
    std::istringstream in(text);
    ASSERT_TRUE(reader.SerializeFrom(in)) << text;
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        const float read = reader.Number(("N" + std::to_string(i)).c_str());
        EXPECT_EQ(read, numbers[i]) << i;
    }
    EXPECT_TRUE(std::isnan(reader.Number("NotANumber")));
    EXPECT_EQ(reader.Text("Empty"), "");
    EXPECT_EQ(reader.Text("Lines"), "two words\nand a line");
    EXPECT_EQ(reader.Text("Absent"), "(absent)");
    EXPECT_EQ(Save(reader), text);
}

// Texts holding quotes, in a text variable and as a scheduled entry's event
// (a text line's removal "WILDDESTTEXT" takes any identifier byte, the quote
// and Ctrl-Z among them), read back as they were, and what follows them too.
TEST_F(GemLevelLoad, TextsHoldingQuotesReadBack)
{
    GEM::SetGameServices(nullptr);
    const char* texts[] = {"WILDDESTTEXT\"", "WILDDESTTEXT\x1a", "WILDDESTTEXT ", "say \"hi\" there", "\"",
                           "\"start",        "<NULL>",           "it's"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Engine saved;
        saved.SetVariable(GEM::Local, "Said", text);
        saved.SetVariable(GEM::Global, "After", 2.0f);
        saved.SlipSchedule(text, 1);
        const std::string written = Save(saved);
        Engine reader;
        std::istringstream in(written);
        ASSERT_TRUE(reader.SerializeFrom(in)) << written;
        EXPECT_EQ(reader.Text("Said"), text);
        EXPECT_EQ(reader.Number("After"), 2.0f);
        EXPECT_EQ(reader.Schedule(), std::string(text) + ":15 ");
        EXPECT_EQ(Save(reader), written);
    }
    // A quote in a bare text is how such a text is written.
    Engine reader;
    std::istringstream in("x O Said W a\"b X X O 3 WILDDESTTEXT\" X XX");
    ASSERT_TRUE(reader.SerializeFrom(in));
    EXPECT_EQ(reader.Text("Said"), "a\"b");
    EXPECT_EQ(reader.Schedule(), "WILDDESTTEXT\":3 ");
}

// Every text line's removal is saved as a quoted word, which every reader
// of the save takes back whole, whatever identifier the line was given
// (the quote, given to every 255th line, made the word bare and the line
// feed broke the save's line): loaded (into a game that still shows the
// line) it is pending still and takes its line off when due, not before.
TEST_F(GemLevelLoad, EveryTextLinesRemovalIsSavedAndTakesItsLineOffWhenDue)
{
    GEM::SetGameServices(nullptr);
    Engine engine;
    engine.TextData.NextDur = 2.0f;
    std::set<int> identifiers;
    for (int line = 0; line < 300; ++line) {
        engine.SlipSay(("line " + std::to_string(line) + "\n").c_str());
        ASSERT_EQ(engine.TextData.Text.GetSize(), 1u);
        const int identifier = static_cast<unsigned char>(engine.TextData.Text.GetHead()->GetItem()->Identifier);
        identifiers.insert(identifier);
        SCOPED_TRACE(identifier);
        engine.Pass();
        const std::string written = Save(engine);
        const std::string quoted = "O " + std::to_string(2 * GEM::TicksPerSecond - 1) + " \"WILDDESTTEXT" +
                                   std::string(1, static_cast<char>(identifier)) + "\" X";
        EXPECT_NE(written.find(quoted), std::string::npos) << written;
        EXPECT_EQ(written.find('\n'), std::string::npos) << written;
        const std::string pending = engine.Schedule();
        std::istringstream in(written);
        ASSERT_TRUE(engine.SerializeFrom(in)) << written;
        EXPECT_EQ(engine.Schedule(), pending) << written;
        EXPECT_EQ(Save(engine), written);
        for (int pass = 2; pass < 2 * GEM::TicksPerSecond; ++pass)
            engine.Pass();
        ASSERT_EQ(engine.TextData.Text.GetSize(), 1u) << written;
        engine.Pass();
        ASSERT_EQ(engine.TextData.Text.GetSize(), 0u) << written;
        ASSERT_EQ(engine.Schedule(), "");
    }
    // Every identifier from 1 to 255 but the three.
    EXPECT_EQ(identifiers.size(), 252u);
    EXPECT_EQ(identifiers.count('"') + identifiers.count('\n') + identifiers.count('\r'), 0u);
}

// Entries come back at the head of the list: each restore reverses them.
TEST_F(GemLevelLoad, EachRestoreReversesTheScheduledEntries)
{
    GEM::SetGameServices(nullptr);
    Engine first;
    first.SlipSchedule("a", 2);
    first.SlipSchedule("b", 2);
    first.SlipSchedule("c", 0);
    Engine second;
    std::istringstream once(Save(first));
    ASSERT_TRUE(second.SerializeFrom(once));
    EXPECT_EQ(second.Schedule(), "c:0 b:30 a:30 ");
    Engine third;
    std::istringstream twice(Save(second));
    ASSERT_TRUE(third.SerializeFrom(twice));
    EXPECT_EQ(third.Schedule(), "a:30 b:30 c:0 ");
}

// A save cut anywhere, or damaged, is an error: the stream fails, nothing
// hangs, and the engine is left as it was: no level started, its
// variables, traps and entries untouched.
TEST_F(GemLevelLoad, ACutSaveFailsAtEveryByteAndChangesNothing)
{
    Engine saved;
    saved.SetVariable(GEM::Local, "N", 3.0f);
    saved.SetVariable(GEM::Local, "Say", "two words");
    saved.SetVariable(GEM::Global, "DOORSTATE", "open");
    saved.SlipSchedule("DOORTIMER", 3);
    saved.SlipSchedule("RORIVIRESELECTEDyes", 0);
    std::string text = Save(saved);
    text.replace(0, 6, "cave");
    GameLevel::Set(2);
    engine.Load_Level_By_Number(2, GEM::LoadNew);
    engine.SetVariable(GEM::Global, "Before", 7.0f);
    engine.SlipSchedule("later", 1);
    const std::string before = Save(engine);
    const std::size_t localTraps = engine.LocalTraps.GetEntryList().GetSize();
    for (std::size_t length = 0; length < text.size(); ++length) {
        Game::journal.clear();
        std::istringstream in(text.substr(0, length));
        EXPECT_FALSE(engine.SerializeFrom(in)) << length << ": " << text.substr(0, length);
        EXPECT_TRUE(Game::journal.empty()) << length;
        EXPECT_EQ(Save(engine), before) << length;
        EXPECT_EQ(engine.LocalTraps.GetEntryList().GetSize(), localTraps) << length;
    }
    std::istringstream whole(text);
    EXPECT_TRUE(engine.SerializeFrom(whole));
    EXPECT_EQ(Game::journal.back(), "start level 1 (global 3, local 0)");
    EXPECT_EQ(engine.Number("N"), 3.0f);
    EXPECT_EQ(engine.Find("Before"), nullptr);
}

TEST_F(GemLevelLoad, ADamagedSaveFailsAndChangesNothing)
{
    GEM::SetGameServices(nullptr);
    const char* damaged[] = {
        "x O N ? 3 X X X XX",                    // no such kind
        "x O N # three X X X XX",                // not a number
        "x O N # 3x X X X XX",                   // not only a number
        "x O 9N # 3 X X X XX",                   // not a name
        "x O N W open X X X XX",                 // an unquoted text
        "x O N W \"open X X X XX",               // an unclosed one
        "x X X O 99999999999 \"a\" X XX",        // a count beyond 32 bits
        "x X X O five \"a\" X XX",               // not a count
        "x X X O 5 a X XX",                      // an unquoted event
        "x X X X O 1 'cave state' O 2 'open X",  // a store cut in its text
        "x X X X O one 'state' X X",             // a store's level
        "cave X O HSMARK",                       // a level, then a variable cut short
        "cave O Kept # 1 X O G ? X X XX",        // a level and a whole scope, then damage
    };
    for (const char* text : damaged) {
        Engine reader;
        reader.SetVariable(GEM::Local, "Old", 1.0f);
        reader.SetVariable(GEM::Global, "HSMARK", 2.0f);
        reader.SlipSchedule("pending", 1);
        const std::string before = Save(reader);
        std::istringstream in(text);
        EXPECT_FALSE(reader.SerializeFrom(in)) << text;
        EXPECT_EQ(Save(reader), before) << text;
        EXPECT_EQ(reader.GlobalTraps.GetEntryList().GetSize(), 0u) << text;
    }
}

// What SHOWPICT asks of the game: the path and place of each picture, and
// whether the game could be saved at that moment.
struct Screen {
    static inline std::vector<std::string> shown;
    static inline std::vector<bool> savable;
    static QVImageTicket* Create(int, const char* path, int x, int y)
    {
        shown.push_back(std::string(path) + "@" + std::to_string(x) + "," + std::to_string(y));
        savable.push_back(Game::engine->CanBeSaved());
        return nullptr;
    }
};

// The game can be saved wherever the player can act: with a picture that a
// trap other than LOADING showed up, and with an entry past due (scheduled
// in a pass's walk for the next pass); not while a trap runs or a level
// loads, which the save would hold half done.
TEST_F(GemLevelLoad, TheGameCanBeSavedWheneverThePlayerCanAct)
{
    Write("cave.GEM",
          "WHEN LOADING SHOWPICT \"hud.pix\" 0 0\n"
          "WHEN PICKUP screen SHOWPICT \"won.pix\" 0 0\n"
          "WHEN SCHEDULED \"won\" SCHEDULE \"over\" 0\n");
    GEM::GameServices services = Game::Services();
    services.createPicture = &Screen::Create;
    GEM::SetGameServices(&services);
    Screen::savable.clear();
    ASSERT_TRUE(engine.Load_Level_By_Number(1, GEM::LoadNew));
    EXPECT_TRUE(engine.CanBeSaved()) << "the LOADING's picture";
    engine.Pickup("screen");
    EXPECT_TRUE(engine.CanBeSaved()) << "a trap's picture";
    engine.SlipSchedule("won", 0);
    engine.Pass();
    EXPECT_EQ(engine.Schedule(), "over:-1 ");
    EXPECT_TRUE(engine.CanBeSaved()) << "past due";
    EXPECT_EQ(Screen::savable, (std::vector<bool>{false, false})) << "in the LOADING and in the PICKUP trap";
}

// A save holding an entry past due and its pictures (this build's) puts
// them back as they were: the entry runs at the first pass after the load,
// and the saved pictures replace those the LOADING showed, in their order.
// A save without its pictures (an older build's, taken as the last screen
// came) loads without an entry past due, which would follow a screen the
// save does not hold, and with the pictures the LOADING shows; the others
// come back, due or not.
TEST_F(GemLevelLoad, AnEntryPastDueIsPutBackByALoadOfASaveHoldingItsPictures)
{
    Write("cave.GEM",
          "WHEN LOADING SHOWPICT \"hud.pix\" 0 0\n"
          "WHEN SCHEDULED \"over\" DEFINE Over 1\n"
          "WHEN SCHEDULED \"now\" DEFINE Now 1\n");
    const std::string piece = "cave X X O -1 \"over\" O 0 \"now\" O 3 \"later\" O -30 \"late\" X XX";
    struct Case {
        const char* name;
        const char* pictures;  // none: an older build's save
        const char* schedule;
        std::vector<std::string> shown;
    } cases[] = {
        {"an older build's", nullptr, "later:3 now:0 ", {"..\\media\\hud.pix@0,0"}},
        {"this build's",
         "O 640 0 \"won.pix\" O 3 4 \"a note.pix\" X",
         "late:-30 later:3 now:0 over:-1 ",
         {"..\\media\\hud.pix@0,0", "..\\media\\won.pix@640,0", "..\\media\\a note.pix@3,4"}},
        {"this build's without pictures", "X", "late:-30 later:3 now:0 over:-1 ", {"..\\media\\hud.pix@0,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GEM::GameServices services = Game::Services();
        services.createPicture = &Screen::Create;
        GEM::SetGameServices(&services);
        Screen::shown.clear();
        std::istringstream in(piece + (c.pictures != nullptr ? std::string(" ") + c.pictures : ""));
        GEM::SavedState state;
        ASSERT_TRUE(GEM::ReadSavedState(in, &state));
        if (c.pictures != nullptr) {
            ASSERT_TRUE(GEM::ReadSavedPictures(in, &state));
        }
        engine.PutSavedState(state);
        EXPECT_EQ(engine.Schedule(), c.schedule);
        EXPECT_EQ(Screen::shown, c.shown);
        std::ostringstream pictures;
        engine.SerializePicturesTo(pictures);
        EXPECT_EQ(pictures.str(), c.pictures != nullptr ? c.pictures : "O 0 0 \"hud.pix\" X");
        // Both entries due run at the first pass.
        engine.Pass();
        EXPECT_EQ(engine.Number("Now"), 1.0f);
        EXPECT_EQ(engine.Number("Over"), c.pictures != nullptr ? 1.0f : -1.0f);
    }
}

// The pictures' piece cut short or damaged fails the stream.
TEST_F(GemLevelLoad, ADamagedPicturesPieceFails)
{
    for (const char* text : {"", "O", "O 1", "O 1 2", "O 1 2 \"a.pix\"", "O x 2 \"a.pix\" X", "O 1 2 a.pix X",
                             "P 1 2 \"a.pix\" X", "O 1 99999999999 \"a.pix\" X", "O 1 2 \"a.pix"}) {
        SCOPED_TRACE(text);
        std::istringstream in(text);
        GEM::SavedState state;
        EXPECT_FALSE(GEM::ReadSavedPictures(in, &state));
        EXPECT_TRUE(in.fail());
        EXPECT_FALSE(state.HoldsPictures);
    }
}

// The stores are read by their owner into stores of its own: a save whose
// stores read but whose piece is damaged after them puts nothing in place,
// and a whole piece puts them in place after the variables and entries.
// Two stores of one word each; putting them in place journals them with
// the local N of that moment.
struct Stores {
    static inline std::vector<std::string> put;
    static GEM::GameServices::PutLevelStores Read(std::istream& in)
    {
        std::string devices, creatures;
        if (!(in >> devices >> creatures)) return {};
        return [devices, creatures] {
            put.push_back(devices + " " + creatures + " (N " + std::to_string(Game::engine->Number("N")) + ")");
        };
    }
};

TEST_F(GemLevelLoad, TheStoresArePutInPlaceOnlyWhenThePieceReadWhole)
{
    GEM::GameServices services = Game::Services();
    services.readLevelStores = &Stores::Read;
    GEM::SetGameServices(&services);
    Stores::put.clear();
    std::istringstream whole("cave O N # 3 X X X D C");
    EXPECT_TRUE(engine.SerializeFrom(whole));
    EXPECT_EQ(Stores::put, std::vector<std::string>{"D C (N 3.000000)"});

    Stores::put.clear();
    std::istringstream cut("cave O N # 3 X X X D");
    EXPECT_FALSE(engine.SerializeFrom(cut));
    EXPECT_TRUE(Stores::put.empty());
}

}  // namespace

// Numbers keep every bit through a save: money in cents above $10,000, a
// coordinate, a counter. Whole numbers up to 999999 are written as they
// always were, and the six-digit form of older saves reads.
TEST_F(GemLevelLoad, NumbersRoundTripExactlyAndOldSavesStillRead)
{
    GEM::SetGameServices(nullptr);
    struct Case {
        float value;
        const char* written;
    } cases[] = {
        {1234567.0f, "1234567"},  {999999.0f, "999999"},     {3.0f, "3"},   {-42.0f, "-42"},
        {1234.56f, "1234.56006"}, {16777217.0f, "16777216"}, {0.5f, "0.5"}, {-1.0e-7f, "-1.00000001e-07"},
    };
    for (const Case& c : cases) {
        Engine saved;
        saved.SetVariable(GEM::Global, "Money", c.value);
        const std::string text = Save(saved);
        EXPECT_EQ(text, std::string("<none> X O Money # ") + c.written + " X X XX") << c.written;
        Engine reader;
        std::istringstream in(text);
        ASSERT_TRUE(reader.SerializeFrom(in)) << text;
        EXPECT_EQ(reader.Number("Money"), c.value) << c.written;
    }
    // A save written with six digits.
    Engine reader;
    std::istringstream in("<none> X O Money # 1.23457e+06 O Cash # 12345.7 X X XX");
    ASSERT_TRUE(reader.SerializeFrom(in));
    EXPECT_EQ(reader.Number("Money"), 1234570.0f);
    EXPECT_EQ(reader.Number("Cash"), 12345.7f);
}
