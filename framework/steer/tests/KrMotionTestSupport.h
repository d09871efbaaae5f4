// Shared helpers of the motion tests: a running title with a scheduler of
// the six standard phases, and vector comparisons.
#pragma once

#include <gtest/gtest.h>

#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "framework/steer/KrGVehicle.h"

namespace krtest {

// While alive, theTitle names a title whose scheduler has the standard
// phases, so masses and vehicles can schedule themselves.
class RunningTitle {
public:
    RunningTitle() : sched(6, 200)
    {
        sched.createStandardPhases();
        env.scheduler = &sched;
        previous = theTitle;
        theTitle = &env;
    }
    ~RunningTitle() { theTitle = previous; }
    RunningTitle(const RunningTitle&) = delete;
    RunningTitle& operator=(const RunningTitle&) = delete;

    void pass() { sched.runAllPhases(); }
    int actorTaskCount() const
    {
        int n = 0;
        for (const KrSchedItem* item = krTheActorPhase->next; item; item = item->next)
            ++n;
        return n;
    }

    KrSched sched;
    KrTitleEnv env{};

private:
    KrTitleEnv* previous;
};

inline ::testing::AssertionResult near3(const KrVector3& actual, const KrVector3& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
                   << expected.y << ", " << expected.z << ")";
    return ::testing::AssertionSuccess();
}

// The world images of the local axes of an orientation.
inline KrVector3 worldAxis(const KrRotation& q, const KrVector3& local)
{
    KrVector3 out;
    q.rotateVector(local, out);
    return out;
}

// A rotation about the y axis by the given turns.
inline KrRotation yaw(KrScalar turns)
{
    KrRotation q;
    q.setValue(krUpAxis, krAngleToRadians(turns));
    return q;
}

// An owner with its vehicle, unscheduled, at a place and heading.
struct TestVehicle {
    explicit TestVehicle(KrVector3 at = krZeroVector3, KrRotation heading = KrRotation::identity())
        : position(at), orientation(heading)
    {}
    TestVehicle(const TestVehicle&) = delete;
    TestVehicle& operator=(const TestVehicle&) = delete;

    KrVector3 position;
    KrRotation orientation;
    KrScalar scale = 1.0f;
    GVehicle vehicle{&position, &orientation, &scale, 0};
};

}  // namespace krtest
