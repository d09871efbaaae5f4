// The sprite pool: what a missing material or texture leaves held, the
// sprites it builds and when it hands them to its owner, the step's pace,
// and what its teardown frees, a sprite's own material included.
#include "game/world/effects/SpritePool.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/objdb/VxObjRegistry.h"
#include "game/world/effects/tests/EffectMediaTestSupport.h"

namespace {

constexpr int Count = 3;

class SpritePoolTest : public effecttest::EffectMediaTest {
protected:
    void SetUp() override
    {
        EffectMediaTest::SetUp();
        WriteMaterial("dot.brm", "dot_mat");
        WriteTexture("dot.pct", "dot_tex");
        WriteModel("dot.brg", "dot");
    }
    void TearDown() override
    {
        pool.Destroy();
        EffectMediaTest::TearDown();
    }

    static void Task(void* data) { ++static_cast<SpritePoolTest*>(data)->steps; }

    SpritePool pool{Count, {"..\\media\\dot.brm", "..\\media\\dot.pct", "..\\media\\dot.brg"}};
    int steps = 0;
};

// The texture is the material's colour map and is registered at once; the
// material waits for its owner's flags.
TEST_F(SpritePoolTest, TheMaterialIsRegisteredOnlyWhenItsOwnerAddsIt)
{
    ASSERT_TRUE(pool.LoadMaterial());
    ASSERT_NE(pool.Material(), nullptr);
    EXPECT_EQ(pool.Material()->colour_map, pool.Texture());
    EXPECT_EQ(VxMapFind("dot_tex"), pool.Texture());
    EXPECT_EQ(VxMaterialFind("dot_mat"), nullptr);
    pool.AddMaterial();
    EXPECT_EQ(VxMaterialFind("dot_mat"), pool.Material());
}

// Whatever is missing, a teardown leaves nothing registered and nothing
// held, and a second one does nothing.
TEST_F(SpritePoolTest, AMissingMaterialOrTextureIsSaidAndWhatLoadedIsFreed)
{
    struct Case {
        const char* missing;
        bool material, texture;
    };
    const Case cases[] = {{"dot.brm", false, false}, {"dot.pct", true, false}};
    for (const Case& c : cases) {
        std::filesystem::remove(Media(c.missing));
        EXPECT_FALSE(pool.LoadMaterial()) << c.missing;
        EXPECT_EQ(pool.Material() != nullptr, c.material) << c.missing;
        EXPECT_EQ(pool.Texture() != nullptr, c.texture) << c.missing;
        pool.Destroy();
        EXPECT_EQ(pool.Material(), nullptr) << c.missing;
        EXPECT_EQ(VxMaterialFind("dot_mat"), nullptr) << c.missing;
        pool.Destroy();
        WriteMaterial("dot.brm", "dot_mat");
        WriteTexture("dot.pct", "dot_tex");
    }
}

TEST_F(SpritePoolTest, EachSpriteHasItsOwnModelAndIsHandedToItsOwnerOnce)
{
    std::vector<vx_actor*> appeared;
    pool.Build([&](vx_actor* sprite) {
        // Handed over registered, to be placed before it is prepared.
        EXPECT_EQ(sprite->t.type, VX_TRANSFORM_MATRIX34);
        EXPECT_NE(VxModelFind("dot"), nullptr);
        appeared.push_back(sprite);
    });
    ASSERT_EQ(appeared.size(), static_cast<std::size_t>(Count));
    EXPECT_EQ(ObjectsChildren(), Count);
    for (int i = 0; i < Count; ++i) {
        EXPECT_EQ(appeared[static_cast<std::size_t>(i)], pool.Sprite(i));
        ASSERT_NE(pool.Sprite(i)->model, nullptr);
        EXPECT_STREQ(pool.Sprite(i)->identifier, "dot");
        EXPECT_EQ(pool.Sprite(i)->model->flags & 0x7FFF, SpritePool::SpriteModelFlags);
        EXPECT_EQ(pool.Sprite(i)->parent, forum->objects);
    }
    EXPECT_NE(pool.Sprite(0)->model, pool.Sprite(1)->model);
    EXPECT_EQ(pool.Sprite(-1), nullptr);
    EXPECT_EQ(pool.Sprite(Count), nullptr);
}

TEST_F(SpritePoolTest, ASpriteWithoutItsModelKeepsItsSlotAndIsNotHandedOver)
{
    std::filesystem::remove(Media("dot.brg"));
    int appeared = 0;
    pool.Build([&](vx_actor*) { ++appeared; });
    EXPECT_EQ(appeared, 0);
    EXPECT_EQ(ObjectsChildren(), Count);
    ASSERT_NE(pool.Sprite(0), nullptr);
    EXPECT_EQ(pool.Sprite(0)->model, nullptr);
}

// A step is due once StepMs have passed since the last one, however often
// the pool is asked in between.
TEST_F(SpritePoolTest, AStepIsDueEverySixMilliseconds)
{
    pool.Schedule(&SpritePoolTest::Task, this);
    auto due = [&](unsigned ms) {
        platform::headless::AdvanceClock(ms);
        return pool.StepDue();
    };
    due(SpritePool::StepMs);
    EXPECT_FALSE(due(0));
    EXPECT_FALSE(due(SpritePool::StepMs - 1));
    EXPECT_TRUE(due(1));
    EXPECT_FALSE(due(0));
    EXPECT_TRUE(due(SpritePool::StepMs + 10));
}

// The owner is the task's data and tag; the teardown takes the task, the
// sprites, their models, the material an owner gave a sprite, the shared
// material and the texture.
TEST_F(SpritePoolTest, DestroyTakesTheTaskTheSpritesAndEveryMaterialDown)
{
    ASSERT_TRUE(pool.LoadMaterial());
    pool.AddMaterial();
    // The owner's own material of each sprite, registered through the pool.
    pool.Build([this](vx_actor* sprite) {
        sprite->material = VxMaterialAllocate("own");
        pool.AddSpriteMaterial(sprite->material);
    });
    pool.Schedule(&SpritePoolTest::Task, this);
    EXPECT_EQ(TasksTagged(this), 1);
    Pass(SpritePool::StepMs);
    EXPECT_EQ(steps, 1);

    pool.Destroy();
    EXPECT_EQ(TasksTagged(this), 0);
    EXPECT_EQ(ObjectsChildren(), 0);
    EXPECT_EQ(pool.Sprite(0), nullptr);
    EXPECT_EQ(pool.Material(), nullptr);
    EXPECT_EQ(pool.Texture(), nullptr);
    EXPECT_EQ(VxModelFind("dot"), nullptr);
    EXPECT_EQ(VxMaterialFind("own"), nullptr);
    EXPECT_EQ(VxMaterialFind("dot_mat"), nullptr);
    EXPECT_EQ(VxMapFind("dot_tex"), nullptr);
    pool.Destroy();
    Pass(SpritePool::StepMs);
    EXPECT_EQ(steps, 1);
}

}  // namespace
