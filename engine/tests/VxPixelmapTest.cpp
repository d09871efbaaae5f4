/*
 * Tests for the pixelmap library and its memory device, run inside the VxPixelmaps fixture, which
 * has the module begun already. Each test allocates pixelmaps with VxPixelmapAllocate and calls
 * the public VxPixelmap* wrappers or the slots of the dispatch table the pixelmap carries. It then
 * checks the results through pixel queries and the Pixels and Picture helpers. Pixels gives the
 * values in row order, top row first. Picture draws each row as a line, with '#' for a non-zero
 * pixel and '.' for zero. Together the tests pin row sizes, clipping, copy rules, fonts, and the
 * order of module begin and end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/core/VxScratch.h"
#include "engine/device/VxDevice.h"
#include "engine/device/VxImage.h"
#include "engine/pixelmap/VxFont.h"
#include "engine/pixelmap/VxMemPixelmap.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/tests/VxTestSupport.h"
#include "engine/token/VxToken.h"

namespace {

// ---- allocation ----

TEST_F(VxPixelmaps, AllocatePadsRowsToTheTypeAlignment)
{
    // Ten 8-bit pixels pad to a 12-byte row. The pixel block starts on a 32-byte boundary, and the
    // memory device's table is attached.
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 10, 4, nullptr, 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->row_bytes, 12);
    EXPECT_EQ(pm->flags, 0x6);
    EXPECT_EQ(pm->width, 10);
    EXPECT_EQ(pm->height, 4);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pm->pixels) % 32, 0u);
    EXPECT_EQ(pm->dispatch, VxMemPixelmapDispatch());

    // Bottom-up keeps the same row size but makes row_bytes negative. pixels still points at row
    // 0, which is the last row in memory.
    vx_pixelmap* up = VxPixelmapAllocate(VX_PMT_INDEX_8, 10, 4, nullptr, VX_PMAF_BOTTOM_UP);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->row_bytes, -12);
    // Row 3 is the first row in memory, 36 bytes before row 0.
    void* row3 = nullptr;
    const vx_point p = {0, 3};
    ASSERT_EQ(up->dispatch->pixelAddressQuery(up, &row3, nullptr, &p), VX_OK);
    // Three rows of 12 bytes put row 3 exactly 36 bytes below pixels. The block's alignment then
    // shows up at that lowest address.
    EXPECT_EQ(static_cast<vx_uint8*>(row3) + 36, up->pixels);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(row3) % 32, 0u);

    // Five 3-byte pixels would need 15 bytes, but this type pads the row to 24.
    vx_pixelmap* rgb = VxPixelmapAllocate(VX_PMT_RGB_888, 5, 1, nullptr, 0);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->row_bytes, 24);

    // NO_PIXELS still works out the 16-byte row for eight 2-byte pixels, but leaves pixels null.
    vx_pixelmap* none = VxPixelmapAllocate(VX_PMT_RGB_565, 8, 8, nullptr, VX_PMAF_NO_PIXELS);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->pixels, nullptr);
    EXPECT_EQ(none->row_bytes, 16);
}

// A pixel type as part of a case name.
std::string PixelTypeName(vx_uint8 type)
{
    // Unknown types fall through to a numbered name, so every instantiated case still gets a
    // distinct test name.
    switch (type) {
    case VX_PMT_INDEX_1: return "INDEX_1";
    case VX_PMT_INDEX_8: return "INDEX_8";
    case VX_PMT_RGB_565: return "RGB_565";
    case VX_PMT_RGB_888: return "RGB_888";
    case VX_PMT_RGBX_888: return "RGBX_888";
    case VX_PMT_DEPTH_16: return "DEPTH_16";
    default: return "type_" + std::to_string(type);
    }
}

// Sizes that the record's 16-bit width, height and row cannot hold are
// refused rather than allocated short.
struct SizeCase {
    // fits is the expected answer: true means a record must come back, false means null.
    vx_uint8 type;
    vx_int32 width, height;
    bool fits;
};
class VxPixelmapSizes : public VxPixelmaps, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(VxPixelmapSizes, RefusesWhatTheRecordCannotHold)
{
    const SizeCase& c = GetParam();
    // NO_PIXELS keeps the large passing cases from allocating any real memory; only the size
    // checks run.
    vx_pixelmap* pm = VxPixelmapAllocate(c.type, c.width, c.height, nullptr, VX_PMAF_NO_PIXELS);
    EXPECT_EQ(pm != nullptr, c.fits);
    if (pm) {
        EXPECT_EQ(pm->width, c.width);
        EXPECT_EQ(pm->height, c.height);
        // The row may be padded, but never shorter than width times bits per pixel in bytes.
        EXPECT_GE(pm->row_bytes, c.width * VxPixelmapTypeInfo(c.type)->bits / 8);
    }
}

// Byte rows stop between 32764 and 32768: 16382 two-byte pixels make 32764 bytes and pass. 8192
// four-byte pixels make 32768 and fail. Width and height stop between 65535 and 65536 even when
// the row is small: 65535 one-bit pixels need only about 8 KB. Negative sizes and a type equal to
// the count are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, VxPixelmapSizes,
    ::testing::Values(SizeCase{VX_PMT_INDEX_8, 32764, 1, true},
                      SizeCase{VX_PMT_INDEX_8, 32765, 1, false},  // rounds to 32768
                      SizeCase{VX_PMT_RGB_565, 16382, 2, true},
                      SizeCase{VX_PMT_RGB_565, 16383, 2, false},  // rounds to 16384
                      SizeCase{VX_PMT_RGBX_888, 8191, 1, true}, SizeCase{VX_PMT_RGBX_888, 8192, 1, false},
                      SizeCase{VX_PMT_INDEX_1, 65535, 1, true}, SizeCase{VX_PMT_INDEX_1, 65536, 1, false},
                      SizeCase{VX_PMT_INDEX_8, 16, 65535, true}, SizeCase{VX_PMT_INDEX_8, 16, 65536, false},
                      SizeCase{VX_PMT_INDEX_8, -1, 4, false}, SizeCase{VX_PMT_INDEX_8, 4, -1, false},
                      SizeCase{VX_PMT_COUNT, 4, 4, false}),
    [](const ::testing::TestParamInfo<SizeCase>& info) {
        const SizeCase& c = info.param;
        // The name is built from type and size, so every case must differ in at least one of them.
        return PixelTypeName(c.type) + "_" + CaseNumber(c.width) + "x" + CaseNumber(c.height);
    });

TEST_F(VxPixelmaps, ResizeRefusesAnOversizedRowAndKeepsBottomUp)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_RGB_565, 4, 4, nullptr, VX_PMAF_BOTTOM_UP);
    ASSERT_NE(pm, nullptr);
    // 20000 two-byte pixels need 40000 bytes, more than a row can hold. The resize returns null
    // and leaves the record as it was.
    EXPECT_EQ(VxPixelmapResize(pm, 20000, 4), nullptr);
    EXPECT_EQ(pm->width, 4);
    EXPECT_EQ(pm->row_bytes, -8);
    ASSERT_EQ(VxPixelmapResize(pm, 6, 3), pm);
    EXPECT_EQ(pm->width, 6);
    EXPECT_EQ(pm->height, 3);
    // Six 2-byte pixels make 12 bytes, and the negative sign from BOTTOM_UP carries through the
    // resize.
    EXPECT_EQ(pm->row_bytes, -12);
    EXPECT_EQ(VxPixelmapFill(pm, 0xBEEF), VX_OK);
    // (5,2) is the far corner of the new 6x3 size, so the fill covered the whole resized area.
    EXPECT_EQ(VxPixelmapPixelQuery(pm, 5, 2), 0xBEEFu);
}

TEST_F(VxPixelmaps, ResizedSubPixelmapGetsPixelsOfItsOwn)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 10, 10, nullptr, 0);
    vx_pixelmap* sub = nullptr;
    // The 4x4 area at (6,6) reaches the parent's last row and column. An 8x8 size cannot fit
    // inside the 10x10 parent from there.
    const vx_rectangle r = {6, 6, 4, 4};
    ASSERT_EQ(pm->dispatch->allocateSub(pm, &sub, &r), VX_OK);
    // The resize gives the sub-pixelmap its own block and resets base_x and base_y to 0, so it no
    // longer points into the parent.
    ASSERT_EQ(VxPixelmapResize(sub, 8, 8), sub);
    EXPECT_EQ(sub->base_x, 0);
    EXPECT_EQ(sub->base_y, 0);
    // Fills all of its new 8 x 8 pixels, none of the parent's.
    EXPECT_EQ(VxPixelmapFill(sub, 9), VX_OK);
    EXPECT_EQ(VxPixelmapPixelQuery(sub, 7, 7), 9u);
    // (9,9) lay inside the old sub area. It stays 0, which shows the fill went to the new block
    // and not the parent.
    EXPECT_EQ(VxPixelmapPixelQuery(pm, 9, 9), 0u);
}

TEST_F(VxPixelmaps, CallerPixelsAreUsedAndNotFreed)
{
    // Sixteen 8-bit pixels already make a 16-byte row with no padding, so the buffer is exactly
    // two rows.
    alignas(4) vx_uint8 buffer[16 * 2] = {};
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 16, 2, buffer, 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->pixels, buffer);
    EXPECT_EQ(VxPixelmapPixelSet(pm, 3, 1, 0x7F), VX_OK);
    // Pixel (3,1) is row 1 at 16 bytes plus 3, written straight into the caller's array.
    EXPECT_EQ(buffer[16 + 3], 0x7F);
    EXPECT_EQ(VxPixelmapFree(pm), VX_OK);
    // Freeing leaves the caller's bytes in place; the value written earlier is still there.
    EXPECT_EQ(buffer[16 + 3], 0x7F);
}

struct ResizeCase {
    // caller_pixels chooses between a malloc'd caller buffer and engine-allocated pixels. flags
    // adds BOTTOM_UP or not.
    bool caller_pixels;
    vx_uint32 flags;
};

class VxPixelmapResizes : public VxPixelmaps, public ::testing::WithParamInterface<ResizeCase> {};

// Enumeration callback that counts children of the resource class PIXELS into the int that count
// points at. It returns 0 for every child.
vx_uint32 CountPixelBlocks(void* child, void* count)
{
    if (VxResClass(child) == VX_RES_CLASS_PIXELS) ++*static_cast<int*>(count);
    return 0;
}

// Resizing frees the pixels the engine allocated and leaves a caller's
// alone, without looking at the caller's memory to tell which is which.
TEST_P(VxPixelmapResizes, FreesOnlyTheEnginesOwnPixels)
{
    const ResizeCase& c = GetParam();
    constexpr std::size_t kBytes = 8 * 3;
    // Exactly the rows the pixelmap needs, so the sanitizer sees any read
    // in front of them.
    auto* buffer = c.caller_pixels ? static_cast<vx_uint8*>(std::malloc(kBytes)) : nullptr;
    // 0x5A marks the buffer, so the check at the end can see whether the engine wrote into it.
    if (buffer) std::memset(buffer, 0x5A, kBytes);
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 8, 3, buffer, c.flags);
    ASSERT_NE(pm, nullptr);
    ASSERT_EQ(VxPixelmapResize(pm, 12, 5), pm);
    // Twelve 8-bit pixels need no padding. Only the sign changes with BOTTOM_UP.
    EXPECT_EQ(pm->row_bytes, (c.flags & VX_PMAF_BOTTOM_UP) ? -12 : 12);
    int blocks = 0;
    // The caller's buffer is never a resource child of the pixelmap. The engine's original block,
    // if there was one, must be gone after the resize, so exactly one PIXELS child is left either
    // way.
    VxResChildEnum(pm, CountPixelBlocks, &blocks);
    EXPECT_EQ(blocks, 1);  // the new pixels; the engine's old ones are gone
    EXPECT_EQ(VxPixelmapFill(pm, 7), VX_OK);
    EXPECT_EQ(VxPixelmapPixelQuery(pm, 11, 4), 7u);
    EXPECT_EQ(VxPixelmapFree(pm), VX_OK);
    if (buffer) {
        // Every byte still holding 0x5A shows that neither the resize nor the free wrote into the
        // caller's memory. The test then frees the buffer itself.
        EXPECT_EQ(std::count(buffer, buffer + kBytes, 0x5A), static_cast<std::ptrdiff_t>(kBytes));
        std::free(buffer);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VxPixelmapResizes,
                         ::testing::Values(ResizeCase{true, 0}, ResizeCase{true, VX_PMAF_BOTTOM_UP},
                                           ResizeCase{false, 0}, ResizeCase{false, VX_PMAF_BOTTOM_UP}));

TEST_F(VxPixelmaps, TypeTableAnswersBitsBytesAndChannels)
{
    vx_pixelmap* a = VxPixelmapAllocate(VX_PMT_RGBA_8888, 1, 1, nullptr, 0);
    // Two pixels wide, because this type's pixels are checked in pairs here.
    vx_pixelmap* y = VxPixelmapAllocate(VX_PMT_YUYV_8888, 2, 1, nullptr, 0);
    vx_pixelmap* d = VxPixelmapAllocate(VX_PMT_DEPTH_16, 1, 1, nullptr, 0);
    EXPECT_EQ(VxPixelmapPixelBits(a), 32);
    EXPECT_EQ(VxPixelmapPixelBytes(a), 4);
    EXPECT_EQ(VxPixelmapChannels(a), 10);
    EXPECT_EQ(VxPixelmapPixelBits(y), 16);
    // For this type the table's byte count is not bits divided by eight. The test pins the table's
    // value as it stands.
    EXPECT_EQ(VxPixelmapPixelBytes(y), 1);
    EXPECT_EQ(VxPixelmapChannels(y), 16);
    EXPECT_EQ(VxPixelmapChannels(d), 4);
    // One 2-byte depth pixel pads to a 4-pixel, 8-byte row.
    EXPECT_EQ(d->row_bytes, 8);  // depth rows are a multiple of four pixels
}

// ---- sub-pixelmaps and match ----

TEST_F(VxPixelmaps, SubPixelmapFillsOnlyItsPartOfTheParent)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 10, 10, nullptr, 0);
    vx_pixelmap* sub = nullptr;
    // The rectangle is x, y, width, height: columns 2 to 5 and rows 3 to 6 of the parent.
    const vx_rectangle r = {2, 3, 4, 4};
    ASSERT_EQ(pm->dispatch->allocateSub(pm, &sub, &r), VX_OK);
    EXPECT_EQ(sub->base_x, 2);
    EXPECT_EQ(sub->base_y, 3);
    EXPECT_EQ(sub->width, 4);
    EXPECT_EQ(sub->height, 4);
    // The sub's rows are narrower than the shared row pitch, so it is not marked linear.
    EXPECT_EQ(sub->flags & VX_PMF_LINEAR, 0);
    // The sub shares the parent's pixel pointer and reaches its own area through base_x and
    // base_y.
    EXPECT_EQ(sub->pixels, pm->pixels);
    ASSERT_EQ(VxPixelmapFill(sub, 5), VX_OK);
    int changed = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
            EXPECT_EQ(VxPixelmapPixelQuery(pm, x, y), inside ? 5u : 0u) << x << "," << y;
            changed += VxPixelmapPixelQuery(pm, x, y) != 0;
        }
    // Exactly 4 x 4 = 16 pixels changed, so nothing outside the rectangle was touched.
    EXPECT_EQ(changed, 16);

    vx_pixelmap* outside = nullptr;
    // The area starts at x 10 of a 10-wide parent, wholly outside it. The call fails and leaves
    // the out pointer null.
    const vx_rectangle away = {10, 0, 2, 2};
    EXPECT_EQ(pm->dispatch->allocateSub(pm, &outside, &away), VX_ERROR_FAILED);
    EXPECT_EQ(outside, nullptr);
}

TEST_F(VxPixelmaps, DepthMatchFollowsTheBackBufferRow)
{
    vx_pixelmap* back = VxPixelmapAllocate(VX_PMT_INDEX_8, 640, 480, nullptr, VX_PMAF_BOTTOM_UP);
    back->origin_x = 3;
    back->origin_y = 4;
    vx_pixelmap* depth = VxPixelmapMatch(back, VX_PMMATCH_DEPTH_16);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->type, VX_PMT_DEPTH_16);
    EXPECT_EQ(depth->width, 640);
    EXPECT_EQ(depth->height, 480);
    // The depth buffer copies the back buffer's bottom-up layout: 640 two-byte pixels give a row
    // of -1280.
    EXPECT_EQ(depth->row_bytes, -1280);
    // 640 pixels need no padding, so each depth row is exactly its width and the buffer is linear.
    EXPECT_EQ(depth->flags & VX_PMF_LINEAR, VX_PMF_LINEAR);
    // The match also carries over the back buffer's origin.
    EXPECT_EQ(depth->origin_x, 3);
    EXPECT_EQ(depth->origin_y, 4);

    // A 10-wide back buffer has 12-pixel rows: so has its depth buffer,
    // which is then not linear.
    vx_pixelmap* narrow = VxPixelmapAllocate(VX_PMT_INDEX_8, 10, 2, nullptr, 0);
    vx_pixelmap* d32 = VxPixelmapMatch(narrow, VX_PMMATCH_DEPTH_32);
    ASSERT_NE(d32, nullptr);
    EXPECT_EQ(d32->type, VX_PMT_DEPTH_32);
    // Twelve 4-byte pixels make 48 bytes. That is more than the 40 that 10 pixels use, so the rows
    // have gaps.
    EXPECT_EQ(d32->row_bytes, 48);
    EXPECT_EQ(d32->flags & VX_PMF_LINEAR, 0);
    // The plain DEPTH use picks the 8-bit depth type for this back buffer.
    vx_pixelmap* d8 = VxPixelmapMatch(narrow, VX_PMMATCH_DEPTH);
    ASSERT_NE(d8, nullptr);
    EXPECT_EQ(d8->type, VX_PMT_DEPTH_8);

    // Uses the memory device does not offer.
    EXPECT_EQ(VxPixelmapMatch(narrow, VX_PMMATCH_DEPTH_15), nullptr);
    // 12 is a raw use value the memory device has no match for.
    EXPECT_EQ(VxPixelmapMatch(narrow, 12), nullptr);
    // The token list is terminated by a zero token. It asks for depth at 24 bits per pixel, which
    // the memory device refuses.
    vx_token_value odd[] = {{VX_TOKEN_USE_T, {}}, {VX_TOKEN_PIXEL_BITS_I32, {}}, {0, {}}};
    odd[0].v.t = VX_TOKEN_DEPTH;
    odd[1].v.i32 = 24;
    vx_pixelmap* out = nullptr;
    EXPECT_EQ(narrow->dispatch->match(narrow, &out, odd), VX_ERROR_FAILED);
}

TEST_F(VxPixelmaps, SizedMatchNeverGetsRowsShorterThanItsWidth)
{
    vx_pixelmap* back = VxPixelmapAllocate(VX_PMT_RGB_565, 320, 200, nullptr, 0);
    vx_pixelmap* depth = VxPixelmapMatchSized(back, VX_PMMATCH_DEPTH_16, 640, 480);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->width, 640);
    // The row comes from the requested 640 width, 1280 bytes, not from the back buffer's 640-byte
    // row.
    EXPECT_EQ(depth->row_bytes, 1280);
    EXPECT_EQ(VxPixelmapFill(depth, 0xFFFF), VX_OK);
    // Writing and reading the far corner (639,479) shows the block covers the full requested size.
    EXPECT_EQ(VxPixelmapPixelQuery(depth, 639, 479), 0xFFFFu);

    vx_pixelmap* off = VxPixelmapMatchSized(back, VX_PMMATCH_OFFSCREEN, 64, 32);
    ASSERT_NE(off, nullptr);
    // An offscreen match keeps the back buffer's pixel type and takes the requested size.
    EXPECT_EQ(off->type, VX_PMT_RGB_565);
    EXPECT_EQ(off->width, 64);
    EXPECT_EQ(off->height, 32);
    // The sized 32-bit depth match is refused for this 16-bit back buffer.
    EXPECT_EQ(VxPixelmapMatchSized(back, VX_PMMATCH_DEPTH_32, 64, 32), nullptr);
}

// ---- fills, pixels and queries ----

struct FillCase {
    vx_uint8 type;
    vx_uint32 colour;
    // Example: 0x12345678 in an 8-bit pixel keeps 0x78, in a 16-bit pixel 0x5678, in a 24-bit
    // pixel 0x345678.
    vx_uint32 stored;  // what a pixel of that size keeps
};
class VxPixelmapFills : public VxPixelmaps, public ::testing::WithParamInterface<FillCase> {};

TEST_P(VxPixelmapFills, FillAndRectangleFillKeepTheLowBytes)
{
    const FillCase& c = GetParam();
    // Each case runs top-down and bottom-up, so truncation and clipping are checked under both row
    // signs.
    for (vx_uint32 flags : {0u, VX_PMAF_BOTTOM_UP}) {
        vx_pixelmap* pm = VxPixelmapAllocate(c.type, 7, 5, nullptr, flags);
        ASSERT_NE(pm, nullptr);
        ASSERT_EQ(VxPixelmapFill(pm, c.colour), VX_OK);
        for (vx_uint32 v : Pixels(pm))
            EXPECT_EQ(v, c.stored);
        // The 10x10 area from (5,3) is clipped to the 7x5 pixelmap, so only columns 5 and 6 of
        // rows 3 and 4 become zero.
        ASSERT_EQ(VxPixelmapRectangleFill(pm, 5, 3, 10, 10, 0), VX_OK);
        // (4,4) and (5,2) sit just left of and just above the cleared area, and keep the fill
        // colour.
        EXPECT_EQ(VxPixelmapPixelQuery(pm, 4, 4), c.stored);
        EXPECT_EQ(VxPixelmapPixelQuery(pm, 5, 2), c.stored);
        EXPECT_EQ(VxPixelmapPixelQuery(pm, 5, 3), 0u);
        EXPECT_EQ(VxPixelmapPixelQuery(pm, 6, 4), 0u);
        VxPixelmapFree(pm);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, VxPixelmapFills,
                         ::testing::Values(FillCase{VX_PMT_INDEX_8, 0x12345678, 0x78},
                                           FillCase{VX_PMT_RGB_565, 0x12345678, 0x5678},
                                           FillCase{VX_PMT_RGB_888, 0x12345678, 0x345678},
                                           FillCase{VX_PMT_RGBX_888, 0x12345678, 0x12345678},
                                           FillCase{VX_PMT_DEPTH_16, 0xFFFFFFFF, 0xFFFF}),
                         [](const ::testing::TestParamInfo<FillCase>& info) { return PixelTypeName(info.param.type); });

TEST_F(VxPixelmaps, PixelsAreRelativeToTheOrigin)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_RGB_565, 8, 8, nullptr, 0);
    const vx_point o = {5, 5};
    // With the origin at (5,5), pixel coordinates are offsets from physical pixel (5,5).
    ASSERT_EQ(pm->dispatch->originSet(pm, &o), VX_OK);
    EXPECT_EQ(VxPixelmapPixelSet(pm, 0, 0, 0x1234), VX_OK);
    EXPECT_EQ(VxPixelmapPixelSet(pm, 3, 0, 0x9999), VX_OK);  // x 8: clipped away
    EXPECT_EQ(VxPixelmapPixelQuery(pm, 0, 0), 0x1234u);
    vx_uint8* address = nullptr;
    const vx_point zero = {0, 0};
    vx_uint32 qualifier = 77;
    // qualifier starts at 77, so the check below shows the query overwrote it.
    ASSERT_EQ(pm->dispatch->pixelAddressQuery(pm, reinterpret_cast<void**>(&address), &qualifier, &zero), VX_OK);
    // Physical (5,5) is 5 rows of 16 bytes plus 5 pixels of 2 bytes.
    EXPECT_EQ(address, static_cast<vx_uint8*>(pm->pixels) + 5 * 16 + 5 * 2);
    EXPECT_EQ(qualifier, pm->pixels_qualifier);
    int set = 0;
    for (vx_uint32 v : Pixels(pm))
        set += v != 0;
    // Only the first set pixel landed; the clipped one changed nothing, even though its call
    // returned OK.
    EXPECT_EQ(set, 1);
}

TEST_F(VxPixelmaps, QueriesOutsideFail)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
    vx_uint32 v = 0;
    // x 4 is one past the last column of a 4-wide pixelmap, and -1 is one before the first.
    const vx_point edge = {4, 0}, left = {-1, 0}, in = {3, 3};
    EXPECT_EQ(pm->dispatch->pixelQuery(pm, &v, &edge), VX_ERROR_FAILED);
    EXPECT_EQ(pm->dispatch->pixelQuery(pm, &v, &left), VX_ERROR_FAILED);
    EXPECT_EQ(pm->dispatch->pixelQuery(pm, &v, &in), VX_OK);
    void* a = nullptr;
    EXPECT_EQ(pm->dispatch->pixelAddressQuery(pm, &a, nullptr, &edge), VX_ERROR_FAILED);
    // The memory device has no stretch copy, so it fails even with one pixelmap as both source and
    // destination.
    EXPECT_EQ(pm->dispatch->rectangleStretchCopy(pm, nullptr, pm, nullptr), VX_ERROR_FAILED);
}

TEST_F(VxPixelmaps, ObjectSlotsAnswerTheTemplate)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_RGB_555, 33, 17, nullptr, 0);
    const vx_device_pixelmap* t = pm->dispatch;
    // The template slots answer that the pixelmap is a device pixelmap and an object, but not an
    // output facility.
    EXPECT_EQ(t->type(pm), VX_TOKEN_DEVICE_PIXELMAP);
    EXPECT_TRUE(t->isType(pm, VX_TOKEN_DEVICE_PIXELMAP));
    EXPECT_TRUE(t->isType(pm, VX_TOKEN_OBJECT));
    EXPECT_FALSE(t->isType(pm, VX_TOKEN_OUTPUT_FACILITY));
    // A memory pixelmap has no device.
    EXPECT_EQ(t->device(pm), nullptr);
    // 33 two-byte pixels over 17 rows need at least 66 x 17 bytes; padding may add more.
    EXPECT_GE(t->space(pm), 66u * 17u);
    vx_value v{};
    ASSERT_EQ(t->query(pm, &v, VX_TOKEN_WIDTH_I32), VX_OK);
    EXPECT_EQ(v.i32, 33);
    ASSERT_EQ(t->query(pm, &v, VX_TOKEN_PIXEL_TYPE_U8), VX_OK);
    EXPECT_EQ(v.u32, VX_PMT_RGB_555);
    // RGB_555 has no colour lookup table, so the CLUT query is not handled, and neither is setting
    // palette entries.
    EXPECT_EQ(t->query(pm, &v, VX_TOKEN_CLUT_O), VX_ERROR_TOKEN_NOT_HANDLED);  // no CLUT
    EXPECT_EQ(VxPixelmapPaletteEntrySetMany(pm, 0, 0, nullptr), VX_ERROR_TOKEN_NOT_HANDLED);
}

// ---- lines and rectangles ----

TEST_F(VxPixelmaps, ClippedHorizontalLineSetsTheWholeRow)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 10, 7, nullptr, 0);
    // The line from x -5 to 15 is clipped to columns 0 to 9, so the whole row is set.
    ASSERT_EQ(VxPixelmapLine(pm, -5, 5, 15, 5, 1), VX_OK);
    EXPECT_EQ(Picture(pm),
              "..........\n"
              "..........\n"
              "..........\n"
              "..........\n"
              "..........\n"
              "##########\n"
              "..........\n");
}

TEST_F(VxPixelmaps, LinesAreTheSameFromEitherEnd)
{
    const vx_point ends[][2] = {
        {{0, 0}, {7, 2}}, {{1, 6}, {6, 0}}, {{0, 0}, {5, 5}}, {{2, 0}, {3, 6}}, {{3, 3}, {3, 3}}};
    for (const auto& e : ends) {
        vx_pixelmap* a = VxPixelmapAllocate(VX_PMT_INDEX_8, 8, 7, nullptr, 0);
        vx_pixelmap* b = VxPixelmapAllocate(VX_PMT_INDEX_8, 8, 7, nullptr, 0);
        VxPixelmapLine(a, e[0].x, e[0].y, e[1].x, e[1].y, 1);
        VxPixelmapLine(b, e[1].x, e[1].y, e[0].x, e[0].y, 1);
        // Drawing from either end must set the same pixels.
        EXPECT_EQ(Picture(a), Picture(b));
        // One pixel per step along the major axis, both ends included.
        int set = 0;
        for (vx_uint32 v : Pixels(a))
            set += v != 0;
        const int dx = std::abs(e[1].x - e[0].x), dy = std::abs(e[1].y - e[0].y);
        EXPECT_EQ(set, std::max(dx, dy) + 1);
        EXPECT_EQ(VxPixelmapPixelQuery(a, e[0].x, e[0].y), 1u);
        EXPECT_EQ(VxPixelmapPixelQuery(a, e[1].x, e[1].y), 1u);
    }
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 8, 3, nullptr, 0);
    VxPixelmapLine(pm, 0, 0, 7, 2, 1);
    // From (0,0) to (7,2), the eight pixels split 2, 4 and 2 over the three rows.
    EXPECT_EQ(Picture(pm),
              "##......\n"
              "..####..\n"
              "......##\n");
}

TEST_F(VxPixelmaps, RectangleOutlines)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 6, 5, nullptr, 0);
    // A 1x1 rectangle outline sets a single pixel.
    ASSERT_EQ(VxPixelmapRectangle(pm, 2, 2, 1, 1, 3), VX_OK);
    int set = 0;
    for (vx_uint32 v : Pixels(pm))
        set += v != 0;
    EXPECT_EQ(set, 1);
    EXPECT_EQ(VxPixelmapPixelQuery(pm, 2, 2), 3u);

    VxPixelmapFill(pm, 0);
    // The first colour draws the top and left edges and the second draws the right and bottom
    // ones. The second takes the top-right and bottom-left corners. The 4x3 box covers columns 0
    // to 3 and rows 0 to 2, and column 4 and row 3 stay 0.
    ASSERT_EQ(VxPixelmapRectangle2(pm, 0, 0, 4, 3, 1, 2), VX_OK);
    std::string rows;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x)
            rows += static_cast<char>('0' + VxPixelmapPixelQuery(pm, x, y));
        rows += '\n';
    }
    EXPECT_EQ(rows,
              "11120\n"
              "10020\n"
              "22220\n"
              "00000\n");
}

// ---- copies ----

TEST_F(VxPixelmaps, KeyedRectangleCopyLeavesTheDestinationUnderZero)
{
    vx_pixelmap* src = VxPixelmapAllocate(VX_PMT_RGB_565, 3, 2, nullptr, 0);
    vx_pixelmap* dst = VxPixelmapAllocate(VX_PMT_RGB_565, 4, 4, nullptr, 0);
    VxPixelmapFill(dst, 0xAAAA);
    VxPixelmapPixelSet(src, 0, 0, 0x1111);
    VxPixelmapPixelSet(src, 2, 1, 0x2222);
    // With SOURCE_KEYED, zero pixels in the source are skipped and the destination shows through.
    src->copy_function = VX_PMCF_SOURCE_KEYED;
    // The 3x2 source lands at (1,1), so src(0,0) goes to dst(1,1) and src(2,1) to dst(3,2).
    ASSERT_EQ(VxPixelmapRectangleCopy(dst, 1, 1, src, 0, 0, 3, 2), VX_OK);
    const std::vector<vx_uint32> want = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA,  //
                                         0xAAAA, 0x1111, 0xAAAA, 0xAAAA,  //
                                         0xAAAA, 0xAAAA, 0xAAAA, 0x2222,  //
                                         0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
    EXPECT_EQ(Pixels(dst), want);

    // Unkeyed, the zeros are copied too.
    src->copy_function = 0;
    ASSERT_EQ(VxPixelmapRectangleCopy(dst, 1, 1, src, 0, 0, 3, 2), VX_OK);
    // dst(2,1) now takes src(1,0), which is zero.
    EXPECT_EQ(VxPixelmapPixelQuery(dst, 2, 1), 0u);
}

TEST_F(VxPixelmaps, KeyedCopiesTheMemoryDeviceCannotDo)
{
    vx_pixelmap* src = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
    vx_pixelmap* dst = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
    dst->copy_function = VX_PMCF_DEST_KEYED;
    // The memory device supports neither destination keying nor a non-zero high source key, for
    // whole or rectangle copies.
    EXPECT_EQ(VxPixelmapCopy(dst, src), VX_ERROR_INCOMPATIBLE);
    EXPECT_EQ(VxPixelmapRectangleCopy(dst, 0, 0, src, 0, 0, 2, 2), VX_ERROR_INCOMPATIBLE);
    dst->copy_function = 0;
    src->src_key_high = 5;
    EXPECT_EQ(VxPixelmapCopy(dst, src), VX_ERROR_INCOMPATIBLE);
    src->src_key_high = 0;
    EXPECT_EQ(VxPixelmapCopy(dst, src), VX_OK);
}

TEST_F(VxPixelmaps, WholeCopyTakesOnlyTheOverlap)
{
    vx_pixelmap* big = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
    vx_pixelmap* small = VxPixelmapAllocate(VX_PMT_INDEX_8, 2, 3, nullptr, 0);
    VxPixelmapFill(big, 9);
    VxPixelmapFill(small, 4);
    // The whole copy takes only the 2x3 overlap in the top-left corner.
    ASSERT_EQ(VxPixelmapCopy(big, small), VX_OK);
    EXPECT_EQ(Pixels(big), (std::vector<vx_uint32>{4, 4, 9, 9, 4, 4, 9, 9, 4, 4, 9, 9, 9, 9, 9, 9}));
    VxPixelmapFill(big, 7);
    // The copyFrom slot is called with the source first, so this copies big into small, filling
    // all six pixels.
    ASSERT_EQ(small->dispatch->copyFrom(big, small), VX_OK);
    EXPECT_EQ(Pixels(small), (std::vector<vx_uint32>(6, 7)));

    // No conversion between pixel types: refused, nothing written.
    vx_pixelmap* wide = VxPixelmapAllocate(VX_PMT_RGB_565, 4, 4, nullptr, 0);
    EXPECT_EQ(VxPixelmapCopy(wide, big), VX_ERROR_INCOMPATIBLE);
    EXPECT_EQ(wide->dispatch->copyTo(wide, big), VX_ERROR_INCOMPATIBLE);
    EXPECT_EQ(wide->dispatch->copyFrom(big, wide), VX_ERROR_INCOMPATIBLE);
    EXPECT_EQ(VxPixelmapRectangleCopy(wide, 0, 0, big, 0, 0, 4, 4), VX_ERROR_INCOMPATIBLE);
    // Every refused copy left the destination's 16 pixels at zero.
    EXPECT_EQ(Pixels(wide), (std::vector<vx_uint32>(16, 0)));
}

TEST_F(VxPixelmaps, CopyBetweenBottomUpAndTopDownKeepsRows)
{
    vx_pixelmap* up = VxPixelmapAllocate(VX_PMT_RGBX_888, 5, 3, nullptr, VX_PMAF_BOTTOM_UP);
    vx_pixelmap* down = VxPixelmapAllocate(VX_PMT_RGBX_888, 5, 3, nullptr, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            VxPixelmapPixelSet(up, x, y, 0x010000u * y + x);
    ASSERT_EQ(VxPixelmapCopy(down, up), VX_OK);
    // Rows map by index even though the two pixelmaps step through memory in opposite directions.
    EXPECT_EQ(Pixels(down), Pixels(up));
    vx_pixelmap* up2 = VxPixelmapMatch(up, VX_PMMATCH_OFFSCREEN);
    ASSERT_NE(up2, nullptr);
    // An offscreen match of a bottom-up pixelmap is bottom-up too.
    EXPECT_LT(up2->row_bytes, 0);
    ASSERT_EQ(VxPixelmapCopy(up2, up), VX_OK);  // one block move
    EXPECT_EQ(Pixels(up2), Pixels(up));
}

// Rows padded to the type's alignment are linear, yet not one run of
// width times height pixels: each row must land on its own row.
TEST_F(VxPixelmaps, PaddedRowsAreCopiedAndFilledRowByRow)
{
    vx_pixelmap* src = VxPixelmapAllocate(VX_PMT_INDEX_8, 10, 4, nullptr, 0);
    vx_pixelmap* dst = VxPixelmapAllocate(VX_PMT_INDEX_8, 10, 4, nullptr, 0);
    ASSERT_EQ(src->row_bytes, 12);
    // 10-pixel rows padded to 12 bytes. Treated as one run of 40 pixels, pixels 10 and 11 would
    // land in the padding, and every later row would be shifted.
    ASSERT_EQ(src->flags, 0x6);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            VxPixelmapPixelSet(src, x, y, static_cast<vx_uint32>(y * 10 + x + 1));
    ASSERT_EQ(VxPixelmapCopy(dst, src), VX_OK);
    EXPECT_EQ(Pixels(dst), Pixels(src));
    ASSERT_EQ(VxPixelmapFill(dst, 0xEE), VX_OK);
    EXPECT_EQ(Pixels(dst), std::vector<vx_uint32>(40, 0xEE));
}

TEST_F(VxPixelmaps, OverlappingCopyWithinOnePixelmap)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 6, 6, nullptr, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            VxPixelmapPixelSet(pm, x, y, static_cast<vx_uint32>(y * 6 + x));
    const std::vector<vx_uint32> before = Pixels(pm);
    // The destination sits one down and one right of the source in the same block. Copying forward
    // from the top-left would overwrite source pixels before they are read.
    ASSERT_EQ(VxPixelmapRectangleCopy(pm, 1, 1, pm, 0, 0, 4, 4), VX_OK);
    // Each destination pixel must hold the value its source pixel had before the copy.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(VxPixelmapPixelQuery(pm, x + 1, y + 1), before[y * 6 + x]);
}

TEST_F(VxPixelmaps, DirtyRectanglesCopyAndFillOnlyTheirAreas)
{
    vx_pixelmap* back = VxPixelmapAllocate(VX_PMT_INDEX_8, 6, 4, nullptr, 0);
    vx_pixelmap* front = VxPixelmapAllocate(VX_PMT_INDEX_8, 6, 4, nullptr, 0);
    VxPixelmapFill(back, 3);
    ASSERT_EQ(VxPixelmapDirtyRectangleCopy(front, back, 1, 1, 2, 2), VX_OK);
    // The 9x1 fill area from (4,0) is clipped to columns 4 and 5 of row 0.
    ASSERT_EQ(VxPixelmapDirtyRectangleFill(front, 4, 0, 9, 1, 8), VX_OK);
    EXPECT_EQ(Picture(front),
              "....##\n"
              ".##...\n"
              ".##...\n"
              "......\n");
    // The double-buffer form copies row 3 from back, which was filled with 3.
    ASSERT_EQ(VxPixelmapDirtyRectangleDoubleBuffer(front, back, 0, 3, 6, 1), VX_OK);
    EXPECT_EQ(VxPixelmapPixelQuery(front, 5, 3), 3u);

    // Of another size, the whole pixelmap is copied instead.
    vx_pixelmap* small = VxPixelmapAllocate(VX_PMT_INDEX_8, 3, 2, nullptr, 0);
    VxPixelmapFill(small, 6);
    // The sizes differ, so the rectangle is ignored and the 3x2 overlap at the top-left is copied.
    ASSERT_EQ(VxPixelmapDirtyRectangleCopy(front, small, 5, 3, 1, 1), VX_OK);
    EXPECT_EQ(VxPixelmapPixelQuery(front, 0, 0), 6u);
    EXPECT_EQ(VxPixelmapPixelQuery(front, 2, 1), 6u);
}

TEST_F(VxPixelmaps, MemoryDoubleBufferIsACopyOfTheSameSize)
{
    vx_pixelmap* back = VxPixelmapAllocate(VX_PMT_RGB_565, 8, 4, nullptr, 0);
    vx_pixelmap* front = VxPixelmapAllocate(VX_PMT_RGB_565, 8, 4, nullptr, 0);
    VxPixelmapRectangleFill(back, 2, 1, 3, 2, 0xF800);
    ASSERT_EQ(VxPixelmapDoubleBuffer(front, back), VX_OK);
    EXPECT_EQ(Pixels(front), Pixels(back));
    // The memory device offers no stretching.
    vx_pixelmap* other = VxPixelmapAllocate(VX_PMT_RGB_565, 4, 4, nullptr, 0);
    // Different sizes would need stretching, so the dispatching call fails.
    EXPECT_EQ(VxPixelmapDoubleBuffer(other, back), VX_ERROR_FAILED);
    // Called directly on this same-size pair, the memory device's own entry answers INCOMPATIBLE.
    EXPECT_EQ(_M_vx_device_pixelmap_mem_doubleBuffer(front, back), VX_ERROR_INCOMPATIBLE);
}

// A device surface: the memory methods with a device of its own and a
// copy-from slot that records its calls.
struct FakeDevice {
    // The inline statics are shared by every use. copyFromCalls is reset before the calls it
    // counts.
    static inline int copyFromCalls = 0;
    static inline int token = 0;
    // Returns the address of this struct's own token, so the two tables report different, non-null
    // devices.
    static void* Device(vx_pixelmap*) { return &token; }
};
struct OtherDevice {
    static inline int token = 0;
    static void* Device(vx_pixelmap*) { return &token; }
};

TEST_F(VxPixelmaps, CopyDispatchUsesTheSurfacesCopyFromSlot)
{
    // The copies of the memory table differ from it, and from each other, only in the device slot.
    vx_device_pixelmap table = *VxMemPixelmapDispatch();
    table.device = FakeDevice::Device;
    vx_device_pixelmap other = *VxMemPixelmapDispatch();
    other.device = OtherDevice::Device;

    vx_pixelmap* surface = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
    surface->dispatch = &table;
    vx_pixelmap* mem = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
    VxPixelmapFill(surface, 2);
    // NO_ACCESS marks the surface's pixels as unreachable to the memory device.
    surface->flags |= VX_PMF_NO_ACCESS;
    FakeDevice::copyFromCalls = 0;
    // The surface's own copy-from slot reaches into its pixels; the memory
    // device's would refuse a surface it cannot reach.
    table.copyFrom = [](vx_pixelmap* src, vx_pixelmap* dst) {
        ++FakeDevice::copyFromCalls;
        src->flags = static_cast<vx_uint8>(src->flags & ~VX_PMF_NO_ACCESS);
        const vx_error e = _M_vx_device_pixelmap_mem_copyFrom(src, dst);
        src->flags |= VX_PMF_NO_ACCESS;
        return e;
    };
    // The copy is routed through the source surface's own copyFrom slot, which is called exactly
    // once.
    ASSERT_EQ(VxPixelmapCopy(mem, surface), VX_OK);
    EXPECT_EQ(FakeDevice::copyFromCalls, 1);
    EXPECT_EQ(VxPixelmapPixelQuery(mem, 3, 3), 2u);

    vx_pixelmap* surface2 = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
    surface2->dispatch = &other;
    surface2->flags |= VX_PMF_NO_ACCESS;
    // Both pixelmaps are unreachable and on different devices, so both copies are refused without
    // calling the slot.
    EXPECT_EQ(VxPixelmapCopy(surface2, surface), VX_ERROR_INCOMPATIBLE);
    EXPECT_EQ(VxPixelmapRectangleCopy(surface2, 0, 0, surface, 0, 0, 1, 1), VX_ERROR_INCOMPATIBLE);
    EXPECT_EQ(FakeDevice::copyFromCalls, 1);
    // table and other are locals that go out of scope when the test ends, so neither pixelmap may
    // keep pointing at them.
    surface->dispatch = nullptr;  // freed through the memory table
    surface2->dispatch = nullptr;
}

TEST_F(VxPixelmaps, CopyBitsSetsThePatternsBits)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 6, 3, nullptr, 0);
    // Bits are read most significant first. With 0xA0 and a width of 5 from bit 0 drawn at x 1,
    // the bits 1,0,1,0,0 set columns 1 and 3.
    const vx_uint8 bits[] = {0xA0, 0x00, 0x50, 0x00, 0xFC, 0x00};  // stride 2
    ASSERT_EQ(VxPixelmapCopyBits(pm, 1, 0, bits, 2, 0, 5, 3, 1), VX_OK);
    EXPECT_EQ(Picture(pm),
              ".#.#..\n"
              "..#.#.\n"
              ".#####\n");
    // Starting at bit 2 and drawn at x = -1: bits 3 and 4 land at 0 and 1.
    VxPixelmapFill(pm, 0);
    // Row 1 here is 0x50 read from bit 2: 0,1,0,0,0. Bit 2 falls at x -1 and is clipped.
    ASSERT_EQ(VxPixelmapCopyBits(pm, -1, 0, bits, 2, 2, 5, 2, 1), VX_OK);
    EXPECT_EQ(Picture(pm),
              "......\n"
              "#.....\n"
              "......\n");
}

// ---- fonts and text ----

TEST_F(VxPixelmaps, TextWidths)
{
    // In the default font A and B are each 5 wide with a 1-pixel gap between them: 5 + 1 + 5 = 11.
    EXPECT_EQ(VxPixelmapTextWidth(nullptr, nullptr, "AB"), 11);
    // In the fixed 3x5 font: 3 + 1 + 3 = 7.
    EXPECT_EQ(VxPixelmapTextWidth(nullptr, VxFontFixed3x5(), "AB"), 7);
    // Narrow characters still take the full 3-pixel cell in the fixed font.
    EXPECT_EQ(VxPixelmapTextWidth(nullptr, VxFontFixed3x5(), "i!"), 7);
    EXPECT_EQ(VxPixelmapTextWidth(nullptr, nullptr, ""), 0);
    // A null string gives a non-zero width, 7 here, unlike the empty string's 0.
    EXPECT_EQ(VxPixelmapTextWidth(nullptr, nullptr, nullptr), 7);
    EXPECT_EQ(VxPixelmapTextWidth(nullptr, VxFontProportional4x6(), nullptr), 4);
    EXPECT_EQ(VxPixelmapTextHeight(nullptr, nullptr), 9);
    EXPECT_EQ(VxPixelmapTextHeight(nullptr, VxFontFixed3x5()), 5);
    // The default font is proportional: '!' takes a single column.
    EXPECT_EQ(VxPixelmapTextWidth(nullptr, nullptr, "!"), 1);
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, VX_PMAF_NO_PIXELS);
    vx_rectangle r;
    ASSERT_EQ(pm->dispatch->textBounds(pm, &r, nullptr, "AB"), VX_OK);
    EXPECT_EQ(r.w, 11);
    EXPECT_EQ(r.h, 9);
    ASSERT_EQ(pm->dispatch->textBounds(pm, &r, nullptr, ""), VX_OK);
    // An empty string gives bounds of width -1, not the 0 that TextWidth returns.
    EXPECT_EQ(r.w, -1);
}

TEST_F(VxPixelmaps, CharactersAboveSevenBitsUseTheirOwnEntries)
{
    // A signed index would read before the tables for these.
    const vx_font* f = VxFontDefault();
    EXPECT_EQ(VxPixelmapTextWidth(nullptr, f, "\xC8"), f->widths[0xC8]);
    // The widths add up with a 1-pixel gap between characters, as for plain ASCII.
    EXPECT_EQ(VxPixelmapTextWidth(nullptr, f, "\xFF\x80"), f->widths[0xFF] + 1 + f->widths[0x80]);
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 16, 9, nullptr, 0);
    ASSERT_EQ(VxPixelmapText(pm, 0, 0, 1, nullptr, "\xC8\xFF\x80"), VX_OK);
    // The default font's entries for these codes draw nothing, so the pixelmap stays blank.
    EXPECT_EQ(Picture(pm).find('#'), std::string::npos);
}

TEST_F(VxPixelmaps, TextDrawsTheGlyphsAndClipsAtTheLeft)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 12, 9, nullptr, 0);
    ASSERT_EQ(VxPixelmapText(pm, 0, 0, 1, nullptr, "AB"), VX_OK);
    EXPECT_EQ(Picture(pm),
              ".###..####..\n"
              "#...#.#...#.\n"
              "#...#.#...#.\n"
              "#...#.####..\n"
              "#####.#...#.\n"
              "#...#.#...#.\n"
              "#...#.####..\n"
              "............\n"
              "............\n");
    VxPixelmapFill(pm, 0);
    // Drawn at x -3, the first three columns of A are clipped away, and B moves left with it.
    ASSERT_EQ(VxPixelmapText(pm, -3, 0, 1, nullptr, "AB"), VX_OK);
    EXPECT_EQ(Picture(pm),
              "#..####.....\n"
              ".#.#...#....\n"
              ".#.#...#....\n"
              ".#.####.....\n"
              "##.#...#....\n"
              ".#.#...#....\n"
              ".#.####.....\n"
              "............\n"
              "............\n");
    // Wholly above, below or to the right: nothing.
    VxPixelmapFill(pm, 0);
    // At y -9 the 9-pixel-high text ends on row -1. At y 9 it starts below the last row, and at x
    // 12 right of the last column.
    EXPECT_EQ(VxPixelmapText(pm, 0, -9, 1, nullptr, "AB"), VX_OK);
    EXPECT_EQ(VxPixelmapText(pm, 0, 9, 1, nullptr, "AB"), VX_OK);
    EXPECT_EQ(VxPixelmapText(pm, 12, 0, 1, nullptr, "AB"), VX_OK);
    EXPECT_EQ(Picture(pm).find('#'), std::string::npos);
}

TEST_F(VxPixelmaps, SmallFontsDrawThreeByFiveGlyphs)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 8, 6, nullptr, 0);
    ASSERT_EQ(VxPixelmapText(pm, 0, 0, 1, VxFontFixed3x5(), "1!"), VX_OK);
    // In the fixed font '!' sits in the middle column of its own cell, columns 4 to 6, so it lands
    // at x 5.
    EXPECT_EQ(Picture(pm),
              ".#...#..\n"
              "##...#..\n"
              ".#...#..\n"
              ".#......\n"
              "###..#..\n"
              "........\n");
    VxPixelmapFill(pm, 0);
    ASSERT_EQ(VxPixelmapText(pm, 0, 0, 1, VxFontProportional4x6(), "1!"), VX_OK);
    // In the proportional font '!' is one column wide and follows the 1-pixel gap, so it lands at
    // x 4.
    EXPECT_EQ(Picture(pm),
              ".#..#...\n"
              "##..#...\n"
              ".#..#...\n"
              ".#......\n"
              "###.#...\n"
              "........\n");
}

TEST_F(VxPixelmaps, FormattedTextIsCutToTheScratchString)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 64, 9, nullptr, 0);
    const std::string longText(3000, 'W');
    // 3000 'W's plus the digit are more than the scratch string holds, so the formatted text is
    // cut to its size minus the terminator.
    ASSERT_EQ(VxPixelmapTextF(pm, 0, 0, 1, nullptr, "%s%d", longText.c_str(), 7), VX_OK);
    EXPECT_EQ(std::strlen(VxScratchString()), VX_SCRATCH_STRING_SIZE - 1);
    ASSERT_EQ(VxPixelmapTextF(pm, 0, 0, 1, nullptr, "n=%d", 42), VX_OK);
    // The next formatted call overwrites the scratch string completely.
    EXPECT_STREQ(VxScratchString(), "n=42");
    EXPECT_NE(Picture(pm).find('#'), std::string::npos);
}

// ---- module ----

TEST_F(VxPixelmaps, ExportImageBindsDriversToThePixelmapLibrary)
{
    vx_image* image = VxImageFind("VXPMAP1");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->kind, VX_IMAGE_KIND_STATIC);
    // Looking up a name in the static image gives the address of the library function itself.
    EXPECT_EQ(VxImageLookupName(image, "VxPixelmapFill", 0), reinterpret_cast<void*>(&VxPixelmapFill));
    // The underscore-prefixed name resolves to the same function as the plain one.
    EXPECT_EQ(VxImageLookupName(image, "_VxPixelmapTextWidth", 0), reinterpret_cast<void*>(&VxPixelmapTextWidth));
    EXPECT_EQ(VxImageLookupName(image, "VxNoSuchThing", 0), nullptr);
    // The module is already begun, so a second begin is refused.
    EXPECT_EQ(VxPixelmapBegin(), VX_ERROR_ALREADY_BEGUN);
}

TEST_F(VxPixelmaps, EndFreesEveryPixelmapAndTheImage)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(VxPixelmapAllocate(VX_PMT_RGB_565, 64, 64, nullptr, 0), nullptr);
    // End frees the four 64x64 pixelmaps and the exported image.
    EXPECT_EQ(VxPixelmapEnd(), VX_OK);
    EXPECT_EQ(VxImageFind("VXPMAP1"), nullptr);
    EXPECT_EQ(VxPixelmapRoot(), nullptr);
    // A second end is refused because the module is no longer begun.
    EXPECT_EQ(VxPixelmapEnd(), VX_ERROR_NOT_BEGUN);
    // The module is begun again, so it ends the test begun, as it was at the start.
    ASSERT_EQ(VxPixelmapBegin(), VX_OK);
}

}  // namespace
