/*
 * Tests how KrScene manages its two static pointers, the global scene and the current scene. They
 * cover replacing the global scene through makeGlobal and deleting both scenes through
 * deleteGlobalScene and deleteCurrentScene. Logged subclasses of KrScene, KrGroup and KrActor each
 * append a line to the shared g_log from their destructors, so a test can assert which objects
 * were destroyed and in what order. The fixture clears g_log before each test and deletes any
 * global or current scene after it, so a scene left over by a failing test does not reach the next
 * one.
 */
#include "framework/KrScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/tests/KrTestSupport.h"

namespace {

// Destruction record shared by every logged type; entries appear in the order the destructors ran.
std::vector<std::string> g_log;

class LoggedScene : public KrScene {
public:
    explicit LoggedScene(std::string name) : name(std::move(name)) {}
    // This check runs in the derived destructor, before KrScene's own destructor, so a " (global)"
    // suffix would mean the scene was deleted while still registered as global.
    ~LoggedScene() override { g_log.push_back("scene " + name + (getGlobalScene() == this ? " (global)" : "")); }
    std::string name;
};

class LoggedGroup : public KrGroup {
public:
    explicit LoggedGroup(std::string name) : name(std::move(name)) {}
    ~LoggedGroup() override { g_log.push_back("group " + name); }
    std::string name;
};

class LoggedActor : public KrActor {
public:
    explicit LoggedActor(std::string name) : name(std::move(name)) {}
    ~LoggedActor() override { g_log.push_back("actor " + name); }
    std::string name;
};

class Scenes : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    void TearDown() override
    {
        // Runs after every test, including tests that leave a scene both global and current; the
        // last test expects that pair of calls to delete such a scene only once.
        KrScene::deleteGlobalScene();
        KrScene::deleteCurrentScene();
    }
};

TEST_F(Scenes, ConstructorTraces)
{
    krtest::TraceCapture capture;
    KrScene* scene = krCreateScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(capture.all(), "KrScene Constructor\n");
    delete scene;
}

TEST_F(Scenes, NewGlobalSceneDeletesTheOldOneAfterTakingItsPlace)
{
    auto* first = new LoggedScene("first");
    auto* group = new LoggedGroup("g");
    group->add(new LoggedActor("a"));
    first->add(group);
    // makeGlobal returns the scene that became global, here the one it was called on.
    EXPECT_EQ(first->makeGlobal(first), first);
    EXPECT_EQ(KrScene::getGlobalScene(), first);

    auto* second = new LoggedScene("second");
    EXPECT_EQ(first->makeGlobal(second), second);  // the receiver does not matter
    EXPECT_EQ(KrScene::getGlobalScene(), second);
    // The old scene was no longer global when it went; its group and actor
    // went with it (each logs before its base deletes what it owns).
    EXPECT_EQ(g_log, (std::vector<std::string>{"scene first", "group g", "actor a"}));
}

TEST_F(Scenes, MakingTheGlobalSceneGlobalAgainKeepsIt)
{
    auto* scene = new LoggedScene("only");
    scene->makeGlobal(scene);
    scene->makeGlobal(scene);
    EXPECT_EQ(KrScene::getGlobalScene(), scene);
    // Registering the scene that is already global must not delete it; an empty log shows that no
    // destructor ran.
    EXPECT_TRUE(g_log.empty());
}

TEST_F(Scenes, DeletingClearsTheGlobalAndCurrentPointers)
{
    auto* scene = new LoggedScene("s");
    scene->makeGlobal(scene);
    KrScene::setCurrentScene(scene);
    // KrScene's destructor is expected to null both statics when they point at the dying scene, so
    // the calls in TearDown then find nullptr rather than a freed scene.
    delete scene;
    EXPECT_EQ(KrScene::getGlobalScene(), nullptr);
    EXPECT_EQ(KrScene::getCurrentScene(), nullptr);
}

TEST_F(Scenes, CloseDeletesGlobalThenCurrentEvenWhenTheyAreOne)
{
    auto* global = new LoggedScene("global");
    global->makeGlobal(global);
    auto* current = new LoggedScene("current");
    KrScene::setCurrentScene(current);
    KrScene::deleteGlobalScene();
    KrScene::deleteCurrentScene();
    EXPECT_EQ(g_log, (std::vector<std::string>{"scene global", "scene current"}));

    // The boot scene is both global and current: it goes once.
    g_log.clear();
    auto* both = new LoggedScene("both");
    both->makeGlobal(both);
    KrScene::setCurrentScene(both);
    KrScene::deleteGlobalScene();
    KrScene::deleteCurrentScene();
    EXPECT_EQ(g_log, (std::vector<std::string>{"scene both"}));
}

}  // namespace
