#include "game/media/CDMusic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "framework/KrSched.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/mm/Mci.h"

using namespace win32;
namespace hl = platform::headless;
namespace cd = platform::cdaudio;

namespace {

std::vector<MCIERROR> g_resumes;
std::vector<WPARAM> g_notes;

// The main window's notification handler: resume on success.
LRESULT EntryProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MM_MCINOTIFY) {
        g_notes.push_back(wParam);
        if (wParam == MCI_NOTIFY_SUCCESSFUL) g_resumes.push_back(CDMusicResume(hwnd));
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class CDMusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hl::Reset();
        hl::SetClockStep(0);
        cd::Reset();
        g_resumes.clear();
        g_notes.clear();
        char pattern[] = "/tmp/qelcdmXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::ofstream(dir_ + "/cdaudio.ini") << "[Tracks]\n1=1000\n2=2000\n3=3000\n";
        cd::SetCdMusicFolder(dir_);
        WNDCLASSA wc{};
        wc.lpfnWndProc = EntryProc;
        wc.lpszClassName = "QelCdEntry";
        UnregisterClassA("QelCdEntry", nullptr);
        ASSERT_NE(RegisterClassA(&wc), 0);
        window_ = CreateWindowA("QelCdEntry", "cd", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        cd::Reset();
        DestroyWindow(window_);
        UnregisterClassA("QelCdEntry", nullptr);
        hl::Reset();
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Messages first, then a pass, as the main loop does.
    void Run(int passes, int msPerPass)
    {
        for (int i = 0; i < passes; ++i) {
            MSG m;
            int handled = 0;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&m);
                ASSERT_LT(++handled, 100) << "message storm";
            }
            sched_.runAllPhases();
            hl::AdvanceClock(std::uint32_t(msPerPass));
        }
    }
    static void CountPass(void* data) { ++*static_cast<int*>(data); }

    std::string dir_;
    HWND window_ = nullptr;
    KrSched sched_{6, 16};
};

TEST_F(CDMusicTest, TrackEndLeadsToExactlyOneResumeAndPassesGoOn)
{
    sched_.createStandardPhases();
    int passes = 0;
    sched_.insertFunc(krTheActorPhase, &CountPass, &passes, &passes, 1, 1, "count");
    ASSERT_EQ(CDMusicPlay(window_, 2, 1), 0u);
    EXPECT_EQ(CDMusicPlayFlag(), 1);
    Run(300, 10);  // 3 s: the 2 s track ends a third of the way in
    EXPECT_EQ(passes, 300);
    EXPECT_EQ(g_notes, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    ASSERT_EQ(g_resumes.size(), 1u);
    EXPECT_EQ(g_resumes[0], MCIERR_NONAPPLICABLE_FUNCTION);
    EXPECT_EQ(cd::State().openDevices, 0);  // the failed resume closed it
    EXPECT_EQ(cd::State().mode, cd::Mode::Stopped);
}

TEST_F(CDMusicTest, PauseHoldsAndResumePlaysOnToTheEnd)
{
    ASSERT_EQ(CDMusicPlay(window_, 1, 0), 0u);
    Run(40, 10);
    ASSERT_EQ(CDMusicPause(window_), 0u);
    EXPECT_EQ(CDMusicPaused(), 1);
    Run(200, 10);
    EXPECT_EQ(g_notes, std::vector<WPARAM>{MCI_NOTIFY_SUPERSEDED});  // the play's, replaced by the pause's
    EXPECT_TRUE(g_resumes.empty());
    ASSERT_EQ(CDMusicResume(window_), 0u);
    EXPECT_EQ(CDMusicPaused(), 0);
    Run(70, 10);
    EXPECT_EQ(g_resumes.size(), 1u);
    EXPECT_EQ(g_notes.back(), MCI_NOTIFY_SUCCESSFUL);
}

TEST_F(CDMusicTest, FailuresReturnTheCodeAndLeaveNoDeviceOpen)
{
    // Stopping with nothing played: the stop's error, and the close happens.
    EXPECT_EQ(CDMusicStop(window_), MCIERR_INVALID_DEVICE_ID);
    // Track 255: "to" wraps to 0; the from lies beyond the disc.
    EXPECT_EQ(CDMusicPlay(window_, 255, 0), MCIERR_OUTOFRANGE);
    EXPECT_EQ(cd::State().openDevices, 0);
    EXPECT_NE(std::string(CDMusicLastError()), "");
    // The last track plays to the end of the disc.
    ASSERT_EQ(CDMusicPlay(window_, 3, 0), 0u);
    EXPECT_EQ(cd::State().endMs, 6000u);
    EXPECT_EQ(CDMusicStop(window_), 0u);
    EXPECT_EQ(cd::State().openDevices, 0);
    // A missing music folder.
    cd::SetCdMusicFolder(dir_ + "/absent");
    EXPECT_EQ(CDMusicPlay(window_, 1, 0), MCIERR_DEVICE_NOT_READY);
    EXPECT_NE(std::string(CDMusicLastError()).find("music folder"), std::string::npos);
    EXPECT_EQ(cd::State().openDevices, 0);
    // Pausing and resuming with nothing playing close the device.
    EXPECT_EQ(CDMusicPause(window_), MCIERR_INVALID_DEVICE_ID);
    Run(10, 10);
    g_notes.clear();
    g_resumes.clear();
    Run(10, 10);
    EXPECT_TRUE(g_resumes.empty());
}

// The next play closes the device of the one before, which aborts its
// notification: no resume comes of it.
TEST_F(CDMusicTest, ReplacedPlayIsAbortedAndDoesNotResume)
{
    ASSERT_EQ(CDMusicPlay(window_, 1, 0), 0u);
    ASSERT_EQ(CDMusicPlay(window_, 2, 0), 0u);
    Run(5, 10);
    EXPECT_EQ(g_notes, std::vector<WPARAM>{MCI_NOTIFY_ABORTED});
    EXPECT_TRUE(g_resumes.empty());
    EXPECT_EQ(cd::State().endMs, 3000u);
    EXPECT_EQ(cd::State().mode, cd::Mode::Playing);
}

TEST_F(CDMusicTest, EachPlayClosesTheDeviceOfTheOneBefore)
{
    for (std::uint8_t track : {1, 2, 3, 1, 2}) {
        ASSERT_EQ(CDMusicPlay(window_, track, 0), 0u) << int(track);
        EXPECT_EQ(cd::State().openDevices, 1) << int(track);
    }
    EXPECT_EQ(cd::State().endMs, 3000u);  // the last play, track 2, ends where 3 starts
    // A play that fails after its open leaves nothing open, and the play
    // after it opens one device again.
    EXPECT_EQ(CDMusicPlay(window_, 255, 0), MCIERR_OUTOFRANGE);
    EXPECT_EQ(cd::State().openDevices, 0);
    ASSERT_EQ(CDMusicPlay(window_, 3, 0), 0u);
    EXPECT_EQ(cd::State().openDevices, 1);
    // The stop closes the one device left.
    EXPECT_EQ(CDMusicStop(window_), 0u);
    EXPECT_EQ(cd::State().openDevices, 0);
    EXPECT_EQ(cd::State().mode, cd::Mode::Stopped);
}

}  // namespace
