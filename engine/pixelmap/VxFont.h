// Driver-visible: a driver module may include this header and call what it declares.
//
// Bitmap fonts: the record, the three fonts the engine holds and text
// measurement.
#pragma once

#include "engine/core/VxTypes.h"

constexpr vx_uint32 VX_FONT_PROPORTIONAL = 0x1;

// A glyph is glyph-height rows of (width + 7) / 8 bytes, most significant
// bit leftmost; a set bit is drawn. The tables are indexed by the
// character's unsigned byte value.
struct vx_font {
    vx_uint32 flags;
    vx_uint16 glyph_width;  // every glyph of a fixed font
    vx_uint16 glyph_height;
    vx_uint16 spacing_x, spacing_y;  // not used by drawing
    const vx_uint8* widths;          // 256 entries, proportional fonts only
    const vx_uint16* encoding;       // 256 byte offsets into glyphs
    const vx_uint8* glyphs;
};
static_assert(offsetof(vx_font, glyph_width) == 4 && offsetof(vx_font, glyph_height) == 6 &&
              offsetof(vx_font, spacing_x) == 8 && offsetof(vx_font, spacing_y) == 10 &&
              offsetof(vx_font, widths) == 16 && offsetof(vx_font, encoding) == 24 && offsetof(vx_font, glyphs) == 32 &&
              sizeof(vx_font) == 40);

// Proportional 7 by 9, the default font.
const vx_font* VxFontProportional7x9();
// Proportional 4 by 6.
const vx_font* VxFontProportional4x6();
// Fixed 3 by 5.
const vx_font* VxFontFixed3x5();
const vx_font* VxFontDefault();

// The advance of one character without the gap after it.
vx_int32 VxFontCharWidth(const vx_font* font, unsigned char c);
// Sum of (width + 1) over the characters, minus 1: -1 for an empty text.
vx_int32 VxFontTextWidth(const vx_font* font, const char* text);

namespace vx_font_glyphs {
// Shapes of the printable characters ' ' to '~' (see VxFontGlyphs.cpp).
extern const vx_uint8 kGlyphs5x9[95][9];
extern const char* const kGlyphs3x5[95];
}  // namespace vx_font_glyphs
