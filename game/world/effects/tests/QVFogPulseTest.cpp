// The fog pulse: its blend over the frames up to the peak and back, the
// values it applies (minimum, maximum, colour, in that order), the end
// frames that finish it, and the interpolation with and without a clamp.
#include "game/world/effects/QVFogPulse.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "game/world/effects/tests/SchedulablesTestSupport.h"

namespace {

using Log = std::vector<std::string>;

// What the pulse set, as "min N", "max N" and "colour 0xRRGGBB".
Log applied;

void RecordMin(int value) { applied.push_back("min " + std::to_string(value)); }
void RecordMax(int value) { applied.push_back("max " + std::to_string(value)); }
void RecordColour(std::uint32_t colour)
{
    char text[32];
    std::snprintf(text, sizeof text, "colour 0x%06x", static_cast<unsigned>(colour));
    applied.push_back(text);
}

class QVFogPulseTest : public schedtest::SchedulerFixture {
protected:
    void SetUp() override
    {
        SchedulerFixture::SetUp();
        applied.clear();
        const QVFogPulseTestServices recorder{&RecordMin, &RecordMax, &RecordColour};
        QVFogPulse::SetTestServices(&recorder);
    }
    void TearDown() override
    {
        QVFogPulse::SetTestServices(nullptr);
        SchedulerFixture::TearDown();
    }
};

// The fog maximum runs from 0 to 2^30, so that the value it is given is t
// times 2^30 exactly and shows every bit of t.
constexpr int kTBits = 1 << 30;

struct Step {
    float t;  // 0: the step finishes the pulse and applies nothing
    int fogMin;
    unsigned colour;
};

// Peak frame 10, end frame 20: t = n / 10 up to the peak, (20 - n) / 10
// after it, in single precision. The fog minimum runs from 0 to 1000, the
// colour from black to (255, 128, 300): blue is held at 255 from t = 0.9.
const Step kPeakTenEndTwenty[] = {
    {0.1f, 100, 0x190c1e}, {0.2f, 200, 0x33193c}, {0.3f, 300, 0x4c265a}, {0.4f, 400, 0x663378}, {0.5f, 500, 0x7f4096},
    {0.6f, 600, 0x994cb4}, {0.7f, 700, 0xb259d2}, {0.8f, 800, 0xcc66f0}, {0.9f, 900, 0xe573ff}, {1.0f, 1000, 0xff80ff},
    {0.9f, 900, 0xe573ff}, {0.8f, 800, 0xcc66f0}, {0.7f, 700, 0xb259d2}, {0.6f, 600, 0x994cb4}, {0.5f, 500, 0x7f4096},
    {0.4f, 400, 0x663378}, {0.3f, 300, 0x4c265a}, {0.2f, 200, 0x33193c}, {0.1f, 100, 0x190c1e}, {0.0f, 0, 0},
};

TEST_F(QVFogPulseTest, RisesToThePeakAndFallsBackOverTheFrames)
{
    QVFogPulse pulse(0, 0, 0, 255, 128, 300, 0, 1000, 0, kTBits, 10, 20, 1);
    int frame = 0;
    for (const Step& step : kPeakTenEndTwenty) {
        ++frame;
        applied.clear();
        const bool going = pulse.Execute();
        EXPECT_EQ(pulse.frame, frame);
        if (step.t == 0.0f) {
            EXPECT_FALSE(going) << "frame " << frame;
            EXPECT_TRUE(applied.empty()) << "frame " << frame;
            continue;
        }
        EXPECT_TRUE(going) << "frame " << frame;
        char colour[32];
        std::snprintf(colour, sizeof colour, "colour 0x%06x", step.colour);
        EXPECT_EQ(applied, (Log{"min " + std::to_string(step.fogMin),
                                "max " + std::to_string(static_cast<int>(std::ldexp(step.t, 30))), colour}))
            << "frame " << frame;
    }
    EXPECT_EQ(frame, 20);
}

// The fog distances are not clamped and may fall; the colours are held at
// 255; the colour is red << 16 | green << 8 | blue; every value truncates
// towards zero.
TEST_F(QVFogPulseTest, AppliesTheMinimumTheMaximumAndThenTheColour)
{
    QVFogPulse pulse(10, 20, 30, 250, 100, 255, 900, 300, 5000, 20000, 4, 8, 1);
    ASSERT_TRUE(pulse.Execute());  // t = 0.25
    EXPECT_EQ(applied, (Log{"min 750", "max 8750", "colour 0x462856"}));
    applied.clear();
    QVFogPulse bright(0, 0, 0, 600, 100, 256, 0, -7, 0, 7, 2, 3, 1);
    ASSERT_TRUE(bright.Execute());  // t = 0.5
    EXPECT_EQ(applied, (Log{"min -3", "max 3", "colour 0xff3280"}));
}

struct EndCase {
    int peakFrame;
    int endFrame;
    int stepsApplied;  // before the step that finishes it
};

class FogPulseEnd : public QVFogPulseTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(FogPulseEnd, FinishesWithoutApplyingAfterItsSteps)
{
    const EndCase& c = GetParam();
    QVFogPulse pulse(0, 0, 0, 255, 255, 255, 0, 100, 0, 100, c.peakFrame, c.endFrame, 1);
    int steps = 0;
    // Bounded, so that a pulse that never ends fails rather than hangs.
    while (steps < 100 && pulse.Execute())
        ++steps;
    EXPECT_EQ(steps, c.stepsApplied);
    EXPECT_EQ(applied.size(), static_cast<std::size_t>(3 * c.stepsApplied));
}

INSTANTIATE_TEST_SUITE_P(EndFrames, FogPulseEnd,
                         ::testing::Values(
                             // Down to the start again: the step that reaches the end applies
                             // nothing.
                             EndCase{10, 20, 19},
                             // An end of 0 finishes at once, whatever the peak; an end below 0
                             // counts as 0.
                             EndCase{10, 0, 0}, EndCase{0, 0, 0}, EndCase{10, -5, 0}, EndCase{0, -1, 0},
                             EndCase{-3, -1, 0},
                             // An end at or before the peak finishes the rise early: the end test
                             // comes before the blend.
                             EndCase{10, 10, 10}, EndCase{10, 4, 4},
                             // A peak at or below 0 starts on the fall.
                             EndCase{0, 5, 4}, EndCase{-5, 3, 2}));

// The peak frame of 0 starts on the fall at t = (end - frame) / end.
TEST_F(QVFogPulseTest, APeakOfZeroStartsOnTheFall)
{
    QVFogPulse pulse(0, 0, 0, 0, 0, 0, 0, 0, 0, kTBits, 0, 4, 1);
    for (float t : {0.75f, 0.5f, 0.25f}) {
        applied.clear();
        ASSERT_TRUE(pulse.Execute());
        ASSERT_EQ(applied.size(), 3u);
        EXPECT_EQ(applied[1], "max " + std::to_string(static_cast<int>(std::ldexp(t, 30))));
    }
    EXPECT_FALSE(pulse.Execute());
}

// Make takes the numbers in constructor order with the period last and
// lists the pulse, which then executes on every period-th pass.
TEST_F(QVFogPulseTest, MakeListsAPulseThatRunsEveryPeriodthPass)
{
    QVScheduler::Init();
    QVFogPulse::Make(0, 0, 0, 40, 80, 120, 10, 20, 30, 50, 2, 4, 3);
    EXPECT_EQ(QVScheduler::Count(), 1u);
    Pass();
    Pass();
    EXPECT_TRUE(applied.empty());
    Pass();
    EXPECT_EQ(applied, (Log{"min 15", "max 40", "colour 0x14283c"}));
    for (int pass = 4; pass <= 9; ++pass)
        Pass();
    EXPECT_EQ(applied, (Log{"min 15", "max 40", "colour 0x14283c", "min 20", "max 50", "colour 0x285078", "min 15",
                            "max 40", "colour 0x14283c"}));
    EXPECT_EQ(QVScheduler::Count(), 1u);
    for (int pass = 10; pass <= 12; ++pass)
        Pass();
    EXPECT_EQ(QVScheduler::Count(), 0u);
    EXPECT_EQ(applied.size(), 9u);
}

// A pulse made while no level is loaded is dropped and sets nothing.
TEST_F(QVFogPulseTest, MakeWithoutALevelDropsThePulse)
{
    QVFogPulse::Make(0, 0, 0, 40, 80, 120, 10, 20, 30, 50, 2, 4, 1);
    EXPECT_EQ(QVScheduler::Count(), 0u);
    Pass();
    EXPECT_TRUE(applied.empty());
}

// Without setters (none installed) a pulse still runs its course.
TEST_F(QVFogPulseTest, RunsWithoutSetters)
{
    QVFogPulse::SetTestServices(nullptr);
    QVFogPulse pulse(0, 0, 0, 255, 255, 255, 0, 100, 0, 100, 1, 2, 1);
    EXPECT_TRUE(pulse.Execute());
    EXPECT_FALSE(pulse.Execute());
}

struct InterpolateCase {
    int start;
    int peak;
    float t;
    int clamp;
    int expected;
};

class InterpolateClampedCases : public ::testing::TestWithParam<InterpolateCase> {};

TEST_P(InterpolateClampedCases, BlendsInSinglePrecision)
{
    const InterpolateCase& c = GetParam();
    EXPECT_EQ(InterpolateClamped(c.start, c.peak, c.t, c.clamp), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, InterpolateClampedCases,
    ::testing::Values(InterpolateCase{0, 255, 0.5f, 255, 127}, InterpolateCase{0, 300, 0.9f, 255, 255},
                      InterpolateCase{0, 300, 0.9f, 0, 270}, InterpolateCase{0, 255, 1.0f, 255, 255},
                      InterpolateCase{100, 0, 0.25f, 0, 75}, InterpolateCase{-10, 10, 0.25f, 0, -5},
                      InterpolateCase{0, -7, 0.5f, 0, -3}, InterpolateCase{0, -7, 0.5f, 255, -3},
                      // 16777217 is not a float: the start rounds to 2^24.
                      InterpolateCase{16777217, 16777217, 0.5f, 0, 16777216},
                      // Far-apart numbers saturate rather than overflow.
                      InterpolateCase{INT_MIN, INT_MAX, 1.0f, 0, INT_MAX},
                      InterpolateCase{INT_MAX, INT_MIN, 1.0f, 0, INT_MIN},
                      InterpolateCase{INT_MAX, INT_MAX, 0.5f, 0, INT_MAX}));

}  // namespace

// Left to itself a pulse sets the fog of every registered material
// through the colour tables.
TEST(QVFogPulseGame, ChangesTheFogOfEveryRegisteredMaterial)
{
    ASSERT_EQ(VxFwBegin(), VX_OK);
    ASSERT_EQ(VxObjDbBegin(), VX_OK);
    vx_material* material = VxMaterialAllocate("fogged");
    ASSERT_NE(material, nullptr);
    ASSERT_NE(VxMaterialAdd(material), nullptr);
    QVFogPulse pulse(10, 20, 30, 250, 100, 255, 900, 300, 5000, 20000, 4, 8, 1);
    ASSERT_TRUE(pulse.Execute());  // t = 0.25
    EXPECT_EQ(material->fog_min, 750.0f);
    EXPECT_EQ(material->fog_max, 8750.0f);
    EXPECT_EQ(material->fog_colour, 0x462856u);
    VxMaterialRemove(material);
    VxMaterialFree(material);
    VxObjDbEnd();
    VxFwEnd();
}
