/*
 * Tests the GEM script reader at three levels: single event messages parsed from text, raised
 * events compared against parsed traps, and the WHEN syntax of one trap. It then covers whole
 * files read through ParseStream or AddEntriesFromFile, including INCLUDE, duplicate traps, range
 * polls and the failure reports. The file tests write scripts with the ScriptFiles fixture's Write
 * and Remove and read them back through the Read helpers into a Reading. Each warning raised
 * during a read lands in the fixture's warnings list, where the tests compare its full text. The
 * last fixture runs a failing read over a headless display and checks the status line it leaves.
 */
#include "game/gem/GemScriptFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "game/base/QVStatus.h"
#include "game/base/QvText.h"
#include "game/gem/GemInterpreter.h"
#include "game/gem/tests/ScriptFiles.h"
#include "game/gem/tests/ScriptText.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

using G = GEM::Grammar;
using Message = G::Message;

// What one file read gives: the traps, the range polls and the result.
struct Reading {
    // Filled by ParseStream; its entry list keeps the traps in the order they were stored, which
    // MessageAt indexes.
    GEM::TrapDictionary traps;
    // Holds raw pointers that this Reading owns, so the destructor frees them; they are not freed
    // with the traps.
    LList<GEM::RangePollEntry*> polls;
    // ParseStream's result. It can be false while traps read before the failure stay in traps and
    // polls.
    bool ok = false;

    // Walks the poll list from its head and deletes every entry. The cells themselves are left to
    // LList.
    ~Reading()
    {
        for (auto* cell = polls.GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
            delete cell->GetItem();
    }

    // Counts distinct trapped messages, since a duplicate replaces an earlier trap rather than
    // adding one.
    std::size_t Count() const { return traps.GetEntryList().GetSize(); }
    // The index must be below Count(). It returns the message key of the trap at that position.
    const Message& MessageAt(std::size_t index) const { return *traps.GetEntryList()[index]->GetItem()->identity; }
    // Looks a raised message up by message equality, so a match depends on kind and fields as
    // RaisedEventsMatchTrapsByKindAndFields tests.
    bool Has(const Message& message) const { return traps.DefFromID(message) != nullptr; }
};

// Takes the engine so that variables set on it are seen when range distances are evaluated during
// the read.
std::unique_ptr<Reading> Read(const char* file, const GEM& engine)
{
    auto reading = std::make_unique<Reading>();
    reading->ok = GEM::ParseStream(file, &reading->traps, &reading->polls, engine);
    return reading;
}

// A fresh engine has no variables set, so any distance written as a variable evaluates without
// one.
std::unique_ptr<Reading> Read(const char* file)
{
    GEM engine;
    return Read(file, engine);
}

// The caller owns the returned message. A failed or partial parse is recorded as a test failure,
// but the message is still returned.
Message* Parsed(const char* text)
{
    ScriptText script(text);
    auto* message = new Message;
    EXPECT_TRUE(script.Parse(*message)) << text;
    EXPECT_EQ(script.Rest(), "") << text;
    return message;
}

// Named fixture so the file tests share ScriptFiles' Write, Remove and warnings helpers.
class GemScriptFile : public ScriptFiles {};

TEST(GemMessage, EachKindParsesWithItsFields)
{
    struct Case {
        const char* text;
        Message::Message_Type type;
    } cases[] = {
        {"COLLIDEWITH wall", Message::Collide_Message},
        {"DROP key", Message::Drop_Message},
        {"ENTERRANGE door 10", Message::Enter_Range_Message},
        {"EXITRANGE door R*2", Message::Exit_Range_Message},
        {"FIVESECOND", Message::Five_Second_Message},
        {"LOADING", Message::Loading_Message},
        {"MOUSEAPPLY key door", Message::Mouse_Apply_Message},
        {"MOUSECLICK door.01", Message::Mouse_Click_Message},
        {"OBJECTPICKED", Message::Object_Picked_Message},
        {"OTHER word 3", Message::Other_Message},
        {"PICKUP key", Message::Pickup_Message},
        {"SCHEDULED \"WILDDESTTEXT\x01\"", Message::Scheduled_Message},
        {"USE key", Message::Use_Message},
    };
    // The unique_ptr frees each parsed message, and its Type must be the kind its keyword names.
    for (const Case& c : cases) {
        std::unique_ptr<Message> message(Parsed(c.text));
        EXPECT_EQ(message->Type, c.type) << c.text;
    }
    // These cases cover a keyword glued to its name, a missing distance, a missing second name,
    // number and word swapped, SCHEDULED without a string, and a lower-case keyword. Each must
    // fail with nothing consumed and no payload.
    for (const char* bad : {"DROPkey", "ENTERRANGE door", "MOUSEAPPLY key", "OTHER 3 word", "SCHEDULED", "use key"}) {
        ScriptText script(bad);
        Message message;
        EXPECT_FALSE(script.Parse(message)) << bad;
        EXPECT_EQ(script.Consumed(), 0u) << bad;
        EXPECT_EQ(message.Untyped, nullptr) << bad;
    }
}

TEST(GemMessage, RaisedEventsMatchTrapsByKindAndFields)
{
    using M = Message;
    struct Case {
        const char* trap;
        M* raised;
        bool equal;
    } cases[] = {
        {"PICKUP key", new M(M::Pickup_Message, new M::Pickup("key")), true},
        {"PICKUP key", new M(M::Pickup_Message, new M::Pickup("key-2")), true},  // the leading name
        {"PICKUP key", new M(M::Pickup_Message, new M::Pickup("Key")), false},
        {"PICKUP key", new M(M::Use_Message, new M::Use("key")), false},
        {"ENTERRANGE door 10", new M(M::Enter_Range_Message, new M::Enter_Range("door", 10.0f)), true},
        {"ENTERRANGE door 10", new M(M::Enter_Range_Message, new M::Enter_Range("door", 10.5f)), false},
        {"EXITRANGE door R", new M(M::Exit_Range_Message, new M::Exit_Range("door", 0.0f)), false},
        {"MOUSEAPPLY key door", new M(M::Mouse_Apply_Message, new M::Mouse_Apply("key", "door")), true},
        {"MOUSEAPPLY key door", new M(M::Mouse_Apply_Message, new M::Mouse_Apply("door", "key")), false},
        {"OTHER word 3", new M(M::Other_Message, new M::Other("word", 3.0f)), true},
        {"SCHEDULED \"tick\"", new M(M::Scheduled_Message, new M::Scheduled("tick")), true},
        {"SCHEDULED tick", new M(M::Scheduled_Message, new M::Scheduled("tick")), false},
        {"FIVESECOND", new M(M::Five_Second_Message, nullptr), true},
        {"LOADING", new M(M::Loading_Message, nullptr), true},
        {"OBJECTPICKED", new M(M::Object_Picked_Message, nullptr), true},
        {"LOADING", new M(M::Object_Picked_Message, nullptr), false},
    };
    // Ownership of each raised message passes to a unique_ptr here, so every case's allocation is
    // freed.
    for (const Case& c : cases) {
        std::unique_ptr<Message> trap(Parsed(c.trap));
        std::unique_ptr<Message> raised(c.raised);
        // Equality is checked both ways, so a case passes only if the comparison gives the same
        // answer in either order.
        EXPECT_EQ(*trap == *raised, c.equal) << c.trap;
        EXPECT_EQ(*raised == *trap, c.equal) << c.trap;
    }
}

// A trap is WHEN, white space, a message, white space, then one statement or a BEGIN block.
// Upper-case WHEN is needed, and a message without a block fails.
TEST(GemMessage, TrapsNeedWhenAMessageAndABlockWithWhiteSpaceBetween)
{
    struct Case {
        const char* text;
        bool parses;
    } cases[] = {
        {"WHEN LOADING DEFINE A 1", true},  {"WHEN LOADING\nBEGIN\n  DEFINE A 1\nEND", true},
        {"WHEN LOADINGDEFINE A 1", false},  {"WHEN PICKUP key\tPASSDOWN", true},
        {"WHENLOADING DEFINE A 1", false},  {"WHEN LOADING", false},
        {"when LOADING DEFINE A 1", false},
    };
    for (const Case& c : cases) {
        ScriptText script(c.text);
        // Both outputs start as a non-null dummy that is never dereferenced. The failure branch
        // can then prove that the parser wrote nullptr into them.
        Message* message = reinterpret_cast<Message*>(1);
        G::Statement_Block* block = reinterpret_cast<G::Statement_Block*>(1);
        bool parsed = GEM::ParseTrapDataInto(script.Cursor(), &message, &block);
        EXPECT_EQ(parsed, c.parses) << c.text;
        if (parsed) {
            EXPECT_EQ(script.Rest(), "") << c.text;
            // On success the caller owns the message and the block the parser allocated.
            delete message;
            delete block;
        } else {
            EXPECT_EQ(script.Consumed(), 0u) << c.text;
            EXPECT_EQ(message, nullptr);
            EXPECT_EQ(block, nullptr);
        }
    }
}

// The same script is written once with LF and once with CRLF line ends; reading both must give
// identical text.
TEST_F(GemScriptFile, ReadsTheWholeFileInTextMode)
{
    Write("lf.gem", "WHEN LOADING BEGIN\n  SAY BEGIN\n  Hello\n  END\nEND\nWHEN PICKUP key DEFINE A 1\n");
    Write("crlf.gem", "WHEN LOADING BEGIN\r\n  SAY BEGIN\r\n  Hello\r\n  END\r\nEND\r\nWHEN PICKUP key DEFINE A 1\r\n");
    std::unique_ptr<char[]> lf(GEM::ReadFileIntoChar("lf.gem"));
    std::unique_ptr<char[]> crlf(GEM::ReadFileIntoChar("crlf.gem"));
    ASSERT_TRUE(lf && crlf);
    EXPECT_STREQ(lf.get(), crlf.get());
    // A missing file and a null path both give nullptr rather than text.
    EXPECT_EQ(GEM::ReadFileIntoChar("missing.gem"), nullptr);
    EXPECT_EQ(GEM::ReadFileIntoChar(nullptr), nullptr);

    auto reading = Read("CRLF.GEM");  // any letter case
    EXPECT_TRUE(reading->ok);
    // Both traps in the CRLF file, LOADING and PICKUP key, are found, so the CR bytes do not
    // disturb parsing.
    EXPECT_EQ(reading->Count(), 2u);
    EXPECT_TRUE(warnings.empty());
}

// Files that are empty, hold only white space and a comment, lack a final newline, or end in a
// comment must all read as successes.
TEST_F(GemScriptFile, EmptyFilesAndFilesEndingRightAfterATrapReadWell)
{
    struct Case {
        const char* text;
        std::size_t traps;
    } cases[] = {
        {"", 0},
        {"  \n\t// nothing but a comment", 0},
        {"WHEN LOADING DEFINE A 1", 1},
        {"WHEN LOADING DEFINE A 1\nWHEN FIVESECOND DEFINE B 1 // last", 2},
        {"// first\nWHEN LOADING DEFINE A 1\n\n", 1},
    };
    for (const Case& c : cases) {
        Write("level.gem", c.text);
        auto reading = Read("level.gem");
        EXPECT_TRUE(reading->ok) << Printable(c.text);
        EXPECT_EQ(reading->Count(), c.traps) << Printable(c.text);
    }
    EXPECT_TRUE(warnings.empty());
}

// Included traps land where the INCLUDE stands, depth first. level's LOADING comes first, then
// deeper.gem's DROP (included by inc.gem before its own USE), then inc's USE, then level's PICKUP.
TEST_F(GemScriptFile, IncludedFilesAreReadWhereTheyStand)
{
    Write("level.gem",
          "WHEN LOADING DEFINE A 1\n"
          "INCLUDE inc.gem // the rest of this line is white space\n"
          "WHEN PICKUP key DEFINE B 1\n");
    Write("inc.gem", "INCLUDE deeper.gem\nWHEN USE key DEFINE C 1\n");
    Write("deeper.gem", "WHEN DROP key DEFINE D 1");
    auto reading = Read("level.gem");
    EXPECT_TRUE(reading->ok);
    ASSERT_EQ(reading->Count(), 4u);
    // The expected order of the four trap messages in the dictionary's entry list.
    std::unique_ptr<Message> expected[] = {
        std::unique_ptr<Message>(Parsed("LOADING")),
        std::unique_ptr<Message>(Parsed("DROP key")),
        std::unique_ptr<Message>(Parsed("USE key")),
        std::unique_ptr<Message>(Parsed("PICKUP key")),
    };
    // Compares each stored trap key with its expected message, using message equality.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(reading->MessageAt(i) == *expected[i]) << i;
    EXPECT_TRUE(warnings.empty());
}

// Three traps with two messages give Count 2. The replacing PICKUP trap sits after USE, at index
// 1, and one duplicate warning is raised.
TEST_F(GemScriptFile, ALaterTrapForTheSameMessageReplacesTheEarlierOne)
{
    Write("level.gem", "WHEN PICKUP key DEFINE A 1\nWHEN USE key DEFINE B 1\nWHEN PICKUP key DEFINE A 2\n");
    auto reading = Read("level.gem");
    EXPECT_TRUE(reading->ok);
    ASSERT_EQ(reading->Count(), 2u);
    std::unique_ptr<Message> pickup(Parsed("PICKUP key"));
    EXPECT_TRUE(reading->MessageAt(1) == *pickup);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Warning: Uncritical Error: Duplicate Message has overwritten prior Message.\n");
}

// Each poll keeps its own name: the entries outlive the traps they came
// from, also when a duplicate trap deletes the first message.
TEST_F(GemScriptFile, RangeTrapsMakeRangePollsThatOwnTheirNames)
{
    // Three range traps make three polls, although the duplicate ENTERRANGE leaves only two traps.
    Write("level.gem",
          "WHEN ENTERRANGE door 10 DEFINE In 1\n"
          "WHEN EXITRANGE door 12 DEFINE Out 1\n"
          "WHEN ENTERRANGE door 10 DEFINE In 2\n");
    auto reading = Read("level.gem");
    EXPECT_TRUE(reading->ok);
    EXPECT_EQ(reading->Count(), 2u);
    // The traps are dropped first, so the polls' names are read only after the messages they came
    // from are gone.
    reading->traps.RemoveAllEntries();
    ASSERT_EQ(reading->polls.GetSize(), 3u);
    const float ranges[] = {10.0f, 12.0f, 10.0f};  // the newest at the head
    for (std::size_t i = 0; i < 3; ++i) {
        const GEM::RangePollEntry* poll = reading->polls[i]->GetItem();
        EXPECT_STREQ(poll->ObjectName.CharP, "door");
        EXPECT_EQ(poll->Range, ranges[i]);
        // Every new poll starts outside its range.
        EXPECT_FALSE(poll->Inside);
    }
}

// A distance written as a variable or an expression is evaluated once, as
// the file is read, and the trap then answers the events of its poll.
TEST_F(GemScriptFile, RangeDistancesAreEvaluatedWhenTheFileIsRead)
{
    // R is set to 7 on the engine the read uses, so the distances R and R*2 evaluate to 7 and 14.
    GEM engine;
    engine.SetVariable(GEM::Global, G::Letters("R"), 7.0f);
    Write("level.gem",
          "WHEN ENTERRANGE door R DEFINE In 1\n"
          "WHEN EXITRANGE door R*2 DEFINE Out 1\n"
          "WHEN ENTERRANGE gate RANDOM 5 DEFINE In 1\n"
          "WHEN EXITRANGE gate 0/0 DEFINE Out 1\n");
    auto reading = Read("level.gem", engine);
    EXPECT_TRUE(reading->ok);
    ASSERT_EQ(reading->polls.GetSize(), 4u);
    // The poll list is newest first: index 0 is gate's 0/0, index 1 is RANDOM 5, index 2 is R*2
    // and index 3 is R.
    EXPECT_EQ(reading->polls[0]->GetItem()->Range, 0.0f);  // no number: 0
    float random = reading->polls[1]->GetItem()->Range;
    // Only a range of 0 to 4 is checked for RANDOM 5; the exact value varies between runs.
    EXPECT_TRUE(random >= 0.0f && random <= 4.0f);
    EXPECT_EQ(reading->polls[2]->GetItem()->Range, 14.0f);
    EXPECT_EQ(reading->polls[3]->GetItem()->Range, 7.0f);

    // Each trap is keyed by its evaluated distance, so raised events with 7, 14, the random value
    // and 0 find their traps.
    Message enter(Message::Enter_Range_Message, new Message::Enter_Range("door", 7.0f));
    Message exit(Message::Exit_Range_Message, new Message::Exit_Range("door", 14.0f));
    Message gate(Message::Enter_Range_Message, new Message::Enter_Range("gate", random));
    EXPECT_TRUE(reading->Has(enter));
    EXPECT_TRUE(reading->Has(exit));
    EXPECT_TRUE(reading->Has(gate));
    Message gateExit(Message::Exit_Range_Message, new Message::Exit_Range("gate", 0.0f));
    EXPECT_TRUE(reading->Has(gateExit));
}

TEST_F(GemScriptFile, ATrapThatDoesNotParseReportsTheLastTrapRead)
{
    struct Case {
        const char* trap;
        const char* report;
    } cases[] = {
        {"COLLIDEWITH wall", "COLLIDEWITH wall."},
        {"DROP key", "DROP key."},
        {"ENTERRANGE door 10", "ENTERRANGE door."},
        {"EXITRANGE door 10", "EXITRANGE door."},
        {"FIVESECOND", "FIVESECOND."},
        {"LOADING", "LOADING."},
        {"MOUSEAPPLY key door", "MOUSEAPPLY key door."},
        {"MOUSECLICK door", "MOUSECLICK door."},
        {"OBJECTPICKED", "OBJECTPICKED."},
        {"OTHER word 2.5", "OTHER word 2.5."},
        {"OTHER word W", "OTHER word W."},
        {"PICKUP key", "PICKUP key."},
        {"SCHEDULED \"tick\"", "SCHEDULED tick."},
        {"SCHEDULED Tick", "SCHEDULED Tick."},
        {"USE key", "USE key."},
    };
    for (const Case& c : cases) {
        warnings.clear();
        Write("level.gem", std::string("WHEN LOADING DEFINE A 1\nWHEN ") + c.trap +
                               " DEFINE B 1\nWHEN PICKUP DEFINE C 1\nWHEN USE key DEFINE D 1\n");
        auto reading = Read("level.gem");
        EXPECT_FALSE(reading->ok) << c.trap;
        EXPECT_EQ(reading->Count(), std::string(c.trap) == "LOADING" ? 1u : 2u) << c.trap;
        ASSERT_EQ(warnings.size(), std::string(c.trap) == "LOADING" ? 2u : 1u) << c.trap;
        // The place where the read stopped follows, as far as the engine's
        // reporter keeps a message.
        const std::string whole = std::string("Warning: Unsuccesful GEM read.\nLast succesful GEM read was: ") +
                                  c.report + "\nLine 3 of level.gem: a command or BEGIN expected.\n";
        // The expected text is cut to VX_DIAG_MESSAGE_SIZE - 1 characters, so it matches the
        // stored warning even when the report is longer than that size.
        EXPECT_EQ(warnings.back(), whole.substr(0, VX_DIAG_MESSAGE_SIZE - 1)) << c.trap;
    }
}

// A block left open (the END of an IF's block taken out) runs on into the
// next trap: the report names the line where the read stopped and that an
// END was expected there; the traps read before the broken one are kept.
TEST_F(GemScriptFile, ABlockLeftOpenNamesTheLineWhereEndWasExpected)
{
    Write("demo2.GEM",
          "WHEN USE key DEFINE K 1\n"
          "WHEN LOADING BEGIN\n"
          "  IF PLACED = 0 BEGIN\n"
          "    DEFINE PLACED 1\n"
          "  DEFINE X 1\n"
          "END\n"
          "WHEN PICKUP gem DEFINE G 1\n");
    Write("first.GEM",
          "WHEN LOADING BEGIN\n"
          "  IF PLACED = 0 BEGIN\n"
          "    DEFINE PLACED 1\n"
          "END\n");
    struct Case {
        const char* file;
        std::size_t kept;
        const char* warning;
    } cases[] = {
        {"demo2.GEM", 1,
         "Warning: Unsuccesful GEM read.\nLast succesful GEM read was: USE key.\nLine 7 of demo2.GEM: END expected.\n"},
        {"first.GEM", 0,
         "Warning: Unsuccesful GEM read.\nNo GEM trap was read from first.GEM.\n"
         "Line 5 of first.GEM: END expected.\n"},
    };
    for (const Case& c : cases) {
        warnings.clear();
        auto reading = Read(c.file);
        EXPECT_FALSE(reading->ok) << c.file;
        EXPECT_EQ(reading->Count(), c.kept) << c.file;
        ASSERT_EQ(warnings.size(), 1u) << c.file;
        EXPECT_EQ(warnings[0], c.warning) << c.file;
    }
}

// Each file fails a different way. The level, first, junk and nospace reports give the line and
// what was expected there, while the missing-file, quoted-INCLUDE and absent-include cases have
// their own texts.
TEST_F(GemScriptFile, ReaderErrorsAreReportedWithTheirTexts)
{
    Write("level.gem", "WHEN LOADING DEFINE A 1\nWHEN LOADING");
    Write("first.gem", "WHEN NOTHING DEFINE A 1\n");
    // The semicolon after the statement is not white space, so the trap cannot end there.
    Write("junk.gem", "WHEN LOADING DEFINE A 1;\n");
    // A quoted file name after INCLUDE is refused rather than read as a name.
    Write("noname.gem", "WHEN LOADING DEFINE A 1\nINCLUDE \"inc.gem\"\n");
    // A failed INCLUDE gives its own warning without the read-failure heading.
    Write("missing.gem", "INCLUDE absent.gem\n");
    Write("nospace.gem", "WHEN LOADINGDEFINE A 1\nWHEN USE key DEFINE B 1\n");
    struct Case {
        const char* file;
        const char* warning;
    } cases[] = {
        {"nofile.gem", "Warning: No Gem File for this level."},
        {"level.gem",
         "Warning: Unsuccesful GEM read.\nLast succesful GEM read was: LOADING.\n"
         "Line 2 of level.gem: the rest of the trap expected.\n"},
        {"first.gem",
         "Warning: Unsuccesful GEM read.\nNo GEM trap was read from first.gem.\n"
         "Line 1 of first.gem: an event expected.\n"},
        {"junk.gem",
         "Warning: Unsuccesful GEM read.\nLast succesful GEM read was: LOADING.\n"
         "Line 1 of junk.gem: white space expected.\n"},
        {"noname.gem", "Warning: Unsuccesful GEM read.\nINCLUDE w/o valid file name attached.\n"},
        {"missing.gem", "Warning: Could not read INCLUDE file absent.gem."},
        {"nospace.gem",
         "Warning: Unsuccesful GEM read.\nNo GEM trap was read from nospace.gem.\n"
         "Line 1 of nospace.gem: white space expected.\n"},
    };
    for (const Case& c : cases) {
        warnings.clear();
        auto reading = Read(c.file);
        EXPECT_FALSE(reading->ok) << c.file;
        ASSERT_EQ(warnings.size(), 1u) << c.file;
        EXPECT_EQ(warnings[0], c.warning) << c.file;
    }
}

// An INCLUDE right where an included file ended is not one: the next item
// there must be a trap.
TEST_F(GemScriptFile, AnIncludeRightAfterAnIncludedFileIsNotRecognised)
{
    Write("level.gem", "INCLUDE a.gem\nINCLUDE b.gem\n");
    Write("a.gem", "WHEN USE a DEFINE A 1\n");
    Write("b.gem", "WHEN USE b DEFINE B 1\n");
    auto reading = Read("level.gem");
    EXPECT_FALSE(reading->ok);
    EXPECT_EQ(reading->Count(), 1u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(
        warnings[0],
        "Warning: Unsuccesful GEM read.\nLast succesful GEM read was: USE a.\nLine 2 of level.gem: WHEN expected.\n");
}

// A file that is being read is not read again by an INCLUDE: the cycle is
// refused at the INCLUDE that would close it, whatever the letter case.
TEST_F(GemScriptFile, IncludeCyclesAreRefused)
{
    // self.gem includes itself. a.gem includes b.gem, which includes a.gem again in upper case, so
    // the cycle is closed one level deeper.
    Write("self.gem", "WHEN USE a DEFINE A 1\nINCLUDE self.gem\n");
    Write("a.gem", "WHEN USE a DEFINE A 1\nINCLUDE b.gem\n");
    Write("b.gem", "WHEN USE b DEFINE B 1\nINCLUDE A.GEM\n");
    struct Case {
        const char* file;
        const char* warning;
        std::size_t traps;
    } cases[] = {
        {"self.gem", "Warning: Could not read INCLUDE file self.gem.", 1},
        {"a.gem", "Warning: Could not read INCLUDE file A.GEM.", 2},
    };
    for (const Case& c : cases) {
        warnings.clear();
        auto reading = Read(c.file);
        EXPECT_FALSE(reading->ok) << c.file;
        EXPECT_EQ(reading->Count(), c.traps) << c.file;
        ASSERT_EQ(warnings.size(), 1u) << c.file;
        EXPECT_EQ(warnings[0], c.warning) << c.file;
    }

    // The same file included twice one after the other is no cycle.
    Write("twice.gem", "WHEN LOADING DEFINE A 1\nINCLUDE once.gem\nWHEN FIVESECOND DEFINE B 1\nINCLUDE once.gem\n");
    Write("once.gem", "WHEN USE once DEFINE C 1\n");
    warnings.clear();
    auto reading = Read("twice.gem");
    EXPECT_TRUE(reading->ok);
    // LOADING, USE once and FIVESECOND give three traps; the second USE once replaces the first.
    EXPECT_EQ(reading->Count(), 3u);
    ASSERT_EQ(warnings.size(), 1u);  // the second reading of once.gem replaces its trap
}

// The including file is read again after its include; when it has shrunk
// below where reading stopped, or is gone, the read fails.
TEST_F(GemScriptFile, AnIncludingFileThatShrinksOrVanishesIsAReadFailure)
{
    const std::string level = "WHEN LOADING DEFINE A 1\nINCLUDE inc.gem\nWHEN PICKUP key DEFINE B 1\n";
    // The included file reports a duplicate, which is when the including
    // file is changed under the reader.
    Write("inc.gem", "WHEN USE key DEFINE C 1\nWHEN USE key DEFINE C 2\n");
    struct Case {
        const char* change;
        void (*apply)(GemScriptFile&);
    } cases[] = {
        {"shrunk", [](GemScriptFile& t) { t.Write("level.gem", "WHEN LOADING DEFINE A 1\n"); }},
        {"gone", [](GemScriptFile& t) { t.Remove("level.gem"); }},
    };
    for (const Case& c : cases) {
        Write("level.gem", level);
        warnings.clear();
        // Every warning runs the case's change, and c is captured by reference for this iteration
        // only. The hook is cleared right after the read so later warnings do not rewrite the
        // file.
        onWarning = [this, &c](const std::string&) { c.apply(*this); };
        auto reading = Read("level.gem");
        onWarning = nullptr;
        EXPECT_FALSE(reading->ok) << c.change;
        // The kept traps are LOADING and inc.gem's USE key, and the PICKUP trap after the INCLUDE
        // is never reached.
        EXPECT_EQ(reading->Count(), 2u) << c.change;
        ASSERT_EQ(warnings.size(), 2u) << c.change;
        EXPECT_EQ(warnings[1], "Warning: Unsuccesful GEM read.\nCould not read level.gem again.\n") << c.change;
    }
}

// The objects of mouse traps go to the game's selector as they are read:
// MOUSECLICK's object and MOUSEAPPLY's scene object (not the inventory
// object), in file order, also when the rest of the trap does not read.
TEST_F(GemScriptFile, MouseTrapsRegisterTheirObjectsAsSelectable)
{
    // Static so that the captureless lambda below can append to it.
    static std::vector<std::string> registered;
    registered.clear();
    // The current services are saved and restored after the read, so later tests see the services
    // they had.
    const GEM::GameServices saved = GEM::Services();
    GEM::GameServices services = saved;
    services.registerSelectable = [](const char* name) { registered.emplace_back(name); };
    GEM::SetGameServices(&services);
    Write("level.gem",
          "WHEN MOUSECLICK hatch01 DEFINE R 1\n"
          "WHEN PICKUP key DEFINE P 1\n"
          "INCLUDE more.gem\n"
          "WHEN MOUSEAPPLY key hatch02 DEFINE A 1\n"
          "WHEN USE lever DEFINE U 1\n"
          "WHEN MOUSECLICK lid DEFINE 5\n"
          "WHEN MOUSECLICK never DEFINE N 1\n");
    Write("more.gem", "WHEN MOUSECLICK grate DEFINE G 1\n");
    GEM engine;
    EXPECT_FALSE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
    GEM::SetGameServices(&saved);
    // The order is file order with the include expanded: hatch01, then more.gem's grate, then
    // MOUSEAPPLY's second name hatch02, then lid.
    EXPECT_EQ(registered, (std::vector<std::string>{"hatch01", "grate", "hatch02", "lid"}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "Warning: Unsuccesful GEM read.\nLast succesful GEM read was: USE lever.\n"
              "Line 6 of level.gem: a name expected.\n");

    // Without the service the same file reads as before.
    registered.clear();
    warnings.clear();
    // The services restored above lack this test's hook, so nothing is registered but the same
    // failure is reported once.
    EXPECT_FALSE(engine.AddEntriesFromFile(GEM::Local, "level.gem"));
    EXPECT_TRUE(registered.empty());
    EXPECT_EQ(warnings.size(), 1u);
}

// The status line over a headless display with the 3D forum, as the game
// has it while a level's script is read.
class GemScriptFileStatusLine : public krtest::DisplayTest {
protected:
    // The order is display first, then stage, then the 3D forum, then the status line. The script
    // file name carries the process id so parallel test processes do not share a file.
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_EQ(openStage(), 0);
        ASSERT_NE(krtest::Install3dForum(1.0f), nullptr);
        Status.Init();
        file = std::filesystem::temp_directory_path() / ("qel-gem-status-" + std::to_string(::getpid()) + ".gem");
    }
    // Undoes SetUp in reverse order and removes the temporary script file.
    void TearDown() override
    {
        Status.Destroy();
        krtest::Remove3dForums();
        std::filesystem::remove(file);
        DisplayTest::TearDown();
    }

    std::filesystem::path file;
};

TEST_F(GemScriptFileStatusLine, AFailedReadShowsTheLastTrapReadOnTheStatusLine)
{
    std::ofstream(file) << "WHEN LOADING DEFINE A 1\nWHEN MOUSEAPPLY key hatch01 DEFINE B 1\nWHEN NOTHING DEFINE C 1\n";
    // Frames left from setup are dropped, so the count below measures only what the failed read
    // drew.
    platform::headless::ClearFrames();
    GEM engine;
    EXPECT_FALSE(engine.AddEntriesFromFile(GEM::Local, file.c_str()));
    ASSERT_NE(Status.GetTextItem(), nullptr);
    EXPECT_TRUE(Status.GetTextItem()->IsVisible());
    // The status line shows the warning text without its leading "Warning: ", and it names the
    // file by its full path.
    EXPECT_EQ(std::string(Status.GetTextItem()->GetText()),
              "Unsuccesful GEM read.\nLast succesful GEM read was: MOUSEAPPLY key hatch01.\nLine 3 of " +
                  file.string() + ": an event expected.\n");
    EXPECT_EQ(platform::headless::Frames().size(), 1u);  // shown at once
}

}  // namespace
