// The kinds table: the numbers a kind starts with that the kind itself
// also moves by are the kind's own constants.
#include "game/creatures/CreatureKinds.h"

#include <gtest/gtest.h>

#include "game/creatures/kinds/Bird.h"
#include "game/creatures/kinds/GuardPath.h"

namespace {

TEST(CreatureKinds, ThePathGuardStartsWalkingAndTheBirdCircling)
{
    const creaturekinds::KindRow* guard = creaturekinds::RowOfKind(creaturekinds::GuardPathKind);
    const creaturekinds::KindRow* bird = creaturekinds::RowOfKind(creaturekinds::BirdKind);
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(bird, nullptr);
    EXPECT_EQ(guard->numbers.topSpeed, GuardPath::WalkSpeed);
    EXPECT_EQ(bird->numbers.topSpeed, Bird::CircleSpeed);
}

}  // namespace
