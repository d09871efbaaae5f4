/*
 * Checks the MIDI file reader against files built in memory with the krtest builders: header
 * values, the events due at each tick, merging of tracks, delta encodings, refused and malformed
 * input, and the parser trace. The walk helper drives the reader as the sequencer does. It
 * rewinds, asks nextEventTime for the next tick, then drains emitDueEvents until a call returns
 * fewer events than the buffer holds. It keeps one Due record per tick, even for a tick that
 * yields no event. Tempo events come back with MetaBit set in their tick.
 */
#include "framework/sound/KrMidiFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/sound/tests/KrMidiTestSupport.h"
#include "framework/tests/KrTestSupport.h"

using krtest::Bytes;
using krtest::Track;

namespace {

// Wraps openMemory's result so each test frees the file; a null pointer means the bytes were
// refused.
std::unique_ptr<KrMidiFile> load(const Bytes& bytes)
{
    return std::unique_ptr<KrMidiFile>(KrMidiFile::openMemory(bytes.data(), bytes.size()));
}

// One step of the walk: the tick nextEventTime gave and every event emitDueEvents handed out for
// it, possibly none.
struct Due {
    std::int32_t tick;
    std::vector<KrMidiEvent> events;
};

// Walks the whole file as the sequencer does: the next tick, then the
// events due at it.
std::vector<Due> walk(KrMidiFile& file, int capacity = 16)
{
    std::vector<Due> out;
    file.rewind();
    // The guard caps a walk at 1000 ticks, so a reader that never reached EndTick would end the
    // walk instead of hanging the test.
    for (int guard = 0; guard < 1000; ++guard) {
        std::int32_t tick = file.nextEventTime();
        if (tick == KrMidiFile::EndTick) break;
        Due due{tick, {}};
        std::vector<KrMidiEvent> buffer(capacity);
        int n;
        do {
            // A call that fills the whole buffer may have left events behind, so the loop asks
            // again; with 2 events due and capacity 1 that is three calls returning 1, 1 and 0.
            n = file.emitDueEvents(buffer.data(), capacity);
            due.events.insert(due.events.end(), buffer.begin(), buffer.begin() + n);
        } while (n == capacity);
        out.push_back(due);
    }
    return out;
}

// Compares the four fields that place an event; the first field is checked separately by the tests
// that need it.
void expectEvent(const KrMidiEvent& e, std::uint32_t tick, int status, int data1, int data2)
{
    EXPECT_EQ(e.tick, tick);
    EXPECT_EQ(e.status, status);
    EXPECT_EQ(e.data1, data1);
    EXPECT_EQ(e.data2, data2);
}

}  // namespace

TEST(KrMidiFile, TypeZeroFileGivesDueEventsWithRunningStatusTempoAndSysExSkipped)
{
    Track track;
    // Ticks: tempo, note and running-status note at 0; the system exclusive at 480 yields nothing,
    // then note off, program change and channel pressure at 480; pitch bend 240 later at 720.
    track.tempo(0, 500000)
        .raw(0, {0x90, 60, 100})
        .raw(0, {64, 90})  // running status: another Note On
        .raw(480, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .raw(0, {60, 0})  // running status survives the system exclusive
        .raw(0, {0xC1, 5})
        .raw(0, {0xD2, 77})
        .raw(240, {0xE3, 0x00, 0x40})
        .end();
    auto file = load(krtest::concat({krtest::header(0, 1, 480), track.chunk()}));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->getFormat(), 0);
    EXPECT_EQ(file->getTrackCount(), 1);
    EXPECT_EQ(file->getDivision(), 480);

    auto due = walk(*file);
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(due[0].tick, 0);
    ASSERT_EQ(due[0].events.size(), 3u);
    // The tempo 500000 is 0x07A120, so its three data bytes land in status, data 1 and data 2, the
    // tick carries MetaBit, and first holds the meta type 0x51.
    expectEvent(due[0].events[0], KrMidiFile::MetaBit | 0, 0x07, 0xA1, 0x20);
    EXPECT_EQ(due[0].events[0].first, 0x51);
    expectEvent(due[0].events[1], 0, 0x90, 60, 100);
    expectEvent(due[0].events[2], 0, 0x90, 64, 90);
    // For the running-status event, first is 64, the data byte that stood where a status byte
    // would be.
    EXPECT_EQ(due[0].events[2].first, 64);

    EXPECT_EQ(due[1].tick, 480);
    ASSERT_EQ(due[1].events.size(), 3u);
    expectEvent(due[1].events[0], 480, 0x90, 60, 0);
    // One data byte: data 2 is 0.
    expectEvent(due[1].events[1], 480, 0xC1, 5, 0);
    // Channel pressure 0xD2 also has one data byte, so data 2 is 0.
    expectEvent(due[1].events[2], 480, 0xD2, 77, 0);

    EXPECT_EQ(due[2].tick, 720);
    ASSERT_EQ(due[2].events.size(), 1u);
    expectEvent(due[2].events[0], 720, 0xE3, 0x00, 0x40);
}

TEST(KrMidiFile, TypeOneTracksMergeByTickAndSmallBuffersHandOutEverything)
{
    Track tempoMap;
    tempoMap.tempo(0, 500000).tempo(960, 250000).end();
    Track notes;
    notes.raw(0, {0x90, 60, 100}).raw(480, {0x80, 60, 0}).raw(480, {0x90, 62, 100}).raw(480, {62, 0}).end();
    auto file = load(krtest::concat({krtest::header(1, 2, 480), tempoMap.chunk(), notes.chunk()}));
    ASSERT_TRUE(file);
    // With capacity 1 or 2 the two events at tick 0 and at 960 take several emitDueEvents calls;
    // the walk must come out the same as with 16.
    for (int capacity : {1, 2, 16}) {
        SCOPED_TRACE(capacity);
        auto due = walk(*file, capacity);
        ASSERT_EQ(due.size(), 4u);
        EXPECT_EQ(due[0].tick, 0);
        ASSERT_EQ(due[0].events.size(), 2u);
        EXPECT_TRUE(due[0].events[0].tick & KrMidiFile::MetaBit);
        expectEvent(due[0].events[1], 0, 0x90, 60, 100);
        EXPECT_EQ(due[1].tick, 480);
        EXPECT_EQ(due[2].tick, 960);
        ASSERT_EQ(due[2].events.size(), 2u);
        // At 960 the tempo track's change to 250000 (0x03D090) comes before the notes track's
        // note: both tracks merge into one tick order.
        expectEvent(due[2].events[0], KrMidiFile::MetaBit | 960, 0x03, 0xD0, 0x90);
        expectEvent(due[2].events[1], 960, 0x90, 62, 100);
        EXPECT_EQ(due[3].tick, 1440);
        // The running-status pair 62, 0 keeps the 0x90 status set at 960.
        expectEvent(due[3].events.at(0), 1440, 0x90, 62, 0);
    }
}

TEST(KrMidiFile, VariableLengthDeltaTimes)
{
    const struct {
        std::uint32_t delta;
    } cases[] = {{0}, {127}, {128}, {16383}, {16384}, {0x0FFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        Track track;
        // No end-of-track event: running off the chunk's end also ends the track, as the EndTick
        // check below shows.
        track.raw(c.delta, {0x90, 1, 2});
        auto file = load(krtest::concat({krtest::header(0, 1, 96), track.chunk()}));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->nextEventTime(), static_cast<std::int32_t>(c.delta));
        KrMidiEvent event;
        ASSERT_EQ(file->emitDueEvents(&event, 1), 1);
        expectEvent(event, c.delta, 0x90, 1, 2);
        EXPECT_EQ(file->nextEventTime(), KrMidiFile::EndTick);
    }
}

TEST(KrMidiFile, TicksThatWouldPassTheLastOneEndTheTrack)
{
    Track track;
    // Each delta is 0x0FFFFFFF = 268435455, the largest four-byte delta.
    for (int i = 0; i < 10; ++i)
        track.raw(0x0FFFFFFF, {0x90, 1, 2});
    auto file = load(krtest::concat({krtest::header(0, 1, 96), track.chunk()}));
    ASSERT_TRUE(file);
    auto due = walk(*file);
    // Eight deltas of 2^28 - 1 still fit below 2^31 - 1; the ninth does not.
    ASSERT_EQ(due.size(), 8u);
    // 8 × 268435455 = 2147483640.
    EXPECT_EQ(due.back().tick, 8 * 0x0FFFFFFF);
}

TEST(KrMidiFile, RefusedFiles)
{
    Track track;
    track.raw(0, {0x90, 60, 100}).end();
    Bytes good = track.chunk();
    Bytes cut = good;
    // Dropping two bytes leaves the chunk's declared length longer than the bytes that follow it.
    cut.resize(cut.size() - 2);
    const struct {
        const char* name;
        Bytes bytes;
        const char* trace;
    } cases[] = {
        {"track before header", krtest::concat({good, krtest::header(0, 1, 96)}), "MTrk chunk before MThd"},
        {"division 0", krtest::concat({krtest::header(0, 1, 0), good}), "division 0"},
        {"second header", krtest::concat({krtest::header(0, 1, 96), krtest::header(0, 1, 96), good}),
         "second MThd chunk"},
        {"short header", krtest::concat({krtest::chunk("MThd", {0, 0, 0, 1}), good}), "MThd chunk cut short"},
        {"track cut short", krtest::concat({krtest::header(0, 1, 96), cut}), "MTrk chunk cut short"},
        {"no header", good, "MTrk chunk before MThd"},
        {"empty", {}, "no MThd chunk"},
        {"only other chunks", krtest::chunk("junk", {1, 2, 3}), "no MThd chunk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        krtest::TraceCapture trace;
        // Every refusal must come back as null, leave a trace line naming the reason, and leave
        // krtest::stopCount at 0.
        EXPECT_FALSE(load(c.bytes));
        EXPECT_NE(trace.all().find(c.trace), std::string::npos) << trace.all();
        EXPECT_EQ(krtest::stopCount(), 0);
    }
}

TEST(KrMidiFile, TracksBeyondTheHeaderCountAndOtherChunksAreSkipped)
{
    Track first;
    first.raw(0, {0x90, 60, 100}).end();
    Track extra;
    extra.raw(0, {0x90, 61, 100}).end();
    // The unknown XFIH chunk is skipped, and since the header counts one track, the two extra MTrk
    // chunks are never played: only note 60 comes out.
    auto file = load(krtest::concat(
        {krtest::header(0, 1, 96), krtest::chunk("XFIH", {9, 9}), first.chunk(), extra.chunk(), extra.chunk()}));
    ASSERT_TRUE(file);
    auto due = walk(*file);
    ASSERT_EQ(due.size(), 1u);
    ASSERT_EQ(due[0].events.size(), 1u);
    EXPECT_EQ(due[0].events[0].data1, 60);

    // Fewer tracks than counted: the missing ones are silent.
    auto fewer = load(krtest::concat({krtest::header(1, 3, 96), first.chunk()}));
    ASSERT_TRUE(fewer);
    // The one held track gives its single tick; the two counted but absent tracks add nothing.
    EXPECT_EQ(walk(*fewer).size(), 1u);
}

// The header's count is only an upper bound: a file keeps the tracks it
// holds, so a header counting 65535 costs no walk over tracks that are not
// there.
TEST(KrMidiFile, OnlyTheTracksTheFileHoldsAreKept)
{
    Track notes;
    notes.raw(0, {0x90, 60, 100}).end();
    struct Case {
        int counted, held, kept;
    };
    // Kept is the smaller of counted and held in each case: 65535 counted with 1 held keeps 1, 1
    // counted with 3 held keeps 1, and 0 counted keeps none.
    const Case cases[] = {{3, 1, 1}, {65535, 1, 1}, {65535, 2, 2}, {2, 0, 0}, {1, 3, 1}, {2, 2, 2}, {0, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.counted << " counted, " << c.held << " held");
        Bytes bytes = krtest::header(1, c.counted, 96);
        for (int i = 0; i < c.held; ++i)
            bytes = krtest::concat({bytes, notes.chunk()});
        auto file = load(bytes);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->getTrackCount(), c.kept);
        for (int i = 0; i < c.kept; ++i)
            EXPECT_EQ(file->getTrack(i)->length, notes.body.size());
        const auto due = walk(*file);
        // Every kept track plays its note at tick 0, which gives one due tick holding kept events,
        // or no tick at all when none is kept.
        ASSERT_EQ(due.size(), c.kept > 0 ? 1u : 0u);
        if (c.kept > 0) {
            EXPECT_EQ(due[0].events.size(), static_cast<std::size_t>(c.kept));
        }
    }
}

TEST(KrMidiFile, SystemStatusBytesOtherThanExclusiveAndItsEscapeEndTheTrack)
{
    // The escape form 0xF7 is skipped by its length and the track goes on.
    {
        Track track;
        // 0xF7 with length 3 skips the three bytes after it; walk still records tick 10, with no
        // events.
        track.raw(0, {0x90, 60, 100}).raw(10, {0xF7, 0x03, 0x90, 0x40, 0x40}).raw(10, {0x80, 60, 0});
        auto file = load(krtest::concat({krtest::header(0, 1, 96), track.chunk()}));
        ASSERT_TRUE(file);
        auto due = walk(*file);
        ASSERT_EQ(due.size(), 3u);
        EXPECT_TRUE(due[1].events.empty());
        EXPECT_EQ(due[2].tick, 20);
        expectEvent(due[2].events.at(0), 20, 0x80, 60, 0);
    }
    // 0xF0 and 0xFF lie outside the loop and 0xF7 is skipped, so each other system status byte
    // from 0xF1 to 0xFE is tried.
    for (int status = 0xF1; status <= 0xFE; ++status) {
        if (status == 0xF7) continue;
        SCOPED_TRACE(status);
        Track track;
        track.raw(0, {0x90, 60, 100}).raw(10, {static_cast<std::uint8_t>(status), 0x10, 0x20}).raw(10, {0x80, 60, 0});
        Track other;
        other.raw(30, {0x91, 1, 1});
        // A second track at tick 30 shows the file keeps playing after the first track ends.
        auto file = load(krtest::concat({krtest::header(1, 2, 96), track.chunk(), other.chunk()}));
        ASSERT_TRUE(file);
        auto due = walk(*file);
        // The first track's note before the byte, nothing at the byte, then
        // only the other track.
        ASSERT_EQ(due.size(), 3u);
        EXPECT_EQ(due[0].tick, 0);
        EXPECT_EQ(due[0].events.size(), 1u);
        EXPECT_EQ(due[1].tick, 10);
        EXPECT_TRUE(due[1].events.empty());
        EXPECT_EQ(due[2].tick, 30);
        ASSERT_EQ(due[2].events.size(), 1u);
        EXPECT_EQ(due[2].events[0].status, 0x91);
    }
}

TEST(KrMidiFile, MalformedEventsEndTheirTrackWithoutARecord)
{
    const struct {
        const char* name;
        Bytes body;
    } cases[] = {
        {"data byte before any status", {0x00, 60, 100}},
        {"note cut short", {0x00, 0x90, 60}},
        {"meta longer than the track", {0x00, 0xFF, 0x01, 0x10, 'a'}},
        {"tempo shorter than three bytes", {0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}},
        {"unfinished system exclusive", {0x00, 0xF0, 0x01, 0x02}},
        {"delta cut short", {0x81}},
        {"delta of five bytes", {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file itself loads; only its bad track yields nothing when walked.
        auto file = load(krtest::concat({krtest::header(0, 1, 96), krtest::chunk("MTrk", c.body)}));
        ASSERT_TRUE(file);
        // walk may still record ticks, but none of them may carry an event.
        for (const Due& due : walk(*file))
            EXPECT_TRUE(due.events.empty());
    }
}

TEST(KrMidiFile, OpensFilesByNameAndTracesOnesItCannotOpen)
{
    Track track;
    track.tempo(0, 600000).raw(0, {0x90, 60, 100});
    krtest::TempFile midi("song.mid");
    // Tempo and note are both at tick 0, hence two events in the first due tick below.
    midi.write(krtest::concat({krtest::header(0, 1, 120), track.chunk()}));
    std::unique_ptr<KrMidiFile> file(KrMidiFile::open(midi.path()));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->getDivision(), 120);
    EXPECT_EQ(walk(*file).at(0).events.size(), 2u);

    krtest::TraceCapture trace;
    EXPECT_EQ(KrMidiFile::open("/nonexistent/song.mid"), nullptr);
    // A file that cannot be opened gives null and exactly this one trace line.
    EXPECT_EQ(trace.all(), "can't open /nonexistent/song.mid\n");
}

TEST(KrMidiFile, ParserTraceNamesChunksAndHeaderValues)
{
    Track track;
    track.raw(0, {0x90, 60, 100}).end();
    Bytes bytes = krtest::concat({krtest::header(1, 1, 96), track.chunk()});
    krtest::TraceCapture trace;
    // parserTrace is a static flag, so it is set only around this load and cleared before any
    // assertion can end the test early and leave it on.
    KrMidiFile::parserTrace = true;
    auto file = load(bytes);
    KrMidiFile::parserTrace = false;
    ASSERT_TRUE(file);
    // The MTrk length 8 is the body of one note plus the end event; eof ends the trace once the
    // data runs out.
    EXPECT_EQ(trace.all(), "Chunk MThd len 6\nformat = 1\ntracks = 1\ndivision = 96\nChunk MTrk len 8\ntrack 0\neof\n");
    EXPECT_STREQ(KrMidiFile::metaName(0x51), "Set Tempo");
    EXPECT_STREQ(KrMidiFile::metaName(0x33), "???");
    EXPECT_STREQ(KrMidiFile::kindName(0xB3), "Control Change");
}
