// The wedge: bare, an actor named "NULL" that stays at the origin; driven,
// its spot, turn, limits and collision body, its model "wedge.dat" when
// there is one; each draw's force; a drift along its own forward over
// many passes; the pose written to the actor and read back.
#include "game/creatures/kinds/Wedge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/datafile/VxModelDatafile.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "game/base/tests/MapFileTestSupport.h"
#include "game/creatures/tests/CreatureTestSupport.h"
#include "game/world/collision/QV3DCollMover.h"
#include "platform/CRuntime.h"

namespace fs = std::filesystem;

namespace {

using creaturetest::CreatureWorld;

class WedgeTest : public CreatureWorld {
protected:
    void TearDown() override
    {
        if (!oldDir_.empty()) fs::current_path(oldDir_);
        CreatureWorld::TearDown();
    }
    fs::path oldDir_;
};

const KrVector3 Spot(121.561f, -2.76256f, 207.487f);
const KrRotation Turn(0.0f, 0.331319f, 0.0f, 0.943519f);

TEST_F(WedgeTest, ABareWedgeHasNoModelAndStaysAtTheOrigin)
{
    for (int bare : {-1, 1, 2}) {
        SCOPED_TRACE(bare);
        auto* w = bare == -1 ? new Wedge : new Wedge(bare);
        ASSERT_NE(w->actor, nullptr);
        EXPECT_EQ(w->actor->parent, Creatures());
        EXPECT_STREQ(w->actor->identifier, "NULL");
        EXPECT_EQ(w->actor->model, nullptr);
        EXPECT_EQ(w->actor->material, nullptr);
        EXPECT_EQ(w->collisionBody, nullptr);
        EXPECT_NE(w->mode, Wedge::Driven);
        for (int pass = 0; pass < 50; ++pass) {
            w->Tick();
            Pass();
        }
        EXPECT_EQ(w->position, KrVector3(0, 0, 0));
        KrVector3 at(9, 9, 9);
        KrRotation turn(0.5f, 0.5f, 0.5f, 0.5f);
        w->ReadActor(at, turn);
        EXPECT_EQ(at, KrVector3(0, 0, 0));
        EXPECT_EQ(turn.w, 1.0f);
        EXPECT_EQ(turn.x, 0.0f);
        delete w;
        EXPECT_EQ(VxActorSearch(Creatures(), "NULL"), nullptr);
    }
}

// Without "wedge.dat" the driven wedge goes without a model; with it, it
// shows it. Either way it stands at its spot, turned, with its limits and
// a body of size 3 over its pose.
TEST_F(WedgeTest, ADrivenWedgeStandsAtItsSpotWithItsModelWhenThereIsOne)
{
    maptest::ScratchFolder root;
    oldDir_ = fs::current_path();
    fs::current_path(root.path());
    for (bool withModel : {false, true}) {
        SCOPED_TRACE(withModel);
        if (withModel) {
            vx_model* m = VxModelAllocate("wedge", 3, 1);
            m->vertices[1].p.v[0] = 1.0f;
            m->vertices[2].p.v[2] = 1.0f;
            m->faces[0].vertices[1] = 1;
            m->faces[0].vertices[2] = 2;
            ASSERT_EQ(VxModelSave("wedge.dat", m), 1u);
            VxModelFree(m);
        }
        auto* w = new Wedge(0);
        ASSERT_NE(w->actor, nullptr);
        EXPECT_STREQ(w->actor->identifier, "Wedge");
        EXPECT_EQ(w->model != nullptr, withModel);
        EXPECT_EQ(w->actor->model, w->model);
        EXPECT_EQ(VxModelFind("wedge"), w->model);
        EXPECT_EQ(w->mode, Wedge::Driven);
        EXPECT_EQ(w->vehicle.maxSpeed, 0.1f);
        EXPECT_EQ(w->vehicle.maxForce, 5.0f);
        EXPECT_EQ(w->position, Spot);
        EXPECT_EQ(w->orientation.y, Turn.y);
        EXPECT_EQ(w->orientation.w, Turn.w);
        EXPECT_EQ(w->actor->t.type, VX_TRANSFORM_QUAT);
        EXPECT_EQ(w->actor->t.t.quat.q.y, Turn.y);
        EXPECT_EQ(w->actor->t.t.quat.t.v[2], Spot.z);
        ASSERT_NE(w->collisionBody, nullptr);
        EXPECT_EQ(w->collisionBody->extra, 3.0f);
        EXPECT_EQ(w->collisionBody->ownerPosition, &w->position);
        EXPECT_EQ(w->collisionBody->ownerVelocity, &w->vehicle.velocity);
        EXPECT_EQ(w->collisionBody->ownerOrientation, &w->orientation);
        EXPECT_EQ(Tasks(&w->vehicle), 1);
        const void* vehicle = &w->vehicle;
        delete w;
        EXPECT_EQ(VxModelFind("wedge"), nullptr);
        EXPECT_EQ(Tasks(vehicle), 0);
    }
}

// The first draw of a seed, as Tick will draw it.
int FirstDraw(unsigned seed)
{
    crt::srand(seed);
    return crt::rand() % Wedge::ForceCount;
}

// Each draw k pushes the wedge as the local forces of its row would; the
// wedge turned (so that the pushes are turned too) and already moving at
// half its top speed (at rest the framework's low-speed rule would change
// the forces).
TEST_F(WedgeTest, EachDrawPushesByItsForce)
{
    const KrVector3 up(0, 1, 0), side(1, 0, 0), forward(0, 0, -1);
    struct Row {
        KrVector3 first;
        KrVector3 second;  // zero: one force
    };
    const Row rows[Wedge::ForceCount] = {
        {up * 2.0f, {}},
        {up * -2.0f, {}},
        {side * 2.0f, {}},
        {side * -2.0f, {}},
        {forward * 0.4f, {}},
        {forward * -4.0f, {}},
        {forward * 0.1f, forward * 3.0f},
        {forward * 0.1f, forward * 3.0f},
        {forward * 0.1f, forward * 3.0f},
        {forward * 0.1f, forward * 3.0f},
        {forward * 0.1f, forward * 3.0f},
        {forward * 0.1f, forward * 3.0f},
        {forward * 0.1f, forward * 3.0f},
        {forward * 0.1f, forward * 3.0f},
        {forward * 3.0f, {}},
    };
    bool seen[Wedge::ForceCount] = {};
    for (unsigned seed = 1; seed < 2000; ++seed) {
        const int k = FirstDraw(seed);
        if (seen[k]) continue;
        seen[k] = true;
        SCOPED_TRACE(k);
        Wedge w(0);
        Wedge expected(0);
        w.vehicle.velocity = expected.vehicle.velocity = KrVector3(0.03f, 0.0f, -0.04f);
        crt::srand(seed);
        w.Tick();
        expected.vehicle.applyLocalSteering(rows[k].first);
        if (!rows[k].second.isZero()) expected.vehicle.applyLocalSteering(rows[k].second);
        EXPECT_EQ(w.vehicle.acceleration, expected.vehicle.acceleration);
        EXPECT_FALSE(w.vehicle.acceleration.isZero());
    }
    for (int k = 0; k < Wedge::ForceCount; ++k)
        EXPECT_TRUE(seen[k]) << k;
}

// Driven for many passes (a fixed seed), the wedge goes mostly along its
// own forward (-z): ten of the fifteen draws push that way.
TEST_F(WedgeTest, ADrivenWedgeDriftsAlongItsForward)
{
    crt::srand(4242);
    Wedge w(0);
    float forward = 0.0f, across = 0.0f;
    for (int pass = 0; pass < 300; ++pass) {
        const KrVector3 before = w.position;
        const KrRotation turn = w.orientation;
        w.Tick();
        Pass();
        KrVector3 local;
        KrRotation back = turn;
        back.invert();
        back.rotateVector(w.position - before, local);
        forward += -local.z;
        across += std::fabs(local.x) + std::fabs(local.y);
    }
    EXPECT_GT(forward, 10.0f);
    EXPECT_GT(forward, 3.0f * across);
    // Each Tick writes the pose into the actor.
    w.Tick();
    KrVector3 at;
    KrRotation turn;
    w.ReadActor(at, turn);
    EXPECT_EQ(at, w.position);
    EXPECT_EQ(turn.y, w.orientation.y);
    EXPECT_EQ(turn.w, w.orientation.w);
}

// The collision engine keeps a driven wedge's body only while the wedge
// lives: the passes after it has gone resolve no body of it (which would
// write into the wedge's freed position).
TEST_F(WedgeTest, TheBodyLeavesTheCollisionEngineWithTheWedge)
{
    const int before = engine_->MoverCount();
    auto* w = new Wedge(0);
    ASSERT_EQ(engine_->MoverCount(), before + 1);
    EXPECT_EQ(engine_->MoverAt(before), w->collisionBody);
    delete w;
    EXPECT_EQ(engine_->MoverCount(), before);
    Pass();
}

}  // namespace
