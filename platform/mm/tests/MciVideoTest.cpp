#include "platform/mm/MciVideo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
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
    ASSERT_EQ(Open(Clip("a.avi", AviHeader(40000, 25)), &id), 0u);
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
    const std::string path = Clip("intro.avi", AviHeader(40000, 125));  // 5 seconds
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

}  // namespace
