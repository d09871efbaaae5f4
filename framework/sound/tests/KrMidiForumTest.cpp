/*
 * Drives the MIDI forum as a caller would: the forum is taken from the forum table or built
 * directly, loads a sound owner's file, plays it to the end on a recording device and unloads it.
 * Each test starts from a reset headless backend with no MIDI devices. It writes a short song and
 * a RIFF file that is not MIDI. Afterwards it deletes the forums so that the next test builds its
 * own.
 */
#include "framework/sound/KrMidiForum.h"

#include <gtest/gtest.h>

#include "framework/sound/KrMidiFile.h"
#include "framework/sound/KrSoundOwner.h"
#include "framework/sound/tests/KrMidiTestSupport.h"
#include "framework/tests/KrTestSupport.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/mm/MidiOut.h"
#include "platform/mm/MmTimer.h"

using krtest::Track;

namespace {

class MidiForum : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::headless::Reset();
        platform::headless::SetClockStep(0);
        platform::midi::RemoveDevices();
        // Registering the creator lets krRTGetForum build the MIDI forum on request.
        krRTForumTable[KrMidiForum::ForumId].creator = krCreateMidiForum;
        Track notes;
        // Note on at 0 and note off 480 ticks later, 500 ms at this tempo and division.
        notes.tempo(0, 500000).raw(0, {0x90, 60, 100}).raw(480, {0x80, 60, 0}).end();
        song.write(krtest::concat({krtest::header(0, 1, 480), notes.chunk()}));
        junk.write({'R', 'I', 'F', 'F', 0, 0, 0, 0});
    }
    void TearDown() override
    {
        krRTDeleteForums();
        platform::midi::RemoveDevices();
        platform::headless::Reset();
    }

    krtest::TraceCapture trace;
    krtest::TempFile song{"forum.mid"};
    krtest::TempFile junk{"junk.mid"};
};

}  // namespace

TEST_F(MidiForum, IsForumThreeOfTheTableAndPlaysALoadedFileToTheEnd)
{
    int device = platform::midi::AddRecordingDevice({});
    auto* forum = dynamic_cast<KrMidiForum*>(krRTGetForum(KrMidiForum::ForumId));
    ASSERT_NE(forum, nullptr);
    EXPECT_EQ(theMidiForum, forum);
    EXPECT_EQ(KrForum::currentForum, forum);
    EXPECT_EQ(forum->getOpenResult(), 0);

    KrSoundOwner owner;
    owner.mediaId = 5;
    owner.fileName = song.path();
    EXPECT_EQ(forum->play(&owner), 0);  // nothing loaded: nothing plays
    EXPECT_TRUE(forum->isDone(&owner));
    ASSERT_EQ(forum->load(&owner), 0);
    EXPECT_EQ(forum->play(&owner), 0);
    EXPECT_FALSE(forum->isDone(&owner));
    // 600 ms passes the note off at 500, so the song has ended and both messages have gone out.
    platform::headless::AdvanceClock(600);
    EXPECT_TRUE(forum->isDone(&owner));
    EXPECT_EQ(platform::midi::SentMessages(device).size(), 2u);

    // A file that cannot be read leaves the loaded one in place.
    KrSoundOwner bad;
    bad.mediaId = 6;
    bad.fileName = junk.path();
    EXPECT_EQ(forum->load(&bad), -1);
    EXPECT_NE(forum->getFile(), nullptr);
    EXPECT_EQ(forum->setVolume(&owner, 3), 0);
    EXPECT_EQ(forum->pause(&owner), 0);
    EXPECT_EQ(forum->resume(&owner), 0);
    EXPECT_EQ(forum->stop(&owner), 0);
}

TEST_F(MidiForum, UnloadingAPlayingFileStopsItAndLeavesNoTimer)
{
    platform::midi::AddRecordingDevice({});
    KrMidiForum forum;
    KrSoundOwner owner;
    owner.loop = 1;
    owner.fileName = song.path();
    ASSERT_EQ(forum.load(&owner), 0);
    forum.play(&owner);
    // 1200 ms covers more than two 500 ms passes, yet a looping owner is still not done.
    platform::headless::AdvanceClock(1200);
    EXPECT_FALSE(forum.isDone(&owner));  // looping
    forum.unload();
    EXPECT_EQ(forum.getFile(), nullptr);
    EXPECT_TRUE(forum.isDone(&owner));
    EXPECT_EQ(platform::headless::LiveTimerCount(), 0);
    // Running the clock on after unload checks that nothing was left to fire.
    platform::headless::AdvanceClock(1000);
}

TEST_F(MidiForum, WithoutADeviceNothingLoads)
{
    KrMidiForum forum;
    EXPECT_EQ(forum.getOpenResult(), -1);
    KrSoundOwner owner;
    owner.fileName = song.path();
    // With no device open, load returns -1 and keeps no file.
    EXPECT_EQ(forum.load(&owner), -1);
    EXPECT_EQ(forum.getFile(), nullptr);
    EXPECT_NE(trace.all().find("No Suitable Midi Output Device Found\n"), std::string::npos);
}
