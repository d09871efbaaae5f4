/*
 * Tests SimpleMass and SteerableMass: one integration pass from hand-set states, the defaults,
 * force and thrust accumulation, frame conversion, the field-of-view cone and scheduling in the
 * actor phase. Each test builds a mass over a local position and orientation, sets fields directly
 * and compares the results against numbers worked by hand.
 */
#include "framework/steer/KrMass.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/steer/tests/KrMotionTestSupport.h"

namespace {

using krtest::near3;

// One pass of integration from a given state, with hand-worked results.
struct PassCase {
    const char* what;
    KrScalar mass, drag, forwardDrag, smoothing;
    KrRotation orientation;
    // These fields give the state before update: the velocity, this pass's acceleration and the
    // acceleration kept from the previous pass.
    KrVector3 velocity, acceleration, previousAcceleration;
    // Expected acceleration and velocity after update; the position must move by exactly the
    // expected velocity.
    KrVector3 wantAcceleration, wantVelocity;
    KrScalar wantSmoothing;
};

TEST(SimpleMassTest, OnePassOfIntegration)
{
    const KrRotation id = KrRotation::identity();
    const KrRotation quarterYaw = krtest::yaw(0.25f);  // forward (0, 0, -1) turns to (-1, 0, 0)
    const KrVector3 zero = krZeroVector3;
    // Worked rule: acceleration becomes (acceleration*mass - drag*velocity)/mass, plus
    // forwardDrag*up.y against the forward axis. It is then blended as (1-smoothing) of itself
    // plus smoothing times the previous acceleration; velocity adds it and position adds velocity.
    // Drag case: (1*2 - 0.5*2)/2 = 0.5. Drag-before-smoothing case: -0.5*2 = -1, halved against a
    // zero previous to -0.5, so velocity becomes 1.5.
    const std::vector<PassCase> cases = {
        {"no smoothing: velocity and position take the acceleration whole",
         1,
         0,
         0,
         0,
         id,
         {0.5f, 0, 0},
         {1, 2, 3},
         zero,
         {1, 2, 3},
         {1.5f, 2, 3},
         0},
        {"smoothing 0.7 keeps 0.3 of a first acceleration",
         1,
         0,
         0,
         0.7f,
         id,
         zero,
         {1, 0, 0},
         zero,
         {0.3f, 0, 0},
         {0.3f, 0, 0},
         0.7f},
        {"smoothing 0.5 averages with the previous acceleration",
         1,
         0,
         0,
         0.5f,
         id,
         zero,
         {0, 4, 0},
         {2, 0, 0},
         {1, 2, 0},
         {1, 2, 0},
         0.5f},
        {"drag: force 2 less drag 0.5 * velocity 2, over mass 2",
         2,
         0.5f,
         0,
         0,
         id,
         {2, 0, 0},
         {1, 0, 0},
         zero,
         {0.5f, 0, 0},
         {2.5f, 0, 0},
         0},
        {"forward drag pushes against the forward axis by drag * up.y * mass",
         2,
         0,
         0.25f,
         0,
         id,
         zero,
         zero,
         zero,
         {0, 0, 0.25f},
         {0, 0, 0.25f},
         0},
        {"forward drag follows the turned forward axis",
         1,
         0,
         0.25f,
         0,
         quarterYaw,
         zero,
         zero,
         zero,
         {0.25f, 0, 0},
         {0.25f, 0, 0},
         0},
        {"drag comes before smoothing", 1, 0.5f, 0, 0.5f, id, {2, 0, 0}, zero, zero, {-0.5f, 0, 0}, {1.5f, 0, 0}, 0.5f},
        {"smoothing above 1 is stored as 1: only the previous acceleration is left",
         1,
         0,
         0,
         1.5f,
         id,
         zero,
         {5, 5, 5},
         {0, 1, 0},
         {0, 1, 0},
         {0, 1, 0},
         1},
        {"smoothing below 0 is stored as 0", 1, 0, 0, -0.2f, id, zero, {0, 0, 1}, {9, 9, 9}, {0, 0, 1}, {0, 0, 1}, 0},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.what);
        KrVector3 position(10, 20, 30);
        // A copy is needed because the mass keeps a pointer to the orientation, which forward drag
        // reads.
        KrRotation orientation = c.orientation;
        // Schedule 0 keeps the mass out of the actor phase; update is called by hand.
        SimpleMass m(&position, &orientation, 0);
        m.mass = c.mass;
        m.drag = c.drag;
        m.forwardDrag = c.forwardDrag;
        m.smoothing = c.smoothing;
        m.velocity = c.velocity;
        m.acceleration = c.acceleration;
        m.previousAcceleration = c.previousAcceleration;
        m.update();
        EXPECT_TRUE(near3(m.acceleration, c.wantAcceleration)) << "acceleration";
        EXPECT_TRUE(near3(m.velocity, c.wantVelocity)) << "velocity";
        EXPECT_TRUE(near3(position, KrVector3(10, 20, 30) + c.wantVelocity)) << "position";
        EXPECT_FLOAT_EQ(m.smoothing, c.wantSmoothing);
        // The previous acceleration is replaced by the new one only when smoothing is nonzero;
        // without smoothing it stays as set.
        if (m.smoothing != 0.0f)
            EXPECT_EQ(m.previousAcceleration, m.acceleration);
        else
            EXPECT_EQ(m.previousAcceleration, c.previousAcceleration);
    }
}

TEST(SimpleMassTest, StartsAtRestWithTheDefaults)
{
    KrVector3 position(1, 2, 3);
    KrRotation orientation = KrRotation::identity();
    SteerableMass m(&position, &orientation, 0);
    EXPECT_EQ(m.position, &position);
    EXPECT_EQ(m.orientation, &orientation);
    EXPECT_EQ(m.mass, 1.0f);
    EXPECT_EQ(m.velocity, krZeroVector3);
    EXPECT_EQ(m.acceleration, krZeroVector3);
    EXPECT_EQ(m.smoothing, 0.7f);
    EXPECT_EQ(m.previousAcceleration, krZeroVector3);
    EXPECT_EQ(m.drag, 0.0f);
    EXPECT_EQ(m.forwardDrag, 0.0f);
}

TEST(SimpleMassTest, ForcesAndThrustsAccumulateOverTheMass)
{
    KrVector3 position = krZeroVector3;
    KrRotation orientation = krtest::yaw(0.25f);  // local forward is world -x, local side world -z
    SteerableMass m(&position, &orientation, 0);
    m.mass = 2.0f;
    // applyForce adds force/mass: (2,4,6)/2.
    m.applyForce({2, 4, 6});
    EXPECT_TRUE(near3(m.acceleration, {1, 2, 3}));
    m.acceleration = krZeroVector3;
    m.thrustForward(4.0f);
    EXPECT_TRUE(near3(m.acceleration, {-2, 0, 0}));
    // Thrusts act along the turned local axes, are divided by the mass and add to the existing
    // acceleration: side thrust 2 over mass 2 moves 1 along world -z.
    m.thrustSide(2.0f);
    EXPECT_TRUE(near3(m.acceleration, {-2, 0, -1}));
    m.thrustUp(1.0f);
    EXPECT_TRUE(near3(m.acceleration, {-2, 0.5f, -1}));
}

TEST(SimpleMassTest, FramesTurnThroughTheOrientation)
{
    KrVector3 position(5, 0, 0);
    KrRotation orientation = krtest::yaw(0.25f);
    SimpleMass m(&position, &orientation, 0);
    KrVector3 out;
    m.localToWorld(krForwardAxis, out);
    EXPECT_TRUE(near3(out, {-1, 0, 0}));
    m.worldToLocal({-1, 0, 0}, out);
    EXPECT_TRUE(near3(out, krForwardAxis));
    // A point 2 units along world -x from the mass is 2 units ahead.
    m.worldPointToLocal({3, 0, 0}, out);
    EXPECT_TRUE(near3(out, {0, 0, -2}));
    EXPECT_NEAR(SimpleMass::localForward(out), 2.0f, 1e-5f);
    m.localPointToWorld({1, 0, -2}, out);  // 1 to the side, 2 ahead
    EXPECT_TRUE(near3(out, {3, 0, -1}));

    KrVector3 v(1, 2, 3);
    // Local forward is stored negated in z, so forward 7 writes z = -7, while side and up go
    // straight to x and y.
    SimpleMass::setLocalForward(v, 7);
    SimpleMass::setLocalSide(v, 8);
    SimpleMass::setLocalUp(v, 9);
    EXPECT_EQ(v, KrVector3(8, 9, -7));
    EXPECT_EQ(SimpleMass::localSide(v), 8.0f);
    EXPECT_EQ(SimpleMass::localUp(v), 9.0f);

    m.velocity = {0.5f, 0, -1};
    // predictPosition adds velocity times the time: (5,0,0) + 4*(0.5,0,-1).
    m.predictPosition(4, out);
    EXPECT_EQ(out, KrVector3(7, 0, -4));
}

TEST(SimpleMassTest, FieldOfView)
{
    KrVector3 position(1, 1, 1);
    KrRotation orientation = KrRotation::identity();
    SimpleMass m(&position, &orientation, 0);
    struct Case {
        KrScalar range, angle;
        KrVector3 offset;
        bool want;
    } cases[] = {
        {3, 140, {0, 0, -2}, true},                                 // straight ahead
        {3, 140, {2, 0, 0}, true},                                  // to the side
        {3, 140, {0, 0, 2}, false},                                 // straight behind
        {3, 140, {0, 0, -3}, false},                                // at the range is out of it
        {3, 140, {0, 0, -3.5f}, false}, {3, 180, {0, 0, 2}, true},  // 180 takes every direction ...
        {3, 180, {0, 0, 3}, false},                                 // ... but not beyond the range
        {3, 140, {0, 0, 0}, false},                                 // the own position has no direction
        {3, 45, {1, 0, -1.01f}, true},                              // just inside a 45 degree cone
        {3, 45, {1.01f, 0, -1}, false},
    };
    // The angle is the largest allowed turn from forward, not the cone's full width. At 140, a
    // point at 90 degrees is still seen. At 45, (1,0,-1.01) at about 44.7 degrees is seen but
    // (1.01,0,-1) at about 45.3 is not. The range test is strict.
    for (const Case& c : cases)
        EXPECT_EQ(m.inFieldOfView(c.range, c.angle, position + c.offset), c.want)
            << c.range << " " << c.angle << " (" << c.offset << ")";
    // The cone turns with the orientation.
    orientation = krtest::yaw(0.5f);
    // yaw(0.5) points forward along +z, so the former behind point is now ahead.
    EXPECT_TRUE(m.inFieldOfView(3, 140, position + KrVector3(0, 0, 2)));
    EXPECT_FALSE(m.inFieldOfView(3, 140, position + KrVector3(0, 0, -2)));
}

TEST(SimpleMassTest, ScheduledMassIntegratesOncePerPassUntilDestroyed)
{
    krtest::RunningTitle title;
    KrVector3 position = krZeroVector3;
    KrRotation orientation = KrRotation::identity();
    {
        SimpleMass unscheduled(&position, &orientation, 0);
        EXPECT_EQ(title.actorTaskCount(), 0);
    }
    auto* m = new SimpleMass(&position, &orientation, 1);
    ASSERT_EQ(title.actorTaskCount(), 1);
    const KrSchedItem* item = krTheActorPhase->next;
    EXPECT_EQ(item->data, m);
    EXPECT_EQ(item->tag, m);
    EXPECT_EQ(item->interval, 1u);
    EXPECT_EQ(item->countdown, 1u);
    EXPECT_EQ(item->name, nullptr);

    m->smoothing = 0;
    m->acceleration = {0, 0, -1};  // kept from pass to pass
    // SimpleMass::update leaves the acceleration in place, so velocity grows by 1 each pass to -1,
    // -2, -3, and position sums these to -6.
    title.pass();
    title.pass();
    title.pass();
    EXPECT_TRUE(near3(m->velocity, {0, 0, -3}));
    EXPECT_TRUE(near3(position, {0, 0, -6}));  // 1 + 2 + 3
    // Deleting unschedules the task, so a later pass leaves the position at -6.
    delete m;
    EXPECT_EQ(title.actorTaskCount(), 0);
    title.pass();
    EXPECT_TRUE(near3(position, {0, 0, -6}));
}

TEST(SimpleMassTest, WithoutARunningTitleNothingIsScheduled)
{
    ASSERT_EQ(theTitle, nullptr);
    KrVector3 position = krZeroVector3;
    KrRotation orientation = KrRotation::identity();
    // With no title running, a scheduled construction must not fail, and update from rest leaves
    // the position at zero.
    SimpleMass m(&position, &orientation, 1);
    m.update();
    EXPECT_EQ(position, krZeroVector3);
}

}  // namespace
