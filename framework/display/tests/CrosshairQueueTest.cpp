#include <gtest/gtest.h>

#include "engine/VxEngine.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/display/CrosshairQueue.h"

namespace {

class CrosshairQueueTest : public ::testing::Test {
protected:
    vx_pixelmap* pm = nullptr;
    bool own = false;
    void SetUp() override
    {
        if (!VxPixelmapRoot()) own = VxPixelmapBegin() == VX_OK;
        pm = VxPixelmapAllocate(VX_PMT_RGB_565, 16, 12, nullptr, 0);
        ASSERT_NE(pm, nullptr);
        pm->origin_x = 8;
        pm->origin_y = 6;
        CrosshairQueue::Clear();
    }
    void TearDown() override
    {
        VxPixelmapFree(pm);
        if (own) VxPixelmapEnd();
        CrosshairQueue::Clear();
    }
    // The 5 x 5 block around (x, y) as "." and " ".
    std::string block(int x, int y)
    {
        std::string s;
        for (int row = -2; row <= 2; ++row)
            for (int col = -2; col <= 2; ++col)
                s += VxPixelmapPixelQuery(pm, x + col, y + row) == 0xFFFF ? '.' : ' ';
        return s;
    }
};

TEST_F(CrosshairQueueTest, DrawsTheNewestGlyphOrThePlus)
{
    CrosshairQueue::Draw(0, 0, pm);
    EXPECT_EQ(block(0, 0), "  .    .  .....  .    .  ");

    const CrosshairGlyph diagonal = {".     .     .     .     .", 5, 5, -2, -2};
    const CrosshairGlyph full = {".........................", 5, 5, -2, -2};
    CrosshairQueue::Push(&full);
    CrosshairQueue::Push(&diagonal);
    EXPECT_EQ(CrosshairQueue::Count(), 2);
    VxPixelmapFill(pm, 0);
    CrosshairQueue::Draw(-3, 1, pm);
    EXPECT_EQ(block(-3, 1), diagonal.pattern);

    EXPECT_EQ(CrosshairQueue::Pop(), &diagonal);
    VxPixelmapFill(pm, 0);
    CrosshairQueue::Draw(0, 0, pm);
    EXPECT_EQ(block(0, 0), std::string(25, '.'));
    EXPECT_EQ(CrosshairQueue::Pop(), &full);
    EXPECT_EQ(CrosshairQueue::Pop(), nullptr) << "an empty stack";
    EXPECT_EQ(CrosshairQueue::Count(), 0);

    // One push and one pop later the plus is back.
    CrosshairQueue::Push(&diagonal);
    CrosshairQueue::Pop();
    VxPixelmapFill(pm, 0);
    CrosshairQueue::Draw(0, 0, pm);
    EXPECT_EQ(block(0, 0), "  .    .  .....  .    .  ");
}

// A glyph's own size and offsets: a 3 x 2 bar whose top left corner sits
// one pixel right of and one above the point.
TEST_F(CrosshairQueueTest, AGlyphKeepsItsSizeAndOffsets)
{
    const CrosshairGlyph bar = {". .x..", 3, 2, 1, -1};
    CrosshairQueue::Push(&bar);
    VxPixelmapFill(pm, 0);
    CrosshairQueue::Draw(0, 0, pm);
    EXPECT_EQ(block(0, 0),
              "     "
              "   . "
              "    ."
              "     "
              "     ");
}

TEST_F(CrosshairQueueTest, ShortPatternsAndEdgesAreSafe)
{
    const CrosshairGlyph shortOne = {"..", 5, 5, -2, -2};
    const CrosshairGlyph empty = {nullptr, 5, 5, -2, -2};
    const CrosshairGlyph negative = {".........", -3, 3, 0, 0};
    CrosshairQueue::Push(&shortOne);
    CrosshairQueue::Push(nullptr);
    EXPECT_EQ(CrosshairQueue::Count(), 1);
    CrosshairQueue::Draw(0, 0, pm);
    EXPECT_EQ(block(0, 0), "..                       ");
    // Partly and wholly outside the pixelmap, and without one.
    CrosshairQueue::Draw(-8, -6, pm);
    CrosshairQueue::Draw(100, 100, pm);
    CrosshairQueue::Draw(0, 0, nullptr);
    EXPECT_EQ(VxPixelmapPixelQuery(pm, -8, -6), 0u);  // the pattern's third row there is dark
    // No pattern, or no size: nothing drawn.
    for (const CrosshairGlyph* glyph : {&empty, &negative}) {
        CrosshairQueue::Push(glyph);
        VxPixelmapFill(pm, 0);
        CrosshairQueue::Draw(0, 0, pm);
        EXPECT_EQ(block(0, 0), std::string(25, ' '));
        CrosshairQueue::Pop();
    }
}

}  // namespace
