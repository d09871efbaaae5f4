/*
 * Tests the DirectSound wrapper against the headless platform's simulated device. The cases cover
 * the WAVE parser's chunk checks, 3D buffer set-up, reporting of unreadable files,
 * case-insensitive Windows paths and the no-device case. They also cover pause and loop timing on
 * the simulated clock, mode and position forwarding, a real OpenAL Soft playback, and the game
 * ending when a 3D buffer fails. SoundStatusTest checks that the sound layer's status messages
 * reach the status line once it exists. The DirectSoundTest cases use SoundFixture's Path,
 * WriteFile and Captured.
 */
#include "game/media/DirectSound.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "engine/objdb/VxActor.h"
#include "framework/KrForum.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "game/base/QVStatus.h"
#include "game/base/QvText.h"
#include "game/media/tests/SoundTestSupport.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "platform/mm/DSound.h"

using namespace soundtest;
namespace hl = platform::headless;

namespace {

TEST(WaveReader, ChecksEveryChunkAgainstTheImage)
{
    // ok is the expected parse result; channels, bits, offset and length are checked only for
    // cases expected to parse.
    struct Case {
        const char* what;
        Bytes image;
        bool ok;
        unsigned channels = 0, bits = 0;
        std::size_t offset = 0;  // of the samples in the image
        win32::DWORD length = 0;
    };
    Bytes noFmt = Riff({Chunk("data", Samples(8))});
    Bytes truncated = Wave(100);
    truncated.resize(truncated.size() - 31);  // 69 bytes of samples left: 68 whole frames' worth
    // Offsets follow the RIFF layout: a 12-byte header, then per chunk an 8-byte header and a body
    // padded to an even size. Plain: 12 + 8+16 + 8 = 44; a 14-byte fmt gives 42; a 5-byte LIST
    // padded to 6 gives 12 + 14 + 24 + 8 = 58. An oversized data length is cut to the bytes
    // present, but an oversized fmt or earlier chunk fails.
    const Case cases[] = {
        {"plain mono 16-bit", Wave(100), true, 1, 16, 44, 100},
        {"stereo 8-bit", Wave(10, 11025, 2, 8), true, 2, 8, 44, 10},
        {"short fmt", Riff({Chunk("fmt ", Fmt(1, 1, 22050, 16, 12)), Chunk("data", Samples(8))}), false},
        {"14-byte fmt takes the sample size from the block alignment",
         Riff({Chunk("fmt ", Fmt(1, 2, 22050, 16, 14)), Chunk("data", Samples(8))}), true, 2, 16, 42, 8},
        {"odd chunk with its pad byte",
         Riff({Chunk("LIST", Samples(5)), Chunk("fmt ", Fmt(1, 1, 22050, 8)), Chunk("data", Samples(3))}), true, 1, 8,
         58, 3},
        {"data cut to what the file holds", truncated, true, 1, 16, 44, 68},
        {"fmt longer than the file", Riff({Chunk("fmt ", Fmt(1, 1, 22050, 16), 400)}), false},
        {"chunk before fmt longer than the file",
         Riff({Chunk("LIST", Samples(4), 0xFFFFFFF0), Chunk("fmt ", Fmt(1, 1, 22050, 16)), Chunk("data", Samples(8))}),
         false},
        {"data length far beyond the file",
         Riff({Chunk("fmt ", Fmt(1, 1, 22050, 16)), Chunk("data", Samples(10), 0xFFFFFFFF)}), true, 1, 16, 44, 10},
        {"not PCM (IEEE float)", Riff({Chunk("fmt ", Fmt(3, 1, 22050, 32)), Chunk("data", Samples(8))}), false},
        {"not PCM (ADPCM)", Riff({Chunk("fmt ", Fmt(2, 1, 22050, 4, 20)), Chunk("data", Samples(8))}), false},
        {"24-bit PCM", Wave(12, 22050, 1, 24), false},
        {"three channels", Wave(12, 22050, 3, 16), false},
        {"no fmt", noFmt, false},
        {"no data", Riff({Chunk("fmt ", Fmt(1, 1, 22050, 16))}), false},
        {"less than one sample frame", Wave(1), false},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false},
        {"too short for a header", Bytes{'R', 'I', 'F', 'F'}, false},
    };
    for (const Case& c : cases) {
        win32::WAVEFORMATEX format;
        const std::uint8_t* samples = nullptr;
        win32::DWORD length = 0;
        const bool ok = DirectSound::ParseWaveResource(c.image.data(), c.image.size(), &format, &samples, &length);
        EXPECT_EQ(ok, c.ok) << c.what;
        // A mismatch on ok is already reported above; the field checks would only add noise.
        if (!ok || !c.ok) continue;
        EXPECT_EQ(format.wFormatTag, win32::WAVE_FORMAT_PCM) << c.what;
        EXPECT_EQ(format.nChannels, c.channels) << c.what;
        EXPECT_EQ(format.wBitsPerSample, c.bits) << c.what;
        // The returned format must be self-consistent: block alignment from channels and bits,
        // byte rate from sample rate and alignment.
        EXPECT_EQ(format.nBlockAlign, c.channels * c.bits / 8) << c.what;
        EXPECT_EQ(format.nAvgBytesPerSec, format.nSamplesPerSec * format.nBlockAlign) << c.what;
        // The sample pointer must point into the given image at the expected offset.
        EXPECT_EQ(samples - c.image.data(), std::ptrdiff_t(c.offset)) << c.what;
        EXPECT_EQ(length, c.length) << c.what;
    }
}

class DirectSoundTest : public SoundFixture {};

TEST_F(DirectSoundTest, OpenLoadsA3DBufferWithTheGamesDistances)
{
    WriteFile(Path("beep.wav"), Wave(400, 22050, 2, 16));
    DirectSound sound;
    ASSERT_NE(sound.lpDs, nullptr);
    ASSERT_NE(sound.lp3DListener, nullptr);
    ASSERT_TRUE(sound.Open("beep.wav", QV_SND_MODE_3D));
    ASSERT_NE(sound.My3DSound.buffer3D, nullptr);
    float value = 0;
    sound.My3DSound.buffer3D->GetMinDistance(&value);
    // These are the distances and listener factors that opening a 3D sound sets: minimum 15,
    // maximum 300, rolloff 2, Doppler 0.
    EXPECT_EQ(value, 15.0f);
    sound.My3DSound.buffer3D->GetMaxDistance(&value);
    EXPECT_EQ(value, 300.0f);
    sound.lp3DListener->GetRolloffFactor(&value);
    EXPECT_EQ(value, 2.0f);
    sound.lp3DListener->GetDopplerFactor(&value);
    EXPECT_EQ(value, 0.0f);
    auto voices = hl::SimulatedVoices();
    // One simulated voice carries the file's 2 channels and its 400 sample bytes unchanged.
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].format.channels, 2);
    EXPECT_EQ(voices[0].bytes, 400u);
    EXPECT_EQ(voices[0].data, Samples(400));
    EXPECT_TRUE(Captured().status.empty());
}

// Said once per file, as a warning: the game goes on without the sound.
TEST_F(DirectSoundTest, UnreadableFilesAreReportedOnceAndLoadNothing)
{
    WriteFile(Path("float.wav"), Riff({Chunk("fmt ", Fmt(3, 1, 22050, 32)), Chunk("data", Samples(8))}));
    // A missing file and a non-PCM file both fail. Each is opened twice with a fresh DirectSound
    // object, so the once-per-file memory outlives the object.
    for (const char* name : {"missing.wav", "float.wav"}) {
        for (int open = 1; open <= 2; ++open) {
            // The captured reports are reset so each open is judged on its own.
            Captured() = Reports();
            DirectSound sound;
            EXPECT_FALSE(sound.Open(Path(name).c_str(), QV_SND_MODE_3D)) << name;
            EXPECT_EQ(sound.My3DSound.buffer, nullptr);
            const std::string text = "Error opening file " + Path(name) + ".";
            // Only the first open of a file reports, on the status line and as a warning with the
            // same text; failures stay empty either way.
            EXPECT_EQ(Captured().status, open == 1 ? std::vector<std::string>{text} : std::vector<std::string>{});
            EXPECT_EQ(Captured().warnings,
                      open == 1 ? std::vector<std::string>{"Warning: " + text} : std::vector<std::string>{});
            EXPECT_TRUE(Captured().failures.empty());
            // A sound with no buffer counts as done.
            EXPECT_TRUE(sound.IsDone());
        }
    }
    EXPECT_TRUE(hl::SimulatedVoices().empty());
}

TEST_F(DirectSoundTest, WindowsPathsAreFoundWithoutRegardToCase)
{
    ::mkdir(Path("Media").c_str(), 0755);
    ::mkdir(Path("Media/Sounds").c_str(), 0755);
    ::mkdir(Path("data").c_str(), 0755);
    WriteFile(Path("Media/Sounds/Click.WAV"), Wave(40));
    // From data/, the path ..\media\sounds\click.wav must resolve to Media/Sounds/Click.WAV,
    // matching each part whatever its case and despite the backslashes.
    ASSERT_TRUE(platform::SetCurrentDirectory(Path("data")));
    DirectSound sound;
    EXPECT_TRUE(sound.Open("..\\media\\sounds\\click.wav", QV_SND_MODE_3D));
    EXPECT_TRUE(Captured().status.empty());
}

TEST_F(DirectSoundTest, WithoutADeviceNothingLoadsAndNothingIsReported)
{
    hl::SetSoundDevicePresent(false);
    WriteFile(Path("beep.wav"), Wave(40));
    // With no device the constructor leaves lpDs null; Open then fails without a report, and Play
    // on the unopened sound leaves it done.
    DirectSound sound;
    EXPECT_EQ(sound.lpDs, nullptr);
    EXPECT_FALSE(sound.Open("beep.wav", QV_SND_MODE_3D));
    sound.Play(QV_SND_CMD_LOOP);
    EXPECT_TRUE(sound.IsDone());
    EXPECT_TRUE(Captured().status.empty());
    EXPECT_TRUE(Captured().failures.empty());
}

// 1000 bytes at 1000 bytes a second: one byte a millisecond.
TEST_F(DirectSoundTest, PauseClearsLoopingSoResumePlaysTheRestOnce)
{
    WriteFile(Path("tone.wav"), Wave(1000, 1000, 1, 8));
    DirectSound sound;
    ASSERT_TRUE(sound.Open("tone.wav", QV_SND_MODE_3D));
    sound.Play(QV_SND_CMD_LOOP);
    EXPECT_EQ(sound.looping, 1);
    // Looping a 1000 ms sound for 2600 ms gives two full passes and 600 bytes into the third; that
    // position is checked after the pause.
    hl::AdvanceClock(2600);
    EXPECT_FALSE(sound.IsDone()) << "looping";
    // Pausing clears looping and marks the sound done, so a resume plays only what remains.
    sound.Pause();
    EXPECT_EQ(sound.looping, 0);
    EXPECT_EQ(sound.done_playing, 1);
    win32::DWORD position = 0;
    sound.My3DSound.buffer->GetCurrentPosition(&position, nullptr);
    EXPECT_EQ(position, 600u);
    sound.Resume();
    EXPECT_EQ(sound.done_playing, 0);
    // The remaining 400 bytes take 400 ms: the sound is still playing at 399, done at 400, and
    // does not loop again.
    hl::AdvanceClock(399);
    EXPECT_FALSE(sound.IsDone());
    hl::AdvanceClock(1);
    EXPECT_TRUE(sound.IsDone()) << "the rest played once";
    EXPECT_EQ(sound.done_playing, 1);

    sound.Play(QV_SND_CMD_PLAY_ONCE);
    hl::AdvanceClock(300);
    sound.Stop();
    sound.My3DSound.buffer->GetCurrentPosition(&position, nullptr);
    EXPECT_EQ(position, 0u) << "Stop rewinds";
    // Command 7 is none of the known commands, so the stopped sound stays done.
    sound.Play(static_cast<enQVSoundCmd>(7));
    EXPECT_TRUE(sound.IsDone()) << "unknown commands do nothing";
}

TEST_F(DirectSoundTest, ModeAndPositionsReachTheBuffer)
{
    WriteFile(Path("tone.wav"), Wave(100));
    DirectSound sound;
    ASSERT_TRUE(sound.Open("tone.wav", QV_SND_MODE_3D));
    // 2D mode switches the buffer's 3D processing off (DS3DMODE_DISABLE), and 3D mode switches it
    // back on (DS3DMODE_NORMAL).
    sound.Set3DMode(QV_SND_MODE_2D);
    win32::DWORD mode = 9;
    sound.My3DSound.buffer3D->GetMode(&mode);
    EXPECT_EQ(mode, win32::DS3DMODE_DISABLE);
    sound.Set3DMode(QV_SND_MODE_3D);
    sound.My3DSound.buffer3D->GetMode(&mode);
    EXPECT_EQ(mode, win32::DS3DMODE_NORMAL);
    sound.SetPosition(1, 2, 3);
    sound.SetListenerPosition(4, 5, 6);
    sound.SetListenerOrientation(0, 0, 1, 0, 1, 0);
    win32::D3DVECTOR p;
    // The buffer keeps the z it was given, 3, while the simulated listener holds the listener's z
    // negated, 6 becoming -6.
    sound.My3DSound.buffer3D->GetPosition(&p);
    EXPECT_EQ(p.z, 3.0f);
    auto listener = hl::SimulatedListener();
    EXPECT_EQ(listener.position[2], -6.0f);
}

TEST_F(DirectSoundTest, SmokePlaysAWaveThroughOpenAlSoft)
{
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    platform::SetSoundOutput(platform::SoundOutput::OpenAl);
    // At 22050 Hz, 16-bit stereo takes four bytes a frame, so 4410 bytes are about 1102 frames.
    WriteFile(Path("tone.wav"), Wave(4410, 22050, 2, 16));  // a twentieth of a second
    DirectSound sound;
    ASSERT_NE(sound.lpDs, nullptr) << "OpenAL Soft's null output should open";
    ASSERT_TRUE(sound.Open("tone.wav", QV_SND_MODE_3D));
    sound.SetListenerPosition(0, 0, 0);
    sound.SetPosition(5, 0, 20);
    sound.Play(QV_SND_CMD_PLAY_ONCE);
    EXPECT_FALSE(sound.IsDone());
    // This polls for at most 200 × 20 ms, the four seconds the message names.
    for (int i = 0; i < 200 && !sound.IsDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(sound.IsDone()) << "should have played out within four seconds";
    // Empty simulated voices show the samples went to OpenAL, not to the headless simulation.
    EXPECT_TRUE(hl::SimulatedVoices().empty()) << "nothing went to the simulation";
}

}  // namespace

namespace {

TEST_F(DirectSoundTest, AFailed3DBufferEndsTheGame)
{
    using namespace win32;
    WNDCLASSA wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "QelSoundTestWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND window = CreateWindowExA(0, "QelSoundTestWindow", "Game", WS_POPUP | WS_CAPTION, 0, 0, 64, 64, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Showing the window makes it the active window, which the failure path is expected to
    // destroy.
    ShowWindow(window, SW_SHOW);
    ASSERT_EQ(GetActiveWindow(), window);
    hl::ClearMessageBoxes();
    WriteFile(Path("tone.wav"), Wave(100));
    // With no buffers available, creating the 3D buffer fails; availability is restored as soon as
    // the sound object is gone.
    hl::SetSoundBuffersAvailable(false);
    {
        DirectSound sound;
        EXPECT_FALSE(sound.Open("tone.wav", QV_SND_MODE_3D));
    }
    hl::SetSoundBuffersAvailable(true);
    // The failure shows once on the status line and once in a message box captioned Error, and the
    // game's window is destroyed.
    EXPECT_EQ(Captured().status, std::vector<std::string>{"3D Buffer creation failed."});
    const auto boxes = hl::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "3D Buffer creation failed.");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_FALSE(IsWindow(window)) << "the game's window is destroyed";
    UnregisterClassA("QelSoundTestWindow", nullptr);
}

// The status line as the sound layer's messages meet it: a stage with a 3D
// forum whose root holds a camera, so that each message is drawn.
class SoundStatusTest : public krtest::DisplayTest {
protected:
    static KrForum* MakePlainForum() { return new KrForum; }

    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_EQ(openStage(), 0);
        platform::headless::ClearFrames();
        // The 3D forum's creator is swapped for one that makes a plain KrForum, and TearDown puts
        // the old one back, so krRTGetForum yields a forum here.
        savedCreator = krRTForumTable[krRT3dForumId].creator;
        krRTForumTable[krRT3dForumId].creator = &MakePlainForum;
        ASSERT_NE(krRTGetForum(krRT3dForumId), nullptr);
        root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        root->identifier = rootName;
        vx_actor* camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
        camera->identifier = cameraName;
        VxActorAdd(root, camera);
        krHostSetRoot(reinterpret_cast<vx_object*>(root));
    }

    void TearDown() override
    {
        Status.Destroy();
        krHostSetRoot(nullptr);
        if (root != nullptr) VxActorFree(root);
        krRTDeleteForums();
        krRTForumTable[krRT3dForumId].creator = savedCreator;
        DisplayTest::TearDown();
    }

    static inline char rootName[] = "Root";
    static inline char cameraName[] = "camera";
    vx_actor* root = nullptr;
    KrForumCreator savedCreator = nullptr;
};

TEST_F(SoundStatusTest, SoundMessagesReachTheLineOnceItIsInitialised)
{
    Status.Init();
    // Once Status.Init has run, a sound message becomes the status item's text and draws exactly
    // one frame.
    SoundStatusPrint("Error opening file %s.", "boom.wav");
    EXPECT_STREQ(Status.GetTextItem()->GetText(), "Error opening file boom.wav.");
    EXPECT_EQ(frames().size(), 1u);
    Status.Destroy();
    SoundStatusPrint("after");  // back on the default channel, not the deleted item
    EXPECT_EQ(Status.GetTextItem(), nullptr);
}

}  // namespace
