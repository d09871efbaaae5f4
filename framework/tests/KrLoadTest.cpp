/*
 * Tests scene loading through the class creator table. The fixture swaps in logging classes for
 * the group actor, group, boot scene and level scene. Their constructors, init, makeGlobal and
 * destructors append to g_log, so each test compares the exact order of these steps. TearDown
 * deletes the global and current scenes, then restores the default creators and clears the current
 * forum. Further tests cover how krMakeMediaReference packs an id into a three-byte name, and
 * krLoadMedia with a cleared media type table.
 */
#include "framework/KrLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "framework/KrActor.h"
#include "framework/KrForum.h"
#include "framework/KrGroup.h"
#include "framework/KrMediaRef.h"
#include "framework/KrMemory.h"
#include "framework/KrScene.h"
#include "framework/tests/KrTestSupport.h"

namespace {

// Cleared in SetUp; every logging class appends to it.
std::vector<std::string> g_log;

// The game's global state object as the title's table sees it: the second
// and fourth fields after the actor are set by the table.
class StateActor : public KrActor {
public:
    StateActor() { g_log.push_back("actor made"); }
    ~StateActor() override { g_log.push_back("actor deleted"); }
    void init() override
    {
        // The boot test expects no forum suffix even though it set a current forum, so the forum
        // is already cleared when the actor inits.
        g_log.push_back("actor init, fields " + std::to_string(fields[1]) + std::to_string(fields[3]) +
                        (KrForum::currentForum ? ", a current forum" : ""));
    }
    // SetUp's setTitleFields sets indices 1 and 3 to 1, so "fields 11" in the log shows the table
    // ran before init.
    std::int32_t fields[4] = {0, 0, 0, 0};
};

class LoggedGroup : public KrGroup {
public:
    LoggedGroup() { g_log.push_back("group made"); }
    ~LoggedGroup() override { g_log.push_back("group deleted"); }
    void init() override { g_log.push_back("group init"); }
};

class BootScene : public KrScene {
public:
    BootScene() { g_log.push_back("boot made"); }
    ~BootScene() override { g_log.push_back("boot deleted"); }
    // Logs its group count, so "1 group" shows the group was added before the scene's own init.
    void init() override { g_log.push_back("boot init, " + std::to_string(getCount()) + " group"); }
    KrScene* makeGlobal(KrScene* scene) override
    {
        g_log.push_back("boot makeGlobal");
        // Logs, then defers to the base class so the scene really becomes global.
        return KrScene::makeGlobal(scene);
    }
};

class LevelScene : public KrScene {
public:
    LevelScene() { g_log.push_back("level made"); }
    void init() override { g_log.push_back("level init"); }
};

class Loading : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        // These lambdas replace the default creators until krResetClassCreators in TearDown.
        krClassCreators[KrClass_GroupActor].createActor = []() -> KrActor* { return new StateActor; };
        krClassCreators[KrClass_GroupActor].setTitleFields = [](KrActor* actor) {
            auto* state = static_cast<StateActor*>(actor);
            state->fields[1] = 1;
            state->fields[3] = 1;
        };
        krClassCreators[KrClass_Group].createGroup = []() -> KrGroup* { return new LoggedGroup; };
        krClassCreators[KrClass_BootScene].createScene = []() -> KrScene* { return new BootScene; };
        krClassCreators[KrClass_Scene].createScene = []() -> KrScene* { return new LevelScene; };
    }
    void TearDown() override
    {
        // The scenes are deleted while the logging creators are still installed, before the reset.
        KrScene::deleteGlobalScene();
        KrScene::deleteCurrentScene();
        krResetClassCreators();
        KrForum::currentForum = nullptr;
    }
};

TEST_F(Loading, BootSceneIsGlobalWithItsGroupAndActorInited)
{
    KrForum forum;
    // Made current so the test can check that krStartScene clears it.
    KrForum::currentForum = &forum;
    KrScene* boot = krStartScene();
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(KrScene::getGlobalScene(), boot);
    ASSERT_EQ(boot->getCount(), 1);
    ASSERT_EQ(boot->get(0)->getCount(), 1);
    EXPECT_EQ(KrForum::currentForum, nullptr);
    // The scene is made and turned global before its group and actor exist; init then runs inside
    // out: actor, group, scene.
    std::vector<std::string> expected = {"boot made",         "boot makeGlobal",       "group made",
                                         "actor made",        "actor init, fields 11", "group init",
                                         "boot init, 1 group"};
    EXPECT_EQ(g_log, expected);
}

TEST_F(Loading, LevelSceneReplacesTheBootSceneWithoutInit)
{
    KrScene* boot = krLoadScene(KrPPBootScene);
    ASSERT_NE(boot, nullptr);
    // Cleared so the log holds only what loading the level does.
    g_log.clear();
    KrScene* level = krLoadScene(krPPLevelScene(1));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(KrScene::getGlobalScene(), level);
    EXPECT_EQ(level->getCount(), 0);
    // The level is made before the boot scene is deleted, and the boot scene's group and actor are
    // deleted after it. There is no init entry, so a loaded level is not inited and holds no
    // groups.
    std::vector<std::string> expected = {"level made", "boot deleted", "group deleted", "actor deleted"};
    EXPECT_EQ(g_log, expected);
    // Through the scene's own slot as well.
    EXPECT_NE(level->load(KrPPScene_Level40), nullptr);
    EXPECT_EQ(krPPLevelScene(40), KrPPScene_Level40);
}

TEST_F(Loading, NonSceneIdsAreTracedAndMakeNothing)
{
    krtest::TraceCapture capture;
    // An invalid id plus the ids of a group, a media and a forum: each returns null and traces two
    // lines without creating anything.
    for (int id : {-1, KrPPGroup_Main, KrPPMedia_dummyAnim, KrPPForum_theMidiForum}) {
        capture.lines.clear();
        EXPECT_EQ(krLoadScene(id), nullptr);
        ASSERT_EQ(capture.lines.size(), 2u);
        EXPECT_EQ(capture.lines[0], "ZUN:ERROR: Attempting to load a non-scene with krLoadScene.\n");
        // rfind with position 0 checks that the line starts with the prefix.
        EXPECT_EQ(capture.lines[1].rfind("ZUN:ERROR:FILE: ", 0), 0u);
        EXPECT_NE(capture.lines[1].find("KrLoad"), std::string::npos);
    }
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(KrScene::getGlobalScene(), nullptr);
}

TEST_F(Loading, FrameworkClassesByDefault)
{
    // With the default creators the boot scene still has one group holding one actor. Loading
    // KrPPGroup_Main from that group gives a new group with one actor, which the test owns and
    // deletes.
    krResetClassCreators();
    KrScene* boot = krStartScene();
    ASSERT_NE(boot, nullptr);
    ASSERT_EQ(boot->getCount(), 1);
    EXPECT_EQ(boot->get(0)->getCount(), 1);
    KrGroup* group = boot->get(0)->load(KrPPGroup_Main);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getCount(), 1);
    delete group;
    EXPECT_GT(krClassCreators[KrClass_GroupActor].size, 0u);
}

// The id's low 21 bits are split into three 7-bit groups, and each group becomes a byte shifted
// left one with its low bit set. Every byte is therefore odd and nonzero, e.g. 128 splits into
// groups 0, 1, 0 and gives bytes 1, 3, 1. Higher bits are dropped, so 0x200000 gives the same name
// as 0.
TEST(KrMakeMediaReference, PacksSevenBitGroupsIntoOddCharacters)
{
    struct Case {
        std::uint32_t id;
        unsigned char bytes[3];
    } cases[] = {
        {0, {1, 1, 1}},
        {0x1FFFFF, {0xFF, 0xFF, 0xFF}},
        {128, {1, 3, 1}},
        {127, {0xFF, 1, 1}},
        {0x4000, {1, 1, 3}},
        {0x200000, {1, 1, 1}},  // bit 21 is dropped
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        char* name = krMakeMediaReference(c.id);
        ASSERT_NE(name, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(static_cast<unsigned char>(name[i]), c.bytes[i]);
        EXPECT_EQ(name[3], '\0');
        // The name is allocated by krMakeMediaReference and freed with krFree.
        krFree(name);
    }
    // The same as the little-endian word of the packed groups, for a spread of ids.
    for (std::uint32_t id = 0; id < 0x200000; id += 0x1357) {
        char* name = krMakeMediaReference(id);
        std::uint32_t word = static_cast<unsigned char>(name[0]) | static_cast<unsigned char>(name[1]) << 8 |
                             static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 16;
        // The shifts by 1, 2 and 3 place the groups at bits 1–7, 9–15 and 17–23, and 0x10101 sets
        // each byte's low bit.
        EXPECT_EQ(word, ((id & 0x7F) << 1) | ((id & 0x3F80) << 2) | ((id & 0x1FC000) << 3) | 0x10101) << id;
        krFree(name);
    }
}

TEST(KrLoadMedia, MakesAReferenceOfTheTypeHoldingTheName)
{
    // No creator registered (a title booted earlier in the process installed
    // the 3D forum's): the table is cleared here and given back at the end.
    KrMediaCreator saved[krMediaTypeLength];
    // Saved here and restored at the end, so later tests get the creators back.
    std::copy(std::begin(krMediaTypeCreators), std::end(krMediaTypeCreators), saved);
    std::fill(std::begin(krMediaTypeCreators), std::end(krMediaTypeCreators), nullptr);
    // With an empty table, types 0, 2 and -1 all return null.
    EXPECT_EQ(krLoadMedia("a.lst", 0), nullptr);
    EXPECT_EQ(krLoadMedia("a.lst", 2), nullptr);
    EXPECT_EQ(krLoadMedia("a.lst", -1), nullptr);
    krMediaTypeCreators[1] = []() -> KrMediaRef* { return new KrMediaRef; };
    KrMediaRef* ref = krLoadMedia("textures,t.dat", 1);
    // Cleared right after use so the table is empty again for the remaining checks.
    krMediaTypeCreators[1] = nullptr;
    ASSERT_NE(ref, nullptr);
    // The whole text, comma included, becomes the data of a single kind-0 reference.
    ASSERT_EQ(ref->getNumReferences(), 1u);
    const KrLoadReference* first = ref->nextReference(nullptr);
    EXPECT_EQ(KrMediaRef::getKind(first), 0u);
    EXPECT_STREQ(KrMediaRef::getData(first), "textures,t.dat");
    delete ref;
    EXPECT_EQ(krFindMediaData(2, 0), nullptr);
    std::copy(std::begin(saved), std::end(saved), krMediaTypeCreators);
}

}  // namespace
