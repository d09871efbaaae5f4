// Doggy: its values and its animation table; Init's look and place and
// its task beside the vehicle's own; the frame counter wrapping at the end
// of the current animation; the steering: around an obstacle ahead, going
// on forward at half its length, else the pursuit of the player.
#include "game/creatures/kinds/Doggy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/objdb/VxActor.h"
#include "framework/steer/KrObstacle.h"
#include "game/creatures/tests/CreatureTestSupport.h"
#include "platform/CRuntime.h"

namespace fs = std::filesystem;

namespace {

using creaturetest::CreatureWorld;

class DoggyTest : public CreatureWorld {
protected:
    void TearDown() override
    {
        if (!oldDir_.empty()) fs::current_path(oldDir_);
        CreatureWorld::TearDown();
    }
    fs::path oldDir_;
};

TEST_F(DoggyTest, TheConstructorTakesTheDoggysValues)
{
    Doggy d;
    EXPECT_EQ(d.translation, KrVector3(0, 0, 0));
    EXPECT_EQ(d.start, KrVector3(0, 0, 0));
    EXPECT_EQ(d.steeringOffset, KrVector3(0, 0, -0.2f));
    EXPECT_EQ(d.vehicle.position, &d.translation);
    EXPECT_EQ(d.vehicle.orientation, &d.rotation);
    EXPECT_EQ(d.vehicle.scale, &d.scale);
    EXPECT_EQ(d.wanderScale, 120.0f);
    EXPECT_EQ(d.frameCounter, 0);
    EXPECT_EQ(d.animationIndex, 0);
    const Doggy::Animation table[] = {{0, 2, 0.2f}, {0, 1, 1.2f}, {2, 2, 0.4f}, {0, 1, 1.0f}};
    for (int i = 0; i < Doggy::AnimationCount; ++i) {
        EXPECT_EQ(d.animations[i].firstFrame, table[i].firstFrame);
        EXPECT_EQ(d.animations[i].frameCount, table[i].frameCount);
        EXPECT_EQ(d.animations[i].speed, table[i].speed);
    }
    EXPECT_NE(d.mediaLoader, nullptr);
}

// The demo's dog for an empty name, placed at the point; the separation
// distance taken, the collision height not read; the dog's task and its
// vehicle's own in the game-logic phase, both gone with the dog.
TEST_F(DoggyTest, InitLoadsTheLookAndSchedulesTheTask)
{
    oldDir_ = fs::current_path();
    fs::current_path(fs::path(QEL_BINARY_DIR) / "demo-root" / "data");
    auto* d = new Doggy;
    d->frameCounter = 5;
    d->animationIndex = 3;
    d->Init(1.0f, 2.0f, 3.0f, 0.0f, "", 7.0f, 9.0f);
    ASSERT_NE(d->actor, nullptr);
    EXPECT_NE(d->actor->model, nullptr);
    EXPECT_EQ(d->translation, KrVector3(1, 2, 3));
    EXPECT_EQ(d->actor->t.t.mat.m[3][1], 2.0f);
    EXPECT_EQ(d->separation.nearDist, 7.0f);
    EXPECT_EQ(d->animationIndex, 0);
    EXPECT_EQ(Tasks(d), 1);
    EXPECT_EQ(Tasks(&d->vehicle), 1);
    Doggy* gone = d;
    delete d;
    EXPECT_EQ(Tasks(gone), 0);
    EXPECT_EQ(Tasks(&gone->vehicle), 0);
}

// Each pass counts one frame on; at the first frame + the frame count of
// the current animation it is back at the first frame.
TEST_F(DoggyTest, TheFrameCounterWrapsAtTheEndOfItsAnimation)
{
    struct Case {
        std::int32_t index;
        std::int32_t start;
        std::int32_t frames[5];
    } const cases[] = {
        {0, 0, {1, 0, 1, 0, 1}}, {1, 0, {0, 0, 0, 0, 0}}, {2, 0, {1, 2, 3, 2, 3}},
        {2, 3, {2, 3, 2, 3, 2}}, {3, 0, {0, 0, 0, 0, 0}}, {0, 7, {0, 1, 0, 1, 0}},
    };
    HobbVehicle* saved = posOfHero;
    posOfHero = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " from " << c.start);
        Doggy d;
        d.animationIndex = c.index;
        d.frameCounter = c.start;
        for (std::int32_t expected : c.frames) {
            Doggy::Task(&d);
            EXPECT_EQ(d.frameCounter, expected);
        }
    }
    posOfHero = saved;
}

// An obstacle in the moving dog's way: it turns away by the avoidance
// and keeps half the avoidance's length forward; with nothing ahead and
// nothing to keep apart from, it pursues the player.
TEST_F(DoggyTest, TheDogSteersAroundAnObstacleElsePursuesThePlayer)
{
    Doggy d;
    d.vehicle.velocity = KrVector3(0, 0, -0.2f);
    d.vehicle.maxSpeed = 1.0f;
    *posOfHero->position = KrVector3(0, 0, -100);
    const KrVector3 rockAt(0.5f, 0.0f, -3.0f);
    const float rockRadius = 4.0f;
    {
        Obstacle rock(&rockAt, &rockRadius);
        KrVector3 avoid(0, 0, 0);
        d.obstacleAvoidance.steeringForObstacleAvoidance(&avoid);
        ASSERT_FALSE(avoid.isZero());
        const KrVector3 steering = d.Steering();
        EXPECT_EQ(steering.x, avoid.x);
        EXPECT_EQ(steering.y, avoid.y);
        EXPECT_EQ(steering.z, -0.5f * avoid.approxLength());
    }
    for (int i = 0; i < 8; ++i) {
        const KrVector3 steering = d.Steering();
        EXPECT_GT(-steering.z, 0.5f) << "toward the player ahead";
        EXPECT_LT(std::fabs(steering.x), 0.02f);
    }
}

}  // namespace
