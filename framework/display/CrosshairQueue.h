// The crosshair glyph queue: 5 by 5 dot patterns that the player's tools
// push and pop; the display host draws the oldest one on every frame, or a
// plus sign when the queue is empty.
#pragma once

struct vx_pixelmap;

class CrosshairQueue {
public:
    static constexpr int Size = 5;

    // Draws the oldest pattern (each dot one pixel of 0xFFFFFF), centred
    // on (x, y) relative to the pixelmap's origin.
    static void Draw(int x, int y, vx_pixelmap* pixelmap);
    // A 25-character pattern, row by row; "." is a lit pixel. A shorter
    // text leaves the rest of the pattern dark; null pushes nothing.
    static void Push(const char* pattern);
    // Drops the oldest pattern; nothing when the queue is empty.
    static void Pop();
    static int Count();
    static void Clear();
};
