/*
 * Tests QVSoundManager against headless DirectSound. SetUp builds a temporary tree with six
 * built-in waves under media/sounds and two level waves under data, and makes data the current
 * directory. It names level 1's map in the start-up table, links a camera callback that reads two
 * globals, and installs a scheduler with the standard phases. The tests load a level's .sdf list
 * and check sound order, journal lines, lazy loading of list sounds, listener updates run from the
 * actor phase, cleanup, and running without a device. TearDown destroys the manager before
 * counting live DirectSound objects, then clears the scheduler globals so each test starts bare.
 */
#include "game/base/GameLevel.h"
#include "game/media/QVSoundManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/base/QVstartMap.h"
#include "game/media/tests/SoundTestSupport.h"
#include "platform/mm/DSound.h"

using namespace soundtest;
namespace hl = platform::headless;

namespace {

// The start-up map's level table: one level, named so.
void NameLevelOne(const char* mapFile)
{
    // Only slot 0 is filled and the count is set to 1, so any level past 1 has no entry in the
    // table.
    QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
    // The write is bounded by NameSize, so an over-long name is cut and still terminated.
    std::snprintf(table->mapFiles[0], QVsUpSceneMgr::NameSize, "%s", mapFile);
    table->numMapFiles = 1;
}
// The camera callback reads these globals, so a test moves the listener by assigning them; SetUp
// resets them for each test.
KrVector3 cameraPosition(0, 0, 0);
KrVector3 cameraDirection(0, 0, -1);

// The built-ins, each with its own length so the journal tells them apart.
const char* const kBuiltIns[] = {
    "rollover", "click", "footstep_left_metal", "footstep_right_metal", "footstep_left_stone", "footstep_right_stone"};

class QVSoundManagerTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        ::mkdir(Path("media").c_str(), 0755);
        ::mkdir(Path("media/sounds").c_str(), 0755);
        ::mkdir(Path("data").c_str(), 0755);
        // Sizes run 20, 22, …, 30 bytes, so each built-in's "create" journal line shows which file
        // it came from.
        for (int i = 0; i < 6; ++i) {
            WriteFile(Path(std::string("media/sounds/") + kBuiltIns[i] + ".wav"), Wave(20 + 2 * i));
        }
        WriteFile(Path("data/door.wav"), Wave(100));
        WriteFile(Path("data/Boom.wav"), Wave(120));
        // List entries such as door.wav name files relative to this directory.
        ASSERT_TRUE(platform::SetCurrentDirectory(Path("data")));
        NameLevelOne("level1.map");
        GameLevel::Set(1);
        cameraPosition = KrVector3(0, 0, 0);
        cameraDirection = KrVector3(0, 0, -1);
        QVSoundManagerServices links;
        links.camera = [](KrVector3& p, KrVector3& d) {
            p = cameraPosition;
            d = cameraDirection;
            return true;
        };
        manager.SetServices(&links);

        // createStandardPhases sets the krThe…Phase globals; TearDown nulls them after deleting
        // this scheduler so that none of them is left dangling.
        title.scheduler = new KrSched(6, 200);
        title.scheduler->createStandardPhases();
        theTitle = &title;
    }
    void TearDown() override
    {
        // The manager must release its buffers before the live-object check below can expect zero.
        manager.Destroy();
        GameLevel::Set(GameLevel::First);
        StartMap.Release();
        EXPECT_EQ(platform::LiveDirectSoundObjects(), 0);
        theTitle = nullptr;
        delete title.scheduler;
        krTheActorPhase = krTheCollisionPhase = krTheCameraPhase = nullptr;
        krTheAnchorPhase = krThePresentationPhase = krTheEndFramePhase = nullptr;
        SoundFixture::TearDown();
    }
    // Counts the items linked after the actor phase's head; a loaded manager is expected to have
    // exactly one task there.
    static int Tasks()
    {
        int n = 0;
        for (const KrSchedItem* item = krTheActorPhase->next; item != nullptr; item = item->next)
            ++n;
        return n;
    }
    // Sound names in index order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < manager.Count(); ++i)
            names.emplace_back(manager.SoundAt(i)->name);
        return names;
    }

    KrTitleEnv title{};
    QVSoundManager manager;
};

// The name is cut at the first dot, so "a.b.map" gives "a.sdf". A name without a dot just gets
// ".sdf" appended, and an empty name gives ".sdf".
TEST(QVSoundManagerNames, SoundListNames)
{
    struct Case {
        const char* map;
        const char* list;
    };
    const Case cases[] = {
        {"a.map", "a.sdf"}, {"a.b.map", "a.sdf"}, {"a", "a.sdf"}, {"level01.MAP", "level01.sdf"}, {"", ".sdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVSoundManager::SoundListName(c.map), c.list) << c.map;
}

TEST_F(QVSoundManagerTest, FixtureLevelJournal)
{
    // The list has a duplicate "door". BOOM.WAV differs in case from the file on disk.
    WriteText(Path("data/level1.sdf"), "door door.wav\nboom BOOM.WAV\ndoor door.wav\n");
    manager.Init();
    ASSERT_TRUE(manager.HasDevice());
    // Init probes for a device and releases the probe at once.
    EXPECT_EQ(platform::LiveDirectSoundObjects(), 0) << "the probe is released";
    // Clearing the journal leaves only the entries LoadSounds makes.
    hl::ClearSoundJournal();
    manager.LoadSounds(true);

    // List sounds come first in file order, with the duplicate kept; the six built-ins follow
    // under their SND_ names.
    EXPECT_EQ(Names(), (std::vector<std::string>{"door", "boom", "door", "SND_rollover", "SND_click", "SND_footLMetal",
                                                 "SND_footRMetal", "SND_footLStone", "SND_footRStone"}));
    EXPECT_EQ(Captured().status, (std::vector<std::string>{"Initializing Sound Engine", "Loading Sounds...",
                                                           "Duplicate Sound Found: door"}));
    EXPECT_EQ(Captured().warnings, std::vector<std::string>{"Warning: Duplicate Sound Found: door"});
    // The built-ins load at once, in order; the list's sounds wait.
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
        // Voice ids are taken in creation order; every built-in is 22050 Hz, mono, 16-bit, with
        // the byte count it was given in SetUp.
        expected.push_back("create " + std::to_string(hl::SimulatedVoices().at(std::size_t(i)).id) +
                           " 22050 Hz 1 ch 16 bit " + std::to_string(20 + 2 * i) + " bytes 3d");
    }
    EXPECT_EQ(JournalOf({"create"}), expected);
    EXPECT_FALSE(manager.SoundAt(0)->loaded);
    EXPECT_TRUE(manager.IsDonePlaying("door")) << "a never-played list sound is done";
    // Loading registers exactly one task in the actor phase.
    EXPECT_EQ(Tasks(), 1);

    // Voice 1 is the click, because the built-ins are created in list order.
    const int click = hl::SimulatedVoices().at(1).id;
    EXPECT_EQ(manager.PlaySoundA("SND_click", QV_SND_CMD_RESTART, QV_SND_MODE_2D), QV_SND_ERROR_NO_PROBLEM);
    EXPECT_EQ(JournalOf({"play"}), std::vector<std::string>{"play " + std::to_string(click) + " once from 0"});

    // A list sound loads on first use, at its place in the game's frame.
    EXPECT_EQ(manager.PlaySoundAtPos("boom", 10, 0, -40, QV_SND_CMD_PLAY_ONCE), QV_SND_ERROR_NO_PROBLEM);
    // Playing boom loads it: the new seventh voice has 120 bytes, which matches Boom.wav. Its
    // placement keeps the game-frame coordinates it was given and is absolute, not
    // listener-relative.
    ASSERT_TRUE(manager.SoundAt(1)->loaded);
    auto voices = hl::SimulatedVoices();
    ASSERT_EQ(voices.size(), 7u);
    EXPECT_EQ(voices.back().bytes, 120u);
    EXPECT_EQ(voices.back().placement.x, 10.0f);
    EXPECT_EQ(voices.back().placement.z, -40.0f);
    EXPECT_FALSE(voices.back().placement.relative);

    // The listener follows the camera on every pass.
    cameraPosition = KrVector3(1, 2, 3);
    cameraDirection = KrVector3(0, 0, -1);
    // Running the actor phase runs the manager's task, which asks the camera for its position and
    // direction and journals the listener.
    title.scheduler->runPhase(krTheActorPhase);
    EXPECT_EQ(JournalOf({"listener"}).back(), "listener 1 2 3 front 0 0 -1 top 0 1 0 rolloff 2 doppler 0");
    cameraPosition = KrVector3(10, 0, -30);
    cameraDirection = KrVector3(1, 0, 0);
    title.scheduler->runPhase(krTheActorPhase);
    EXPECT_EQ(JournalOf({"listener"}).back(), "listener 10 0 -30 front 1 0 0 top 0 1 0 rolloff 2 doppler 0");
    // The listener at (10,0,-30) and boom at (10,0,-40) are 10 units apart, so the gain stays at
    // 1.
    EXPECT_NEAR(hl::SimulatedVoices().back().gain, 1.0f, 1e-6) << "boom is within 15 units";
}

// Words pair up across line breaks: (one,A), (a.wav,B), (C,c.wav), (D,d.wav). That gives four list
// sounds at indices 0–3, and the six built-ins bring the count to 10.
TEST_F(QVSoundManagerTest, ListLinesOfAnyShapeAllFit)
{
    // Word pairs across lines: a one-word line, a three-word line and a last
    // line without a line feed: more sounds than lines.
    WriteText(Path("data/level1.sdf"), "one\nA a.wav B\nC c.wav\nD d.wav");
    manager.Init();
    manager.LoadSounds(false);
    EXPECT_EQ(manager.Count(), 10);
    EXPECT_EQ(manager.FindSoundByName("one"), 0);
    EXPECT_EQ(std::string(manager.SoundAt(0)->fileName), "A");
    EXPECT_EQ(manager.FindSoundByName("D"), 3);
    EXPECT_EQ(manager.FindSoundByName("SND_footRStone"), 9);
    // The list's files are not there: each is named once as the list is
    // read; no progress message besides, since none was asked for.
    std::vector<std::string> other;
    for (const std::string& line : Captured().status)
        if (line.rfind("Error opening file ", 0) != 0) other.push_back(line);
    // Without the progress flag, "Loading Sounds..." is absent, so exactly one status line is left
    // once the file errors are removed.
    EXPECT_TRUE(other.size() == 1) << "no progress message when not asked";
}

TEST_F(QVSoundManagerTest, AMapNameWithoutADotStillFindsItsList)
{
    // A map name without a dot still resolves to level1.sdf.
    NameLevelOne("level1");
    WriteText(Path("data/level1.sdf"), "door door.wav\n");
    manager.Init();
    manager.LoadSounds(true);
    EXPECT_EQ(manager.FindSoundByName("door"), 0);
}

// The start-up map's level table names the list: the current level's list
// loads, a level the table does not name (here, past its one slot) gives
// the built-ins only.
TEST_F(QVSoundManagerTest, TheStartupMapNamesTheLevelsList)
{
    WriteText(Path("data/castle.sdf"), "door door.wav\n");
    NameLevelOne("castle.map");
    manager.Init();
    manager.LoadSounds(false);
    EXPECT_EQ(manager.FindSoundByName("door"), 0);
    EXPECT_EQ(manager.Count(), 7);
    // Level 2 is past the table's single slot, so only the built-ins load. CleanupSounds must run
    // before the reload.
    GameLevel::Set(2);
    manager.CleanupSounds();
    manager.LoadSounds(false);
    EXPECT_EQ(manager.FindSoundByName("door"), -1);
    EXPECT_EQ(manager.Count(), 6);
}

TEST_F(QVSoundManagerTest, AMissingListGivesTheBuiltInsOnly)
{
    manager.Init();
    manager.LoadSounds(true);
    EXPECT_EQ(manager.Count(), 6);
    EXPECT_EQ(manager.FindSoundByName("SND_rollover"), 0);
    // Level 2 has no map entry at all.
    GameLevel::Set(2);  // no map at all
    manager.CleanupSounds();
    manager.LoadSounds(true);
    EXPECT_EQ(manager.Count(), 6);
}

TEST_F(QVSoundManagerTest, CleanupDeletesEverySoundAndTheTask)
{
    WriteText(Path("data/level1.sdf"), "door door.wav\nboom boom.wav\n");
    manager.Init();
    manager.LoadSounds(true);
    manager.PlaySoundA("door", QV_SND_CMD_LOOP, QV_SND_MODE_3D);
    // Door plus the six built-ins make 7 loaded sounds, and each holds three objects.
    EXPECT_EQ(platform::LiveDirectSoundObjects(), 7 * 3) << "device, primary buffer with its listener, buffer";
    manager.CleanupSounds();
    EXPECT_EQ(manager.Count(), 0);
    EXPECT_EQ(platform::LiveDirectSoundObjects(), 0);
    EXPECT_TRUE(hl::SimulatedVoices().empty());
    EXPECT_EQ(Tasks(), 0);
    // Loading again after a cleanup gives one task, as before.
    manager.LoadSounds(false);
    manager.LoadSounds(false);
    EXPECT_EQ(Tasks(), 1);
}

TEST_F(QVSoundManagerTest, NamesThatDoNotExistAndSoundsNotLoaded)
{
    WriteText(Path("data/level1.sdf"), "door door.wav\n");
    manager.Init();
    manager.LoadSounds(true);
    // An unknown name gives -1 from every call that returns a result, and counts as done playing.
    EXPECT_EQ(manager.PlaySoundA("nothing", QV_SND_CMD_PLAY_ONCE, QV_SND_MODE_3D), -1);
    EXPECT_EQ(manager.SetPosition("nothing", 1, 2, 3), -1);
    EXPECT_EQ(manager.PlaySoundAtPos("nothing", 1, 2, 3, QV_SND_CMD_PLAY_ONCE), -1);
    EXPECT_TRUE(manager.IsDonePlaying("nothing"));
    manager.PauseSound("door");
    manager.ResumeSound("door");
    manager.StopSound("door");
    EXPECT_FALSE(manager.SoundAt(0)->loaded) << "pause, resume and stop load nothing";
    EXPECT_EQ(manager.PlaySoundA("door", QV_SND_CMD_PLAY_ONCE, QV_SND_MODE_3D), QV_SND_ERROR_NO_PROBLEM);
    // A second play-once on a sound that is still playing is refused.
    EXPECT_EQ(manager.PlaySoundA("door", QV_SND_CMD_PLAY_ONCE, QV_SND_MODE_3D), QV_SND_ERROR_ALREADY_PLAYING);
    EXPECT_FALSE(manager.IsDonePlaying("door"));
    manager.StopSound("door");
    EXPECT_TRUE(manager.IsDonePlaying("door"));
}

TEST_F(QVSoundManagerTest, WithoutADeviceNothingLoads)
{
    // With no device, nothing loads: play fails, no task is added and the journal stays empty.
    hl::SetSoundDevicePresent(false);
    WriteText(Path("data/level1.sdf"), "door door.wav\n");
    manager.Init();
    EXPECT_FALSE(manager.HasDevice());
    manager.LoadSounds(true);
    EXPECT_EQ(manager.Count(), 0);
    EXPECT_EQ(manager.PlaySoundA("SND_click", QV_SND_CMD_PLAY_ONCE, QV_SND_MODE_2D), -1);
    EXPECT_TRUE(manager.IsDonePlaying("SND_click"));
    EXPECT_EQ(Tasks(), 0);
    EXPECT_TRUE(hl::SoundJournal().empty());
}

}  // namespace
