// The crosshair glyph stack. A tool that wants a pointer of its own (the
// inventory carousel while an item is being applied) pushes a glyph record
// and pops it when done; the display host draws the newest glyph on every
// frame, or the default plus sign when the stack is empty. The stack holds
// the records without owning them.
#pragma once

#include <cstdint>

struct vx_pixelmap;

// A glyph: width x height pattern characters, row by row; '.' is a lit
// pixel, any other character is transparent. The offsets place the
// pattern's top left corner relative to the point it is drawn at.
struct CrosshairGlyph {
    const char* pattern;
    std::int32_t width;
    std::int32_t height;
    std::int32_t xOffset;
    std::int32_t yOffset;
};

class CrosshairQueue {
public:
    // The 5 x 5 plus sign centred on the point.
    static const CrosshairGlyph DefaultGlyph;

    // Draws the newest glyph (or the default one), each lit pixel white
    // (0xFFFFFF), at (x, y) relative to the pixelmap's origin.
    static void Draw(int x, int y, vx_pixelmap* pixelmap);
    // Appends the glyph at the tail; null pushes nothing.
    static void Push(const CrosshairGlyph* glyph);
    // Unlinks the tail and answers its glyph; null when the stack is empty.
    static const CrosshairGlyph* Pop();
    static int Count();
    static void Clear();
};
