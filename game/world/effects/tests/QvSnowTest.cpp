// Snow: the flakes' files and their place round the player under the
// runtime's draws, the step's 6 ms gate, turn and fall, a stray flake
// coming back, and the teardown.
#include "game/world/effects/QvSnow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/objdb/VxObjRegistry.h"
#include "framework/math/KrVector.h"
#include "game/base/PlayerPlace.h"
#include "game/world/effects/tests/EffectMediaTestSupport.h"

namespace {

KrVector3& Hero()
{
    static KrVector3 hero;
    return hero;
}

class QvSnowTest : public effecttest::EffectMediaTest {
protected:
    void SetUp() override
    {
        EffectMediaTest::SetUp();
        Hero() = KrVector3(10.0f, 5.0f, -20.0f);
        PlayerPlace::Track(&Hero());
        WriteMaterial("snoflake.brm", "snow_mat");
        WriteTexture("snoflake.pct", "snow_tex");
        WriteModel("snoflake.brg", "flake");
    }
    void TearDown() override
    {
        QvSnow::Level().Destroy();
        PlayerPlace::Track(nullptr);
        crt::srand(1);
        EffectMediaTest::TearDown();
    }

    // A flake well within reach of the hero by the estimate the step
    // measures with (which may say more than the true distance).
    static vx_actor* NearFlake()
    {
        for (int i = 0; i < QvSnow::FlakeCount; ++i) {
            const vx_vector3 p = Where(QvSnow::Level().Flake(i));
            const KrVector3 away(p.v[0] - Hero().x, p.v[1] - Hero().y, p.v[2] - Hero().z);
            if (away.approxLength() < 40.0f) return QvSnow::Level().Flake(i);
        }
        return nullptr;
    }
    // Every flake within reach of the hero: x and z on either side, y above
    // (less what it has fallen since).
    static void ExpectAllNear(const KrVector3& hero, float fallen)
    {
        for (int i = 0; i < QvSnow::FlakeCount; ++i) {
            const vx_vector3 p = Where(QvSnow::Level().Flake(i));
            EXPECT_LE(std::fabs(p.v[0] - hero.x), QvSnow::Reach) << i;
            EXPECT_LE(std::fabs(p.v[2] - hero.z), QvSnow::Reach) << i;
            EXPECT_GE(p.v[1], hero.y - fallen - 1e-4f) << i;
            EXPECT_LE(p.v[1], hero.y + QvSnow::Reach - fallen + 1e-4f) << i;
        }
    }
};

TEST_F(QvSnowTest, InitBuildsEveryFlakeUnderObjectsAndSchedulesOneStep)
{
    QvSnow::Level().Init();
    EXPECT_EQ(TasksTagged(&QvSnow::Level()), 1);
    EXPECT_EQ(ObjectsChildren(), QvSnow::FlakeCount);
    ASSERT_NE(QvSnow::Level().Material(), nullptr);
    EXPECT_EQ(QvSnow::Level().Material()->flags, 0x1000u);
    EXPECT_EQ(QvSnow::Level().Material()->colour_map, QvSnow::Level().Texture());
    EXPECT_EQ(VxMaterialFind("snow_mat"), QvSnow::Level().Material());
    EXPECT_EQ(VxMapFind("snow_tex"), QvSnow::Level().Texture());
    for (int i = 0; i < QvSnow::FlakeCount; ++i) {
        vx_actor* flake = QvSnow::Level().Flake(i);
        ASSERT_NE(flake, nullptr);
        ASSERT_NE(flake->model, nullptr);
        EXPECT_STREQ(flake->identifier, "flake");
        EXPECT_EQ(flake->t.type, VX_TRANSFORM_MATRIX34);
        EXPECT_EQ(flake->model->flags & 0x7FFF, 2);
        EXPECT_EQ(flake->parent, forum->objects);
    }
    // Each flake has a model of its own.
    EXPECT_NE(QvSnow::Level().Flake(0)->model, QvSnow::Level().Flake(1)->model);
    ExpectAllNear(Hero(), 0.0f);
}

// The first flake's place from the first five draws: r1 to r3 the
// distances, r4 the side of x and r5 that of z (0.5 and up: the lower
// side).
TEST_F(QvSnowTest, AFlakesPlaceFollowsTheDrawsInOrder)
{
    struct Case {
        bool lowX, lowZ;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        double r[5] = {};
        effecttest::SeedWhere([&] {
            for (double& d : r)
                d = crt::rand() / 32767.0;
            return (r[3] >= 0.5) == c.lowX && (r[4] >= 0.5) == c.lowZ;
        });
        QvSnow::Level().Init();
        const vx_vector3 p = Where(QvSnow::Level().Flake(0));
        const KrVector3& h = Hero();
        EXPECT_FLOAT_EQ(p.v[0], static_cast<float>(c.lowX ? h.x - 50 * r[0] : h.x + 50 * r[0]));
        EXPECT_FLOAT_EQ(p.v[1], static_cast<float>(h.y + 50 * r[1]));
        EXPECT_FLOAT_EQ(p.v[2], static_cast<float>(c.lowZ ? h.z - 50 * r[2] : h.z + 50 * r[2]));
        // A pure translation.
        const vx_matrix34& m = QvSnow::Level().Flake(0)->t.t.mat;
        EXPECT_EQ(m.m[0][0], 1.0f);
        EXPECT_EQ(m.m[1][1], 1.0f);
        EXPECT_EQ(m.m[0][1], 0.0f);
        QvSnow::Level().Destroy();
    }
}

// After a step of its own a flake has turned 2 degrees about X, then about
// Z, and fallen 0.1; a step less than 6 ms after the last does nothing.
TEST_F(QvSnowTest, FlakesStepAtMostEverySixMillisecondsTurningAndFalling)
{
    QvSnow::Level().Init();
    Pass(QvSnow::StepMs);
    vx_actor* flake = NearFlake();
    ASSERT_NE(flake, nullptr);
    const vx_vector3 start = Where(flake);
    const vx_matrix34 before = flake->t.t.mat;

    Pass(QvSnow::StepMs - 1);
    EXPECT_EQ(std::memcmp(&flake->t.t.mat, &before, sizeof before), 0);
    Pass(1);
    const vx_vector3 after = Where(flake);
    EXPECT_FLOAT_EQ(after.v[0], start.v[0]);
    EXPECT_FLOAT_EQ(after.v[1], start.v[1] - 0.1f);
    EXPECT_FLOAT_EQ(after.v[2], start.v[2]);
    Pass(QvSnow::StepMs);
    EXPECT_FLOAT_EQ(Where(flake).v[1], start.v[1] - 0.2f);
}

TEST_F(QvSnowTest, OneStepTurnsANewFlakeAboutXThenZ)
{
    QvSnow::Level().Init();
    Pass(QvSnow::StepMs);
    const double a = 364 * 2.0 * 3.14159265358979323846 / 65536.0;
    const double c = std::cos(a), s = std::sin(a);
    // The identity turned about X (rows 1 and 2) and then about Z (rows 0
    // and 1).
    const double expected[3][3] = {{c, s * c, s * s}, {-s, c * c, c * s}, {0, -s, c}};
    const vx_matrix34& m = QvSnow::Level().Flake(0)->t.t.mat;
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(m.m[row][k], expected[row][k], 1e-4) << row << k;
}

// The player moves 200 units away: every flake now too far comes back
// round it, from above.
TEST_F(QvSnowTest, AFlakeThatStraysComesBackRoundThePlayer)
{
    QvSnow::Level().Init();
    Pass(QvSnow::StepMs);
    Hero() = KrVector3(210.0f, -40.0f, 300.0f);
    Pass(QvSnow::StepMs);
    ExpectAllNear(Hero(), 0.1f);
    // Within reach, a flake is left where it is.
    vx_actor* near = NearFlake();
    ASSERT_NE(near, nullptr);
    const vx_vector3 p = Where(near);
    Pass(QvSnow::StepMs);
    EXPECT_FLOAT_EQ(Where(near).v[0], p.v[0]);
    EXPECT_FLOAT_EQ(Where(near).v[1], p.v[1] - 0.1f);
}

TEST_F(QvSnowTest, WithoutItsMaterialOrTextureThereIsNoSnow)
{
    for (const char* file : {"snoflake.brm", "snoflake.pct"}) {
        std::filesystem::remove(Media(file));
        QvSnow::Level().Init();
        EXPECT_EQ(QvSnow::Level().Material(), nullptr) << file;
        EXPECT_EQ(QvSnow::Level().Flake(0), nullptr) << file;
        EXPECT_EQ(TasksTagged(&QvSnow::Level()), 0) << file;
        EXPECT_EQ(ObjectsChildren(), 0) << file;
        EXPECT_EQ(VxMaterialFind("snow_mat"), nullptr) << file;
        QvSnow::Level().Destroy();
        WriteMaterial("snoflake.brm", "snow_mat");
        WriteTexture("snoflake.pct", "snow_tex");
    }
}

TEST_F(QvSnowTest, AFlakeWithoutItsModelStaysInItsSlotAndTheRestFall)
{
    std::filesystem::remove(Media("snoflake.brg"));
    QvSnow::Level().Init();
    ASSERT_NE(QvSnow::Level().Flake(0), nullptr);
    EXPECT_EQ(QvSnow::Level().Flake(0)->model, nullptr);
    EXPECT_EQ(TasksTagged(&QvSnow::Level()), 1);
    Pass(QvSnow::StepMs);
}

TEST_F(QvSnowTest, DestroyTakesEverythingDown)
{
    QvSnow::Level().Init();
    QvSnow::Level().Destroy();
    EXPECT_EQ(TasksTagged(&QvSnow::Level()), 0);
    EXPECT_EQ(ObjectsChildren(), 0);
    EXPECT_EQ(QvSnow::Level().Material(), nullptr);
    EXPECT_EQ(QvSnow::Level().Flake(0), nullptr);
    EXPECT_EQ(VxMaterialFind("snow_mat"), nullptr);
    EXPECT_EQ(VxMapFind("snow_tex"), nullptr);
    EXPECT_EQ(VxModelFind("flake"), nullptr);
    // A second Destroy, and a step after it, do nothing.
    QvSnow::Level().Destroy();
    Pass(QvSnow::StepMs);
}

}  // namespace
