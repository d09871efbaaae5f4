// The path guard: its values and its set-up; the clip it queues when a
// clip ends, by its awareness, and the run of slot 9; its turn to the
// player after a wall contact, by his side; the shot on slot 6's frame 15,
// once per pass of the clip, from the muzzle with the guard's bullet; the
// warning; and a guard without clips or without a path.
#include "game/creatures/kinds/GuardPath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxActorDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "framework/steer/KrPath.h"
#include "game/base/AnimationAction.h"
#include "game/base/tests/MapFileTestSupport.h"
#include "game/creatures/tests/CreatureTestSupport.h"
#include "game/world/anim/VtaSet.h"
#include "game/world/collision/QV3DCollMover.h"
#include "platform/CRuntime.h"

namespace fs = std::filesystem;

namespace {

using creaturetest::CreatureWorld;

// The time of the last warning is as wide as the runtime's clock.
static_assert(std::is_same_v<decltype(GuardPath::lastWarning), std::int64_t>);
static_assert(sizeof(GuardPath::lastWarning) == sizeof(crt::time()));

// Frames per slot of the fixture's clip list; 0 is an empty slot.
constexpr int SlotFrames[VtaSet::SlotCount] = {4, 3, 2, 2, 0, 0, 20, 0, 0, 3};

class GuardPathTest : public CreatureWorld {
protected:
    void SetUp() override
    {
        CreatureWorld::SetUp();
        // The actor the clips animate: "gpath", the clips' names less their
        // last 8 characters.
        actor_ = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        actor_->identifier = VxResStrDup(actor_, "gpath");
        VxActorAdd(Creatures(), actor_);
        std::string words;
        for (int slot = 0; slot < VtaSet::SlotCount; ++slot)
            words += (SlotFrames[slot] > 0 ? WriteClip(slot) : std::string("null")) + "\n";
        list_ = folder_.write("guard.vtl", words);
    }
    // A clip of the slot's frames, "gpath_s<slot>_<nnnn>".
    std::string WriteClip(int slot)
    {
        std::vector<vx_model*> frames;
        for (int f = 0; f < SlotFrames[slot]; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "gpath_s%d_%04d", slot, f);
            vx_model* m = VxModelAllocate(name, 3, 1);
            m->vertices[1].p.v[0] = 1.0f;
            m->vertices[2].p.v[2] = 1.0f;
            m->faces[0].vertices[1] = 1;
            m->faces[0].vertices[2] = 2;
            frames.push_back(m);
        }
        const std::string file = folder_.path() + "/clip" + std::to_string(slot) + ".mod";
        EXPECT_EQ(VxModelSaveMany(file.c_str(), frames.data(), static_cast<vx_uint16>(frames.size())), frames.size());
        for (vx_model* m : frames)
            VxModelFree(m);
        return file;
    }
    // A guard at the origin looking along -z, with the fixture's clips, a
    // wall long ago and a warning just given.
    std::unique_ptr<GuardPath> Guard()
    {
        auto g = std::make_unique<GuardPath>();
        g->vtaSet = new VtaSet(list_.c_str(), "creature");
        g->position = KrVector3(0, 0, 0);
        g->msSinceWallHit = 100000;
        g->lastWarning = crt::time();
        return g;
    }
    void PlayerAt(const KrVector3& at) { *posOfHero->position = at; }
    // One pass of the guard: its AI, then its model task (the clip steps).
    void Pass(GuardPath& g)
    {
        g.Think();
        QVWalker::MoveModel(&g);
        g.msSinceWallHit = 100000;
    }

    maptest::ScratchFolder folder_;
    std::string list_;
    vx_actor* actor_ = nullptr;
};

TEST_F(GuardPathTest, TheConstructorTakesThePathGuardsOwnValues)
{
    GuardPath g;
    ASSERT_NE(g.collisionBody, nullptr);
    EXPECT_EQ(g.collisionBody->extra, 2.0f);
    EXPECT_EQ(g.lastWarning, 0);
}

// The clip list of the record makes the guard's clip set; the default
// model is the guards' own, and the clips animate its actor (not the
// world's other actor of that name, another creature's).
TEST_F(GuardPathTest, TheSetUpLoadsTheClipListAndPlacesTheGuardOnItsPath)
{
    const KrVector3 points[] = {{0, 0, 0}, {20, 0, 0}};
    KrPath path(2, points, 4.0f, 1);
    // As the game does: in the data folder, the list in the media folder,
    // the default model's actor tree (its root over "gpath") there too.
    const fs::path kept = fs::current_path();
    fs::create_directories(fs::path(folder_.path()) / "data");
    fs::create_directories(fs::path(folder_.path()) / "media" / "creatures");
    fs::copy_file(list_, fs::path(folder_.path()) / "media" / "guard.vtl");
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    root->identifier = VxResStrDup(root, "gpath_scene");
    vx_actor* body = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    body->identifier = VxResStrDup(body, "gpath");
    VxActorAdd(root, body);
    const std::string tree = folder_.path() + "/media/creatures/guardobj.act";
    ASSERT_EQ(VxActorSave(tree.c_str(), root), 1u);
    VxActorFree(root);
    fs::current_path(fs::path(folder_.path()) / "data");
    GuardPath g;
    g.Init(creaturetest::Setup(3, 0, 4, "guard.vtl", "", 7.0f, 2.5f, &path, "", "walker"));
    fs::current_path(kept);
    ASSERT_NE(g.vtaSet, nullptr);
    ASSERT_NE(g.modelActor, nullptr);
    EXPECT_STREQ(g.modelActor->identifier, "gpath");
    EXPECT_EQ(g.vtaSet->actor, g.modelActor);
    EXPECT_NE(g.vtaSet->actor, actor_);
    EXPECT_EQ(g.vtaSet->slotFirstFrame[6], 11);
    EXPECT_EQ(g.vtaSet->slotFrameCount[6], 20);
    EXPECT_EQ(g.anim3D, nullptr);
    EXPECT_STREQ(g.name, "walker");
    EXPECT_EQ(g.pathFollow.path, &path);
    EXPECT_EQ(g.separation.nearDist, 7.0f);
    EXPECT_EQ(g.collisionHeight, 2.5f);
    EXPECT_EQ(Tasks(&g), 2) << "its tick and its model task";
}

// A PING clip at its last frame, or a PING_PONG one coming back to its
// first, has ended: with nothing queued the guard queues by its
// awareness. A LOOP clip never ends so.
TEST_F(GuardPathTest, AnEndedClipQueuesTheNextByTheAwareness)
{
    struct Case {
        int slot;
        enACTION loop;
        int frameFromFirst;
        int direction;
        float awareness;
        int queuedSlot;
        int queuedLoop;
    } const cases[] = {
        {6, PING, 19, 0, 1.2f, 9, PING},      {6, PING, 19, 0, 0.5f, 0, LOOP},    {6, PING, 19, 0, 1.5f, 0, LOOP},
        {6, PING, 19, 0, 4.5f, 1, PING_PONG}, {6, PING, 18, 0, 1.2f, -1, -1},     {1, PING_PONG, 1, 1, 1.2f, 9, PING},
        {1, PING_PONG, 1, 0, 1.2f, -1, -1},   {1, PING_PONG, 2, 1, 1.2f, -1, -1}, {9, PING, 2, 0, 1.49f, 9, PING},
        {0, LOOP, 3, 0, 1.2f, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " frame +" << c.frameFromFirst << " awareness "
                                        << c.awareness);
        GuardPath g;
        g.vtaSet = new VtaSet(list_.c_str(), "creature");
        g.msSinceWallHit = 100000;
        g.lastWarning = crt::time();
        VtaSet& clips = *g.vtaSet;
        clips.currentSlot = c.slot;
        clips.loopType = c.loop;
        clips.direction = c.direction;
        clips.currentFrame = clips.slotFirstFrame[c.slot] + c.frameFromFirst;
        g.awareness = c.awareness;
        g.Think();
        EXPECT_EQ(clips.queueSlot[0], c.queuedSlot);
        EXPECT_EQ(clips.queueLoopType[0], c.queuedLoop);
        EXPECT_EQ(clips.queueSlot[1], -1);
    }
}

// Awareness 1.2 at the end of the shot: slot 9 is queued, takes over at
// the clip's end and the guard walks at 0.8 while it plays; back in slot 0
// it walks at 0.4 again.
TEST_F(GuardPathTest, AGuardWithAwarenessOnePointTwoRunsInSlotNine)
{
    const auto guard = Guard();
    GuardPath& g = *guard;
    PlayerAt({0, 0, -100});
    VtaSet& clips = *g.vtaSet;
    ASSERT_TRUE(clips.PlayNextQueued(6, PING));
    clips.currentFrame = clips.slotFirstFrame[6] + 19;
    g.awareness = 1.2f;
    Pass(g);
    EXPECT_EQ(g.vehicle.topSpeed, 0.4f);
    ASSERT_EQ(clips.currentSlot, 9);
    std::vector<float> speeds;
    std::vector<int> slots;
    g.awareness = 0.5f;
    for (int i = 0; i < 5; ++i) {
        slots.push_back(clips.currentSlot);
        Pass(g);
        speeds.push_back(g.vehicle.topSpeed);
    }
    // Slot 9's three frames, its end queueing slot 0 (awareness 0.5).
    EXPECT_EQ(slots, (std::vector<int>{9, 9, 9, 0, 0}));
    EXPECT_EQ(speeds, (std::vector<float>{0.8f, 0.8f, 0.8f, 0.4f, 0.4f}));
}

// Within 400 ms of a wall contact a guard that notices the player plays
// slot 2 (player on its left), 3 (right) or 1 (ahead) at once and holds,
// facing him; at 400 ms it no longer does.
TEST_F(GuardPathTest, AfterAWallContactTheGuardStopsAndFacesThePlayerBySide)
{
    struct Case {
        KrVector3 player;
        std::int32_t ms;
        int slot;
    } const cases[] = {
        {{-10, 0, -10}, 0, 2},      {{10, 0, -10}, 0, 3},      {{0, 0, -10}, 0, 1},     {{0.04f, 0, -10}, 399, 1},
        {{-0.06f, 0, -10}, 399, 2}, {{0.06f, 0, -10}, 399, 3}, {{-10, 0, -10}, 400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player.x << " after " << c.ms << " ms");
        GuardPath g;
        g.vtaSet = new VtaSet(list_.c_str(), "creature");
        g.lastWarning = crt::time();
        g.awareness = 2.0f;
        g.msSinceWallHit = c.ms;
        g.vehicle.velocity = KrVector3(0.1f, 0.3f, 0.0f);
        PlayerAt(c.player);
        g.Think();
        EXPECT_EQ(g.vtaSet->currentSlot, c.slot);
        if (c.ms < 400) {
            EXPECT_EQ(g.vtaSet->loopType, PLAY_ONCE);
            EXPECT_EQ(g.vehicle.velocity.y, 0.0f);
            EXPECT_EQ(g.critter.distance, 0.0f) << "holds its place";
            EXPECT_FLOAT_EQ(g.PlayerSide(), c.player.x);
        } else {
            EXPECT_FLOAT_EQ(g.critter.distance, (c.player - g.position).length()) << "goes to the player";
        }
    }
}

// Slot 6 fires on its frame 15 after its first, once per pass of the
// clip, however many passes the guard makes; the bullet leaves the muzzle.
TEST_F(GuardPathTest, TheGuardFiresOncePerPassOfTheShotOnItsFrameFifteen)
{
    const auto guard = Guard();
    GuardPath& g = *guard;
    PlayerAt({0, 0, -30});
    g.awareness = 2.0f;
    VtaSet& clips = *g.vtaSet;
    const int before = QVProjectile::LiveCount();
    std::vector<int> firedAt;
    for (int shot = 0; shot < 2; ++shot) {
        ASSERT_TRUE(clips.PlayNextQueued(6, PING));
        for (int i = 0; i < 30; ++i) {
            const int frame = clips.currentSlot == 6 ? clips.currentFrame - clips.slotFirstFrame[6] : -1;
            const int live = QVProjectile::LiveCount();
            g.lastWarning = crt::time();
            Pass(g);
            if (QVProjectile::LiveCount() != live) firedAt.push_back(frame);
        }
        EXPECT_EQ(clips.currentSlot, 0) << "back to walking";
    }
    EXPECT_EQ(firedAt, (std::vector<int>{15, 15}));
    EXPECT_EQ(QVProjectile::LiveCount(), before + 2);
}

// The muzzle (-1.3, 1.6, 0) turns with the guard: a quarter turn about y
// puts it at (0, 1.6, 1.3) from the guard; the bullet is raised by its
// height offset and loads the guard's bullet model.
TEST_F(GuardPathTest, TheBulletLeavesTheTurnedMuzzleOnTheGuardsBulletModel)
{
    GuardPath g;
    g.position = KrVector3(10, 2, -4);
    g.orientation = KrRotation(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    Bullet* b = g.FireBullet();
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(b->position.y, 2.0f + 1.6f + QVProjectile::HeightOffset, 1e-5f);
    EXPECT_NEAR(b->position.z, -4.0f + 1.3f, 1e-5f);
    EXPECT_EQ(b->mediaBase, "..\\media\\objects\\bullet");
    EXPECT_EQ(b->orientation, g.orientation);
}

// Five seconds after its last warning, a guard strongly aware plays slot
// 1 at once; and on a draw below 0.03 with the player before it (|x| <
// 0.22) it queues the shot and stamps the time. The draws: separation,
// then the warning.
TEST_F(GuardPathTest, TheWarningComesAtMostEveryFiveSeconds)
{
    PlayerAt({0, 0, -20});
    int queued = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        GuardPath g;
        g.vtaSet = new VtaSet(list_.c_str(), "creature");
        g.msSinceWallHit = 100000;
        g.awareness = 2.0f;
        const std::int64_t now = crt::time();
        g.lastWarning = now - 6;
        crt::srand(seed);
        crt::rand();
        const bool draws = static_cast<float>(crt::rand()) / 32767.0f < 0.03f;
        crt::srand(seed);
        g.Think();
        SCOPED_TRACE(seed);
        EXPECT_EQ(g.vtaSet->queueSlot[0], draws ? 6 : -1);
        EXPECT_EQ(g.lastWarning, draws ? now : now - 6);
        queued += draws ? 1 : 0;
    }
    EXPECT_GT(queued, 0);
    struct Case {
        std::int64_t sinceWarning;
        float awareness;
        int slot;
    } const cases[] = {{6, 5.0f, 1}, {5, 5.0f, 0}, {6, 4.9f, 0}};
    for (const Case& c : cases) {
        GuardPath g;
        g.vtaSet = new VtaSet(list_.c_str(), "creature");
        g.msSinceWallHit = 100000;
        g.awareness = c.awareness;
        g.lastWarning = crt::time() - c.sinceWarning;
        g.Think();
        EXPECT_EQ(g.vtaSet->currentSlot, c.slot) << c.sinceWarning << " " << c.awareness;
    }
}

// Without clips the guard moves as in slot 0 and plays nothing: to the
// player once it notices him, even straight after a wall; along its path
// otherwise, and without a path it holds its place.
TEST_F(GuardPathTest, AGuardWithoutClipsOrPathWalksOrHolds)
{
    PlayerAt({0, 0, -12});
    GuardPath g;
    ASSERT_EQ(g.vtaSet, nullptr);
    g.position = KrVector3(0, 0, 0);
    g.awareness = 6.0f;
    g.msSinceWallHit = 0;
    g.lastWarning = 0;
    g.Think();
    EXPECT_EQ(g.CurrentSlot(), 0);
    EXPECT_FLOAT_EQ(g.critter.distance, 12.0f);
    EXPECT_EQ(g.vehicle.topSpeed, 0.4f);

    g.awareness = 0.5f;
    g.Think();
    EXPECT_EQ(g.critter.distance, 0.0f);

    const KrVector3 points[] = {{0, 0, 0}, {20, 0, 0}};
    KrPath path(2, points, 4.0f, 0);
    g.pathFollow.path = &path;
    g.Think();
    EXPECT_FLOAT_EQ(g.critter.distance, 8.0f) << "the path's point 8 on";
}

}  // namespace
