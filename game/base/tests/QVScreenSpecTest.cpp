/*
 * Checks QVScreenSpec's conversions between screen fractions and pixels, which it takes from the
 * width and height of the pixelmap it was built with. The first test runs each conversion and each
 * coordinate selector over several screen sizes. The second shows what a spec without a pixelmap
 * answers: zeros where a size would be divided by, rather than a division by zero.
 * FractionsToPixels multiplies by the size and PixelsToFraction divides by it, so each undoes the
 * other.
 */
#include "game/base/QVScreenSpec.h"

#include <gtest/gtest.h>

#include "engine/tests/VxTestSupport.h"

namespace {

struct ScreenSize {
    int width, height;
};

class QVScreenSpecTest : public VxPixelmaps {};

TEST_F(QVScreenSpecTest, FractionsAndPixelsConvertBothWaysForEachScreenSize)
{
    // The list includes a small 64 by 48 map; at 640 by 480, for example, the pair (0.25, 0.75)
    // becomes (160, 360) pixels.
    const ScreenSize sizes[] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1600, 1200}, {64, 48}};
    for (const ScreenSize& s : sizes) {
        vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_RGB_565, s.width, s.height, nullptr, 0);
        ASSERT_NE(pm, nullptr);
        pm->origin_x = static_cast<vx_int16>(s.width / 2);  // the origin plays no part
        const QVScreenSpec spec(pm);
        EXPECT_EQ(spec.GetWidth(), s.width);
        EXPECT_EQ(spec.GetHeight(), s.height);

        float x = 0.25f, y = 0.75f;
        spec.FractionsToPixels(x, y);
        EXPECT_FLOAT_EQ(x, 0.25f * s.width) << s.width;
        EXPECT_FLOAT_EQ(y, 0.75f * s.height) << s.height;
        EXPECT_FLOAT_EQ(spec.PixelsToFractionX(x), 0.25f);
        EXPECT_FLOAT_EQ(spec.PixelsToFractionY(y), 0.75f);
        // A pixel count equal to the full width maps to exactly 1, and a single pixel to 1/width,
        // e.g. 1/320 at the narrowest standard size.
        EXPECT_FLOAT_EQ(spec.PixelsToFractionX(static_cast<float>(s.width)), 1.0f);
        EXPECT_FLOAT_EQ(spec.PixelsToFractionY(0.0f), 0.0f);
        EXPECT_FLOAT_EQ(spec.PixelsToFractionX(1.0f), 1.0f / static_cast<float>(s.width));

        struct Selector {
            std::uint32_t selector;
            float fraction, pixels;
        };
        const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
        // As fractions, left and top are 0 while right, bottom, width and height are 1; with the
        // pixels bit set, the last four become the pixel width or height. Selectors 6 and 7 answer
        // 0 either way.
        const Selector selectors[] = {{QV_COORD_LEFT, 0, 0},
                                      {QV_COORD_TOP, 0, 0},
                                      {QV_COORD_RIGHT, 1, w},
                                      {QV_COORD_BOTTOM, 1, h},
                                      {QV_COORD_WIDTH, 1, w},
                                      {QV_COORD_HEIGHT, 1, h},
                                      {6, 0, 0},
                                      {7, 0, 0}};
        for (const Selector& c : selectors) {
            EXPECT_FLOAT_EQ(spec.GetCoordinate(c.selector), c.fraction) << c.selector;
            EXPECT_FLOAT_EQ(spec.GetCoordinate(c.selector | QV_COORD_PIXELS), c.pixels) << c.selector;
            // Bits above the pixel bit do not change the answer.
            EXPECT_FLOAT_EQ(spec.GetCoordinate(c.selector | 16u), c.fraction) << c.selector;
        }
        VxPixelmapFree(pm);
    }
}

TEST(QVScreenSpecEmpty, WithoutAPixelmapSizesAndFractionsAreZeroAndPairsStay)
{
    const QVScreenSpec spec;
    EXPECT_EQ(spec.GetWidth(), 0);
    EXPECT_EQ(spec.GetHeight(), 0);
    EXPECT_FLOAT_EQ(spec.PixelsToFractionX(100.0f), 0.0f);
    EXPECT_FLOAT_EQ(spec.PixelsToFractionY(-3.0f), 0.0f);
    // With no size, the pair is left as it was rather than zeroed, while a fraction query still
    // reports a width of 1 and a pixel query reports 0.
    float x = 0.3f, y = 0.6f;
    spec.FractionsToPixels(x, y);
    EXPECT_FLOAT_EQ(x, 0.3f);
    EXPECT_FLOAT_EQ(y, 0.6f);
    EXPECT_FLOAT_EQ(spec.GetCoordinate(QV_COORD_WIDTH), 1.0f);
    EXPECT_FLOAT_EQ(spec.GetCoordinate(QV_COORD_WIDTH | QV_COORD_PIXELS), 0.0f);
    // The global one starts without a pixelmap.
    EXPECT_EQ(processScreenSpec.GetPixelMap(), nullptr);
}

}  // namespace
