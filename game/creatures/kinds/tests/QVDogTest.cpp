// The dog: its values; on a path it walks the path where a rat would
// wander (not noticing the player, or in the pause after a bite) and
// bites like a rat otherwise; without a path it is a rat with the dog's
// numbers; the creation from BEAST records, keeping the path.
#include "game/creatures/kinds/QVDog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/steer/KrPath.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/CreaturePath.h"
#include "game/creatures/kinds/QVRat.h"
#include "game/creatures/tests/CreatureTestSupport.h"
#include "game/world/collision/QV3DCollMover.h"
#include "platform/CRuntime.h"
#include "platform/FileSystem.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

using creaturetest::CreatureWorld;

// A closed square of side 20 at the origin, its first side along +x.
const KrVector3 Square[] = {{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}};

class QVDogTest : public CreatureWorld {
protected:
    void PlayerAt(const KrVector3& at)
    {
        *posOfHero->position = at;
        hero_->GotoHealth(100);
    }
    static void ToWholeSecond()
    {
        const std::uint64_t us = platform::headless::ClockMicroseconds();
        platform::headless::AdvanceClock(static_cast<std::uint32_t>((1000000 - us % 1000000) % 1000000 / 1000));
    }
};

// On the side from (0, 0, 0) to (20, 0, 0), at x = 5, the dog steers to
// the point 4.0 further on, (9, 0, 0), whenever a rat would wander: not
// noticing the player, or noticing and touching him within the pause
// after its bite. It never takes a wander step.
TEST_F(QVDogTest, ADogWithAPathWalksItWhereARatWouldWander)
{
    KrPath path(4, Square, 4.0f, 1);
    QVDog d;
    d.pathFollow.path = &path;
    d.position = KrVector3(5, 0, 0);
    d.wander.wanderCentre = KrVector3(5, 0, 60);
    d.wander.wanderRadius = 0.0f;
    d.hitpercent = 100;
    PlayerAt({5, 0, 1});
    ToWholeSecond();
    struct Step {
        int afterMs;
        float awareness;
        bool bites;
    } const steps[] = {{0, 0.5f, false},    {0, 2.0f, true}, {0, 2.0f, false},   {2000, 2.0f, false},
                       {1999, 2.0f, false}, {1, 2.0f, true}, {10, 0.01f, false}, {5000, 0.99f, false}};
    const std::int64_t start = crt::time();
    std::int64_t bitten = 0;
    int health = 100;
    for (const Step& s : steps) {
        platform::headless::AdvanceClock(static_cast<std::uint32_t>(s.afterMs));
        SCOPED_TRACE(testing::Message() << "at " << (crt::time() - start) << " s, awareness " << s.awareness);
        d.distanceToPlayer = 1.0f;
        d.awareness = s.awareness;
        d.critter.distance = -1.0f;
        d.Think();
        if (s.bites) {
            bitten = crt::time();
            health -= 8;
        }
        EXPECT_EQ(d.lastBiteTime, bitten);
        EXPECT_EQ(theHero->Health(), health);
        EXPECT_FLOAT_EQ(d.critter.distance, s.bites ? -1.0f : 4.0f);
        EXPECT_EQ(d.wander.nextWanderFrame, 0) << "no wander step";
    }
}

// The same passes, draws and clock give a dog without a path and a rat
// given the dog's numbers the same steering, bites and damage.
TEST_F(QVDogTest, ADogWithoutAPathIsARatWithTheDogsNumbers)
{
    struct Pass {
        int afterMs;
        float awareness;
        float distance;
    } const passes[] = {{0, 0.5f, 1.0f},    {0, 2.0f, 1.0f},   {0, 2.0f, 1.0f},   {1500, 2.0f, 1.5f},
                        {2500, 2.0f, 1.9f}, {0, 2.0f, 10.0f},  {300, 1.0f, 1.0f}, {4000, 1.5f, 1.0f},
                        {700, 0.2f, 1.0f},  {9000, 3.0f, 1.2f}};
    struct Seen {
        float steered;
        std::int64_t lastBite;
        int health;
        std::int32_t nextWander;
        bool operator==(const Seen&) const = default;
    };
    // Each run starts on a whole second and at the same frame; its bite
    // times are counted from that second.
    const std::uint32_t frame = creaturetest::Frame();
    auto run = [&](QVWalker& w) {
        ToWholeSecond();
        creaturetest::Frame() = frame;
        const std::int64_t start = crt::time();
        w.position = KrVector3(0, 0, 0);
        w.wander.wanderCentre = KrVector3(0, 0, 30);
        w.wander.wanderRadius = 5.0f;
        PlayerAt({0, 0, -1});
        crt::srand(77);
        std::vector<Seen> seen;
        for (int round = 0; round < 6; ++round) {
            for (const Pass& p : passes) {
                platform::headless::AdvanceClock(static_cast<std::uint32_t>(p.afterMs));
                w.distanceToPlayer = p.distance;
                w.awareness = p.awareness;
                w.critter.distance = -1.0f;
                w.Think();
                seen.push_back({w.critter.distance, w.lastBiteTime == 0 ? -1 : w.lastBiteTime - start,
                                theHero->Health(), w.wander.nextWanderFrame});
                ++creaturetest::Frame();
            }
        }
        return seen;
    };
    QVDog dog;
    const std::vector<Seen> byDog = run(dog);
    QVRat rat;
    rat.collisionHeight = 1.7f;
    rat.vehicle.topSpeed = 0.5f;
    rat.damage = 8;
    rat.hitpercent = 40;
    const std::vector<Seen> byRat = run(rat);
    EXPECT_EQ(byDog, byRat);
    int bites = 0, hurt = 0;
    for (std::size_t i = 1; i < byDog.size(); ++i) {
        bites += byDog[i].lastBite != byDog[i - 1].lastBite;
        hurt += byDog[i].health < byDog[i - 1].health;
    }
    EXPECT_GE(bites, 6);
    EXPECT_GT(hurt, 0);
    EXPECT_LT(hurt, bites + 1);
}

// "dog..." makes a dog on the record's path; its collision value is its
// height but leaves the body's size as its start set it.
TEST_F(QVDogTest, BeastRecordsMakeDogsOnTheirPaths)
{
    CreatureManager m;
    auto* route = new CreaturePath("patrol", 4, Square, 4.0f, 1);
    m.paths.AddAtHead(route);
    ++m.count[CreatureManager::PathList];
    const char* records =
        "BEAST dog 5 0 0 -Irex -Mcreatures\\none -3null -Npatrol -C2.5\n"
        "BEAST Doggo 1 0 1 -Mcreatures\\none -3null\n"
        "BEAST hotdog 1 0 1 -Mcreatures\\none -3null\n";
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs(records, f);
    std::rewind(f);
    for (int i = 0; i < 3; ++i)
        m.LoadBeasts(f);
    std::fclose(f);
    ASSERT_EQ(m.count[CreatureManager::DogList], 2);
    EXPECT_EQ(m.count[CreatureManager::QVRatList], 0);
    auto* rex = dynamic_cast<QVDog*>(m.creatures[CreatureManager::DogList].GetHead()->GetCellTailwise()->GetItem());
    ASSERT_NE(rex, nullptr);
    EXPECT_STREQ(rex->name, "rex");
    EXPECT_EQ(rex->pathFollow.path, route->path);
    EXPECT_EQ(rex->position, KrVector3(5.0f, 1.7f, 0.0f));
    EXPECT_EQ(rex->collisionHeight, 2.5f);
    ASSERT_NE(rex->collisionBody, nullptr);
    EXPECT_EQ(rex->collisionBody->GetRadius(), 1.7f);
    EXPECT_EQ(rex->homeRadius, 120.0f);
    EXPECT_EQ(rex->wander.wanderCentre, rex->position);
    EXPECT_EQ(Tasks(rex), 2) << "its tick and its model task";
    auto* plain = dynamic_cast<QVDog*>(m.creatures[CreatureManager::DogList].GetHead()->GetItem());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->pathFollow.path, nullptr);

    // Played with the player away, rex walks the path and never wanders.
    PlayerAt({10, 0, 100});
    for (int i = 0; i < 60; ++i)
        Pass();
    EXPECT_EQ(rex->deathState, 0);
    EXPECT_EQ(rex->wander.nextWanderFrame, 0);
    EXPECT_GT(rex->position.x, 5.5f) << "walked on along the first side";
    EXPECT_NE(plain->wander.nextWanderFrame, 0);
}

// Without a model and an animation in the record the dog is the demo's
// dog, "creatures\dog" of the media folder, with no animation: made in the
// demo's data folder it has its model.
TEST_F(QVDogTest, ARecordWithoutModelOrAnimationGivesTheDemosDogWithoutAnimation)
{
    const std::string data = (std::filesystem::path(QEL_BINARY_DIR) / "demo-root" / "data").string();
    const std::string previous = platform::GetCurrentDirectory();
    if (!platform::SetCurrentDirectory(data)) GTEST_SKIP() << "no demo root at " << data;
    struct Case {
        const char* model;
        const char* animation;
        bool hasModel;
    } const cases[] = {{"", "", true}, {"creatures\\dog", "null", true}, {"creatures\\none", "null", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model '" << c.model << "', animation '" << c.animation << "'");
        QVDog d;
        d.Init(creaturetest::Setup(1, 0, 1, c.animation, c.model, 0, 0, nullptr, "", "rex"));
        EXPECT_EQ(d.modelActor != nullptr, c.hasModel);
        EXPECT_EQ(d.anim3D, nullptr);
        EXPECT_EQ(d.vtaSet, nullptr);
    }
    platform::SetCurrentDirectory(previous);
}

}  // namespace
