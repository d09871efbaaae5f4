// The names a creature's model is loaded by, the wall rule and the
// millisecond stamps of the wall timer.
#include "game/creatures/kinds/CreatureModel.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/world/anim/QV3DAnim.h"
#include "game/world/anim/tests/AnimTestSupport.h"

namespace {

using namespace creaturemodel;

TEST(CreatureModel, TheBaseNameAndTheMediaList)
{
    EXPECT_EQ(BaseName("creatures\\dog", "creatures\\rat"), "..\\media\\creatures\\dog");
    EXPECT_EQ(BaseName("", "creatures\\rat"), "..\\media\\creatures\\rat");
    EXPECT_EQ(BaseName(nullptr, "objects\\pellets"), "..\\media\\objects\\pellets");
    EXPECT_EQ(MediaList("..\\media\\creatures\\dog"),
              "sceneGraph,..\\media\\creatures\\dog.act,geometry,..\\media\\creatures\\dog.dat,"
              "materials,..\\media\\creatures\\dog.mat,textures,..\\media\\creatures\\dog.pix");
}

TEST(CreatureModel, TheAnimationPath)
{
    struct Case {
        const char* animation;
        const char* model;
        const char* defaultAnimation;
        const char* path;
        bool none;
        bool clips;
    } const cases[] = {
        {"null", "creatures\\dog", "d.3da", "null", true, false},
        {"NULL", "", "d.3da", "null", true, false},
        {"creatures\\bat.3da", "creatures\\x", "d", "..\\media\\creatures\\bat.3da", false, false},
        {"", "creatures\\rat", "d", "..\\media\\creatures\\rat.3da", false, false},
        {"", "", "..\\media\\creatures\\gyrobot.3da", "..\\media\\creatures\\gyrobot.3da", false, false},
        {"", "", "Null", "Null", true, false},
        {"guards\\walk.VtL", "", "d", "..\\media\\guards\\walk.VtL", false, true},
        {"nullity", "", "d", "..\\media\\nullity", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = AnimationPath(c.animation, c.model, c.defaultAnimation);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(IsNoAnimation(path), c.none);
        EXPECT_EQ(IsClipList(path), c.clips);
    }
}

TEST(CreatureModel, TheNameKeepsWhatItHolds)
{
    char name[24];
    std::memset(name, 'x', sizeof name);
    CopyName(name, sizeof name, "a_name_of_thirty_characters_xx");
    EXPECT_STREQ(name, "a_name_of_thirty_charac");
    CopyName(name, sizeof name, nullptr);
    EXPECT_STREQ(name, "");
}

TEST(CreatureModel, AWallIsMoreSideThanUp)
{
    struct Case {
        KrVector3 normal;
        bool wall;
    } const cases[] = {
        {{0, 1, 0}, false},         {{1, 0, 0}, true},        {{0, 0, 1}, true},
        {{0.25f, 1, 0.25f}, false}, {{0.3f, 1, 0.25f}, true}, {{0.2f, -0.9f, 0.2f}, false},
        {{0, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWallNormal(c.normal), c.wall) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
}

TEST(CreatureModel, TheMillisecondsBetweenTwoStamps)
{
    EXPECT_EQ(MillisecondsSince({10, 900}, {11, 100}), 200);
    EXPECT_EQ(MillisecondsSince({10, 100}, {10, 100}), 0);
    EXPECT_EQ(MillisecondsSince({0, 0}, {3000000, 5}), 2147483647);
}

// A creature's node animation plays in the creature's own frame: each
// node's frame matrix is post-multiplied by the creature's rotation and
// moved by its position.
class CreatureNodeAnimation : public animtest::AnimWorld {};

TEST_F(CreatureNodeAnimation, TheNodesAreCarriedByTheCreaturesPose)
{
    vx_actor* tail = Part("tail");
    Write("tail.3da", "framecount 2\nnodecount 1\n" + animtest::Transform("tail", animtest::Translation(1, 0, 0)) +
                          "frame 1\n" + animtest::Transform("tail", animtest::Translation(2, 0, 0)));
    QV3DAnim anim("tail.3da");
    // A quarter turn about y takes x to -z.
    const KrRotation quarter(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    StepNodeAnimation(anim, quarter, KrVector3(10, 5, 0));
    ASSERT_EQ(anim.currentFrame, 1);
    const vx_matrix34& m = tail->t.t.mat;
    const float expected[4][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {10, 5, -2}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], expected[r][c], 1e-6f) << r << " " << c;
    // The next frame starts again from the file's matrix.
    StepNodeAnimation(anim, KrRotation(0, 0, 0, 1), KrVector3(0, 0, 0));
    EXPECT_TRUE(animtest::Same(tail->t.t.mat, animtest::Translation(1, 0, 0)));
}

}  // namespace
