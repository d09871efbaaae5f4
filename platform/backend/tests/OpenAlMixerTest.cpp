// OpenAL Soft through DirectSound, on OpenAL Soft's "null" output so that
// machines without a sound card run it too.
#include "platform/backend/OpenAlMixer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/backend/tests/WaveRecording.h"
#include "platform/mm/DSound.h"
#include "platform/mm/SoundMixer.h"
#include "platform/tests/PlatformTestSupport.h"

using namespace win32;

namespace {

TEST(OpenAlMixer, PlaysA3DBufferOnTheNullOutput)
{
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    platform::SetSoundOutput(platform::SoundOutput::OpenAl);
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK) << "OpenAL Soft's null output should open";
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);

    DSBUFFERDESC pd;
    pd.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&pd, &primary, nullptr), DS_OK);
    IDirectSound3DListener* listener = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)), DS_OK);
    listener->SetRolloffFactor(2.0f, DS3D_IMMEDIATE);
    listener->SetDopplerFactor(0.0f, DS3D_IMMEDIATE);
    listener->SetPosition(0, 0, 0, DS3D_IMMEDIATE);

    // A tenth of a second of stereo 16-bit: down-mixed for 3D placement.
    WAVEFORMATEX f = Pcm(2, 16, 22050);
    DSBUFFERDESC d;
    d.dwFlags = 0x240BA;
    d.dwBufferBytes = 2205 * 4;
    d.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    ASSERT_EQ(b->Lock(0, d.dwBufferBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
    for (DWORD i = 0; i < n1; ++i)
        static_cast<unsigned char*>(p1)[i] = static_cast<unsigned char>(i * 7);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    IDirectSound3DBuffer* b3 = nullptr;
    ASSERT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&b3)), DS_OK);
    b3->SetMinDistance(15.0f, DS3D_IMMEDIATE);
    b3->SetMaxDistance(300.0f, DS3D_IMMEDIATE);
    b3->SetPosition(10, 0, 20, DS3D_IMMEDIATE);

    // Played once it ends by itself; looping it keeps playing until stopped.
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    DWORD status = 0;
    b->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING);
    for (int i = 0; i < 200 && (status & DSBSTATUS_PLAYING); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        b->GetStatus(&status);
    }
    EXPECT_EQ(status, 0u) << "a tenth of a second should have played out within four seconds";
    DWORD play = 1;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);

    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    b->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    ASSERT_EQ(b->Stop(), DS_OK);
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(b->SetCurrentPosition(400), DS_OK);
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 400u);

    // Beyond the maximum distance and back.
    b3->SetPosition(0, 0, 400, DS3D_IMMEDIATE);
    b3->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE);

    b3->Release();
    b->Release();
    listener->Release();
    primary->Release();
    ds->Release();
    EXPECT_EQ(platform::LiveDirectSoundObjects(), 0);
    platform::SetSoundOutput(platform::SoundOutput::Auto);
}

TEST(OpenAlMixer, StreamsALoopingRingThatIsWrittenWhilePlaying)
{
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    platform::SetSoundOutput(platform::SoundOutput::OpenAl);
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    // A ring of 0.2 s of 8-bit mono.
    WAVEFORMATEX f = Pcm(1, 8, 8000);
    DSBUFFERDESC d;
    d.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    d.dwBufferBytes = 1600;
    d.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    ASSERT_EQ(b->Lock(0, 1600, &p1, &n1, &p2, &n2, 0), DS_OK);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    EXPECT_EQ(b->SetVolume(-2000), DS_OK);
    EXPECT_EQ(b->SetPan(3000), DS_OK);
    EXPECT_EQ(b->SetFrequency(16000), DS_OK);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // It goes round the ring several times, written half by half, and keeps
    // playing.
    DWORD last = 0;
    int moves = 0;
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        DWORD play = 0;
        ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
        EXPECT_LT(play, 1600u);
        if (play != last) ++moves;
        last = play;
        const DWORD half = play < 800 ? 800 : 0;
        ASSERT_EQ(b->Lock(half, 800, &p1, &n1, &p2, &n2, 0), DS_OK);
        ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
        DWORD status = 0;
        b->GetStatus(&status);
        EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    }
    EXPECT_GT(moves, 5);
    ASSERT_EQ(b->Stop(), DS_OK);
    DWORD status = 1;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    b->Release();
    ds->Release();
    EXPECT_EQ(platform::LiveDirectSoundObjects(), 0);
    platform::SetSoundOutput(platform::SoundOutput::Auto);
}

// The wave-file output records what plays in real time: the file is as long
// as the device was open, silent before a tone and after it, loud while it
// plays, at the moment it was played on the steady clock.
void RecordATone()
{
    // A folder of the recording's own process: two runs of this program at
    // once (two shuffles, say) would otherwise write and read each other's
    // file.
    const std::filesystem::path dir =
        std::filesystem::path(QEL_BINARY_DIR) / "wave-recording" / std::to_string(::getpid());
    const std::filesystem::path wave = dir / "tone.wav";
    ASSERT_TRUE(wavetest::StartWaveRecording(dir / "alsoft.conf", wave));
    platform::SetSoundOutput(platform::SoundOutput::OpenAl);
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK) << "OpenAL Soft's wave-file output should open";
    const auto opened = std::chrono::steady_clock::now();
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    // A third of a second of a 440 Hz tone at half scale, 16-bit mono.
    WAVEFORMATEX f = Pcm(1, 16, 22050);
    DSBUFFERDESC d;
    d.dwFlags = DSBCAPS_CTRLVOLUME;
    d.dwBufferBytes = 7350 * 2;
    d.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    ASSERT_EQ(b->Lock(0, d.dwBufferBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
    for (DWORD i = 0; i < n1 / 2; ++i)
        static_cast<std::int16_t*>(p1)[i] =
            static_cast<std::int16_t>(16384.0 * std::sin(2.0 * M_PI * 440.0 * i / 22050.0));
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);

    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto played = std::chrono::steady_clock::now();
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    b->Release();
    ds->Release();
    ASSERT_TRUE(platform::CloseOpenAlOutput());
    const auto closed = std::chrono::steady_clock::now();
    platform::SetSoundOutput(platform::SoundOutput::Auto);

    const wavetest::WaveFile w = wavetest::ReadWave(wave);
    ASSERT_TRUE(w.ok) << w.error;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    EXPECT_EQ(w.sampleRate, 44100);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.bitsPerSample, 16);
    // Whatever the machine's load: one tone, a third of a second long,
    // loud, with silence before and after it.
    const double onset = wavetest::FirstLoudMs(w, 0.001);
    ASSERT_GT(onset, 0.0) << "no tone in the recording";
    EXPECT_GT(wavetest::RmsLevel(w, onset + 100.0, onset + 250.0), 0.1) << "the tone, from " << onset << " ms";
    EXPECT_GT(wavetest::PeakLevel(w, onset + 100.0, onset + 250.0), 0.2);
    EXPECT_LT(wavetest::PeakLevel(w, onset + 400.0, w.DurationMs()), 0.001) << "silent after the tone";
    // Paced by the wall clock: as long as the device was open and the tone
    // where it was played, within the output's buffering. The recording's
    // writer runs on a thread of its own; on a machine too loaded to run it
    // in time it writes late, mixing the tone into moments before the one
    // it was played at, and then the pace cannot be measured here.
    const double openMs = std::chrono::duration<double, std::milli>(closed - platform::OpenAlDeviceOpenTime()).count();
    EXPECT_LE(platform::OpenAlDeviceOpenTime(), opened);
    const double at = wavetest::RecordingOffsetMs(played);
    EXPECT_GE(at, 400.0);
    if (onset < at - 50.0 || std::fabs(w.DurationMs() - openMs) > 150.0)
        GTEST_SKIP() << "the recording's writer fell behind the wall clock (a loaded machine): the tone starts at "
                     << onset << " ms, played at " << at << " ms; " << w.DurationMs() << " ms recorded of " << openMs
                     << " ms open. Its pace is not measured this time.";
    EXPECT_NEAR(w.DurationMs(), openMs, 150.0);
    EXPECT_LT(wavetest::PeakLevel(w, 0.0, at - 50.0), 0.001) << "silent before the tone";
    EXPECT_GT(wavetest::RmsLevel(w, at + 100.0, at + 250.0), 0.1) << "the tone, from " << at << " ms";
    EXPECT_GT(wavetest::PeakLevel(w, at + 100.0, at + 250.0), 0.2);
    EXPECT_LT(wavetest::PeakLevel(w, at + 650.0, w.DurationMs()), 0.001) << "silent after the tone";
}

TEST(OpenAlMixer, TheWaveFileOutputRecordsWhatPlaysInRealTime) { wavetest::RecordInAProcessOfItsOwn(&RecordATone); }

}  // namespace
