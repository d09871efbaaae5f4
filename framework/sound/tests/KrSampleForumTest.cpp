// The sample-sound forum on the headless mixer and the virtual clock: its
// timer fires as the clock is advanced.
#include "framework/sound/KrSampleForum.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "framework/sound/KrSoundOwner.h"
#include "framework/tests/KrTestSupport.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"
#include "platform/mm/MmTimer.h"
#include "platform/mm/SoundMixer.h"

namespace hl = platform::headless;

namespace {

// Writes the low 16 bits little-endian, low byte first: 0x1234 becomes 0x34, 0x12.
void put16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Little-endian 32 bits written as two halves, low half first, as RIFF headers store them.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// Copies exactly four characters with no terminator, so every id must be four long, as "fmt " with
// its trailing space is.
void putId(std::vector<std::uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// Distinct bytes at every position a test looks at.
std::vector<std::uint8_t> samples(std::size_t n, unsigned seed = 0)
{
    std::vector<std::uint8_t> out(n);
    // i * 7 alone repeats every 256 bytes; the i / 251 term shifts later stretches (byte 0 is 0
    // but byte 256 is 1), so ring comparisons at different offsets can't match by chance, and seed
    // makes two sounds differ at every position.
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>((i * 7 + i / 251 + seed) & 0xFF);
    return out;
}

// The defaults describe 8-bit mono PCM (tag 1) at 11025 samples a second, so one data byte is one
// sample and 11025 bytes play in one second.
struct WaveSpec {
    unsigned tag = 1;
    unsigned channels = 1;
    std::uint32_t rate = 11025;
    unsigned bits = 8;
    std::size_t fmtBytes = 16;  // more than 18: cbSize extra bytes follow
    bool withFmt = true;
    bool withData = true;
    std::uint32_t claimedDataBytes = 0;  // 0: the data's own size
};

// A RIFF WAVE image: "fmt " (after a "LIST" chunk to skip), then "data".
std::vector<std::uint8_t> wave(const std::vector<std::uint8_t>& data, const WaveSpec& spec = {})
{
    // The body starts with the form type, because the RIFF size written below counts from "WAVE"
    // on.
    std::vector<std::uint8_t> body;
    putId(body, "WAVE");
    putId(body, "LIST");
    // A 3-byte chunk followed by one pad byte, so the reader must round odd chunk sizes up to skip
    // it.
    put32(body, 3);
    body.insert(body.end(), {'a', 'b', 'c', 0});  // odd size, padded
    if (spec.withFmt) {
        putId(body, "fmt ");
        put32(body, static_cast<std::uint32_t>(spec.fmtBytes));
        // Block alignment in bytes: 2 channels of 16 bits give 4, and the average byte rate is
        // then 22050 * 4 = 88200.
        const unsigned align = spec.channels * spec.bits / 8;
        put16(body, spec.tag);
        put16(body, spec.channels);
        put32(body, spec.rate);
        put32(body, spec.rate * align);
        put16(body, align);
        put16(body, spec.bits);
        // cbSize is written only when the chunk is long enough to hold it; the rest up to fmtBytes
        // is 0xEE filler, so 40 gives cbSize 22 followed by 22 filler bytes.
        if (spec.fmtBytes >= 18) put16(body, static_cast<unsigned>(spec.fmtBytes - 18));
        for (std::size_t i = 18; i < spec.fmtBytes; ++i)
            body.push_back(0xEE);
        // An odd format chunk gets its pad byte, so a 19-byte chunk takes 20 bytes in the file.
        if (spec.fmtBytes & 1) body.push_back(0);
    }
    if (spec.withData) {
        putId(body, "data");
        // A nonzero claimedDataBytes makes the header promise more than follows, e.g. 30000 over
        // 1000 real bytes, which the truncated case then tries to read.
        put32(body, spec.claimedDataBytes ? spec.claimedDataBytes : static_cast<std::uint32_t>(data.size()));
        body.insert(body.end(), data.begin(), data.end());
    }
    std::vector<std::uint8_t> out;
    putId(out, "RIFF");
    put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

class SampleForum : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend is reset before it is configured, so settings from an earlier test can't
        // leak in; registering the creator makes krRTGetForum build the forum on its first call,
        // after these settings, which the no-device test relies on.
        hl::Reset();
        hl::SetClockStep(0);
        platform::SetSoundOutput(platform::SoundOutput::Simulated);
        hl::SetSoundDevicePresent(true);
        hl::ClearSoundJournal();
        krRTForumTable[KrSampleForum::ForumId].creator = krCreateSampleForum;
    }
    void TearDown() override
    {
        // Forums are deleted before the counts are checked, so any DirectSound object or timer
        // still counted was not released by the forum.
        krRTDeleteForums();
        EXPECT_EQ(platform::LiveDirectSoundObjects(), 0);
        EXPECT_EQ(hl::LiveTimerCount(), 0);
        // Restores the output mode and the timer-thread switch that some tests change, then resets
        // once more.
        platform::SetSoundOutput(platform::SoundOutput::Auto);
        hl::UseTimerThread(false);
        hl::Reset();
    }

    KrSampleForum* forum()
    {
        // Yields null when the forum under ForumId is not a KrSampleForum, and the expectation
        // then fails the test.
        auto* f = dynamic_cast<KrSampleForum*>(krRTGetForum(KrSampleForum::ForumId));
        EXPECT_NE(f, nullptr);
        return f;
    }

    // The simulated voice of a record's buffer: the one created last
    // before `after` voices existed... found by its data size instead.
    static hl::SimulatedVoice voice(std::size_t index)
    {
        // Voices are indexed in the order the tests create them and returned by value, so a voice
        // must be fetched again after the clock moves; an out-of-range index fails the test and
        // yields a default voice instead of reading past the list.
        auto voices = hl::SimulatedVoices();
        EXPECT_LT(index, voices.size());
        return index < voices.size() ? voices[index] : hl::SimulatedVoice{};
    }

    // Advances the virtual clock in timer-sized steps (the timer fires).
    static void run(unsigned ms)
    {
        // Steps of 100 ms round up: run(250) advances 300 ms, while run(3600) advances exactly
        // 3600.
        for (unsigned t = 0; t < ms; t += 100)
            hl::AdvanceClock(100);
    }

    // maxBytes 0 leaves the ring size to the forum; the bad-file test shows the record then gets
    // 50000.
    KrSoundOwner owner(const krtest::TempFile& file, int mediaId, int maxBytes = 0)
    {
        KrSoundOwner o;
        o.mediaId = mediaId;
        o.fileName = file.path();
        o.maxBufferBytes = maxBytes;
        return o;
    }

    // Collects the forum's error lines; a test that expects no errors compares it with an empty
    // string.
    krtest::TraceCapture trace;
    krtest::TempFile fileA{"a.wav"};
    krtest::TempFile fileB{"b.wav"};
};

TEST_F(SampleForum, IsForumTwoAndHolds40000BytesWholeInMemory)
{
    const auto data = samples(40000);
    fileA.write(wave(data));
    KrSampleForum* f = forum();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(theSampleForum, f);
    EXPECT_NE(f->primaryBuffer(), nullptr);
    const unsigned before = KrSampleForum::inMemoryBytes();
    KrSoundOwner o = owner(fileA, 7);
    // 40000 bytes fit within the default 50000-byte ring, so the whole sound is loaded at once and
    // the file is not kept open.
    ASSERT_EQ(f->add(&o), 0);
    ASSERT_NE(o.record, nullptr);
    EXPECT_EQ(f->firstRecord(), o.record);
    EXPECT_EQ(o.record->inMemory, 1);
    EXPECT_EQ(o.record->dataBytes, 40000u);
    EXPECT_EQ(o.record->bufferBytes, 40000u);
    EXPECT_EQ(o.record->file, nullptr);
    EXPECT_STREQ(o.record->fileName, fileA.path());
    // The forum-wide in-memory total grows by exactly this sound's size.
    EXPECT_EQ(KrSampleForum::inMemoryBytes(), before + 40000);
    ASSERT_EQ(hl::SimulatedVoices().size(), 1u);
    EXPECT_EQ(voice(0).data, data);
    EXPECT_EQ(voice(0).format.samplesPerSecond, 11025u);

    EXPECT_EQ(f->isReady(&o), 1);
    EXPECT_EQ(f->isIdle(&o), 1);
    ASSERT_EQ(f->play(&o), 0);
    EXPECT_EQ(f->isIdle(&o), 0);
    EXPECT_TRUE(voice(0).playing);
    EXPECT_FALSE(voice(0).looping);
    run(3000);  // 40000 bytes at 11025 a second: 3.6 s
    EXPECT_EQ(f->isIdle(&o), 0);
    run(1000);
    EXPECT_EQ(f->isIdle(&o), 1);

    // Looping owners loop; pause and resume keep the place.
    o.loop = 1;
    // Playing again with loop set restarts the same voice looping; after 5 s, past the 3.6 s
    // length, it still plays.
    ASSERT_EQ(f->play(&o), 0);
    run(5000);
    EXPECT_EQ(f->isIdle(&o), 0);
    EXPECT_TRUE(voice(0).looping);
    ASSERT_EQ(f->pause(&o), 0);
    EXPECT_EQ(f->isIdle(&o), 1);
    // The position is read while paused; 500 ms later, resume must continue from that same byte.
    const std::uint32_t at = voice(0).position;
    run(500);
    ASSERT_EQ(f->resume(&o), 0);
    EXPECT_EQ(voice(0).position, at);
    EXPECT_EQ(f->isIdle(&o), 0);
    ASSERT_EQ(f->stop(&o), 0);
    EXPECT_EQ(f->isIdle(&o), 1);

    // Removing releases the voice and clears the owner's record pointer.
    EXPECT_EQ(f->remove(&o), 0);
    EXPECT_EQ(o.record, nullptr);
    EXPECT_TRUE(hl::SimulatedVoices().empty());
    EXPECT_EQ(trace.all(), "");
}

TEST_F(SampleForum, Streams60000BytesThroughA50000ByteRingAndStopsNearTheEnd)
{
    const auto data = samples(60000);
    fileA.write(wave(data));
    KrSampleForum* f = forum();
    KrSoundOwner o = owner(fileA, 3);
    ASSERT_EQ(f->add(&o), 0);
    KrSampleRecord* r = o.record;
    // 60000 bytes exceed the 50000-byte ring, so the record streams: the file stays open and the
    // voice holds only the ring.
    EXPECT_EQ(r->inMemory, 0);
    EXPECT_EQ(r->bufferBytes, 50000u);
    EXPECT_NE(r->file, nullptr);
    EXPECT_EQ(voice(0).bytes, 50000u);

    ASSERT_EQ(f->play(&o), 0);
    EXPECT_EQ(r->startPending, 0);
    // Play fills the whole ring with the first 50000 bytes, leaving 60000 - 50000 = 10000 to read;
    // the voice loops so that the ring replays while it is refilled.
    EXPECT_EQ(r->remaining, 10000);
    EXPECT_TRUE(voice(0).looping);
    EXPECT_EQ(voice(0).data, std::vector<std::uint8_t>(data.begin(), data.begin() + 50000));
    // Once the cursor has left the first part, the last 10000 bytes go there.
    run(1000);
    // After 1 s the cursor is near byte 11025, past the first 10000, so the last 10000 bytes are
    // written at offset 0 and the rest of the ring still holds bytes 10000 to 50000.
    EXPECT_EQ(r->remaining, 0);
    EXPECT_EQ(r->writeOffset, 10000u);
    auto ring = voice(0).data;
    EXPECT_TRUE(std::equal(data.begin() + 50000, data.end(), ring.begin()));
    EXPECT_TRUE(std::equal(data.begin() + 10000, data.begin() + 50000, ring.begin() + 10000));
    // 55000 bytes played (5 s at 11025 a second) ends it.
    run(3600);
    // At 4.6 s only about 50700 bytes have played, so the sound still runs; by 6.2 s it has
    // stopped.
    EXPECT_EQ(f->isIdle(&o), 0);
    run(1600);
    EXPECT_EQ(f->isIdle(&o), 1);
    EXPECT_FALSE(voice(0).playing);
    // remaining returns to the full 60000, so the next play reads from the start of the data.
    EXPECT_EQ(r->remaining, 60000);
    // ...and it stays stopped until played again.
    run(2000);
    EXPECT_FALSE(voice(0).playing);
    ASSERT_EQ(f->play(&o), 0);
    EXPECT_TRUE(voice(0).playing);
    // Replaying refills the ring with the first 50000 bytes.
    EXPECT_EQ(voice(0).data, std::vector<std::uint8_t>(data.begin(), data.begin() + 50000));
    EXPECT_EQ(trace.all(), "");
}

TEST_F(SampleForum, RefillsTheRingHalfByHalf)
{
    // 110000 bytes: the first 50000 fill the ring, which is then refilled in halves of 25000
    // bytes.
    const auto data = samples(110000);
    fileA.write(wave(data));
    KrSampleForum* f = forum();
    KrSoundOwner o = owner(fileA, 3);
    ASSERT_EQ(f->add(&o), 0);
    ASSERT_EQ(f->play(&o), 0);
    KrSampleRecord* r = o.record;
    // The first half is written once the cursor is past it (2.27 s)...
    run(2200);
    // At 2.2 s about 24255 bytes have played, still inside the first half, so nothing more has
    // been read.
    EXPECT_EQ(r->remaining, 60000);
    run(400);
    // At 2.6 s (about 28665 bytes) the first half has taken bytes 50000 to 75000, 60000 - 25000
    // remain, and the next write goes to the second half at 25000.
    EXPECT_EQ(r->remaining, 35000);
    EXPECT_EQ(r->writeOffset, 25000u);
    auto ring = voice(0).data;
    EXPECT_TRUE(std::equal(data.begin() + 50000, data.begin() + 75000, ring.begin()));
    // ...the second once the cursor wrapped into the first.
    run(2400);
    EXPECT_EQ(r->remaining, 10000);
    // At 5 s about 55125 bytes have played, so the cursor has wrapped to about 5125; the second
    // half has taken bytes 75000 to 100000 and writeOffset wraps back to 0.
    EXPECT_EQ(r->writeOffset, 0u);
    ring = voice(0).data;
    EXPECT_TRUE(std::equal(data.begin() + 75000, data.begin() + 100000, ring.begin() + 25000));
}

TEST_F(SampleForum, AShortStreamedSoundEnds)
{
    // 4000 data bytes through a ring of 2000: no more than the end margin.
    const auto data = samples(4000);
    fileA.write(wave(data));
    KrSampleForum* f = forum();
    // The owner's ring of 2000 bytes replaces the default; 300 ms is about 3307 of the 4000 bytes.
    KrSoundOwner o = owner(fileA, 3, 2000);
    ASSERT_EQ(f->add(&o), 0);
    EXPECT_EQ(o.record->inMemory, 0);
    EXPECT_EQ(o.record->bufferBytes, 2000u);
    ASSERT_EQ(f->play(&o), 0);
    EXPECT_EQ(f->isIdle(&o), 0);
    run(300);
    EXPECT_EQ(f->isIdle(&o), 1);
    EXPECT_FALSE(voice(0).playing);
}

TEST_F(SampleForum, SharesTheBufferOfTheSameMediaIdAndSize)
{
    const auto first = samples(30000, 1);
    fileA.write(wave(first));
    KrSampleForum* f = forum();
    KrSoundOwner a = owner(fileA, 9);
    ASSERT_EQ(f->add(&a), 0);
    // The file changes: a shared buffer still has the first sound.
    fileA.write(wave(samples(30000, 2)));
    KrSoundOwner b = owner(fileA, 9);
    ASSERT_EQ(f->add(&b), 0);
    // b has a's media id and size, so its buffer is a separate voice holding a's bytes rather than
    // the rewritten file's: it is not read from disk, and no file is kept open.
    ASSERT_NE(b.record->buffer, nullptr);
    EXPECT_NE(b.record->buffer, a.record->buffer);
    EXPECT_EQ(b.record->file, nullptr);
    ASSERT_EQ(hl::SimulatedVoices().size(), 2u);
    EXPECT_EQ(voice(1).data, first);
    // Another media id reads its own.
    KrSoundOwner c = owner(fileA, 10);
    ASSERT_EQ(f->add(&c), 0);
    EXPECT_EQ(voice(2).data, samples(30000, 2));
    // The copies play on their own.
    ASSERT_EQ(f->play(&b), 0);
    EXPECT_TRUE(voice(1).playing);
    EXPECT_FALSE(voice(0).playing);
    // Removing the first leaves the second playing.
    EXPECT_EQ(f->remove(&a), 0);
    EXPECT_EQ(f->isIdle(&b), 0);
    EXPECT_EQ(trace.all(), "");
}

TEST_F(SampleForum, BadFilesFailWithTheirMessageAndLeaveNoBuffer)
{
    const auto data = samples(1000);
    // Each spec changes one default field, so each case hits one check: tag 2 is not PCM, a chunk
    // is missing, the data size is larger than the file holds, or the samples are 24 bits.
    WaveSpec adpcm;
    adpcm.tag = 2;
    WaveSpec noFmt;
    noFmt.withFmt = false;
    WaveSpec noData;
    noData.withData = false;
    WaveSpec truncated;
    truncated.claimedDataBytes = 30000;
    WaveSpec stereo24;
    stereo24.bits = 24;
    std::vector<std::uint8_t> notWave = wave(data);
    // Offset 8 is the first byte of the "WAVE" form type, after "RIFF" and the 4-byte size.
    notWave[8] = 'X';
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"non-PCM", wave(data, adpcm), "Not a PCM WAVE file"},
        {"not WAVE", notWave, "Not a WAVE file"},
        {"no fmt", wave(data, noFmt), "WAVE file is corrupted"},
        {"no data", wave(data, noData), "WAVE file has no data chunk"},
        {"empty data", wave({}), "Empty WAVE file data chunk"},
        {"truncated data", wave(data, truncated), "Failed to read data chunk"},
        {"24-bit", wave(data, stereo24), "Failed to create sound buffer"},
        {"empty file", {}, "Not a WAVE file"},
    };
    KrSampleForum* f = forum();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a clear trace and a fresh owner, and checks that a failed add
        // still leaves a record, with no buffer, file or format, and with the default 50000-byte
        // ring.
        trace.lines.clear();
        fileA.write(c.bytes);
        KrSoundOwner o = owner(fileA, 5);
        EXPECT_EQ(f->add(&o), -1);
        ASSERT_NE(o.record, nullptr);
        EXPECT_EQ(o.record->buffer, nullptr);
        EXPECT_EQ(o.record->file, nullptr);
        EXPECT_EQ(o.record->format, nullptr);
        EXPECT_EQ(o.record->inMemory, 0);
        EXPECT_EQ(o.record->maxBufferBytes, 50000u);
        EXPECT_EQ(trace.all(), std::string("krSampleForum error: ") + c.message + "\n");
        EXPECT_EQ(f->play(&o), 0);  // nothing to play
        EXPECT_EQ(f->remove(&o), 0);
    }
    // No failing case leaves a voice behind.
    EXPECT_TRUE(hl::SimulatedVoices().empty());

    trace.lines.clear();
    KrSoundOwner missing;
    missing.mediaId = 5;
    missing.fileName = "no-such-file.wav";
    EXPECT_EQ(f->add(&missing), -1);
    EXPECT_EQ(trace.all(), "krSampleForum error: Cannot open file\n");
    f->remove(&missing);

    // Without a media id nothing is loaded.
    KrSoundOwner none;
    EXPECT_EQ(f->add(&none), 0);
    EXPECT_EQ(none.record->buffer, nullptr);
    f->remove(&none);

    // Operations on an owner without a record.
    trace.lines.clear();
    KrSoundOwner stranger;
    EXPECT_EQ(f->play(&stranger), -1);
    EXPECT_EQ(f->stop(&stranger), -1);
    EXPECT_EQ(f->pause(&stranger), -1);
    EXPECT_EQ(f->resume(&stranger), -1);
    EXPECT_EQ(f->isIdle(&stranger), 0);
    EXPECT_EQ(f->isReady(&stranger), 0);
    EXPECT_EQ(f->createBuffer(&stranger, 10, 1, 8000), -1);
    EXPECT_EQ(trace.all(), "krSampleForum error: Context not found.\nkrSampleForum error: Context not found.\n");
}

TEST_F(SampleForum, ALongFormatChunkIsReadAsFarAsTheFormatAndSkipped)
{
    const auto data = samples(2000);
    // 18 gives cbSize 0; 19 and 301 need a pad byte; 40 and 301 carry extra bytes that the reader
    // must skip to reach the data chunk.
    for (std::size_t fmtBytes : {18u, 19u, 40u, 301u}) {
        SCOPED_TRACE(fmtBytes);
        WaveSpec spec;
        spec.fmtBytes = fmtBytes;
        spec.channels = 2;
        spec.bits = 16;
        spec.rate = 22050;
        fileA.write(wave(data, spec));
        KrSampleForum* f = forum();
        KrSoundOwner o = owner(fileA, 4);
        ASSERT_EQ(f->add(&o), 0);
        ASSERT_NE(o.record->format, nullptr);
        EXPECT_EQ(o.record->format->nChannels, 2);
        EXPECT_EQ(o.record->format->wBitsPerSample, 16);
        EXPECT_EQ(o.record->format->nSamplesPerSec, 22050u);
        // nBlockAlign is 2 channels * 16 bits / 8 = 4, and cbSize is the extension length, e.g. 22
        // for a 40-byte chunk.
        EXPECT_EQ(o.record->format->nBlockAlign, 4);
        EXPECT_EQ(o.record->format->cbSize, fmtBytes - 18);
        // The data arrives intact, so the skip over the extra bytes and the padding landed exactly
        // on the data chunk.
        EXPECT_EQ(hl::SimulatedVoices().back().data, data);
        f->remove(&o);
    }
    EXPECT_EQ(trace.all(), "");
}

TEST_F(SampleForum, VolumePanAndMasterVolume)
{
    fileA.write(wave(samples(1000)));
    KrSampleForum* f = forum();
    KrSoundOwner o = owner(fileA, 2);
    ASSERT_EQ(f->add(&o), 0);
    // Gains map to hundredths of a decibel: per this table each halving lowers the volume by 2000,
    // gains of 1 and above give 0, and zero, negative or tiny gains clamp to -10000.
    const struct {
        float gain;
        int volume;
    } gains[] = {{0.5f, -2000}, {0.25f, -4000}, {1.0f, 0}, {2.0f, 0}, {0.0f, -10000}, {-1.0f, -10000}, {1e-6f, -10000}};
    for (const auto& g : gains) {
        SCOPED_TRACE(g.gain);
        EXPECT_EQ(KrSampleForum::volumeOfGain(g.gain), g.volume);
        ASSERT_EQ(f->setVolume(&o, g.gain), 0);
        EXPECT_EQ(voice(0).volume, g.volume);
    }
    // Pan scales to -10000..10000: 0.5 gives 5000, and -3 clamps to -10000.
    ASSERT_EQ(f->setPan(&o, 0.5f), 0);
    EXPECT_EQ(voice(0).pan, 5000);
    ASSERT_EQ(f->setPan(&o, -3.0f), 0);
    EXPECT_EQ(voice(0).pan, -10000);

    // Level 10 gives 0, and levels at or below 0 give -5000; setMasterVolume applies the level to
    // the voice's master volume.
    const struct {
        int level, volume;
    } levels[] = {{10, 0}, {2, -2000}, {0, -5000}, {-4, -5000}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level);
        EXPECT_EQ(KrSampleForum::volumeOfLevel(l.level), l.volume);
        ASSERT_EQ(f->setMasterVolume(l.level), 0);
        EXPECT_EQ(voice(0).masterVolume, l.volume);
    }
    EXPECT_EQ(trace.all(), "");
    // Above 10 the volume is out of DirectSound's range.
    EXPECT_EQ(f->setMasterVolume(12), -1);
    EXPECT_EQ(trace.all(), "krSampleForum error: Could not set master volume.\n");
    KrSoundOwner stranger;
    EXPECT_EQ(f->setVolume(&stranger, 0.5f), -1);
}

TEST_F(SampleForum, MadeBuffersAreLockedThroughTheForum)
{
    KrSampleForum* f = forum();
    KrSoundOwner o;
    // An owner with no media id or file still gets a record, which createBuffer fills later.
    ASSERT_EQ(f->add(&o), 0);
    EXPECT_EQ(f->lock(&o, 0, 10, nullptr, nullptr, nullptr, nullptr, 0), -1);  // no buffer yet
    // 1000 samples of 2 bytes make a 2000-byte, 16-bit mono buffer, and it counts as in memory.
    ASSERT_EQ(f->createBuffer(&o, 1000, 2, 8000), 0);
    EXPECT_EQ(o.record->inMemory, 1);
    const hl::SimulatedVoice v = voice(0);
    EXPECT_EQ(v.bytes, 2000u);
    EXPECT_EQ(v.format.bitsPerSample, 16);
    EXPECT_EQ(v.format.channels, 1);
    void* p1 = nullptr;
    void* p2 = nullptr;
    win32::DWORD n1 = 0, n2 = 0;
    // Locking 20 bytes at 1990 wraps the 2000-byte buffer: 10 bytes at the end, then 10 at the
    // start, so p2 points at byte 0.
    ASSERT_EQ(f->lock(&o, 1990, 20, &p1, &n1, &p2, &n2, 0), 0);
    EXPECT_EQ(n1, 10u);
    EXPECT_EQ(n2, 10u);
    static_cast<std::uint8_t*>(p2)[0] = 0x5A;
    ASSERT_EQ(f->unlock(&o, p1, n1, p2, n2), 0);
    // The byte written through p2 reaches offset 0 of the voice once it is unlocked.
    EXPECT_EQ(voice(0).data.at(0), 0x5A);
    ASSERT_EQ(f->play(&o), 0);
    EXPECT_EQ(f->isIdle(&o), 0);
}

TEST_F(SampleForum, WithoutASoundDeviceNothingLoads)
{
    // Set before the first forum() call, so building the forum fails to make the DirectSound
    // object and reports it once.
    hl::SetSoundDevicePresent(false);
    fileA.write(wave(samples(100)));
    KrSampleForum* f = forum();
    EXPECT_EQ(trace.all(), "krSampleForum error: Failed to create direct sound.\n");
    KrSoundOwner o = owner(fileA, 1);
    // add still succeeds, but no buffer is made and play does nothing, while createBuffer fails.
    EXPECT_EQ(f->add(&o), 0);
    EXPECT_EQ(o.record->buffer, nullptr);
    EXPECT_EQ(f->play(&o), 0);
    EXPECT_EQ(f->createBuffer(&o, 10, 1, 8000), -1);
    // The device is present again before TearDown runs its checks.
    hl::SetSoundDevicePresent(true);
}

TEST_F(SampleForum, TheTimerThreadServicesWhileOwnersCallIn)
{
    // Timers now run on their own thread, so the servicing runs alongside the owner calls below.
    hl::UseTimerThread(true);
    const auto data = samples(200000);
    fileA.write(wave(data));
    KrSampleForum* f = forum();
    KrSoundOwner o = owner(fileA, 3);
    ASSERT_EQ(f->add(&o), 0);
    ASSERT_EQ(f->play(&o), 0);
    // The virtual clock runs on here (5 s of it at least) while the timer
    // thread services the sound for 1.5 s; owners call in meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int calls = 0;
    // At least 50 rounds of 100 ms give 5 s of virtual time, about 55000 bytes, past the first
    // half of the ring, and the wall-clock bound keeps the thread running for 1.5 s.
    while (calls < 50 || std::chrono::steady_clock::now() < end) {
        hl::AdvanceClock(100);
        f->setVolume(&o, 0.5f);
        f->isIdle(&o);
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // After play, remaining starts at 200000 - 50000 = 150000, and stop must succeed while the
    // thread is still servicing.
    EXPECT_EQ(f->stop(&o), 0);
    // The thread refilled the ring (or played the sound to its end).
    EXPECT_NE(o.record->remaining, 150000);
}

}  // namespace
