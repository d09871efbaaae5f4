// The sky: the backdrop it asks for, its material's scale and flag, the
// scrolling by the player's mouse movement, and Stop.
#include "game/world/effects/QVSky.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/VxEngine.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"

namespace {

struct Seen {
    std::string request;
    vx_material* material = nullptr;
    bool backdrop = false;
    std::int32_t dx = 0, dy = 0;
} seen;

int ticketWord = 0;

class QVSkyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sched_.createStandardPhases();
        title_.scheduler = &sched_;
        theTitle = &title_;
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        seen = Seen{};
        seen.material = VxMaterialAllocate("floating screen material");
        static const QVSkyServices services{[](std::uint32_t type, const char* file, std::int32_t l, std::int32_t t,
                                               std::int32_t r, std::int32_t b) -> void* {
                                                seen.request = std::to_string(type) + " " + file + " " +
                                                               std::to_string(l) + " " + std::to_string(t) + " " +
                                                               std::to_string(r) + " " + std::to_string(b);
                                                return &ticketWord;
                                            },
                                            [](void* ticket) -> vx_material* {
                                                seen.backdrop = ticket == &ticketWord;
                                                return seen.material;
                                            },
                                            [](std::int32_t& dx, std::int32_t& dy) {
                                                dx = seen.dx;
                                                dy = seen.dy;
                                                return true;
                                            }};
        QVSky::SetServices(&services);
    }
    void TearDown() override
    {
        Sky.Stop();
        QVSky::SetServices(nullptr);
        VxMaterialFree(seen.material);
        VxObjDbEnd();
        VxFwEnd();
        theTitle = nullptr;
        krTheActorPhase = krTheCollisionPhase = krTheCameraPhase = nullptr;
        krTheAnchorPhase = krThePresentationPhase = krTheEndFramePhase = nullptr;
    }
    int Tasks() const
    {
        int n = 0;
        for (KrSchedItem* item = krTheActorPhase->next; item != nullptr; item = item->next)
            if (item->tag == &Sky) ++n;
        return n;
    }
    void Pass() { sched_.runPhase(krTheActorPhase); }
    static float U() { return seen.material->map_transform.m[2][0]; }
    static float V() { return seen.material->map_transform.m[2][1]; }

    KrSched sched_{6, 16};
    KrTitleEnv title_{};
};

TEST_F(QVSkyTest, InitMakesAHalfScaleBackdropOverTheScreenAndSchedulesTheScroll)
{
    seen.material->flags = 0x800800;
    Sky.Init();
    EXPECT_EQ(seen.request, "4 power.pix 0 0 640 480");
    EXPECT_TRUE(seen.backdrop);
    EXPECT_EQ(Sky.Ticket(), &ticketWord);
    EXPECT_EQ(Sky.Material(), seen.material);
    EXPECT_EQ(seen.material->flags, 0x820800u);
    const vx_matrix23& m = seen.material->map_transform;
    EXPECT_FLOAT_EQ(m.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(m.m[1][1], 0.5f);
    EXPECT_EQ(Tasks(), 1);
}

// Each pass: u from 1 (when not above 0) plus dx / 200, v minus dy / 200.
TEST_F(QVSkyTest, ThePlayersMouseMovementScrollsTheSky)
{
    Sky.Init();
    struct Case {
        std::int32_t dx, dy;
        float u, v;
    };
    const Case cases[] = {
        {20, -40, 1.1f, 1.2f},  {0, 0, 1.1f, 1.2f},      {-40, 20, 0.9f, 1.1f},
        {-400, 0, -1.1f, 1.1f}, {100, 500, 1.5f, -1.4f},  // u started again from 1; so does v next
        {0, 0, 1.5f, 1.0f},
    };
    for (const Case& c : cases) {
        seen.dx = c.dx;
        seen.dy = c.dy;
        Pass();
        EXPECT_NEAR(U(), c.u, 1e-5) << c.dx << " " << c.dy;
        EXPECT_NEAR(V(), c.v, 1e-5) << c.dx << " " << c.dy;
    }
}

TEST_F(QVSkyTest, StopEndsTheScrollAndLeavesTheBackdrop)
{
    Sky.Init();
    Sky.Stop();
    EXPECT_EQ(Tasks(), 0);
    EXPECT_EQ(Sky.Material(), seen.material);
    seen.dx = 50;
    Pass();
    EXPECT_EQ(U(), 0.0f);
}

TEST_F(QVSkyTest, WithoutABackdropThereIsNoSky)
{
    static const QVSkyServices none{};
    QVSky::SetServices(&none);
    Sky.Init();
    EXPECT_EQ(Sky.Material(), nullptr);
    EXPECT_EQ(Tasks(), 0);
}

}  // namespace
