/*
 * Tests of a headless CD-audio MCI device whose track lengths come from a cdaudio.ini file or from
 * numbered WAVE files in a temporary music folder. The fixture registers a window that receives
 * MM_MCINOTIFY messages, and it holds the virtual clock still so that only AdvanceClock moves
 * playback. Open sets the TMSF time format, and Play and Simple ask for notification to that
 * window. Notes drains those messages, so each test can check exactly which notifications a step
 * produced.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"
#include "platform/mm/Mci.h"
#include "platform/mm/SoundMixer.h"
#include "platform/tests/PlatformTestSupport.h"

using namespace win32;
namespace hl = platform::headless;
namespace cd = platform::cdaudio;

namespace {

class MciTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hl::Reset();
        // A step of zero keeps the clock from moving on its own, which lets the tests split a
        // track's end into 1999 ms and then 1 ms.
        hl::SetClockStep(0);
        cd::Reset();
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/qelcdXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        cd::SetCdMusicFolder(dir_);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "QelCdWindow";
        // Unregistering first keeps a class left behind by an earlier test from making
        // RegisterClassA fail.
        UnregisterClassA("QelCdWindow", nullptr);
        ASSERT_NE(RegisterClassA(&wc), 0);
        window_ = CreateWindowA("QelCdWindow", "cd", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        cd::Reset();
        DestroyWindow(window_);
        UnregisterClassA("QelCdWindow", nullptr);
        hl::Reset();
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // The values are track lengths in milliseconds: with 1=1000 and 2=2000, track 2 starts at 1000
    // and the disc ends at 3000.
    void Tracks(const std::string& lines) { WriteRaw(dir_ + "/cdaudio.ini", "[Tracks]\n" + lines); }

    MCIDEVICEID Open()
    {
        MCI_OPEN_PARMSA open;
        // With MCI_OPEN_TYPE_ID the type field carries the numeric device type in place of a
        // string pointer, hence the cast.
        open.lpstrDeviceType = reinterpret_cast<LPCSTR>(std::uintptr_t(MCI_DEVTYPE_CD_AUDIO));
        EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, DWORD_PTR(&open)), 0u);
        MCI_SET_PARMS set;
        // In TMSF the track number sits in the low byte, so a plain 2 means track 2 at 0:00.
        set.dwTimeFormat = MCI_FORMAT_TMSF;
        EXPECT_EQ(mciSendCommandA(open.wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT, DWORD_PTR(&set)), 0u);
        return open.wDeviceID;
    }
    MCIERROR Play(MCIDEVICEID id, int from, int to)
    {
        MCI_PLAY_PARMS play;
        // The callback is the window that the MM_MCINOTIFY message for this play is posted to.
        play.dwCallback = DWORD_PTR(window_);
        play.dwFrom = DWORD(from);
        play.dwTo = DWORD(to);
        return mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO, DWORD_PTR(&play));
    }
    MCIERROR Simple(MCIDEVICEID id, UINT message)
    {
        MCI_GENERIC_PARMS p;
        p.dwCallback = DWORD_PTR(window_);
        return mciSendCommandA(id, message, MCI_NOTIFY, DWORD_PTR(&p));
    }
    // The notifications posted so far: (code, device).
    std::vector<std::pair<WPARAM, LPARAM>> Notes()
    {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        MSG m;
        // PM_REMOVE takes each message out of the queue, so a later call returns only what was
        // posted after this one.
        while (PeekMessageA(&m, window_, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE))
            out.emplace_back(m.wParam, m.lParam);
        return out;
    }
    using Notes_t = std::vector<std::pair<WPARAM, LPARAM>>;

    std::string dir_;
    HWND window_ = nullptr;
};

TEST_F(MciTest, TrackEndsWithOneSuccessAndAResumeAfterItIsAnError)
{
    Tracks("1=1000\n2=2000\n3=500\n");
    const MCIDEVICEID id = Open();
    ASSERT_EQ(Play(id, 2, 3), 0u);
    // Track 2 starts after track 1's 1000 ms.
    EXPECT_EQ(cd::State().positionMs, 1000u);
    // Track 2 lasts 2000 ms, so 1999 ms leaves it one millisecond short of its end.
    hl::AdvanceClock(1999);
    EXPECT_TRUE(Notes().empty());
    hl::AdvanceClock(1);
    EXPECT_EQ(Notes(), (Notes_t{{MCI_NOTIFY_SUCCESSFUL, LPARAM(id)}}));
    EXPECT_EQ(cd::State().mode, cd::Mode::Stopped);
    // The window's handler resumes on success: that must not succeed again.
    EXPECT_EQ(Simple(id, MCI_RESUME), MCIERR_NONAPPLICABLE_FUNCTION);
    hl::AdvanceClock(5000);
    EXPECT_TRUE(Notes().empty());
    char text[120];
    EXPECT_TRUE(mciGetErrorStringA(MCIERR_NONAPPLICABLE_FUNCTION, text, sizeof text));
    EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
    EXPECT_EQ(cd::State().openDevices, 0);
}

TEST_F(MciTest, ReplacedPlayIsSupersededAndStopAbortsThenSucceeds)
{
    Tracks("1=1000\n2=2000\n");
    const MCIDEVICEID first = Open();
    ASSERT_EQ(Play(first, 1, 2), 0u);
    const MCIDEVICEID second = Open();
    EXPECT_NE(first, second);
    ASSERT_EQ(Play(second, 2, 3), 0u);  // the track after the last: to the disc's end
    hl::AdvanceClock(1500);
    // A play on a second device ends the first device's play, and the first play's notification
    // reports it as superseded.
    EXPECT_EQ(Notes(), (Notes_t{{MCI_NOTIFY_SUPERSEDED, LPARAM(first)}}));
    EXPECT_EQ(Simple(second, MCI_STOP), 0u);
    // The stop aborts the pending play's notification, and then its own notification succeeds.
    EXPECT_EQ(Notes(), (Notes_t{{MCI_NOTIFY_ABORTED, LPARAM(second)}, {MCI_NOTIFY_SUCCESSFUL, LPARAM(second)}}));
    hl::AdvanceClock(5000);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(MciTest, PauseHoldsThePositionAndItsNotificationNeverSucceeds)
{
    Tracks("1=1000\n");
    const MCIDEVICEID id = Open();
    ASSERT_EQ(Play(id, 1, 2), 0u);
    hl::AdvanceClock(400);
    ASSERT_EQ(Simple(id, MCI_PAUSE), 0u);
    hl::AdvanceClock(5000);
    EXPECT_EQ(Notes(), (Notes_t{{MCI_NOTIFY_SUPERSEDED, LPARAM(id)}}));
    // The position stays where the pause left it, even though 5000 ms have passed.
    EXPECT_EQ(cd::State().positionMs, 400u);
    ASSERT_EQ(Simple(id, MCI_RESUME), 0u);
    EXPECT_EQ(Notes(), (Notes_t{{MCI_NOTIFY_SUPERSEDED, LPARAM(id)}}));
    // Resuming from 400 ms leaves 600 ms of the 1000 ms track.
    hl::AdvanceClock(599);
    EXPECT_TRUE(Notes().empty());
    hl::AdvanceClock(1);
    EXPECT_EQ(Notes(), (Notes_t{{MCI_NOTIFY_SUCCESSFUL, LPARAM(id)}}));
}

TEST_F(MciTest, RangesAndErrors)
{
    Tracks("1=1000\n2=2000\n");
    const MCIDEVICEID id = Open();
    struct Case {
        int from, to;
        MCIERROR error;
        std::uint32_t end;
    };
    // The end is the sum of the track lengths up to the target track, and 3000 is the whole disc.
    // Two seconds into the 1000 ms track 1 lies outside that track, so it is out of range.
    const Case cases[] = {
        {1, 2, 0, 1000},
        {2, 3, 0, 3000},                               // past the last track: the disc's end
        {2, 0, 0, 3000},                               // 255 + 1 wraps to 0: the disc's end
        {3, 4, MCIERR_OUTOFRANGE, 0},                  // from beyond the disc
        {255, 0, MCIERR_OUTOFRANGE, 0},                // the last track byte
        {2, 1, MCIERR_OUTOFRANGE, 0},                  // backwards
        {int(MCI_MAKE_TMSF(1, 0, 1, 0)), 2, 0, 1000},  // a second into track 1
        {int(MCI_MAKE_TMSF(1, 0, 2, 0)), 2, MCIERR_OUTOFRANGE, 0},
    };
    for (const Case& c : cases) {
        // Each failure is labelled with the case's from value.
        SCOPED_TRACE(c.from);
        EXPECT_EQ(Play(id, c.from, c.to), c.error);
        // endMs is checked only for plays that were accepted.
        if (c.error == 0) {
            EXPECT_EQ(cd::State().endMs, c.end);
        }
    }
    // Device 77 was never opened.
    EXPECT_EQ(Simple(77, MCI_STOP), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(Simple(77, MCI_CLOSE), MCIERR_INVALID_DEVICE_ID);
    MCI_SET_PARMS set;
    // 3 is not the TMSF format, so the device rejects it.
    set.dwTimeFormat = 3;
    EXPECT_EQ(mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT, DWORD_PTR(&set)), MCIERR_BAD_TIME_FORMAT);
    MCI_OPEN_PARMSA other;
    // 514 is not the CD-audio device type, so the open fails.
    other.lpstrDeviceType = reinterpret_cast<LPCSTR>(std::uintptr_t(514));
    EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, DWORD_PTR(&other)),
              MCIERR_INVALID_DEVICE_NAME);
    char text[8];
    EXPECT_FALSE(mciGetErrorStringA(12345, text, sizeof text));
    EXPECT_EQ(std::string(text), "Unknown");  // cut to the buffer
}

TEST_F(MciTest, MissingFolderOrTracksAreNotReady)
{
    // The first folder does not exist, and the second exists but holds neither a cdaudio.ini nor
    // any track files.
    for (const std::string& folder : {dir_ + "/absent", dir_}) {
        cd::SetCdMusicFolder(folder);
        const MCIDEVICEID id = Open();
        EXPECT_EQ(Play(id, 1, 2), MCIERR_DEVICE_NOT_READY);
        char text[120] = "";
        EXPECT_TRUE(mciGetErrorStringA(MCIERR_DEVICE_NOT_READY, text, sizeof text));
        EXPECT_NE(std::string(text).find("music folder"), std::string::npos);
        EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
    }
    EXPECT_TRUE(Notes().size() == 2);  // the two closes' own notifications
}

// A mono 16-bit WAVE file of `frames` frames of silence at 8000 Hz.
std::string Wave(std::uint32_t frames)
{
    // Writes the n low bytes of v, least significant first, as WAVE headers require.
    auto le = [](std::uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += char((v >> (8 * i)) & 0xFF);
        return s;
    };
    // A mono 16-bit frame takes 2 bytes, so 8000 frames make 16000 bytes, which is one second at
    // the header's byte rate of 16000.
    const std::uint32_t data = frames * 2;
    // The RIFF size counts everything after its own field: 36 header bytes plus the data.
    return "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) + le(16000, 4) +
           le(2, 2) + le(16, 2) + "data" + le(data, 4) + std::string(data, '\0');
}

TEST_F(MciTest, TrackFilesSoundThroughOneVoiceOfTheMixer)
{
    // Simulated output lets the test inspect the mixer's voices.
    platform::SetSoundOutput(platform::SoundOutput::Simulated);
    WriteRaw(dir_ + "/Track01.WAV", Wave(8000));  // 1 s
    WriteRaw(dir_ + "/track02.wav", Wave(4000));  // 0.5 s
    // Tracks are counted only while the numbers run on, so track04 after the missing track03 and
    // the unnumbered trackxx leave two tracks.
    WriteRaw(dir_ + "/track04.wav", Wave(4000));  // after a gap: not on the disc
    WriteRaw(dir_ + "/trackxx.wav", Wave(4000));
    hl::ClearSoundJournal();
    const MCIDEVICEID id = Open();
    // A to value of 0 plays to the disc's end.
    ASSERT_EQ(Play(id, MCI_MAKE_TMSF(1, 0, 0, 0), 0), 0u);
    EXPECT_EQ(cd::State().tracks, 2);
    // 1000 ms plus 500 ms.
    EXPECT_EQ(cd::State().endMs, 1500u);
    EXPECT_EQ(cd::State().currentTrack, 1);
    ASSERT_EQ(hl::SimulatedVoices().size(), 1u);
    EXPECT_FALSE(hl::SimulatedVoices()[0].spatial);
    EXPECT_TRUE(hl::SimulatedVoices()[0].playing);
    // 1100 ms passes the end of track 1. Pumping the window events lets playback move on to track
    // 2 on the same single voice.
    hl::AdvanceClock(1100);
    platform::PumpWindowEvents();
    EXPECT_EQ(cd::State().currentTrack, 2);
    EXPECT_EQ(hl::SimulatedVoices().size(), 1u);
    // 1500 ms in total reaches the disc's end, where the notification is posted and the voice goes
    // away.
    hl::AdvanceClock(400);
    EXPECT_EQ(Notes(), (Notes_t{{MCI_NOTIFY_SUCCESSFUL, LPARAM(id)}}));
    EXPECT_TRUE(hl::SimulatedVoices().empty());
    // Restoring automatic output keeps the simulated mixer from leaking into later tests.
    platform::SetSoundOutput(platform::SoundOutput::Auto);
}

}  // namespace
