#include "engine/pixelmap/VxFont.h"

namespace {

constexpr int kFirst = 32, kCount = 95;
// Every character outside ' ' to '~' shows the blank glyph that follows
// the printable ones, with the space's width.
constexpr int kBlank = kCount;

struct BuiltFont {
    vx_font font;
    vx_uint8 widths[256];
    vx_uint16 encoding[256];
    vx_uint8 glyphs[(kCount + 1) * 9];
};

// Builds a font of one byte per glyph row from shapes given as rows of
// `cols` pixels (bit cols-1 leftmost). Proportional fonts trim the blank
// columns on both sides and keep the shape's inked width.
template <typename RowOf>
void Build(BuiltFont& b, vx_uint32 flags, int cols, int rows, int cell_w, int spacing_x, int spacing_y, int space_width,
           RowOf row_of)
{
    const bool proportional = (flags & VX_FONT_PROPORTIONAL) != 0;
    for (int g = 0; g <= kCount; ++g) {
        int left = cols, right = -1;
        for (int r = 0; g < kCount && r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (row_of(g, r) & (1u << (cols - 1 - c))) {
                    if (c < left) left = c;
                    if (c > right) right = c;
                }
        int shift = 0;  // columns dropped on the left
        int width = cols;
        if (proportional) {
            if (right < 0) {
                width = space_width;
            } else {
                shift = left;
                width = right - left + 1;
            }
        }
        for (int r = 0; r < rows; ++r) {
            const unsigned bits = g < kCount ? row_of(g, r) : 0u;
            // Leftmost remaining column to the byte's top bit.
            b.glyphs[g * rows + r] = static_cast<vx_uint8>((bits << (8 - cols + shift)) & 0xFF);
        }
        if (g < kCount) {
            b.widths[kFirst + g] = static_cast<vx_uint8>(width);
            b.encoding[kFirst + g] = static_cast<vx_uint16>(g * rows);
        }
    }
    for (int c = 0; c < 256; ++c)
        if (c < kFirst || c >= kFirst + kCount) {
            b.widths[c] = static_cast<vx_uint8>(proportional ? space_width : cols);
            b.encoding[c] = static_cast<vx_uint16>(kBlank * rows);
        }
    b.font.flags = flags;
    b.font.glyph_width = static_cast<vx_uint16>(cell_w);
    b.font.glyph_height = static_cast<vx_uint16>(rows);
    b.font.spacing_x = static_cast<vx_uint16>(spacing_x);
    b.font.spacing_y = static_cast<vx_uint16>(spacing_y);
    b.font.widths = proportional ? b.widths : nullptr;
    b.font.encoding = b.encoding;
    b.font.glyphs = b.glyphs;
}

unsigned Row5x9(int g, int r) { return vx_font_glyphs::kGlyphs5x9[g][r]; }

unsigned Row3x5(int g, int r)
{
    // Five octal digits; the sixth row of the 4 by 6 cell stays blank.
    return r < 5 ? static_cast<unsigned>(vx_font_glyphs::kGlyphs3x5[g][r] - '0') & 7u : 0u;
}

const BuiltFont& Font7x9()
{
    static const BuiltFont f = [] {
        BuiltFont b{};
        Build(b, VX_FONT_PROPORTIONAL, 5, 9, 7, 8, 10, 3, Row5x9);
        return b;
    }();
    return f;
}

const BuiltFont& Font4x6()
{
    static const BuiltFont f = [] {
        BuiltFont b{};
        Build(b, VX_FONT_PROPORTIONAL, 3, 6, 4, 5, 7, 2, Row3x5);
        return b;
    }();
    return f;
}

const BuiltFont& Font3x5()
{
    static const BuiltFont f = [] {
        BuiltFont b{};
        Build(b, 0, 3, 5, 3, 4, 6, 3, Row3x5);
        return b;
    }();
    return f;
}

}  // namespace

const vx_font* VxFontProportional7x9() { return &Font7x9().font; }

const vx_font* VxFontProportional4x6() { return &Font4x6().font; }

const vx_font* VxFontFixed3x5() { return &Font3x5().font; }

const vx_font* VxFontDefault() { return VxFontProportional7x9(); }

vx_int32 VxFontCharWidth(const vx_font* font, unsigned char c)
{
    if (!font) font = VxFontDefault();
    return (font->flags & VX_FONT_PROPORTIONAL) && font->widths ? font->widths[c] : font->glyph_width;
}

vx_int32 VxFontTextWidth(const vx_font* font, const char* text)
{
    if (!font) font = VxFontDefault();
    vx_int32 width = 0;
    // The tables are indexed by the byte's unsigned value: characters
    // above 127 have entries of their own.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); c && *c; ++c)
        width += VxFontCharWidth(font, *c) + 1;
    return width - 1;
}
