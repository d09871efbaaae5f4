/*
 * Tests the generic pixelmap clipping helpers and the generic line drawer. For clipping, pixelmaps
 * are allocated without pixels, with origins set where a case needs them. Table-driven suites
 * check each helper's return value and, when it is non-zero, the clipped rectangle, point or line
 * ends. Case names are built from the coordinates with CaseNumber. The last test draws one line
 * with the memory line routine and one through the generic path and requires the same pixels.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/pixelmap/VxMemPixelmap.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/pixelmap/VxPixelmapGeneric.h"
#include "engine/tests/VxTestSupport.h"

namespace {

// ---- clipping ----

// A point and a rectangle as parts of case names: "3_minus4" and
// "3_minus4_size_5x6".
std::string PointName(const vx_point& p) { return CaseNumber(p.x) + "_" + CaseNumber(p.y); }

std::string RectangleName(const vx_rectangle& r)
{
    return PointName({r.x, r.y}) + "_size_" + CaseNumber(r.w) + "x" + CaseNumber(r.h);
}

// One case: input rectangle, pixelmap origin, expected return and, when that is non-zero, expected
// rectangle.
struct RectClipCase {
    vx_rectangle in;
    vx_int16 ox, oy;
    int result;
    vx_rectangle out;
};
class VxPixelmapRectClip : public VxPixelmaps, public ::testing::WithParamInterface<RectClipCase> {};

TEST_P(VxPixelmapRectClip, CutsToTheTenByTenPixelmap)
{
    const RectClipCase& c = GetParam();
    // Clipping reads only size and origin, so no pixel memory is allocated.
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 10, 10, nullptr, VX_PMAF_NO_PIXELS);
    pm->origin_x = c.ox;
    pm->origin_y = c.oy;
    // Filled with -99 so a field the clip forgets to write fails the comparison.
    vx_rectangle out = {-99, -99, -99, -99};
    ASSERT_EQ(PixelmapRectangleClip(&out, &c.in, pm), c.result);
    if (c.result) {
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
        EXPECT_EQ(out.w, c.out.w);
        EXPECT_EQ(out.h, c.out.h);
    }
}

// Input is relative to the origin and output is in pixel coordinates: with origin (5, 5), {0, 0,
// 2, 2} becomes {5, 5, 2, 2}, and {-5, -5, 2, 2} lands at {0, 0}. Near the int limits, x
// 2147483600 with width 100 is rejected. X -2147483600 with width 2147483647 ends at 47 and cuts
// to {0, 0, 10, 1}. Zero and negative widths give 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, VxPixelmapRectClip,
    ::testing::Values(RectClipCase{{-2, -2, 4, 4}, 0, 0, 1, {0, 0, 2, 2}}, RectClipCase{{10, 0, 1, 1}, 0, 0, 0, {}},
                      RectClipCase{{0, 10, 1, 1}, 0, 0, 0, {}}, RectClipCase{{-4, 0, 4, 1}, 0, 0, 0, {}},
                      RectClipCase{{8, 8, 5, 5}, 0, 0, 1, {8, 8, 2, 2}},
                      RectClipCase{{-5, -5, 30, 30}, 0, 0, 1, {0, 0, 10, 10}}, RectClipCase{{2, 2, 0, 3}, 0, 0, 0, {}},
                      RectClipCase{{2, 2, -3, 3}, 0, 0, 0, {}}, RectClipCase{{0, 0, 2, 2}, 5, 5, 1, {5, 5, 2, 2}},
                      RectClipCase{{-5, -5, 2, 2}, 5, 5, 1, {0, 0, 2, 2}}, RectClipCase{{5, 0, 1, 1}, 5, 0, 0, {}},
                      RectClipCase{{2147483600, 0, 100, 1}, 0, 0, 0, {}},
                      RectClipCase{{-2147483600, 0, 2147483647, 1}, 0, 0, 1, {0, 0, 10, 1}}),
    [](const ::testing::TestParamInfo<RectClipCase>& info) {
        const RectClipCase& c = info.param;
        std::string name = RectangleName(c.in);
        // The origin joins the name only when it is not zero.
        if (c.ox || c.oy) name += "_origin_" + PointName({c.ox, c.oy});
        return name;
    });

TEST_F(VxPixelmaps, PointClip)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 10, 10, nullptr, VX_PMAF_NO_PIXELS);
    vx_point out;
    const vx_point edge = {10, 0}, zero = {0, 0}, last = {9, 9};
    // (10, 0) lies one past the last column; (9, 9) is the last pixel.
    EXPECT_EQ(PixelmapPointClip(&out, &edge, pm), 0);
    EXPECT_EQ(PixelmapPointClip(&out, &last, pm), 2);
    pm->origin_x = 5;
    pm->origin_y = 5;
    // With origin (5, 5) the point (0, 0) maps to pixel (5, 5), and (10, 0) maps to (15, 5),
    // outside.
    ASSERT_EQ(PixelmapPointClip(&out, &zero, pm), 2);
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(out.y, 5);
    EXPECT_EQ(PixelmapPointClip(&out, &edge, pm), 0);
}

// Source rectangle and destination point, expected return, and clipped source rectangle and
// destination point.
struct TwoClipCase {
    vx_rectangle src;
    vx_point dst;
    int result;
    vx_rectangle out_src;
    vx_point out_dst;
};
class VxPixelmapTwoClip : public VxPixelmaps, public ::testing::WithParamInterface<TwoClipCase> {};

// A 6 x 4 source copied into a 10 x 10 destination.
TEST_P(VxPixelmapTwoClip, CutsToBothPixelmaps)
{
    const TwoClipCase& c = GetParam();
    vx_pixelmap* dst = VxPixelmapAllocate(VX_PMT_INDEX_8, 10, 10, nullptr, VX_PMAF_NO_PIXELS);
    vx_pixelmap* src = VxPixelmapAllocate(VX_PMT_INDEX_8, 6, 4, nullptr, VX_PMAF_NO_PIXELS);
    vx_rectangle r;
    vx_point p;
    ASSERT_EQ(PixelmapRectangleClipTwo(&r, &p, &c.src, &c.dst, dst, src), c.result);
    if (c.result) {
        EXPECT_EQ(r.x, c.out_src.x);
        EXPECT_EQ(r.y, c.out_src.y);
        EXPECT_EQ(r.w, c.out_src.w);
        EXPECT_EQ(r.h, c.out_src.h);
        EXPECT_EQ(p.x, c.out_dst.x);
        EXPECT_EQ(p.y, c.out_dst.y);
    }
}

// Drawing at (-2, -1) skips 2 columns and 1 row of the source, giving {2, 1, 4, 3} at (0, 0); at
// (7, 8) only 3 × 2 fits. A source starting at x -3 drops 3 columns and moves the destination
// right by 3. With source x -4 and destination x -2, 4 columns are dropped, the destination
// becomes 2 and 2 columns remain.
INSTANTIATE_TEST_SUITE_P(Cases, VxPixelmapTwoClip,
                         ::testing::Values(TwoClipCase{{0, 0, 6, 4}, {2, 3}, 1, {0, 0, 6, 4}, {2, 3}},
                                           TwoClipCase{{0, 0, 6, 4}, {-2, -1}, 1, {2, 1, 4, 3}, {0, 0}},
                                           TwoClipCase{{0, 0, 6, 4}, {7, 8}, 1, {0, 0, 3, 2}, {7, 8}},
                                           TwoClipCase{{-3, 0, 6, 4}, {0, 0}, 1, {0, 0, 3, 4}, {3, 0}},
                                           TwoClipCase{{2, 1, 20, 20}, {0, 0}, 1, {2, 1, 4, 3}, {0, 0}},
                                           TwoClipCase{{0, 0, 6, 4}, {10, 0}, 0, {}, {}},
                                           TwoClipCase{{6, 0, 1, 1}, {0, 0}, 0, {}, {}},
                                           TwoClipCase{{0, 0, 6, 4}, {-6, 0}, 0, {}, {}},
                                           TwoClipCase{{-6, 0, 6, 4}, {0, 0}, 0, {}, {}},
                                           TwoClipCase{{-4, 0, 6, 4}, {-2, 0}, 1, {0, 0, 2, 4}, {2, 0}}),
                         [](const ::testing::TestParamInfo<TwoClipCase>& info) {
                             return RectangleName(info.param.src) + "_to_" + PointName(info.param.dst);
                         });

struct LineClipCase {
    vx_point a, b;
    int visible;
    vx_point out_a, out_b;
};
class VxPixelmapLineClip : public VxPixelmaps, public ::testing::WithParamInterface<LineClipCase> {};

TEST_P(VxPixelmapLineClip, MovesEndsOntoTheBoundary)
{
    const LineClipCase& c = GetParam();
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 10, 10, nullptr, VX_PMAF_NO_PIXELS);
    vx_point a, b;
    const int r = PixelmapLineClip(&a, &b, &c.a, &c.b, pm);
    // Only visibility is compared, since the test does not fix which non-zero value is returned.
    ASSERT_EQ(r != 0, c.visible != 0);
    if (r) {
        EXPECT_EQ(a.x, c.out_a.x);
        EXPECT_EQ(a.y, c.out_a.y);
        EXPECT_EQ(b.x, c.out_b.x);
        EXPECT_EQ(b.y, c.out_b.y);
    }
}

// Reversed input ends give the same result. The corner case lies on x + y = -2, so it passes the
// (0, 0) corner without entering the pixelmap.
INSTANTIATE_TEST_SUITE_P(Cases, VxPixelmapLineClip,
                         ::testing::Values(LineClipCase{{-5, 5}, {15, 5}, 1, {0, 5}, {9, 5}},
                                           LineClipCase{{15, 5}, {-5, 5}, 1, {0, 5}, {9, 5}},  // ordered by x
                                           LineClipCase{{3, -4}, {3, 20}, 1, {3, 0}, {3, 9}},
                                           LineClipCase{{-10, -10}, {20, 20}, 1, {0, 0}, {9, 9}},
                                           LineClipCase{{2, 2}, {7, 4}, 1, {2, 2}, {7, 4}},
                                           LineClipCase{{-5, 0}, {-1, 9}, 0, {}, {}},
                                           LineClipCase{{0, 10}, {9, 12}, 0, {}, {}},
                                           LineClipCase{{-8, 6}, {6, -8}, 0, {}, {}},  // misses the corner
                                           LineClipCase{{12, 0}, {20, 9}, 0, {}, {}}),
                         [](const ::testing::TestParamInfo<LineClipCase>& info) {
                             return PointName(info.param.a) + "_to_" + PointName(info.param.b);
                         });

TEST_F(VxPixelmaps, CopyBitsClipCutsThePatternAndItsPoint)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 10, 10, nullptr, VX_PMAF_NO_PIXELS);
    vx_rectangle r;
    vx_point p;
    const vx_rectangle bits = {0, 0, 7, 9};
    const vx_point left = {-3, 2}, below = {5, 8}, away = {10, 0};
    // The 7 × 9 pattern at (-3, 2) loses 3 columns and keeps 4, and 10 - 2 = 8 rows fit.
    ASSERT_EQ(PixelmapCopyBitsClip(&r, &p, &bits, &left, pm), 1);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.w, 4);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(r.h, 8);
    // At (5, 8) only 10 - 5 = 5 columns and 10 - 8 = 2 rows fit.
    ASSERT_EQ(PixelmapCopyBitsClip(&r, &p, &bits, &below, pm), 1);
    EXPECT_EQ(r.w, 5);
    EXPECT_EQ(r.h, 2);
    EXPECT_EQ(PixelmapCopyBitsClip(&r, &p, &bits, &away, pm), 0);
}

TEST_F(VxPixelmaps, GenericLineThroughPixelSetMatchesTheMemoryLine)
{
    vx_pixelmap* a = VxPixelmapAllocate(VX_PMT_RGB_565, 9, 9, nullptr, 0);
    vx_pixelmap* b = VxPixelmapAllocate(VX_PMT_RGB_565, 9, 9, nullptr, 0);
    // Both pixelmaps get the same origin, so both lines are shifted alike.
    a->origin_x = b->origin_x = 1;
    const vx_point s = {-4, -3}, e = {12, 7};
    // With origin 1 the line runs from (-3, -3) to (13, 7) in pixels, outside on both sides, so
    // both routines must clip before drawing.
    ASSERT_EQ(_M_vx_device_pixelmap_mem_line(a, &s, &e, 0x7777), VX_OK);
    ASSERT_EQ(_M_vx_device_pixelmap_gen_line(b, &s, &e, 0x7777), VX_OK);
    EXPECT_EQ(Pixels(a), Pixels(b));
    EXPECT_NE(Picture(a).find('#'), std::string::npos);
}

}  // namespace
