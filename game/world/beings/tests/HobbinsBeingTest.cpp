// The health counter of a being and the base calls every object answers.
#include "game/world/beings/HobbinsBeing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Debug.h"

namespace {

// One table row: a label printed on failure, a change applied to a fresh being, and the health
// expected after it.
struct HealthCase {
    const char* what;
    void (*change)(HobbinsBeing& being);
    int health;
};

const HealthCase kHealthCases[] = {
    {"new being", [](HobbinsBeing&) {}, 100},
    {"damage past 0 leaves 0", [](HobbinsBeing& b) { b.TakeDamage(150); }, 0},
    {"healing past the maximum leaves the maximum",
     [](HobbinsBeing& b) {
         b.TakeDamage(150);
         b.Heal(500);
     },
     100},
    {"a lower maximum takes the value with it", [](HobbinsBeing& b) { b.GotoMaxHealth(40); }, 40},
    {"healing stops at the lowered maximum",
     [](HobbinsBeing& b) {
         b.GotoMaxHealth(40);
         b.Heal(10);
     },
     40},
    {"a raised maximum fills the counter",
     [](HobbinsBeing& b) {
         // Only 30 is left after the damage, yet GotoMaxHealth writes the new maximum of 250 into
         // the value.
         b.TakeDamage(70);
         b.GotoMaxHealth(250);
     },
     250},
    {"a negative health leaves the minimum", [](HobbinsBeing& b) { b.GotoHealth(-5); }, 0},
    {"a health above the maximum leaves the maximum", [](HobbinsBeing& b) { b.GotoHealth(101); }, 100},
    {"damage then healing",
     [](HobbinsBeing& b) {
         // 100 - 30 = 70, then 70 + 12 = 82; neither step reaches a bound.
         b.TakeDamage(30);
         b.Heal(12);
     },
     82},
    // The maximum is tested first, so a maximum below the minimum leaves
    // the next clamped value at the minimum.
    {"a maximum below the minimum clamps to the minimum",
     [](HobbinsBeing& b) {
         // Heal(0) changes nothing but clamps again; the expected 0 is the minimum, not the
         // maximum of -20.
         b.GotoMaxHealth(-20);
         b.Heal(0);
     },
     0},
};

class HobbinsBeingHealth : public ::testing::TestWithParam<HealthCase> {};

TEST_P(HobbinsBeingHealth, ClampsToTheCounter)
{
    // Each case starts from a fresh being at 100 of 100, so no case's changes carry into another.
    HobbinsBeing being(GenericCritter);
    GetParam().change(being);
    EXPECT_EQ(being.Health(), GetParam().health) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, HobbinsBeingHealth, ::testing::ValuesIn(kHealthCases));

// A kind that overrides the damage, as the player's statistics do: every
// caller that holds a plain being reaches the override.
class Armoured : public HobbinsBeing {
public:
    // Kind 0 passed as a plain number.
    Armoured() : HobbinsBeing(static_cast<GameObjID>(0)) {}
    void TakeDamage(int amount) override { HobbinsBeing::TakeDamage(amount / 2); }
};

TEST(HobbinsBeingTest, OverridesReachEveryCaller)
{
    Armoured armoured;
    HobbinsBeing& being = armoured;
    // Called through a base reference, the override halves 30 to 15, so 100 - 15 = 85.
    being.TakeDamage(30);
    EXPECT_EQ(being.Health(), 85);
    EXPECT_EQ(being.GetGameObjID(), 0);
}

TEST(HobbinsBeingTest, BaseCallsDoNothing)
{
    // 10 has no name in the enum, yet the object keeps it as given.
    HobbinsBeing being(static_cast<GameObjID>(10));
    EXPECT_EQ(being.GetGameObjID(), 10);
    EXPECT_EQ(being.GoIntoState(3), 0);
    being.HitByGrenade();
    EXPECT_EQ(being.Health(), 100);
    // Deleting a null pointer does nothing, so this call must return quietly.
    HobbinsObj::Suicide(nullptr);
}

// Suicide deletes through the virtual destructor: the derived part goes too.
TEST(HobbinsBeingTest, SuicideDeletesTheWholeObject)
{
    // Static, because the local class's destructor cannot capture a local variable.
    static int destroyed = 0;
    struct Counted : HobbinsBeing {
        Counted() : HobbinsBeing(FixedSolidObj) {}
        ~Counted() override { ++destroyed; }
    };
    destroyed = 0;
    // Deleted through a HobbinsObj pointer; a count of 1 shows the Counted destructor ran.
    HobbinsObj::Suicide(new Counted);
    EXPECT_EQ(destroyed, 1);
}

TEST(HobbinsBeingTest, TracesTheConstructors)
{
    // Clearing the log first leaves only this construction in it, base before derived.
    platform::ClearTraceLog();
    HobbinsBeing being(BirdCritter);
    const std::vector<std::string> log = platform::TraceLog();
    EXPECT_EQ(log, (std::vector<std::string>{"HobbinsObj constructor\n", "HobbinsBeing constructor\n"}));
}

TEST(HobbinsBeingTest, KindsKeepTheirNumbers)
{
    // Pins the numbers, since callers also pass kinds as plain integers, as the tests above do.
    EXPECT_EQ(GenericCritter, 0);
    EXPECT_EQ(EndCritter, 3);
    EXPECT_EQ(FixedSolidObj, 7);
    EXPECT_EQ(OurHero, 8);
    EXPECT_EQ(NumOfGameObjs, 9);
}

}  // namespace
