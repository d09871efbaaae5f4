// Obstacles: in the framework's registry for their lifetime, read there
// through their own position and radius.
#include "game/creatures/QVObstacle.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "framework/steer/KrObstacle.h"

namespace {

// Returns the registry's item whose address equals the obstacle's own entry member, or null when
// no item matches. It scans every index in order.
const Obstacle* Registered(const QVObstacle& o)
{
    for (int i = 0; i < Obstacle::registry.getCount(); ++i)
        if (Obstacle::registry.get(i) == &o.entry) return Obstacle::registry.get(i);
    return nullptr;
}

TEST(QVObstacle, IsRegisteredWhileItLivesAndSeenThroughItsMembers)
{
    const int before = Obstacle::registry.getCount();
    {
        const float radius = 2.5f;
        QVObstacle o(KrVector3(1.0f, 2.0f, 3.0f), radius);
        const Obstacle* entry = Registered(o);
        ASSERT_NE(entry, nullptr);
        // The entry holds pointers to the obstacle's position and radius, so later writes to those
        // members show through it without registering again.
        EXPECT_EQ(*entry->position, KrVector3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(*entry->radius, 2.5f);
        // A later move is seen at once.
        o.position = KrVector3(-4.0f, 0.0f, 9.0f);
        o.radius = 7.0f;
        EXPECT_EQ(*entry->position, KrVector3(-4.0f, 0.0f, 9.0f));
        EXPECT_EQ(*entry->radius, 7.0f);
        EXPECT_EQ(Obstacle::registry.getCount(), before + 1);
    }
    // Leaving the scope destroys the obstacle, and the registry count must drop back to its value
    // from before.
    EXPECT_EQ(Obstacle::registry.getCount(), before);
}

TEST(QVObstacle, TheCreatorMakesARegisteredObstacleForItsOwnerToPlace)
{
    const int before = Obstacle::registry.getCount();
    std::unique_ptr<KrActor> actor(QVObstacle::Create());
    // Create returns a base actor pointer. The cast checks that it is an obstacle, which starts at
    // the origin with a radius of zero.
    auto* o = dynamic_cast<QVObstacle*>(actor.get());
    ASSERT_NE(o, nullptr);
    EXPECT_NE(Registered(*o), nullptr);
    EXPECT_EQ(o->position, KrVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(o->radius, 0.0f);
    actor.reset();
    EXPECT_EQ(Obstacle::registry.getCount(), before);
}

TEST(QVObstacle, ARecordsCollisionValueGivesTheRadiusWhenAboveZero)
{
    struct Case {
        float value;
        float radius;
    } cases[] = {{2.5f, 2.5f},  {0.001f, 0.001f}, {0.0f, 3.0f},
                 {-0.0f, 3.0f}, {-2.0f, 3.0f},    {std::numeric_limits<float>::quiet_NaN(), 3.0f}};
    // Only values above zero are kept. Zero, negative zero, negatives and NaN all give 3, because
    // every comparison with NaN is false.
    for (const Case& c : cases)
        EXPECT_EQ(QVObstacle::RadiusFor(c.value), c.radius) << c.value;
}

}  // namespace
