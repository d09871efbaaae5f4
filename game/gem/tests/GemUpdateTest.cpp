#include "game/base/PlayerPlace.h"
#include "game/gem/GemUpdate.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/display/tests/KrDisplayTestSupport.h"
#include "framework/math/KrVector.h"
#include "game/base/GameLevel.h"
#include "game/base/QVStatus.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvText.h"
#include "game/gem/GemInterpreter.h"
#include "game/gem/GemScriptFile.h"
#include "game/gem/tests/ScriptFiles.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

using Letters = GEM::Grammar::Letters;

class Engine : public GEM {
public:
    using GEM::ObjectSelectionRorivire;
    using GEM::RangePollList;
    using GEM::ScheduleList;
    using GEM::TextData;

    float Number(const char* name)
    {
        Variable* variable = GetVariable(Letters(name));
        if (variable == nullptr || variable->Type != Variable::Float_Variable) return 0.0f;
        return variable->Float;
    }
    std::string Text(const char* name)
    {
        Variable* variable = GetVariable(Letters(name));
        if (variable == nullptr || variable->Type != Variable::Characters_Variable || variable->Text == nullptr)
            return "(none)";
        return variable->Text->CharP;
    }
    void Pass() { Update(this); }
    // The pass (1-based) on which the variable first reached the value.
    int PassesUntil(const char* name, float value, int limit)
    {
        for (int pass = 1; pass <= limit; ++pass) {
            Pass();
            if (Number(name) >= value) return pass;
        }
        return 0;
    }
};

// The game the update sees: the calendar clock, the game objects and the
// player's position are the test's.
struct World {
    static inline KrVector3 player{100.0f, 0.0f, 0.0f};
    static inline std::vector<std::pair<std::string, KrVector3>> objects;

    static bool Object(int index, const char** name, KrVector3* position)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= objects.size()) return false;
        *name = objects[index].first.c_str();
        *position = objects[index].second;
        return true;
    }
};

class GemUpdate : public ScriptFiles {
protected:
    void SetUp() override
    {
        ScriptFiles::SetUp();
        World::player = KrVector3{100.0f, 0.0f, 0.0f};
        World::objects.clear();
        GEM::GameServices services;
        services.gameObjectAt = &World::Object;
        GEM::SetGameServices(&services);
        PlayerPlace::Track(&World::player);
    }
    void TearDown() override
    {
        PlayerPlace::Track(nullptr);
        GEM::SetGameServices(nullptr);
        ScriptFiles::TearDown();
    }
};

// Seconds become 15 passes each; nothing positive is due before its time and
// nothing at all before the next pass.
TEST_F(GemUpdate, AScheduledEntryRaisesItsTextOnThePassItFallsDue)
{
    Write("level.gem", "WHEN SCHEDULED \"ding\" DEFINE Rung Rung+1\n");
    struct Case {
        int seconds;
        int pass;
    } cases[] = {{0, 1}, {2, 30}, {1, 15}, {-4, 1}};
    for (const Case& c : cases) {
        Engine engine;
        ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
        engine.SlipSchedule("ding", c.seconds);
        EXPECT_EQ(engine.PassesUntil("Rung", 1.0f, 100), c.pass) << c.seconds;
        for (int i = 0; i < 50; ++i)
            engine.Pass();
        EXPECT_EQ(engine.Number("Rung"), 1.0f) << "raised once, " << c.seconds;
        EXPECT_TRUE(engine.ScheduleList.IsEmpty());
    }
}

TEST_F(GemUpdate, EntriesDueOnOnePassAreRaisedInListOrder)
{
    Write("level.gem",
          "WHEN SCHEDULED \"a\" DEFINE Order 1+Order*10\n"
          "WHEN SCHEDULED \"b\" DEFINE Order 2+Order*10\n"
          "WHEN SCHEDULED \"c\" DEFINE Order 3+Order*10\n");
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
    engine.SlipSchedule("b", 1);
    engine.SlipSchedule("c", 0);
    engine.SlipSchedule("a", 1);
    engine.Pass();
    EXPECT_EQ(engine.Number("Order"), 3.0f);
    for (int i = 0; i < 14; ++i)
        engine.Pass();
    EXPECT_EQ(engine.Number("Order"), 321.0f);
}

// A trap that schedules its own event again without delay runs once a pass
// instead of holding the pass for ever; one scheduled for later counts from
// the pass that added it. SCHEDULE truncates its seconds.
TEST_F(GemUpdate, EntriesAddedByATrapWaitForTheNextPass)
{
    Write("level.gem",
          "WHEN SCHEDULED \"again\" BEGIN DEFINE Runs Runs+1 SCHEDULE \"again\" 0 END\n"
          "WHEN SCHEDULED \"start\" SCHEDULE \"later\" 2.9\n"
          "WHEN SCHEDULED \"later\" DEFINE Later 1\n");
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
    engine.SlipSchedule("again", 0);
    engine.SlipSchedule("start", 0);
    engine.Pass();
    EXPECT_EQ(engine.Number("Runs"), 1.0f);
    EXPECT_EQ(engine.ScheduleList.GetSize(), 2u);
    engine.Pass();
    EXPECT_EQ(engine.Number("Runs"), 2.0f);
    // Added on pass 1 and ticked there once: due 30 ticks later, on pass 30.
    EXPECT_EQ(engine.PassesUntil("Later", 1.0f, 40), 28);
    EXPECT_EQ(engine.Number("Runs"), 30.0f);
}

// The calendar the engine reads, on the headless clock: held still while
// it lives, and set to whole seconds counted from a multiple of five (as
// the clock's own start is), so a second divisible by five here is one
// for the engine too.
class Calendar {
public:
    Calendar()
    {
        platform::headless::SetClockStep(0);
        start = (platform::headless::ClockMicroseconds() / 5000000 + 1) * 5;
    }
    ~Calendar() { platform::headless::SetClockStep(1000); }
    Calendar(const Calendar&) = delete;
    Calendar& operator=(const Calendar&) = delete;
    // Only forward, as the clock goes.
    void Set(long long second) const
    {
        const std::uint64_t at = static_cast<std::uint64_t>(start + second) * 1000000;
        const std::uint64_t now = platform::headless::ClockMicroseconds();
        if (at > now) platform::headless::AdvanceClock(static_cast<std::uint32_t>((at - now + 999) / 1000));
    }

private:
    std::uint64_t start = 0;
};

// Once in each calendar second divisible by five, however many passes it
// holds.
TEST_F(GemUpdate, TheFiveSecondEventComesOncePerFiveSeconds)
{
    Write("level.gem", "WHEN FIVESECOND DEFINE Five Five+1\n");
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
    std::vector<int> raisedIn;
    const Calendar calendar;
    for (long long second = 3; second <= 21; ++second) {
        calendar.Set(second);
        float before = engine.Number("Five");
        for (int frame = 0; frame < 30; ++frame)
            engine.Pass();
        if (engine.Number("Five") != before) raisedIn.push_back(static_cast<int>(second));
    }
    EXPECT_EQ(raisedIn, (std::vector<int>{5, 10, 15, 20}));
    EXPECT_EQ(engine.Number("Five"), 4.0f);
}

// The latch opens again only on a pass in a second that does not match: a
// pass in each matching second raises the event once, but two matching
// seconds with no pass between them (the clock jumped) raise it once.
TEST_F(GemUpdate, TheFiveSecondLatchOpensOnAnotherSecond)
{
    Write("level.gem", "WHEN FIVESECOND DEFINE Five Five+1\n");
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
    const Calendar calendar;
    for (long long second : {5, 10, 10, 12, 15, 15, 15, 20}) {
        calendar.Set(second);
        engine.Pass();
    }
    EXPECT_EQ(engine.Number("Five"), 2.0f);
}

// The player's distance to each object of the poll's name, on the engine's
// fast length estimate (0.9375 of the distance along one axis): ENTERRANGE
// when it drops below the range, EXITRANGE when it reaches it again.
TEST_F(GemUpdate, RangePollsRaiseEnterAndExitOnCrossings)
{
    Write("level.gem",
          "WHEN ENTERRANGE door 15 DEFINE Log 1+Log*10\n"
          "WHEN EXITRANGE door 15 DEFINE Log 2+Log*10\n");
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
    EXPECT_EQ(engine.RangePollList.GetSize(), 2u);
    World::objects = {{"lamp", KrVector3{0.0f, 0.0f, 0.0f}}, {"door", KrVector3{0.0f, 0.0f, 0.0f}}};
    struct Step {
        float x;
        float log;
    } steps[] = {
        {100.0f, 0.0f},                        // far
        {8.0f, 11.0f},                         // inside: both entries enter
        {4.0f, 11.0f},                         // still inside
        {16.0f, 1122.0f},                      // exactly 15 by the estimate: outside
        {16.0f, 1122.0f}, {15.0f, 112211.0f},  // 14.06: inside again
    };
    for (const Step& step : steps) {
        World::player = KrVector3{step.x, 0.0f, 0.0f};
        engine.Pass();
        EXPECT_EQ(engine.Number("Log"), step.log) << step.x;
    }
}

TEST_F(GemUpdate, AnObjectAlreadyInRangeEntersOnTheFirstPassAndOthersAreNotPolled)
{
    Write("level.gem", "WHEN ENTERRANGE key 5 DEFINE In In+1\n");
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
    World::player = KrVector3{1.0f, 1.0f, 1.0f};
    World::objects = {{"keys", KrVector3{1.0f, 1.0f, 1.0f}}, {"Key", KrVector3{1.0f, 1.0f, 1.0f}}};
    engine.Pass();
    EXPECT_EQ(engine.Number("In"), 0.0f);
    World::objects.push_back({"key", KrVector3{2.0f, 1.0f, 1.0f}});
    engine.Pass();
    engine.Pass();
    EXPECT_EQ(engine.Number("In"), 1.0f);
}

// SlipSay shows each line as a text item below the last one and takes it
// off after the text time.
TEST_F(GemUpdate, SlipSayShowsLinesUntilTheirTimeIsUp)
{
    Engine engine;
    engine.SlipSay("Game Saved\n");
    ASSERT_EQ(engine.TextData.Text.GetSize(), 1u);
    const QvText* shown = engine.TextData.Text.GetHead()->GetItem()->Text;
    EXPECT_STREQ(shown->GetText(), "Game Saved");
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_FLOAT_EQ(shown->GetX(), 0.1f);
    EXPECT_FLOAT_EQ(shown->GetY(), 0.1f);
    engine.SlipSay("one\ntwo");
    ASSERT_EQ(engine.TextData.Text.GetSize(), 3u);
    EXPECT_EQ(engine.TextData.NextChar, 4);
    // Newest first, each below the one before.
    const QvText* two = engine.TextData.Text.GetHead()->GetItem()->Text;
    const QvText* one = engine.TextData.Text.GetHead()->GetCellTailwise()->GetItem()->Text;
    EXPECT_STREQ(two->GetText(), "two");
    EXPECT_GT(two->GetY(), one->GetY());
    EXPECT_GT(one->GetY(), shown->GetY());
    for (int pass = 1; pass < 45; ++pass)
        engine.Pass();
    EXPECT_EQ(engine.TextData.Text.GetSize(), 3u);
    engine.Pass();
    EXPECT_TRUE(engine.TextData.Text.IsEmpty());
    EXPECT_TRUE(engine.ScheduleList.IsEmpty());
}

// A line whose bytes came from a damaged file (a control character, an
// escape sequence, a byte over 127) is shown as the message boxes write it.
TEST_F(GemUpdate, ALineOfBytesThatCannotBePrintedIsShownInItsPrintableForm)
{
    Write("level.gem", "WHEN OTHER say 1 SAY BEGIN\n\x01\x1b[31m\xff red\nEND\n");
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
    engine.Other("say", 1.0f);
    engine.SlipSay("gem \xe9\t\x7f\n");
    ASSERT_EQ(engine.TextData.Text.GetSize(), 2u);
    EXPECT_STREQ(engine.TextData.Text.GetTail()->GetItem()->Text->GetText(), "\\x01\\x1B[31m\\xFF red");
    EXPECT_STREQ(engine.TextData.Text.GetHead()->GetItem()->Text->GetText(), "gem \\xE9\t\\x7F");
}

// The text settings: the time is cut to whole seconds before it becomes
// ticks, colours are kept as given (and shown within 0 to 255).
TEST_F(GemUpdate, TextSettingsApplyToTheNextLines)
{
    Write("level.gem",
          "WHEN OTHER say 1 BEGIN TEXTCOLOR 300 0 -5 TEXTPOS 0.5 0.25 TEXTTIME 2.9 SAY BEGIN\nslow\nEND\nEND\n"
          "WHEN OTHER say 2 BEGIN TEXTCOLOR 12.9 1 1 TEXTTIME 0.5 SAY BEGIN\nquick\nEND\nEND\n");
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
    engine.Other("say", 1.0f);
    EXPECT_EQ(engine.TextData.NextR, 300);
    EXPECT_EQ(engine.TextData.NextG, 0);
    EXPECT_EQ(engine.TextData.NextB, -5);
    ASSERT_EQ(engine.TextData.Text.GetSize(), 1u);
    const QvText* slow = engine.TextData.Text.GetHead()->GetItem()->Text;
    EXPECT_FLOAT_EQ(slow->GetX(), 0.5f);
    EXPECT_FLOAT_EQ(slow->GetY(), 0.25f);
    // The text shows the nearest colour there is.
    EXPECT_EQ(slow->MarqueeColour(), 0xFF0000u);
    engine.Other("say", 2.0f);
    EXPECT_EQ(engine.TextData.NextR, 12);
    ASSERT_EQ(engine.TextData.Text.GetSize(), 2u);
    engine.Pass();
    ASSERT_EQ(engine.TextData.Text.GetSize(), 1u) << "0.5 seconds: gone on the next pass";
    EXPECT_STREQ(engine.TextData.Text.GetHead()->GetItem()->Text->GetText(), "slow");
    for (int pass = 2; pass < 30; ++pass)
        engine.Pass();
    EXPECT_EQ(engine.TextData.Text.GetSize(), 1u);
    engine.Pass();
    EXPECT_TRUE(engine.TextData.Text.IsEmpty());
}

// Texts over a headless display 48 pixels high, where a line is 9/48 of
// the screen: the fifth line below the default start would leave it.
class GemTextsOnScreen : public krtest::BackBufferTest {
protected:
    void SetUp() override
    {
        BackBufferTest::SetUp();
        script = std::filesystem::temp_directory_path() / ("qel-gem-texts-" + std::to_string(::getpid()) + ".gem");
        height = QvText().GetHeight();
        ASSERT_FLOAT_EQ(height, 9.0f / 48.0f);
    }
    void TearDown() override
    {
        std::filesystem::remove(script);
        BackBufferTest::TearDown();
    }
    // Each live text, newest first: its text and its top.
    static std::vector<std::pair<std::string, float>> Shown(Engine& engine)
    {
        std::vector<std::pair<std::string, float>> shown;
        for (auto* cell = engine.TextData.Text.GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
            shown.emplace_back(cell->GetItem()->Text->GetText(), cell->GetItem()->Text->GetY());
        return shown;
    }
    // Every live text lies wholly on the screen.
    void ExpectAllOnScreen(Engine& engine) const
    {
        for (const auto& [text, y] : Shown(engine)) {
            EXPECT_GE(y, 0.0f) << text;
            EXPECT_LE(y + height, 1.0f) << text;
        }
    }

    std::filesystem::path script;
    float height = 0.0f;
};

// "Game Saved" twelve times, each after the last was gone: none is drawn
// below the screen. Once a line would leave it, the texts start again
// where they started.
TEST_F(GemTextsOnScreen, RepeatedMessagesStayOnTheScreen)
{
    Engine engine;
    std::vector<float> tops;
    for (int i = 0; i < 12; ++i) {
        engine.SlipSay("Game Saved\n");
        ASSERT_EQ(engine.TextData.Text.GetSize(), 1u);
        ExpectAllOnScreen(engine);
        tops.push_back(Shown(engine).front().second);
        for (int pass = 0; pass < 46; ++pass)
            engine.Pass();
        ASSERT_TRUE(engine.TextData.Text.IsEmpty());
    }
    const float step = height + 0.000001f;
    const float cycle[] = {0.1f, 0.1f + step, 0.1f + 2 * step, 0.1f + 3 * step};
    for (std::size_t i = 0; i < tops.size(); ++i)
        EXPECT_NEAR(tops[i], cycle[i % 4], 1e-5f) << "message " << i + 1;
}

// TEXTPOS still says where the next line goes; a line that would leave
// the screen goes back up to TEXTPOS's place, below the texts there, else
// to the screen's top; with the screen full the oldest lines go until it
// finds its place.
TEST_F(GemTextsOnScreen, ALineThatWouldLeaveTheScreenGoesBackUp)
{
    std::ofstream(script) << "WHEN OTHER say 1 BEGIN TEXTPOS 0.05 0.5 SAY BEGIN\none\ntwo\nthree\nfour\nEND\nEND\n"
                             "WHEN OTHER say 2 BEGIN SAY BEGIN\nfive\nsix\nEND\nEND\n";
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, script.c_str()));
    engine.Other("say", 1.0f);
    const float step = height + 0.000001f;
    auto shown = Shown(engine);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[3].first, "one");
    EXPECT_FLOAT_EQ(shown[3].second, 0.5f);
    EXPECT_FLOAT_EQ(shown[2].second, 0.5f + step);
    // "three" would end below the screen, and the band from 0.5 down is
    // taken: it goes to the top, and "four" below it.
    EXPECT_FLOAT_EQ(shown[1].second, 0.0f);
    EXPECT_FLOAT_EQ(shown[0].second, step);
    EXPECT_FLOAT_EQ(engine.TextData.Text.GetHead()->GetItem()->Text->GetX(), 0.05f);
    ExpectAllOnScreen(engine);

    // No band is free any more: "one", then "two" make way, and no line
    // covers another.
    engine.Other("say", 2.0f);
    shown = Shown(engine);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].first, "six");
    EXPECT_EQ(shown[1].first, "five");
    EXPECT_EQ(shown[2].first, "four");
    EXPECT_EQ(shown[3].first, "three");
    EXPECT_NEAR(shown[1].second, 2 * step, 1e-5f);
    EXPECT_NEAR(shown[0].second, 3 * step, 1e-5f);
    ExpectAllOnScreen(engine);
}

// The status bars and panels at the screen's edges, as the widgets report
// them: texts keep between them.
float g_bandTop = 0.0f;
float g_bandBottom = 1.0f;
void TestTextBand(float* top, float* bottom)
{
    *top = g_bandTop;
    *bottom = g_bandBottom;
}

// Twelve quick "Game Saved": every line lies within the band left free by
// the panels at the screen's top and bottom, none covers another, and
// once the band is full the oldest line goes for the newest.
TEST_F(GemTextsOnScreen, QuickLinesNeverCoverThePanelsAtTheScreensEdges)
{
    const struct {
        float top, bottom;
        std::size_t room;  // lines the band holds
    } cases[] = {{0.0f, 1.0f, 4u}, {0.0f, 0.8f, 3u}, {0.15f, 0.8f, 3u}, {0.3f, 1.0f, 3u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bottom);
        g_bandTop = c.top;
        g_bandBottom = c.bottom;
        GEM::GameServices services;
        services.textBand = &TestTextBand;
        GEM::SetGameServices(&services);
        Engine engine;
        for (int i = 0; i < 12; ++i) {
            engine.SlipSay(("Game Saved " + std::to_string(i) + "\n").c_str());
            engine.Pass();
            const auto shown = Shown(engine);
            EXPECT_EQ(shown.size(), std::min<std::size_t>(i + 1, c.room)) << "after " << i + 1;
            EXPECT_EQ(shown.front().first, "Game Saved " + std::to_string(i));
            for (std::size_t a = 0; a < shown.size(); ++a) {
                EXPECT_GE(shown[a].second, c.top) << shown[a].first;
                EXPECT_LE(shown[a].second + height, c.bottom) << shown[a].first;
                for (std::size_t b = a + 1; b < shown.size(); ++b)
                    EXPECT_GE(std::abs(shown[a].second - shown[b].second), height) << shown[a].first;
            }
        }
        GEM::SetGameServices(nullptr);
    }
}

// The script's lines and the status line over one frame, as the game draws
// them: the status line's message (white) and the hint said at TEXTPOS
// 0.05 0.1 (red), on the status line's own rows, whichever comes first.
// While the status line shows its message no line is drawn on its rows;
// once it is cleared the lines keep where TEXTPOS puts them.
TEST_F(GemTextsOnScreen, TheStatusLineAndTheScriptsLinesNeverCoverEachOther)
{
    std::ofstream(script) << "WHEN OTHER say 1 BEGIN TEXTPOS 0.05 0.1 TEXTCOLOR 255 0 0 SAY BEGIN\n"
                             "Find the key and the gem.\nEND\nEND\n";
    enum class Order { StatusFirst, LineFirst, StatusCleared };
    for (const Order order : {Order::StatusFirst, Order::LineFirst, Order::StatusCleared}) {
        SCOPED_TRACE(static_cast<int>(order));
        ASSERT_NE(krtest::Install3dForum(4.0f / 3.0f), nullptr);
        Status.Init();
        Engine engine;
        ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, script.c_str()));
        const auto status = [] { Status.Print("No position defined for attached sound %s", "SND_door"); };
        if (order == Order::LineFirst) engine.Other("say", 1.0f);
        status();
        if (order == Order::StatusCleared) Status.ClearWindow();
        if (order != Order::LineFirst) engine.Other("say", 1.0f);
        engine.Pass();
        VxPixelmapFill(back, 0);
        title.scheduler->runPhase(krThePresentationPhase);

        // The rows each colour lights.
        std::vector<int> white, red;
        for (int y = 0; y < back->height; ++y) {
            bool whiteRow = false, redRow = false;
            for (int x = 0; x < back->width; ++x) {
                whiteRow = whiteRow || at(x, y) == 0xFFFFu;
                redRow = redRow || at(x, y) == 31u << 11;
            }
            if (whiteRow) white.push_back(y);
            if (redRow) red.push_back(y);
        }
        ASSERT_EQ(engine.TextData.Text.GetSize(), 1u);
        const QvText* line = engine.TextData.Text.GetHead()->GetItem()->Text;
        ASSERT_FALSE(red.empty());
        if (order == Order::StatusCleared) {
            EXPECT_TRUE(white.empty());
            EXPECT_FLOAT_EQ(line->GetY(), 0.1f);
        } else {
            ASSERT_FALSE(white.empty());
            EXPECT_LT(white.back(), red.front()) << "the line is drawn on the status line's rows";
            float top = 0.0f, bottom = 0.0f;
            ASSERT_TRUE(Status.ShownRows(&top, &bottom));
            EXPECT_FLOAT_EQ(top, 0.1f);
            EXPECT_GT(line->GetY(), bottom);
            EXPECT_LT(line->GetY(), bottom + 0.001f) << "right below it";
        }
        Status.Destroy();
        krtest::Remove3dForums();
    }
}

std::string chosenFrom;

std::string ItemForOption(char letter)
{
    chosenFrom += letter;
    return letter == 'a' ? "lantern" : letter == 'z' ? "<none>" : "";
}

// The choice of the selection panel: OBJECTPICKED is set before its event
// runs.
TEST_F(GemUpdate, ObjectSelectedNamesTheBackpackItemAndRaisesTheEvent)
{
    Write("level.gem", "WHEN OBJECTPICKED DEFINE Picked OBJECTPICKED\n");
    struct Case {
        bool backpack;
        char letter;
        const char* name;
    } cases[] = {
        {true, 'a', "lantern"}, {true, 'b', ""}, {true, 'z', "<none>"}, {false, 'z', "<none>"}, {false, 'a', ""},
    };
    for (const Case& c : cases) {
        GEM::GameServices services;
        if (c.backpack) services.itemNameForOption = &ItemForOption;
        GEM::SetGameServices(&services);
        chosenFrom.clear();
        Engine engine;
        ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
        engine.ObjectSelected(c.letter);
        EXPECT_EQ(engine.Text("OBJECTPICKED"), c.name) << c.letter;
        EXPECT_EQ(engine.Text("Picked"), c.name) << c.letter;
        EXPECT_EQ(chosenFrom, c.backpack ? std::string(1, c.letter) : "");
    }
}

// The 253rd line gets identifier 1 again (0, the quote, the line feed and
// the carriage return are skipped), and the removal due for an older line
// with identifier 1 takes the newest one.
TEST_F(GemUpdate, TextIdentifiersWrapFrom255To1)
{
    Engine engine;
    std::string lines;
    for (int i = 1; i <= 252; ++i)
        lines += "line " + std::to_string(i) + "\n";
    engine.SlipSay(lines.c_str());
    ASSERT_EQ(engine.TextData.Text.GetSize(), 252u);
    EXPECT_EQ(static_cast<unsigned char>(engine.TextData.Text.GetHead()->GetItem()->Identifier), 255);
    EXPECT_EQ(engine.TextData.NextChar, 1);
    engine.TextData.NextDur = 10.0f;
    engine.SlipSay("late\n");
    EXPECT_EQ(engine.TextData.Text.GetHead()->GetItem()->Identifier, 1);
    EXPECT_EQ(engine.TextData.NextChar, 2);
    // Three seconds on, the first line's removal (identifier 1) takes
    // "late", and "line 1" stays.
    for (int pass = 0; pass < 45; ++pass)
        engine.Pass();
    ASSERT_EQ(engine.TextData.Text.GetSize(), 1u);
    EXPECT_STREQ(engine.TextData.Text.GetHead()->GetItem()->Text->GetText(), "line 1");
}

std::vector<std::string> panelCalls;
bool panelFinished = false;

// A chat panel that finishes by itself is deleted by the update, and the
// player it held goes free.
TEST_F(GemUpdate, AChatPanelThatFinishesByItselfWakesThePlayer)
{
    GEM::GameServices services = GEM::Services();
    services.panelCreate = [](float, float, float, float, GEM::GameServices::PanelKind) {
        return reinterpret_cast<Rorivire*>(std::uintptr_t{0x100});
    };
    services.panelUpdate = [](Rorivire*) { return panelFinished; };
    services.panelDelete = [](Rorivire*) { panelCalls.push_back("delete"); };
    services.hibernatePlayer = [] { panelCalls.push_back("hibernate"); };
    services.wakePlayer = [] { panelCalls.push_back("wake"); };
    GEM::SetGameServices(&services);
    Write("level.gem", "WHEN OTHER chat 1 CHATON 0 0 1 1\nWHEN OTHER chat 2 CHATOFF\n");
    Engine engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
    panelCalls.clear();
    panelFinished = false;
    engine.Other("chat", 1.0f);
    engine.Pass();
    EXPECT_EQ(panelCalls, (std::vector<std::string>{"hibernate"}));
    panelFinished = true;
    engine.Pass();
    EXPECT_EQ(panelCalls, (std::vector<std::string>{"hibernate", "delete", "wake"}));
    // CHATOFF then finds no panel and wakes nobody.
    engine.Other("chat", 2.0f);
    engine.Pass();
    EXPECT_EQ(panelCalls, (std::vector<std::string>{"hibernate", "delete", "wake"}));
}

GEM* selecting = nullptr;
bool inPanelUpdate = false;

// The choice comes from inside the selection panel's own update (its
// notify callback): the panel is deleted once that update has returned,
// exactly once.
TEST_F(GemUpdate, ObjectSelectedDoesNotDeleteItsPanelInsideItsOwnUpdate)
{
    GEM::GameServices services = GEM::Services();
    services.panelCreate = [](float, float, float, float, GEM::GameServices::PanelKind) {
        return reinterpret_cast<Rorivire*>(std::uintptr_t{0x200});
    };
    services.panelUpdate = [](Rorivire*) {
        inPanelUpdate = true;
        selecting->ObjectSelected('z');
        inPanelUpdate = false;
        return true;
    };
    services.panelDelete = [](Rorivire*) { panelCalls.push_back(inPanelUpdate ? "delete inside" : "delete after"); };
    GEM::SetGameServices(&services);
    Write("level.gem", "WHEN OTHER pick 1 PICKOBJECT\nWHEN OBJECTPICKED DEFINE Picked OBJECTPICKED\n");
    Engine engine;
    selecting = &engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
    panelCalls.clear();
    engine.Other("pick", 1.0f);
    EXPECT_EQ(engine.Text("OBJECTPICKED"), "<selecting>");
    engine.Pass();
    EXPECT_EQ(engine.Text("Picked"), "<none>");
    EXPECT_EQ(engine.ObjectSelectionRorivire, nullptr);
    EXPECT_EQ(panelCalls, std::vector<std::string>{"delete after"});
    engine.Pass();
    EXPECT_EQ(panelCalls, std::vector<std::string>{"delete after"});
    selecting = nullptr;
}

std::vector<std::uintptr_t> panelsDeleted;
std::uintptr_t panelsMade = 0;

// A choice whose OBJECTPICKED trap loads a level, whose LOADING opens a
// selection panel of its own: the choice closes only the panel it came
// from (once that panel's update has returned), and the new one stays open
// for the new level's choice.
TEST_F(GemUpdate, APanelOpenedByTheLevelAChoiceLoadsStaysOpen)
{
    QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
    std::strcpy(table->mapFiles[0], "cave.map");
    std::strcpy(table->mapFiles[1], "hall.map");
    table->numMapFiles = 2;
    Write("cave.map", "");
    Write("hall.map", "");
    Write("cave.gem", "WHEN OTHER pick 1 PICKOBJECT\nWHEN OBJECTPICKED LOADLEVEL hall\n");
    Write("hall.GEM", "WHEN LOADING PICKOBJECT\n");
    GEM::GameServices services = GEM::Services();
    services.panelCreate = [](float, float, float, float, GEM::GameServices::PanelKind) {
        return reinterpret_cast<Rorivire*>(0x300 + 0x10 * ++panelsMade);
    };
    // The first panel's update is the player's choice in it; the others
    // wait for theirs.
    services.panelUpdate = [](Rorivire* panel) {
        if (reinterpret_cast<std::uintptr_t>(panel) != 0x310) return false;
        selecting->ObjectSelected('z');
        return true;
    };
    services.panelDelete = [](Rorivire* panel) { panelsDeleted.push_back(reinterpret_cast<std::uintptr_t>(panel)); };
    GEM::SetGameServices(&services);
    panelsMade = 0;
    panelsDeleted.clear();
    Engine engine;
    selecting = &engine;
    ASSERT_TRUE(engine.AddEntriesFromFile(GEM::Local, "cave.gem"));
    engine.Other("pick", 1.0f);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(engine.ObjectSelectionRorivire), 0x310u);
    engine.Pass();
    EXPECT_EQ(GameLevel::Current(), 2);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(engine.ObjectSelectionRorivire), 0x320u) << "the new level's panel";
    EXPECT_EQ(engine.Text("OBJECTPICKED"), "<selecting>");
    EXPECT_EQ(panelsDeleted, std::vector<std::uintptr_t>{0x310});
    engine.Pass();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(engine.ObjectSelectionRorivire), 0x320u);
    EXPECT_EQ(panelsDeleted, std::vector<std::uintptr_t>{0x310});
    selecting = nullptr;
    StartMap.Release();
    GameLevel::Set(GameLevel::First);
}

}  // namespace
