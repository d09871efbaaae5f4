/*
 * Tests the shared image file helpers: a read cursor over a file that can seek forward and back,
 * little- and big-endian field readers, the 256-entry palette, and the pixelmap allocator that
 * checks the level's memory budget. The budget is reset before and after its test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/VxLevelBudget.h"
#include "engine/datafile/VxImageFile.h"
#include "engine/tests/VxTestSupport.h"

namespace {

class ImageFile : public VxImageFiles {};

TEST_F(ImageFile, SeeksBothWaysFromWhatWasRead)
{
    vx_image_file in;
    ASSERT_TRUE(VxImageFileOpen(&in, Write("bytes", {10, 11, 12, 13, 14, 15}).c_str()));
    vx_uint8 two[2];
    ASSERT_TRUE(VxImageFileRead(&in, two, 2));
    // Seeking is relative to the file start, whatever has been read so far.
    VxImageFileSeek(&in, 5);
    EXPECT_EQ(VxImageFileByte(&in), 15);
    // At the end of the file a byte read returns -1 and leaves the position at the file size, 6.
    EXPECT_EQ(VxImageFileByte(&in), -1);
    EXPECT_EQ(in.position, 6u);
    VxImageFileSeek(&in, 1);
    EXPECT_EQ(VxImageFileByte(&in), 11);
    VxImageFileSkip(&in, 2);
    EXPECT_EQ(VxImageFileByte(&in), 14);
    // Seeking past the end is allowed; only the following read fails.
    VxImageFileSeek(&in, 100);
    EXPECT_FALSE(VxImageFileRead(&in, two, 1));
    VxImageFileSeek(&in, 0);
    EXPECT_EQ(VxImageFileByte(&in), 10);
    VxImageFileClose(&in);
    EXPECT_TRUE(rec.failures.empty());
}

TEST_F(ImageFile, FieldsInBothByteOrders)
{
    const vx_uint8 b[4] = {0x01, 0x02, 0x03, 0xF4};
    EXPECT_EQ(VxReadLe16(b), 0x0201);
    // The top byte 0xF4 has its high bit set, so a 32-bit read must not sign-extend it.
    EXPECT_EQ(VxReadLe32(b), 0xF4030201u);
    EXPECT_EQ(VxReadBe16(b), 0x0102);
    EXPECT_EQ(VxReadBe32(b), 0x010203F4u);
}

TEST_F(ImageFile, PaletteIsNamed256ZeroEntries)
{
    vx_pixelmap* palette = VxImageFilePalette("pic.tga");
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->type, VX_PMT_RGBX_888);
    EXPECT_EQ(palette->width, 1);
    EXPECT_EQ(palette->height, 256);
    EXPECT_EQ(std::string(palette->identifier), "pic.tga");
    VxImageFilePaletteEntry(palette, 255, 1, 2, 3);
    // Entries are 4 bytes, red, green, blue, then a 0 byte, one per row of a 1-wide, 256-high
    // pixelmap.
    EXPECT_EQ(std::vector<vx_uint8>(At(palette, 0, 255), At(palette, 0, 255) + 4), (std::vector<vx_uint8>{1, 2, 3, 0}));
    EXPECT_EQ(Entry(palette, 0), 0u);
}

// A picture beyond the level's memory budget is not made, and a warning
// names the file and the picture; one the budget takes but the engine
// cannot hold in one block (the whole budget) is a failure naming it.
TEST_F(ImageFile, PixelmapTooLargeIsReported)
{
    VxLevelBudgetNewLevel();
    // 65535 x 65535 at 3 bytes a pixel is 12884508675 bytes, 12582528.003 KB, shown rounded up as
    // 12582529; nothing is charged to the budget.
    EXPECT_EQ(VxImageFilePixelmap(VX_PMT_RGB_888, 65535, 65535, "big.tga"), nullptr);
    EXPECT_EQ(rec.warnings, std::vector<std::string>{"Warning: big.tga: a 65535 x 65535 picture (12582529 KB) would "
                                                     "pass the level's memory budget; left out"});
    EXPECT_EQ(rec.failures, std::vector<std::string>{});
    EXPECT_EQ(VxLevelBudgetCharged(), 0u);
    EXPECT_EQ(VxImageFilePixelmap(VX_PMT_INDEX_8, 8192, 8192, "block.tga"), nullptr);
    EXPECT_EQ(rec.failures,
              std::vector<std::string>{"Failure: Unable to allocate a 8192 x 8192 image for 'block.tga'"});
    EXPECT_EQ(VxLevelBudgetCharged(), 0u);
    VxLevelBudgetNewLevel();
}

}  // namespace
