// What the DIB-section and DirectDraw back-ends of the display surface
// share: the screen size and full-screen bits a configuration number
// gives, and the size of an 8-bit DIB whose rows are padded to 32 bits.
// (The back-ends' device tables are not built yet; the surface gives types
// 1 to 3 the empty functions.)
#pragma once

#include <cstdint>

struct KrBackendMode {
    int width;
    int height;
    int bits;  // for full screen
};

// 5 to 7: 640 x 480, 8 to 10: 800 x 600, 11 to 13: 1024 x 768, 14 to 16:
// 1280 x 1024, 17: 1600 x 1200, any other number 320 x 240; bits 8 for 5,
// 8, 11, 14, 17 and the default, 16 for 6, 9, 12, 15, 24 for 7, 10, 13, 16.
KrBackendMode krBackendModeByConfiguration(int configuration);

// Bytes of one 8-bit DIB row (rounded up to whole 32-bit words), and of
// the whole image of `height` rows.
std::uint32_t krDibRowBytes(int width);
std::uint32_t krDibImageSize(int width, int height);
