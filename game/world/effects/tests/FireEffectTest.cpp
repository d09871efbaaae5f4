// Fire: its files and flames round the base, the step's 6 ms gate, which
// flames live on and which are reborn, fading to hidden, and the
// teardown. The draws of a step are scripted by choosing the seed.
#include "game/world/effects/FireEffect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/objdb/VxObjRegistry.h"
#include "game/world/effects/tests/EffectMediaTestSupport.h"

namespace {

constexpr float BaseX = 3.0f, BaseY = -2.0f, BaseZ = 7.0f;
// Flames 0 to 98, all faded, are reborn in a step drawing four numbers
// each; the burst after the loop can never reach flame 99.
constexpr int LastFlame = FireEffect::FlameCount - 1;
constexpr int RebornDraws = 4 * LastFlame;

class FireEffectTest : public effecttest::EffectMediaTest {
protected:
    void SetUp() override
    {
        EffectMediaTest::SetUp();
        WriteMaterial("fire.brm", "fire_mat");
        WriteTexture("fire.pct", "fire_tex");
        WriteModel("fire.brg", "flame");
    }
    void TearDown() override
    {
        FireEffect::Level().Destroy();
        crt::srand(1);
        EffectMediaTest::TearDown();
    }

    static vx_uint32 Colour(int i) { return FireEffect::Level().Flame(i)->material->colour; }
    // Sets a flame's height above the base and its colour, unturned.
    static void Set(int i, float height, vx_uint32 colour)
    {
        vx_matrix34& m = FireEffect::Level().Flame(i)->t.t.mat;
        VxMatrix34Identity(&m);
        m.m[3][0] = BaseX;
        m.m[3][1] = BaseY + height;
        m.m[3][2] = BaseZ;
        FireEffect::Level().Flame(i)->material->colour = colour;
    }
    // Every flame but the last faded, so that each of them is reborn.
    static void FadeAllButTheLast()
    {
        for (int i = 0; i < LastFlame; ++i)
            Set(i, 0.0f, 5u << 16);
    }
    static void ExpectReborn(int i)
    {
        const vx_vector3 p = Where(FireEffect::Level().Flame(i));
        EXPECT_EQ(p.v[1], BaseY) << i;
        EXPECT_LE(std::fabs(p.v[0] - BaseX), 1.0f) << i;
        EXPECT_LE(std::fabs(p.v[2] - BaseZ), 1.0f) << i;
        EXPECT_EQ(Colour(i), FireEffect::FullRed) << i;
        EXPECT_EQ(FireEffect::Level().Flame(i)->t.t.mat.m[0][0], 1.0f) << i;
    }
};

TEST_F(FireEffectTest, StartBuildsEveryFlameAtTheBaseAndSchedulesOneStep)
{
    FireEffect::Level().Start(BaseX, BaseY, BaseZ);
    EXPECT_EQ(TasksTagged(&FireEffect::Level()), 1);
    EXPECT_EQ(ObjectsChildren(), FireEffect::FlameCount);
    ASSERT_NE(FireEffect::Level().Material(), nullptr);
    EXPECT_EQ(FireEffect::Level().Material()->flags, 0x21004u);
    EXPECT_EQ(FireEffect::Level().Material()->blend_mode, 3);
    EXPECT_EQ(FireEffect::Level().Material()->colour_map, FireEffect::Level().Texture());
    EXPECT_EQ(VxMaterialFind("fire_mat"), FireEffect::Level().Material());
    EXPECT_EQ(VxMapFind("fire_tex"), FireEffect::Level().Texture());
    for (int i = 0; i < FireEffect::FlameCount; ++i) {
        vx_actor* flame = FireEffect::Level().Flame(i);
        ASSERT_NE(flame, nullptr);
        ASSERT_NE(flame->model, nullptr);
        ASSERT_NE(flame->material, nullptr);
        EXPECT_STREQ(flame->material->identifier, "fire");
        EXPECT_EQ(flame->material->flags, 0x1000u);
        EXPECT_STREQ(flame->identifier, "flame");
        EXPECT_EQ(flame->model->flags & 0x7FFF, 2);
        EXPECT_EQ(flame->parent, forum->objects);
        ExpectReborn(i);
    }
    EXPECT_NE(FireEffect::Level().Flame(0)->material, FireEffect::Level().Flame(1)->material);
}

// r1 and r2 the offsets in x and z, r3 and r4 their sides (below 0.5:
// the upper side); the generator is seeded with the time first, so the
// test replays the draws from that seed.
TEST_F(FireEffectTest, AFlamesPlaceFollowsTheDrawsInOrder)
{
    crt::srand(static_cast<unsigned>(crt::time()));
    double r[4];
    for (double& d : r)
        d = crt::rand() / 32767.0;
    FireEffect::Level().Start(BaseX, BaseY, BaseZ);
    const vx_vector3 p = Where(FireEffect::Level().Flame(0));
    EXPECT_FLOAT_EQ(p.v[0], static_cast<float>(r[2] < 0.5 ? BaseX + r[0] : BaseX - r[0]));
    EXPECT_FLOAT_EQ(p.v[2], static_cast<float>(r[3] < 0.5 ? BaseZ + r[1] : BaseZ - r[1]));
}

// A flame more than 6 above the base is always reborn, one below 4 never
// by its height: whatever the draws.
TEST_F(FireEffectTest, AFlameTooHighIsRebornAndALowOneLivesOn)
{
    FireEffect::Level().Start(BaseX, BaseY, BaseZ);
    struct Case {
        float height;
        bool reborn;
    };
    const Case cases[] = {{6.01f, true}, {7.5f, true}, {3.99f, false}, {0.5f, false}};
    for (const Case& c : cases)
        for (unsigned seed = 1; seed <= 12; ++seed) {
            FadeAllButTheLast();
            Set(LastFlame, c.height, FireEffect::FullRed);
            crt::srand(seed);
            Pass(FireEffect::StepMs);
            if (c.reborn) {
                ExpectReborn(LastFlame);
            } else {
                const vx_vector3 p = Where(FireEffect::Level().Flame(LastFlame));
                EXPECT_GE(p.v[1], BaseY + c.height) << seed;
                EXPECT_LE(p.v[1], BaseY + c.height + 0.2f + 1e-4f) << seed;
                EXPECT_GE(Colour(LastFlame), 240u << 16) << seed;
                EXPECT_EQ(Colour(LastFlame) & 0xFFFF, 0u) << seed;
                EXPECT_EQ(FireEffect::Level().Flame(LastFlame)->render_style, VX_RSTYLE_FACES) << seed;
            }
            for (int i = 0; i < LastFlame; ++i)
                ExpectReborn(i);
        }
}

// The last flame at red 11 loses 11 or more in a step (chosen draws): its
// red is 0 and it is hidden; at the next step it is reborn in full red.
TEST_F(FireEffectTest, AFlameFadedToNothingIsHiddenThenReborn)
{
    FireEffect::Level().Start(BaseX, BaseY, BaseZ);
    FadeAllButTheLast();
    Set(LastFlame, 1.0f, 11u << 16);
    int fade = 0;
    effecttest::SeedWhere([&] {
        for (int i = 0; i < RebornDraws + 1; ++i)
            crt::rand();
        fade = crt::rand() % 16;
        for (int i = 0; i < 4; ++i)
            crt::rand();
        return fade >= 11 && crt::rand() % 10 != 0;
    });
    Pass(FireEffect::StepMs);
    EXPECT_EQ(Colour(LastFlame), 0u);
    EXPECT_EQ(FireEffect::Level().Flame(LastFlame)->render_style, VX_RSTYLE_NONE);
    EXPECT_GT(Where(FireEffect::Level().Flame(LastFlame)).v[1], BaseY + 1.0f - 1e-4f);

    Pass(FireEffect::StepMs);
    ExpectReborn(LastFlame);
}

// The red loses exactly the draw's step, and the flame moves by the three
// draws after the turn's.
TEST_F(FireEffectTest, ALivingFlameFadesByTheDrawAndRises)
{
    FireEffect::Level().Start(BaseX, BaseY, BaseZ);
    FadeAllButTheLast();
    Set(LastFlame, 1.0f, 200u << 16);
    int fade = 0, turn = 0;
    double move[3] = {};
    effecttest::SeedWhere([&] {
        for (int i = 0; i < RebornDraws + 1; ++i)
            crt::rand();
        fade = crt::rand() % 16;
        turn = crt::rand() % 15;
        for (double& d : move)
            d = crt::rand() / 32767.0;
        return fade > 0 && turn > 0 && crt::rand() % 10 != 0;
    });
    Pass(FireEffect::StepMs);
    EXPECT_EQ(Colour(LastFlame), static_cast<vx_uint32>(200 - fade) << 16);
    const vx_vector3 p = Where(FireEffect::Level().Flame(LastFlame));
    EXPECT_FLOAT_EQ(p.v[0], static_cast<float>(BaseX + move[0] / 7));
    EXPECT_FLOAT_EQ(p.v[1], static_cast<float>(BaseY + 1.0 + move[1] / 5));
    EXPECT_FLOAT_EQ(p.v[2], static_cast<float>(BaseZ + move[2] / 7));
    // Turned about X then Z by the draw's whole degrees of 182 units.
    const double a = turn * 182 * 2.0 * 3.14159265358979323846 / 65536.0;
    EXPECT_NEAR(FireEffect::Level().Flame(LastFlame)->t.t.mat.m[0][0], std::cos(a), 1e-4);
    EXPECT_NEAR(FireEffect::Level().Flame(LastFlame)->t.t.mat.m[2][2], std::cos(a), 1e-4);
}

TEST_F(FireEffectTest, FlamesStepAtMostEverySixMilliseconds)
{
    FireEffect::Level().Start(BaseX, BaseY, BaseZ);
    Pass(FireEffect::StepMs);
    Set(LastFlame, 9.0f, FireEffect::FullRed);
    Pass(FireEffect::StepMs - 1);
    EXPECT_EQ(Where(FireEffect::Level().Flame(LastFlame)).v[1], BaseY + 9.0f);
    Pass(1);
    ExpectReborn(LastFlame);
}

TEST_F(FireEffectTest, WithoutItsMaterialTheFlamesStillBurn)
{
    std::filesystem::remove(Media("fire.brm"));
    FireEffect::Level().Start(BaseX, BaseY, BaseZ);
    EXPECT_EQ(FireEffect::Level().Material(), nullptr);
    EXPECT_EQ(FireEffect::Level().Texture(), nullptr);
    EXPECT_EQ(ObjectsChildren(), FireEffect::FlameCount);
    EXPECT_EQ(TasksTagged(&FireEffect::Level()), 1);
}

TEST_F(FireEffectTest, DestroyTakesEverythingDown)
{
    FireEffect::Level().Start(BaseX, BaseY, BaseZ);
    FireEffect::Level().Destroy();
    EXPECT_EQ(TasksTagged(&FireEffect::Level()), 0);
    EXPECT_EQ(ObjectsChildren(), 0);
    EXPECT_EQ(FireEffect::Level().Flame(0), nullptr);
    EXPECT_EQ(VxMaterialFind("fire_mat"), nullptr);
    EXPECT_EQ(VxMaterialFind("fire"), nullptr);
    EXPECT_EQ(VxMapFind("fire_tex"), nullptr);
    EXPECT_EQ(VxModelFind("flame"), nullptr);
    FireEffect::Level().Destroy();
    Pass(FireEffect::StepMs);
}

}  // namespace
