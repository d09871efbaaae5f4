/*
 * Tests the sequencer that turns a MIDI file's ticks into timed short messages on a recording
 * device of the headless backend. It covers device choice, tick-to-millisecond timing, volume and
 * muting, looping, pause and resume, failed sends and cleanup. Each test starts with one recording
 * device and advances time with AdvanceClock. sent() rebases the recorded send times on the time
 * play was called, so expected times read as milliseconds into the song. The LiveTimerCount checks
 * expect one timer while a song plays or loops, and none once it has finished, been paused or
 * stopped, or its sequencer closed or destroyed.
 */
#include "framework/sound/KrMidiSequencer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/sound/KrMidiFile.h"
#include "framework/sound/tests/KrMidiTestSupport.h"
#include "framework/tests/KrTestSupport.h"
#include "platform/Clock.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/mm/MidiOut.h"
#include "platform/mm/MmTimer.h"

using krtest::Bytes;
using krtest::Track;
using platform::midi::SentMessage;

namespace {

// Packs a message as midiOutShortMsg takes it: status in the low byte, then data 1, then data 2;
// msg(0x90, 60, 100) is 0x643C90.
constexpr win32::DWORD msg(int status, int data1, int data2)
{
    return static_cast<win32::DWORD>(status | data1 << 8 | data2 << 16);
}

class MidiSequencer : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::headless::Reset();
        platform::headless::SetClockStep(0);
        platform::midi::RemoveDevices();
        device = platform::midi::AddRecordingDevice({});
    }
    void TearDown() override
    {
        platform::midi::RemoveDevices();
        platform::headless::Reset();
    }

    std::unique_ptr<KrMidiFile> load(const Bytes& bytes)
    {
        return std::unique_ptr<KrMidiFile>(KrMidiFile::openMemory(bytes.data(), bytes.size()));
    }

    // Sent messages with times relative to `start`.
    std::vector<SentMessage> sent(win32::DWORD start)
    {
        auto out = platform::midi::SentMessages(device);
        for (SentMessage& m : out)
            m.timeMs -= start;
        return out;
    }

    krtest::TraceCapture trace;
    int device = 0;
};

void expectSent(const std::vector<SentMessage>& got, const std::vector<SentMessage>& want)
{
    // Sizes are checked first so the loop below never reads past either vector.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].timeMs, want[i].timeMs);
        EXPECT_EQ(got[i].message, want[i].message);
    }
}

}  // namespace

TEST_F(MidiSequencer, DeviceChoiceTakesTheMostVoicesAmongDevicesWithNotes)
{
    // Starts with no device at all to check the failure and its trace.
    platform::midi::RemoveDevices();
    {
        KrMidiSequencer none;
        EXPECT_EQ(none.open(KrMidiSequencer::ChooseDevice), -1);
        EXPECT_NE(trace.all().find("No Suitable Midi Output Device Found\n"), std::string::npos);
    }
    platform::midi::AddRecordingDevice({"Small", 8, 8, win32::MIDICAPS_VOLUME});
    platform::midi::AddRecordingDevice({"No notes", 64, 0, win32::MIDICAPS_VOLUME});
    // Big has fewer voices than No notes but is chosen, having the most voices among devices with
    // notes; it lacks MIDICAPS_VOLUME.
    int chosen = platform::midi::AddRecordingDevice({"Big", 16, 16, 0});
    {
        KrMidiSequencer other;
        // Asking for device 0 by number returns -1 here, while ChooseDevice below succeeds.
        EXPECT_EQ(other.open(0), -1);
    }
    // Cleared so the checks below see only the successful open's trace.
    trace.lines.clear();
    KrMidiSequencer sequencer;
    EXPECT_EQ(sequencer.open(KrMidiSequencer::ChooseDevice), 0);
    EXPECT_NE(sequencer.getDevice(), nullptr);
    // The chosen device cannot set its volume.
    EXPECT_EQ(sequencer.getVolumeFlag(), -1);
    EXPECT_NE(trace.all().find("opening midi device 2\nBig\nVoices 16\nNotes  16\n"), std::string::npos);
    EXPECT_NE(trace.all().find("midiOutSetVolume error: 8\n"), std::string::npos);
    // Opening the device is followed by a reset.
    EXPECT_EQ(platform::midi::DeviceJournal(chosen), (std::vector<std::string>{"open", "reset"}));
    sequencer.close();
    EXPECT_EQ(platform::midi::DeviceJournal(chosen).back(), "close");
}

TEST_F(MidiSequencer, TicksBecomeMillisecondsFromTempoAndDivisionOnATypeOneFile)
{
    Track tempoMap;
    tempoMap.tempo(0, 500000).tempo(960, 250000).end();
    Track notes;
    notes.raw(0, {0x90, 60, 100}).raw(480, {0x80, 60, 0}).raw(480, {0x90, 62, 100}).raw(480, {62, 0}).end();
    auto file = load(krtest::concat({krtest::header(1, 2, 480), tempoMap.chunk(), notes.chunk()}));
    ASSERT_TRUE(file);
    KrMidiSequencer sequencer;
    ASSERT_EQ(sequencer.open(KrMidiSequencer::ChooseDevice), 0);
    platform::midi::ClearRecording(device);

    win32::DWORD start = win32::timeGetTime();
    sequencer.play(file.get());
    EXPECT_TRUE(sequencer.isPlaying());
    EXPECT_EQ(sequencer.getTempo(), 500000);
    // The tick length is the tempo in microseconds over the division: 500000 / 480 ≈ 1041.7 us a
    // tick.
    EXPECT_DOUBLE_EQ(sequencer.getTickLength(), 500000.0 / 480);
    platform::headless::AdvanceClock(2000);
    // 480 ticks are 500 ms at 500000 us a quarter, 250 ms after the change.
    expectSent(
        sent(start),
        {{0, msg(0x90, 60, 100)}, {500, msg(0x80, 60, 0)}, {1000, msg(0x90, 62, 100)}, {1250, msg(0x90, 62, 0)}});
    // The tempo reached at tick 960 stays after the song ends, and the finished song holds no
    // timer.
    EXPECT_EQ(sequencer.getTempo(), 250000);
    EXPECT_FALSE(sequencer.isPlaying());
    EXPECT_EQ(platform::headless::LiveTimerCount(), 0);
}

TEST_F(MidiSequencer, WithoutATempoEventTheTickLengthIsZero)
{
    Track notes;
    notes.raw(0, {0x90, 60, 100}).raw(480, {0x80, 60, 0}).raw(480, {0x90, 62, 100}).end();
    auto file = load(krtest::concat({krtest::header(0, 1, 480), notes.chunk()}));
    KrMidiSequencer sequencer;
    ASSERT_EQ(sequencer.open(KrMidiSequencer::ChooseDevice), 0);
    win32::DWORD start = win32::timeGetTime();
    sequencer.play(file.get());
    platform::headless::AdvanceClock(100);
    // With no tempo event the tick length stays 0, so a 480-tick gap adds no time of its own.
    EXPECT_EQ(sequencer.getTickLength(), 0.0);
    // Each later tick waits the shortest timer.
    expectSent(sent(start), {{0, msg(0x90, 60, 100)}, {1, msg(0x80, 60, 0)}, {2, msg(0x90, 62, 100)}});
}

TEST_F(MidiSequencer, VolumeSetsBothChannelsAndZeroMutesUntilRaisedAgain)
{
    // Each expected line is consistent with volume × 0xFFFF / 10, truncated and written to both
    // 16-bit halves: 5 gives 32767 = 0x7FFF, 1 gives 6553 = 0x1999, and 12 gives the same as 10.
    const struct {
        int volume;
        const char* line;
    } cases[] = {{10, "volume FFFFFFFF"}, {5, "volume 7FFF7FFF"}, {1, "volume 19991999"}, {12, "volume FFFFFFFF"}};
    KrMidiSequencer sequencer;
    ASSERT_EQ(sequencer.open(KrMidiSequencer::ChooseDevice), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        platform::midi::ClearRecording(device);
        sequencer.setVolume(c.volume);
        EXPECT_EQ(platform::midi::DeviceJournal(device), std::vector<std::string>{c.line});
    }

    Track notes;
    notes.tempo(0, 500000).raw(0, {0x90, 60, 100}).raw(480, {0x90, 62, 100}).raw(480, {0x90, 64, 100}).end();
    auto file = load(krtest::concat({krtest::header(0, 1, 480), notes.chunk()}));
    win32::DWORD start = win32::timeGetTime();
    sequencer.play(file.get());
    platform::midi::ClearRecording(device);
    platform::headless::AdvanceClock(100);
    sequencer.setVolume(0);
    EXPECT_TRUE(sequencer.isMuted());
    // Muting writes volume 0 and resets the device, while play goes on.
    EXPECT_EQ(platform::midi::DeviceJournal(device), (std::vector<std::string>{"volume 00000000", "reset"}));
    platform::headless::AdvanceClock(500);
    // The note due at 500 is held back while muted, not sent.
    EXPECT_TRUE(platform::midi::SentMessages(device).empty());
    EXPECT_TRUE(sequencer.isPlaying());
    // Raised again: the next events go out at once, the rest keep their
    // spacing from there.
    sequencer.setVolume(5);
    EXPECT_FALSE(sequencer.isMuted());
    platform::headless::AdvanceClock(1000);
    expectSent(sent(start), {{600, msg(0x90, 62, 100)}, {1100, msg(0x90, 64, 100)}});
}

TEST_F(MidiSequencer, StoppedMusicStaysStoppedWhenTheVolumeComesBack)
{
    Track notes;
    notes.tempo(0, 500000).raw(0, {0x90, 60, 100}).raw(480, {0x90, 62, 100}).end();
    auto file = load(krtest::concat({krtest::header(0, 1, 480), notes.chunk()}));
    KrMidiSequencer sequencer;
    ASSERT_EQ(sequencer.open(KrMidiSequencer::ChooseDevice), 0);
    sequencer.play(file.get());
    sequencer.setVolume(0);
    sequencer.stop();
    // Raising the volume after stop does not restart the stopped song.
    sequencer.setVolume(10);
    platform::midi::ClearRecording(device);
    platform::headless::AdvanceClock(2000);
    EXPECT_TRUE(platform::midi::SentMessages(device).empty());
    EXPECT_FALSE(sequencer.isPlaying());
}

TEST_F(MidiSequencer, LoopRestartsFromTickZeroWithNewTimeBases)
{
    Track notes;
    notes.tempo(0, 500000).raw(0, {0x90, 60, 100}).raw(480, {0x80, 60, 0}).end();
    auto file = load(krtest::concat({krtest::header(0, 1, 480), notes.chunk()}));
    KrMidiSequencer sequencer;
    ASSERT_EQ(sequencer.open(KrMidiSequencer::ChooseDevice), 0);
    sequencer.setLoop(true);
    platform::midi::ClearRecording(device);
    win32::DWORD start = win32::timeGetTime();
    sequencer.play(file.get());
    platform::headless::AdvanceClock(1200);
    // The first pass ends at 500; the next pass's note on goes out 1 ms later at 501, while its
    // note off comes 500 ms after the first pass's end, at 1000.
    expectSent(sent(start), {{0, msg(0x90, 60, 100)},
                             {500, msg(0x80, 60, 0)},
                             {501, msg(0x90, 60, 100)},
                             {1000, msg(0x80, 60, 0)},
                             {1001, msg(0x90, 60, 100)}});
    EXPECT_TRUE(sequencer.isPlaying());
    // A looping song keeps its one timer.
    EXPECT_EQ(platform::headless::LiveTimerCount(), 1);
}

// A looping pass that sends nothing starts again one quarter note after it
// began (500 ms without a tempo event), not every millisecond; a silent
// pass longer than that keeps its own length. The steps are counted from
// the trace, one "time" line each.
TEST_F(MidiSequencer, ALoopThatSendsNothingWaitsAQuarterNoteBetweenPasses)
{
    Track endOnly;
    endOnly.end();
    Track quickTempo;
    quickTempo.tempo(0, 250000).end();
    Track longSilence;
    // 1920 ticks at 480 a quarter and 500000 us a quarter are 4 × 500 = 2000 ms.
    longSilence.tempo(0, 500000).end(1920);
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint32_t advance;
        int steps;
    };
    const Case cases[] = {
        // Steps at 0, 500, 1000 and 1500.
        {"65535 tracks counted, one that only ends", krtest::concat({krtest::header(1, 65535, 480), endOnly.chunk()}),
         1999, 4},
        // Steps every 250 ms.
        {"a tempo of 250000", krtest::concat({krtest::header(0, 1, 480), quickTempo.chunk()}), 1999, 8},
        // Steps at 0, 2000, 2001, 4001 and 4002: the pass's end, then the
        // new pass 1 ms later.
        {"a silent pass of 2000 ms", krtest::concat({krtest::header(0, 1, 480), longSilence.chunk()}), 4500, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = load(c.bytes);
        ASSERT_TRUE(file);
        KrMidiSequencer sequencer;
        ASSERT_EQ(sequencer.open(KrMidiSequencer::ChooseDevice), 0);
        sequencer.setLoop(true);
        platform::midi::ClearRecording(device);
        trace.lines.clear();
        // parserTrace makes each step write a time line; it is cleared before the checks so that
        // later cases and tests run untraced.
        KrMidiFile::parserTrace = true;
        sequencer.play(file.get());
        platform::headless::AdvanceClock(c.advance);
        KrMidiFile::parserTrace = false;
        int steps = 0;
        for (const std::string& line : trace.lines)
            steps += line.rfind("time ", 0) == 0;
        EXPECT_EQ(steps, c.steps);
        EXPECT_TRUE(sequencer.isPlaying());
        EXPECT_EQ(platform::headless::LiveTimerCount(), 1);
        // No case has a channel event, so nothing is ever sent.
        EXPECT_TRUE(platform::midi::SentMessages(device).empty());
    }
}

TEST_F(MidiSequencer, StopPauseAndResume)
{
    Track notes;
    notes.tempo(0, 500000).raw(0, {0x90, 60, 100}).raw(480, {0x90, 62, 100}).raw(480, {0x90, 64, 100}).end();
    auto file = load(krtest::concat({krtest::header(0, 1, 480), notes.chunk()}));
    KrMidiSequencer sequencer;
    ASSERT_EQ(sequencer.open(KrMidiSequencer::ChooseDevice), 0);
    platform::midi::ClearRecording(device);
    win32::DWORD start = win32::timeGetTime();
    sequencer.play(file.get());
    platform::headless::AdvanceClock(100);
    // Paused at 100, between the notes at 0 and 500.
    sequencer.pause();
    EXPECT_FALSE(sequencer.isPlaying());
    EXPECT_EQ(platform::headless::LiveTimerCount(), 0);
    // Pause drops the timer and resets the device.
    EXPECT_EQ(platform::midi::DeviceJournal(device).back(), "reset");
    platform::headless::AdvanceClock(600);
    // Resumed at 700: the next events at once, then 500 ms on.
    sequencer.resume();
    platform::headless::AdvanceClock(1000);
    expectSent(sent(start), {{0, msg(0x90, 60, 100)}, {700, msg(0x90, 62, 100)}, {1200, msg(0x90, 64, 100)}});

    sequencer.play(file.get());
    // Stop right after play, then clearing the recording, checks that no later step sends
    // anything.
    sequencer.stop();
    platform::midi::ClearRecording(device);
    platform::headless::AdvanceClock(2000);
    EXPECT_TRUE(platform::midi::SentMessages(device).empty());
}

TEST_F(MidiSequencer, AFailedSendEndsTheSendingOfThatStepOnly)
{
    Track notes;
    notes.tempo(0, 500000).raw(0, {0x90, 60, 100}).raw(0, {0x90, 64, 100}).raw(480, {0x80, 60, 0}).end();
    auto file = load(krtest::concat({krtest::header(0, 1, 480), notes.chunk()}));
    KrMidiSequencer sequencer;
    ASSERT_EQ(sequencer.open(KrMidiSequencer::ChooseDevice), 0);
    platform::midi::ClearRecording(device);
    // The first note on at tick 0 fails; the second note on due at the same tick is not sent
    // either, while the note off at 500 goes out.
    platform::midi::FailShortMessages(device, win32::MMSYSERR_ERROR, 1);
    trace.lines.clear();
    win32::DWORD start = win32::timeGetTime();
    sequencer.play(file.get());
    platform::headless::AdvanceClock(1000);
    // The failing call's result and its error text are traced.
    EXPECT_EQ(trace.all(), "midiOutShortMsg = 1\nUndefined external error.\n");
    expectSent(sent(start), {{500, msg(0x80, 60, 0)}});
}

TEST_F(MidiSequencer, ClosingOrDestroyingAPlayingSequencerLeavesNoTimer)
{
    Track notes;
    notes.tempo(0, 500000).raw(0, {0x90, 60, 100}).raw(480, {0x80, 60, 0}).end();
    auto file = load(krtest::concat({krtest::header(0, 1, 480), notes.chunk()}));
    {
        KrMidiSequencer sequencer;
        ASSERT_EQ(sequencer.open(KrMidiSequencer::ChooseDevice), 0);
        sequencer.play(file.get());
        EXPECT_EQ(platform::headless::LiveTimerCount(), 1);
    }
    // Leaving the scope destroys the playing sequencer, which drops its timer and closes the
    // device.
    EXPECT_EQ(platform::headless::LiveTimerCount(), 0);
    EXPECT_EQ(platform::midi::DeviceJournal(device).back(), "close");
    // Running the clock after destruction checks that no step is left to fire.
    platform::headless::AdvanceClock(1000);

    // Without a device nothing plays.
    platform::midi::RemoveDevices();
    KrMidiSequencer none;
    EXPECT_EQ(none.open(KrMidiSequencer::ChooseDevice), -1);
    // play and resume without an open device start nothing and take no timer.
    none.play(file.get());
    none.resume();
    EXPECT_FALSE(none.isPlaying());
    EXPECT_EQ(platform::headless::LiveTimerCount(), 0);
}
