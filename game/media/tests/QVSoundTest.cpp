/*
 * Tests QVSound on its own against headless DirectSound. It uses a one-second tone at one byte per
 * millisecond, so the play cursor in bytes equals the milliseconds the simulated clock has
 * advanced. The tests cover a sound that was never initialised, a table of PlaySoundA commands
 * issued from idle, playing, looping and paused states, and pause, resume and stop. They also
 * check how positions and listener orientation reach DirectSound, with z negated.
 */
#include "game/media/QVSound.h"

#include <gtest/gtest.h>

#include "game/media/tests/SoundTestSupport.h"

using namespace soundtest;
namespace hl = platform::headless;

namespace {

class QVSoundTest : public SoundFixture {
protected:
    // One second of 1000 Hz 8-bit mono: one byte a millisecond.
    void SetUp() override
    {
        SoundFixture::SetUp();
        WriteFile(Path("tone.wav"), Wave(1000, 1000, 1, 8));
    }
    static win32::DWORD Position(QVSound& sound)
    {
        win32::DWORD position = 0;
        // Reads the play cursor from the sound's buffer; the write cursor is not needed, so null
        // is passed for it.
        sound.theSound->My3DSound.buffer->GetCurrentPosition(&position, nullptr);
        return position;
    }
};

TEST_F(QVSoundTest, WithoutADirectSoundObjectEveryOperationSaysNoSoundLoaded)
{
    // Without Init there is no DirectSound object, so every command reports that no sound is
    // loaded.
    QVSound sound("tone", "tone.wav");
    EXPECT_EQ(sound.PlaySoundA(QV_SND_CMD_PLAY_ONCE, QV_SND_MODE_3D), QV_SND_ERROR_NO_SOUND_LOADED);
    EXPECT_EQ(sound.PauseSound(), QV_SND_ERROR_NO_SOUND_LOADED);
    EXPECT_EQ(sound.ResumeSound(), QV_SND_ERROR_NO_SOUND_LOADED);
    EXPECT_EQ(sound.StopSound(), QV_SND_ERROR_NO_SOUND_LOADED);
    EXPECT_EQ(sound.SetPosition(1, 2, 3), QV_SND_ERROR_NO_SOUND_LOADED);
    EXPECT_TRUE(sound.IsDonePlaying());
    EXPECT_EQ(sound.loaded, 0);
    // A fresh sound defaults to full volume and an empty buffer.
    EXPECT_EQ(sound.defaultVolume, 1.0f);
    EXPECT_EQ(sound.bufferSize, 0);
}

// Each case: a state reached from idle, then a command; its result, and
// whether the sound then plays, loops, and where it is after 100 ms more.
TEST_F(QVSoundTest, CommandTable)
{
    // Every non-idle state is arranged so the cursor sits at 300 ms when the command is issued.
    enum class Before { Idle, PlayingAt300, LoopingAt300, PausedAt300 };
    struct Case {
        const char* what;
        Before before;
        enQVSoundCmd command;
        int result;
        bool playing;
        bool looping;
        win32::DWORD position;
    };
    const Case cases[] = {
        {"0 when idle plays once", Before::Idle, QV_SND_CMD_PLAY_ONCE, QV_SND_ERROR_NO_PROBLEM, true, false, 100},
        {"0 while playing is refused and does not restart", Before::PlayingAt300, QV_SND_CMD_PLAY_ONCE,
         QV_SND_ERROR_ALREADY_PLAYING, true, false, 400},
        {"2 while playing is refused", Before::PlayingAt300, QV_SND_CMD_LOOP, QV_SND_ERROR_ALREADY_PLAYING, true, false,
         400},
        {"0 while looping is refused", Before::LoopingAt300, QV_SND_CMD_PLAY_ONCE, QV_SND_ERROR_ALREADY_PLAYING, true,
         true, 400},
        {"1 while playing restarts", Before::PlayingAt300, QV_SND_CMD_RESTART, QV_SND_ERROR_NO_PROBLEM, true, false,
         100},
        {"1 while looping restarts once", Before::LoopingAt300, QV_SND_CMD_RESTART, QV_SND_ERROR_NO_PROBLEM, true,
         false, 100},
        {"1 when paused starts from the start", Before::PausedAt300, QV_SND_CMD_RESTART, QV_SND_ERROR_NO_PROBLEM, true,
         false, 100},
        {"0 when paused plays on", Before::PausedAt300, QV_SND_CMD_PLAY_ONCE, QV_SND_ERROR_NO_PROBLEM, true, false,
         400},
        {"2 when idle loops", Before::Idle, QV_SND_CMD_LOOP, QV_SND_ERROR_NO_PROBLEM, true, true, 100},
    };
    for (const Case& c : cases) {
        QVSound sound("tone", "tone.wav");
        sound.Init();
        ASSERT_EQ(sound.loaded, 1);
        ASSERT_NE(sound.theSound, nullptr);
        switch (c.before) {
        case Before::Idle: break;
        case Before::PlayingAt300:
        case Before::PausedAt300:
            sound.PlaySoundA(QV_SND_CMD_PLAY_ONCE, QV_SND_MODE_3D);
            hl::AdvanceClock(300);
            if (c.before == Before::PausedAt300) sound.PauseSound();
            break;
        case Before::LoopingAt300:
            sound.PlaySoundA(QV_SND_CMD_LOOP, QV_SND_MODE_3D);
            // The loop runs 1300 ms over a 1000 ms tone and wraps once to 300, which matches the
            // other states.
            hl::AdvanceClock(1300);
            break;
        }
        EXPECT_EQ(sound.PlaySoundA(c.command, QV_SND_MODE_3D), c.result) << c.what;
        // After 100 ms more, the cursor reads 100 if the command started from the beginning and
        // 400 if playback carried on from 300.
        hl::AdvanceClock(100);
        EXPECT_EQ(!sound.IsDonePlaying(), c.playing) << c.what;
        EXPECT_EQ(sound.theSound->looping != 0, c.looping) << c.what;
        EXPECT_EQ(Position(sound), c.position) << c.what;
    }
}

TEST_F(QVSoundTest, PauseThenResumePlaysTheRestOnceAndStopRewinds)
{
    QVSound sound("tone", "tone.wav");
    sound.Init();
    sound.PlaySoundA(QV_SND_CMD_LOOP, QV_SND_MODE_3D);
    // Looping for 1800 ms wraps once to 800, where the pause leaves the cursor.
    hl::AdvanceClock(1800);
    EXPECT_EQ(sound.PauseSound(), QV_SND_ERROR_NO_PROBLEM);
    EXPECT_TRUE(sound.IsDonePlaying());
    EXPECT_EQ(Position(sound), 800u);
    EXPECT_EQ(sound.ResumeSound(), QV_SND_ERROR_NO_PROBLEM);
    // Resuming at 800 needs 200 ms to reach the end: it is still playing at 950 and done at 1000,
    // so it does not loop again.
    hl::AdvanceClock(150);
    EXPECT_FALSE(sound.IsDonePlaying());
    hl::AdvanceClock(50);
    EXPECT_TRUE(sound.IsDonePlaying()) << "looping was cleared by the pause";

    sound.PlaySoundA(QV_SND_CMD_PLAY_ONCE, QV_SND_MODE_3D);
    hl::AdvanceClock(500);
    // Stopping rewinds the cursor to 0, not just halting it.
    EXPECT_EQ(sound.StopSound(), QV_SND_ERROR_NO_PROBLEM);
    EXPECT_EQ(Position(sound), 0u);
    // CleanUp releases the DirectSound object and clears the loaded flag.
    sound.CleanUp();
    EXPECT_EQ(sound.loaded, 0);
    EXPECT_EQ(sound.theSound, nullptr);
}

TEST_F(QVSoundTest, ModeAndPositionFollowTheGamesFrame)
{
    QVSound sound("tone", "tone.wav");
    sound.Init();
    EXPECT_EQ(sound.SetPosition(1, 2, 3), QV_SND_ERROR_NO_PROBLEM);
    win32::D3DVECTOR p;
    sound.theSound->My3DSound.buffer3D->GetPosition(&p);
    EXPECT_EQ(p.z, -3.0f) << "DirectSound gets z negated";
    sound.PlaySoundA(QV_SND_CMD_PLAY_ONCE, QV_SND_MODE_2D);
    win32::DWORD mode = 0;
    sound.theSound->My3DSound.buffer3D->GetMode(&mode);
    // 2D mode switches the buffer's 3D processing off.
    EXPECT_EQ(mode, win32::DS3DMODE_DISABLE);
    // The listener at (4,5,6) facing (0,0,-1) reaches DirectSound as z = -6 and a front z of 1,
    // with the top vector kept at +y.
    sound.Update(KrVector3(4, 5, 6), KrVector3(0, 0, -1));
    win32::D3DVECTOR position, front, top;
    sound.theSound->lp3DListener->GetPosition(&position);
    sound.theSound->lp3DListener->GetOrientation(&front, &top);
    EXPECT_EQ(position.z, -6.0f);
    EXPECT_EQ(front.z, 1.0f);
    EXPECT_EQ(top.y, 1.0f);
}

}  // namespace
