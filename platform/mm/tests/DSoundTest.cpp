// DirectSound over the headless simulation: device objects, buffers,
// playback on the virtual clock, 3D placement and its journal.
#include "platform/mm/DSound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"
#include "platform/mm/SoundMixer.h"
#include "platform/tests/PlatformTestSupport.h"

using namespace win32;
namespace hl = platform::headless;

namespace {

// Each test gets a device at priority level with a 3D primary buffer and its listener at the
// origin, rolloff 2 and doppler 0; the gain cases below depend on that rolloff of 2.
class DSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetSoundOutput(platform::SoundOutput::Simulated);
        // Makes sure no test inherits an absent device.
        hl::SetSoundDevicePresent(true);
        hl::SetClockStep(0);
        // Clears the journal so tests that read it see only their own lines.
        hl::ClearSoundJournal();
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
        ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
        DSBUFFERDESC d;
        d.dwSize = 20;
        d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
        ASSERT_EQ(ds->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
        ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)), DS_OK);
        listener->SetPosition(0, 0, 0, DS3D_IMMEDIATE);
        listener->SetOrientation(0, 0, 1, 0, 1, 0, DS3D_IMMEDIATE);
        listener->SetRolloffFactor(2.0f, DS3D_IMMEDIATE);
        listener->SetDopplerFactor(0.0f, DS3D_IMMEDIATE);
    }
    void TearDown() override
    {
        // Secondary buffers and duplicates are released before the primary and the device; a test
        // that releases one itself must also remove it from `buffers`.
        for (auto* b : buffers)
            b->Release();
        if (listener) listener->Release();
        if (primary) primary->Release();
        if (ds) ds->Release();
        // Every buffer, interface and device made by the test must be gone by now.
        EXPECT_EQ(platform::LiveDirectSoundObjects(), 0);
        // Sets back the step SetUp changed to 0 and the Auto output choice.
        hl::SetClockStep(1000);
        platform::SetSoundOutput(platform::SoundOutput::Auto);
    }

    // A filled secondary buffer; 3D buffers get the game's flags.
    IDirectSoundBuffer* Make(WAVEFORMATEX format, DWORD bytes, DWORD flags = 0x240BA)
    {
        // The 20-byte size matches the one used for the primary buffer in SetUp.
        DSBUFFERDESC d;
        d.dwSize = 20;
        d.dwFlags = flags;
        d.dwBufferBytes = bytes;
        d.lpwfxFormat = &format;
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
        if (b == nullptr) return nullptr;
        buffers.push_back(b);
        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        EXPECT_EQ(b->Lock(0, bytes, &p1, &n1, &p2, &n2, 0), DS_OK);
        // Byte k holds k modulo 256, which the lock and duplicate tests read back; the lock starts
        // at 0, so the whole buffer comes back in p1.
        for (DWORD i = 0; i < n1; ++i)
            static_cast<unsigned char*>(p1)[i] = static_cast<unsigned char>(i);
        EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
        return b;
    }
    IDirectSound3DBuffer* ThreeD(IDirectSoundBuffer* b)
    {
        IDirectSound3DBuffer* b3 = nullptr;
        EXPECT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&b3)), DS_OK);
        b3->Release();  // the buffer itself holds it
        return b3;
    }
    DWORD Status(IDirectSoundBuffer* b)
    {
        // 0xFFFF as a starting value makes a GetStatus that writes nothing fail the comparisons.
        DWORD s = 0xFFFF;
        EXPECT_EQ(b->GetStatus(&s), DS_OK);
        return s;
    }
    DWORD Position(IDirectSoundBuffer* b)
    {
        DWORD play = 0, write = 0;
        EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
        return play;
    }

    // Released in TearDown, each only if set.
    IDirectSound* ds = nullptr;
    IDirectSoundBuffer* primary = nullptr;
    IDirectSound3DListener* listener = nullptr;
    std::vector<IDirectSoundBuffer*> buffers;
};

TEST(DSoundDevice, NoDeviceIsReportedAndConfigurable)
{
    platform::SetSoundOutput(platform::SoundOutput::Simulated);
    hl::SetSoundDevicePresent(false);
    // A non-null value checks that a failed create writes null.
    IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    hl::SetSoundDevicePresent(true);
    // The None output gives no driver even though the simulated device is present.
    platform::SetSoundOutput(platform::SoundOutput::None);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    platform::SetSoundOutput(platform::SoundOutput::Simulated);
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    // The returned 0 shows the device held only one reference.
    EXPECT_EQ(ds->Release(), 0u);
    platform::SetSoundOutput(platform::SoundOutput::Auto);
}

TEST_F(DSoundTest, BufferDescriptionsAreChecked)
{
    struct Case {
        const char* what;
        WAVEFORMATEX format;
        DWORD bytes;
        HRESULT expected;
    };
    WAVEFORMATEX adpcm = Pcm(1, 16, 22050);
    adpcm.wFormatTag = 2;
    WAVEFORMATEX badAlign = Pcm(2, 16, 22050);
    // Stereo 16-bit needs 4 bytes a frame, so an alignment of 2 is refused.
    badAlign.nBlockAlign = 2;
    // "one frame" and "less than a frame" show that a buffer must hold at least one whole block: 4
    // bytes pass for stereo 16-bit, 3 do not.
    const Case cases[] = {
        {"mono 16", Pcm(1, 16, 22050), 100, DS_OK},
        {"stereo 8", Pcm(2, 8, 11025), 100, DS_OK},
        {"one frame", Pcm(2, 16, 44100), 4, DS_OK},
        {"less than a frame", Pcm(2, 16, 44100), 3, DSERR_INVALIDPARAM},
        {"not PCM", adpcm, 100, DSERR_BADFORMAT},
        {"24 bit", Pcm(1, 24, 22050), 99, DSERR_BADFORMAT},
        {"3 channels", Pcm(3, 16, 22050), 96, DSERR_BADFORMAT},
        {"rate 50", Pcm(1, 16, 50), 100, DSERR_BADFORMAT},
        {"block align wrong", badAlign, 100, DSERR_BADFORMAT},
    };
    for (const Case& c : cases) {
        WAVEFORMATEX f = c.format;
        DSBUFFERDESC d;
        d.dwFlags = 0x240BA;
        d.dwBufferBytes = c.bytes;
        d.lpwfxFormat = &f;
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), c.expected) << c.what;
        // A failed create leaves the out pointer null, and a successful one sets it.
        EXPECT_EQ(b == nullptr, c.expected != DS_OK) << c.what;
        if (b) b->Release();
    }
}

TEST_F(DSoundTest, LockWrapsAtTheEndAndUnlockUploads)
{
    IDirectSoundBuffer* b = Make(Pcm(1, 8, 8000), 10, DSBCAPS_STATIC);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // Ten bytes locked from 6 for 8: bytes 6 to 9 come in p1, and the remaining 4 wrap to bytes 0
    // to 3 in p2.
    ASSERT_EQ(b->Lock(6, 8, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(n2, 4u);
    EXPECT_EQ(static_cast<unsigned char*>(p1)[0], 6);
    EXPECT_EQ(static_cast<unsigned char*>(p2)[0], 0);
    std::memset(p2, 0xAA, n2);
    // A second lock is refused while the first is held.
    EXPECT_EQ(b->Lock(0, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDCALL) << "already locked";
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    // Unlocking twice is refused.
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DSERR_INVALIDCALL);
    // An offset equal to the size, or a length longer than the buffer, is refused.
    EXPECT_EQ(b->Lock(10, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 11, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    auto voices = hl::SimulatedVoices();
    ASSERT_EQ(voices.size(), 1u);
    // The upload at Unlock carries the 0xAA written through p2 over bytes 0 to 3 and keeps the
    // pattern 4 to 9 from Make.
    EXPECT_EQ(voices[0].data, (std::vector<unsigned char>{0xAA, 0xAA, 0xAA, 0xAA, 4, 5, 6, 7, 8, 9}));
    // A DSBCAPS_STATIC buffer without the 3D flags gets a plain voice and no 3D interface.
    EXPECT_FALSE(voices[0].spatial);
    IDirectSound3DBuffer* b3 = nullptr;
    EXPECT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&b3)), DSERR_NOINTERFACE);
}

// One byte a millisecond: 1000 Hz mono 8-bit.
TEST_F(DSoundTest, PlaybackFollowsTheVirtualClock)
{
    // 1000 bytes last one second, so each advanced millisecond moves the cursor one byte.
    IDirectSoundBuffer* b = Make(Pcm(1, 8, 1000), 1000);
    const std::string id = std::to_string(hl::SimulatedVoices().at(0).id);
    EXPECT_EQ(Status(b), 0u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
    hl::AdvanceClock(250);
    EXPECT_EQ(Position(b), 250u);
    ASSERT_EQ(b->Stop(), DS_OK);
    hl::AdvanceClock(500);
    EXPECT_EQ(Position(b), 250u) << "Stop keeps the position";
    EXPECT_EQ(Status(b), 0u);
    b->Play(0, 0, 0);
    // Playing from 250 leaves 750 bytes, fewer than the 800 ms advanced, so the buffer ends and
    // rewinds to 0.
    hl::AdvanceClock(800);
    EXPECT_EQ(Status(b), 0u) << "played out";
    EXPECT_EQ(Position(b), 0u) << "a played-out buffer is back at the start";

    b->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    hl::AdvanceClock(2300);
    EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // Looping for 2300 ms over 1000 bytes wraps to 2300 mod 1000 = 300.
    EXPECT_EQ(Position(b), 300u);
    b->Stop();
    EXPECT_EQ(b->SetCurrentPosition(0), DS_OK);
    EXPECT_EQ(Position(b), 0u);
    // Position 1000 equals the size and so is out of range.
    EXPECT_EQ(b->SetCurrentPosition(1000), DSERR_INVALIDPARAM);

    std::vector<std::string> expected;
    for (const char* line : {"play # once from 0", "stop # at 250", "play # once from 250", "end #",
                             "play # loop from 0", "stop # at 300", "seek # 0"}) {
        std::string text = line;
        // `#` stands for the voice id read from the simulation.
        text.replace(text.find('#'), 1, id);
        expected.push_back(text);
    }
    std::vector<std::string> plays;
    for (const auto& line : hl::SoundJournal()) {
        // rfind at 0 is a prefix test; other journal lines such as placements are dropped.
        for (const char* kind : {"play ", "stop ", "end ", "seek "}) {
            if (line.rfind(kind, 0) == 0) plays.push_back(line);
        }
    }
    EXPECT_EQ(plays, expected);
}

TEST_F(DSoundTest, GainsFollowDirectSoundsRollOffAndMuteBeyondTheMaximum)
{
    IDirectSoundBuffer* b = Make(Pcm(1, 16, 22050), 4410);
    IDirectSound3DBuffer* b3 = ThreeD(b);
    // With the listener's rolloff of 2, the gain is 15 / (15 + 2 * (d - 15)) between 15 and 300.
    b3->SetMinDistance(15.0f, DS3D_IMMEDIATE);
    b3->SetMaxDistance(300.0f, DS3D_IMMEDIATE);
    struct Case {
        float distance;
        float gain;
    };
    const Case cases[] = {
        {10, 1.0f}, {15, 1.0f}, {150, 15.0f / 285.0f}, {300, 15.0f / 585.0f}, {301, 0.0f},
    };
    for (const Case& c : cases) {
        b3->SetPosition(0, 0, c.distance, DS3D_IMMEDIATE);
        EXPECT_NEAR(hl::SimulatedVoices().at(0).gain, c.gain, 1e-5) << c.distance;
        EXPECT_NEAR(platform::DirectSound3DGain(c.distance, 15, 300, 2, true), c.gain, 1e-5) << c.distance;
    }
    // A buffer that does not mute holds the gain at the maximum distance.
    EXPECT_NEAR(platform::DirectSound3DGain(1000, 15, 300, 2, false), 15.0f / 585.0f, 1e-6);
    // The listener moving away mutes the buffer too.
    b3->SetPosition(0, 0, 100, DS3D_IMMEDIATE);
    EXPECT_GT(hl::SimulatedVoices().at(0).gain, 0.0f);
    // The buffer at z 100 and the listener at z -250 are 350 apart, past the maximum of 300.
    listener->SetPosition(0, 0, -250, DS3D_IMMEDIATE);
    EXPECT_EQ(hl::SimulatedVoices().at(0).gain, 0.0f);
    // 3D off plays at the listener at full volume, however far away.
    b3->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE);
    auto v = hl::SimulatedVoices().at(0);
    EXPECT_EQ(v.gain, 1.0f);
    EXPECT_TRUE(v.placement.relative);
    EXPECT_EQ(v.placement.x, 0.0f);
    EXPECT_EQ(v.placement.z, 0.0f);
}

TEST_F(DSoundTest, PositionsReachTheMixerWithZNegated)
{
    IDirectSoundBuffer* b = Make(Pcm(2, 16, 22050), 4410);
    ThreeD(b)->SetPosition(1, 2, 3, DS3D_IMMEDIATE);
    listener->SetPosition(4, 5, 6, DS3D_IMMEDIATE);
    listener->SetOrientation(0, 0, 1, 0, 1, 0, DS3D_IMMEDIATE);
    auto v = hl::SimulatedVoices().at(0);
    EXPECT_TRUE(v.spatial);
    // A stereo buffer stays stereo here even though it is spatial.
    EXPECT_EQ(v.format.channels, 2);
    EXPECT_FALSE(v.placement.relative);
    EXPECT_EQ(v.placement.z, -3.0f);
    auto l = hl::SimulatedListener();
    EXPECT_EQ(l.position[2], -6.0f);
    // The orientation front (0, 0, 1) reaches the mixer as (0, 0, -1), as positions do.
    EXPECT_EQ(l.front[2], -1.0f);
    EXPECT_EQ(l.top[1], 1.0f);
    EXPECT_EQ(l.rolloff, 2.0f);
    EXPECT_EQ(l.doppler, 0.0f);
    const auto journal = hl::SoundJournal();
    EXPECT_EQ(journal.back(), "listener 4 5 -6 front 0 0 -1 top 0 1 0 rolloff 2 doppler 0");
    D3DVECTOR p;
    listener->GetPosition(&p);
    EXPECT_EQ(p.z, 6.0f) << "DirectSound's own frame reads back unchanged";
}

TEST_F(DSoundTest, PrimaryBufferAndInterfacesCountReferences)
{
    DSBUFFERDESC d;
    d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer* again = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &again, nullptr), DS_OK);
    // Asking for the primary again returns the same object with one more reference, which the
    // Release below gives back.
    EXPECT_EQ(again, primary);
    again->Release();
    WAVEFORMATEX f = Pcm(2, 16, 44100);
    EXPECT_EQ(primary->SetFormat(&f), DS_OK);
    // The primary only plays looping, and it cannot be locked.
    EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    void* p = nullptr;
    DWORD n = 0;
    EXPECT_EQ(primary->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    // A device without a cooperative level makes no buffers.
    IDirectSound* other = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &other, nullptr), DS_OK);
    // The second device has no SetCooperativeLevel call, so even the primary buffer is refused.
    EXPECT_EQ(other->CreateSoundBuffer(&d, &again, nullptr), DSERR_INVALIDCALL);
    other->Release();
}

TEST_F(DSoundTest, VolumePanAndFrequencyNeedTheirControlsAndReachTheVoice)
{
    // Flags 0 give a buffer with no volume, pan or frequency control, so their getters and setters
    // fail.
    IDirectSoundBuffer* plain = Make(Pcm(1, 8, 1000), 1000, 0);
    LONG value = 1;
    DWORD rate = 0;
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetPan(&value), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(2000), DSERR_CONTROLUNAVAIL);

    const DWORD controls = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    IDirectSoundBuffer* b = Make(Pcm(1, 8, 1000), 1000, controls);
    const int id = hl::SimulatedVoices().back().id;
    EXPECT_EQ(b->SetVolume(-2000), DS_OK);
    EXPECT_EQ(b->SetPan(-5000), DS_OK);
    // Volume must lie from -10000 to 0 and pan from -10000 to 10000.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->GetVolume(&value), DS_OK);
    EXPECT_EQ(value, -2000);
    EXPECT_EQ(b->GetPan(&value), DS_OK);
    EXPECT_EQ(value, -5000);
    EXPECT_EQ(b->GetFrequency(&rate), DS_OK);
    EXPECT_EQ(rate, 1000u);
    // Twice the rate plays twice as fast.
    EXPECT_EQ(b->SetFrequency(2000), DS_OK);
    EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    hl::AdvanceClock(100);
    // At 2000 Hz, 100 ms moves the cursor 200 bytes; DSBFREQUENCY_ORIGINAL then goes back to 1000
    // Hz, adding 100 more.
    EXPECT_EQ(Position(b), 200u);
    EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    hl::AdvanceClock(100);
    EXPECT_EQ(Position(b), 300u);
    EXPECT_EQ(b->GetFrequency(&rate), DS_OK);
    EXPECT_EQ(rate, 1000u);
    const hl::SimulatedVoice v = hl::SimulatedVoices().back();
    EXPECT_EQ(v.id, id);
    EXPECT_EQ(v.volume, -2000);
    EXPECT_EQ(v.pan, -5000);
    EXPECT_EQ(v.frequency, 1000u);
    // -2000 gives 10^-1 = 0.1.
    EXPECT_NEAR(platform::DirectSoundVolumeGain(-2000), 0.1f, 1e-6f);
    EXPECT_EQ(platform::DirectSoundVolumeGain(-10000), 0.0f);

    // The primary buffer's volume is the master volume.
    EXPECT_EQ(primary->SetVolume(-5000), DS_OK);
    EXPECT_EQ(primary->GetVolume(&value), DS_OK);
    EXPECT_EQ(value, -5000);
    EXPECT_EQ(hl::SimulatedVoices().back().masterVolume, -5000);
    // The primary buffer has a volume but no pan.
    EXPECT_EQ(primary->SetPan(0), DSERR_CONTROLUNAVAIL);
    bool journalled = false;
    for (const auto& line : hl::SoundJournal())
        journalled = journalled || line == "master -5000";
    EXPECT_TRUE(journalled);
    // Puts the master volume back at full.
    primary->SetVolume(0);
}

TEST_F(DSoundTest, DuplicatesShareTheMemoryButPlayOnTheirOwn)
{
    const DWORD controls = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    IDirectSoundBuffer* b = Make(Pcm(1, 8, 1000), 1000, controls);
    b->SetVolume(-300);
    IDirectSoundBuffer* copy = nullptr;
    // The duplicate is added to `buffers` so TearDown releases it.
    ASSERT_EQ(ds->DuplicateSoundBuffer(b, &copy), DS_OK);
    buffers.push_back(copy);
    EXPECT_EQ(ds->DuplicateSoundBuffer(nullptr, &copy), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds->DuplicateSoundBuffer(primary, &copy), DSERR_INVALIDPARAM);
    // Re-read from `buffers` in case the two failing calls wrote to `copy`.
    copy = buffers.back();
    auto voices = hl::SimulatedVoices();
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[1].data, voices[0].data);
    LONG volume = 1;
    EXPECT_EQ(copy->GetVolume(&volume), DS_OK);
    // The duplicate starts at volume 0, not the original's -300.
    EXPECT_EQ(volume, 0);

    ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
    hl::AdvanceClock(100);
    EXPECT_EQ(Position(copy), 100u);
    // Only the duplicate plays; the original stays stopped at 0.
    EXPECT_EQ(Position(b), 0u);
    EXPECT_EQ(Status(b), 0u);

    // A write through the original reaches the duplicate.
    void* p1 = nullptr;
    DWORD n1 = 0;
    ASSERT_EQ(b->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    std::memset(p1, 0xAB, n1);
    ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
    voices = hl::SimulatedVoices();
    EXPECT_EQ(voices[1].data.at(3), 0xAB);
    // The memory outlives the original.
    b->Release();
    // Removed so TearDown does not release the original a second time.
    buffers.erase(buffers.begin());
    ASSERT_EQ(copy->Lock(0, 1000, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    // The duplicate still reads the 0xAB written through the released original.
    EXPECT_EQ(static_cast<unsigned char*>(p1)[0], 0xAB);
    EXPECT_EQ(copy->Unlock(p1, n1, nullptr, 0), DS_OK);
}

}  // namespace
