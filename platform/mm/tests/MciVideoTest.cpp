#include "platform/mm/MciVideo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"
#include "platform/mm/AviClip.h"
#include "platform/mm/Mci.h"

using namespace win32;
namespace hl = platform::headless;
namespace video = platform::mcivideo;

namespace {

// The first 56 bytes of an AVI file: its RIFF and header list and the main
// header's microseconds per frame and frame count.
std::vector<std::uint8_t> AviHeader(std::uint32_t microsecondsPerFrame, std::uint32_t frames)
{
    std::vector<std::uint8_t> bytes(56, 0);
    auto put = [&](std::size_t at, const char* text) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(text[i]);
    };
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(0, "RIFF");
    put32(4, 1000);
    put(8, "AVI ");
    put(12, "LIST");
    put32(16, 200);
    put(20, "hdrl");
    put(24, "avih");
    put32(28, 56);
    put32(32, microsecondsPerFrame);
    put32(48, frames);
    return bytes;
}

constexpr std::uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF;

// A tone of 440 Hz at 22050 samples a second, as long as the frames.
std::vector<std::int16_t> Tone(std::size_t samples)
{
    std::vector<std::int16_t> tone(samples);
    for (std::size_t i = 0; i < samples; ++i)
        tone[i] = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * double(i) / 22050.0));
    return tone;
}

// An uncompressed clip of 8 x 4 pictures at 10 a second, each of one
// colour, with a 440 Hz tone (or none) over them.
std::vector<std::uint8_t> ColourClip(const std::vector<std::uint32_t>& colours, bool tone = true)
{
    platform::aviclip::ClipSpec spec;
    spec.width = 8;
    spec.height = 4;
    spec.framesPerSecond = 10;
    for (std::uint32_t colour : colours)
        spec.pictures.emplace_back(32, colour);
    if (tone) spec.sound = Tone(colours.size() * 2205);
    return platform::aviclip::WriteUncompressed(spec);
}

class MciVideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hl::Reset();
        hl::SetClockStep(0);
        video::Reset();
        char pattern[] = "/tmp/qelvideoXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "QelVideoWindow";
        UnregisterClassA("QelVideoWindow", nullptr);
        ASSERT_NE(RegisterClassA(&wc), 0);
        window_ = CreateWindowA("QelVideoWindow", "video", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        video::Reset();
        DestroyWindow(window_);
        UnregisterClassA("QelVideoWindow", nullptr);
        hl::Reset();
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // A clip file; its name as the game writes it, with backslashes.
    std::string Clip(const char* name, const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream(dir_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::string path = dir_ + "\\" + name;
        return path;
    }
    MCIERROR Open(const std::string& path, MCIDEVICEID* id)
    {
        MCI_OPEN_PARMSA open;
        open.lpstrElementName = path.c_str();
        const MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, DWORD_PTR(&open));
        *id = open.wDeviceID;
        return error;
    }
    // Plays to the end with MCI_WAIT; the virtual milliseconds it took.
    DWORD PlayAndWait(MCIDEVICEID id)
    {
        const DWORD start = timeGetTime();
        MCI_PLAY_PARMS play;
        EXPECT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_WAIT, DWORD_PTR(&play)), 0u);
        return timeGetTime() - start;
    }

    std::string dir_;
    HWND window_ = nullptr;
};

TEST(MciVideo, TheClipLengthComesFromTheMainHeader)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool valid;
        std::uint32_t ms;
    } cases[] = {
        {AviHeader(40000, 100), true, 4000},
        {AviHeader(33367, 3), true, 100},
        {AviHeader(0xFFFFFFFFu, 0xFFFFFFFFu), true, video::MaxClipMs},
        {AviHeader(40000, 0), true, 0},
        {AviHeader(40000, 100), false, 0},
        {AviHeader(40000, 100), false, 0},
        {std::vector<std::uint8_t>(56, 0), false, 0},
    };
    cases[4].bytes.resize(51);  // cut inside the frame count
    cases[5].bytes[26] = 'X';   // not "avih"
    for (const Case& c : cases) {
        std::uint32_t ms = 12345;
        EXPECT_EQ(video::ClipLengthMs(c.bytes.data(), c.bytes.size(), &ms), c.valid);
        EXPECT_EQ(ms, c.valid ? c.ms : 12345u) << "untouched when not valid";
    }
}

// A missing file and one that is no AVI do not open, and say why.
TEST_F(MciVideoTest, OnlyAnAviFileOpens)
{
    MCIDEVICEID id = 0;
    EXPECT_EQ(Open(dir_ + "\\missing.avi", &id), MCIERR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(Clip("text.avi", {'h', 'e', 'l', 'l', 'o'}), &id), MCIERR_INVALID_FILE);
    char text[301];
    EXPECT_TRUE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, text, sizeof text));
    EXPECT_STREQ(text, "The specified file was not found. Make sure the path and filename are correct.");
    // The header alone is no clip; nor is one cut short.
    EXPECT_EQ(Open(Clip("header.avi", AviHeader(40000, 25)), &id), MCIERR_INVALID_FILE);
    std::vector<std::uint8_t> cut = ColourClip({Red, Green, Blue});
    cut.resize(cut.size() - 100);
    EXPECT_EQ(Open(Clip("cut.avi", cut), &id), MCIERR_INVALID_FILE);
    ASSERT_EQ(Open(Clip("a.avi", ColourClip({Red, Green, Blue})), &id), 0u);
    EXPECT_GE(id, video::FirstDeviceId);
    MCI_DGV_WINDOW_PARMSA window;
    window.nCmdShow = 3;
    EXPECT_EQ(mciSendCommandA(id, MCI_WINDOW, MCI_DGV_WINDOW_STATE, DWORD_PTR(&window)), 0u);
    MCI_DGV_RECT_PARMS put;
    EXPECT_EQ(mciSendCommandA(id, MCI_PUT, MCI_DGV_PUT_DESTINATION, DWORD_PTR(&put)), 0u);
    EXPECT_EQ(mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, 0), 0u);
    EXPECT_EQ(mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, 0), MCIERR_INVALID_DEVICE_ID);
}

// A play with MCI_WAIT lasts the clip while the window's events flow, and
// a quit request or a key ends it early and stays in the queue.
TEST_F(MciVideoTest, APlayThatWaitsEndsAtItsEndOrAtAQuitRequestOrAKey)
{
    const std::string path = Clip("intro.avi", ColourClip(std::vector<std::uint32_t>(50, Blue)));  // 5 seconds
    struct Case {
        const char* what;
        void (*queue)(std::int64_t atMs);
        UINT left;  // the message left in the queue, 0 for none
    } const cases[] = {
        {"to the end", nullptr, 0},
        {"closed", [](std::int64_t at) { hl::QueueCloseRequest(at); }, WM_SYSCOMMAND},
        {"key", [](std::int64_t at) { hl::QueueKey(VK_ESCAPE, true, at); }, WM_KEYDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetForegroundWindow(window_);
        MCIDEVICEID id = 0;
        ASSERT_EQ(Open(path, &id), 0u);
        if (c.queue != nullptr) c.queue(std::int64_t(timeGetTime()) + 1500);
        const DWORD took = PlayAndWait(id);
        if (c.queue == nullptr) {
            EXPECT_EQ(took, 5000u);
        } else {
            EXPECT_GE(took, 1500u);
            EXPECT_LT(took, 1600u);
            MSG message{};
            EXPECT_TRUE(PeekMessageA(&message, nullptr, c.left, c.left, PM_REMOVE));
        }
        EXPECT_EQ(mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, 0), 0u);
    }
    // Without MCI_WAIT the play returns at once.
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(path, &id), 0u);
    const DWORD start = timeGetTime();
    MCI_PLAY_PARMS play;
    EXPECT_EQ(mciSendCommandA(id, MCI_PLAY, 0, DWORD_PTR(&play)), 0u);
    EXPECT_EQ(timeGetTime(), start);
}

// The pictures are shown in the window when they are due, scaled to its
// client area with their aspect kept on black, and the sound plays on a
// voice of its own from the start, stopped at the end.
TEST_F(MciVideoTest, ThePicturesAreShownWhenDueAndTheSoundPlays)
{
    const std::string path = Clip("colours.avi", ColourClip({Red, Green, Blue}));
    SetForegroundWindow(window_);
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(path, &id), 0u);
    hl::ClearFrames();
    hl::ClearSoundJournal();
    const DWORD start = timeGetTime();
    EXPECT_EQ(PlayAndWait(id), 300u);
    const std::vector<hl::CapturedFrame> frames = hl::Frames();
    ASSERT_EQ(frames.size(), 3u);
    const std::uint32_t colours[] = {Red, Green, Blue};
    for (std::size_t f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const hl::CapturedFrame& frame = frames[f];
        EXPECT_EQ(frame.native, platform::NativeWindowOf(window_));
        EXPECT_EQ(frame.timeMicroseconds / 1000, std::uint64_t(start) + 100 * f);
        ASSERT_EQ(frame.image.width, 64);
        ASSERT_EQ(frame.image.height, 64);
        // 8 x 4 fits 64 x 64 as 64 x 32, rows 16 to 47.
        for (int y : {0, 15, 48, 63})
            EXPECT_EQ(frame.image.pixels[std::size_t(y) * 64 + 32], 0u) << y;
        for (int y : {16, 32, 47})
            for (int x : {0, 31, 63})
                EXPECT_EQ(frame.image.pixels[std::size_t(y) * 64 + std::size_t(x)], colours[f]) << x << ' ' << y;
    }

    const std::vector<hl::SimulatedVoice> voices = hl::SimulatedVoices();
    ASSERT_EQ(voices.size(), 1u);
    const hl::SimulatedVoice& voice = voices[0];
    EXPECT_EQ(voice.format.channels, 1);
    EXPECT_EQ(voice.format.bitsPerSample, 16);
    EXPECT_EQ(voice.format.samplesPerSecond, 22050u);
    EXPECT_FALSE(voice.playing);
    const std::vector<std::int16_t> tone = Tone(3 * 2205);
    ASSERT_EQ(voice.data.size(), tone.size() * 2);
    EXPECT_EQ(std::memcmp(voice.data.data(), tone.data(), voice.data.size()), 0) << "the clip's tone";
    const std::vector<std::string> journal = hl::SoundJournal();
    const std::string id0 = std::to_string(voice.id);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "play " + id0 + " once from 0"), journal.end());
    EXPECT_EQ(mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, 0), 0u);
    EXPECT_TRUE(hl::SimulatedVoices().empty());
}

// A key pressed during the clip ends it before its next picture; a clip
// without sound makes no voice.
TEST_F(MciVideoTest, AKeyEndsTheClipBeforeItsNextPicture)
{
    std::vector<std::uint8_t> bytes = ColourClip({Red, Green, Blue, Red}, false);
    // The first picture: two rows of red over two of blue (rows are kept
    // from the bottom, three bytes a pixel, blue first).
    const std::size_t first = std::search(bytes.begin(), bytes.end(), "00db", "00db" + 4) - bytes.begin() + 8;
    for (std::size_t i = 0; i < 16; ++i)
        bytes[first + i * 3] = 0xFF, bytes[first + i * 3 + 2] = 0;
    const std::string path = Clip("quiet.avi", bytes);
    SetForegroundWindow(window_);
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(path, &id), 0u);
    hl::ClearFrames();
    hl::QueueKey(VK_SPACE, true, std::int64_t(timeGetTime()) + 150);
    const DWORD took = PlayAndWait(id);
    EXPECT_GE(took, 150u);
    EXPECT_LT(took, 200u);
    ASSERT_EQ(hl::Frames().size(), 2u);
    EXPECT_EQ(hl::Frames()[1].image.pixels[32 * 64], Green);
    // The first picture's top half is red, its bottom half blue: the
    // rows stand the right way up.
    EXPECT_EQ(hl::Frames()[0].image.pixels[16 * 64 + 10], Red);
    EXPECT_EQ(hl::Frames()[0].image.pixels[47 * 64 + 10], Blue);
    EXPECT_TRUE(hl::SimulatedVoices().empty());
    EXPECT_EQ(mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, 0), 0u);
}

}  // namespace
