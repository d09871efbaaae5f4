/*
 * Checks the three built-in fonts: each font's flags, glyph size and whether it has a width table,
 * that the default font is the 7x9 proportional one, that proportional widths stay in range for
 * all 256 codes, and that each glyph from '!' to '~' has at least one set bit.
 */
#include <gtest/gtest.h>

#include "engine/pixelmap/VxFont.h"
#include "engine/tests/VxTestSupport.h"

namespace {

TEST_F(VxPixelmaps, FontsHaveTheirSizes)
{
    const vx_font* fonts[] = {VxFontProportional7x9(), VxFontProportional4x6(), VxFontFixed3x5()};
    // One row per font, in the order of fonts: flags, glyph width, glyph height, and 1 where a
    // per-character width table must be present.
    const int sizes[][4] = {{1, 7, 9, 1}, {1, 4, 6, 1}, {0, 3, 5, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<int>(fonts[i]->flags), sizes[i][0]);
        EXPECT_EQ(fonts[i]->glyph_width, sizes[i][1]);
        EXPECT_EQ(fonts[i]->glyph_height, sizes[i][2]);
        EXPECT_EQ(fonts[i]->widths != nullptr, sizes[i][3] == 1);
    }
    EXPECT_EQ(VxFontDefault(), VxFontProportional7x9());
    for (int c = 0; c < 256; ++c) {
        EXPECT_GE(VxFontProportional7x9()->widths[c], 1);
        EXPECT_LE(VxFontProportional7x9()->widths[c], 9);
        EXPECT_GE(VxFontProportional4x6()->widths[c], 1);
        EXPECT_LE(VxFontProportional4x6()->widths[c], 5);
    }
    // Every printable character but the space leaves a mark.
    for (const vx_font* f : fonts)
        for (int c = '!'; c <= '~'; ++c) {
            const vx_uint8* g = f->glyphs + f->encoding[c];
            int ink = 0;
            // A glyph row takes whole bytes, so a glyph spans height times (width + 7) / 8 bytes;
            // for example, a 9-wide character in the 9-high font spans 2 bytes per row, 18 in all.
            for (int i = 0; i < f->glyph_height * ((VxFontCharWidth(f, static_cast<unsigned char>(c)) + 7) / 8); ++i)
                ink |= g[i];
            EXPECT_NE(ink, 0) << "character " << c;
        }
}

}  // namespace
