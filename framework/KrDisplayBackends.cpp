/*
 * Turns configuration numbers into display modes and gives the byte sizes of 8-bit DIBs for the
 * display back-ends.
 */
#include "framework/KrDisplayBackends.h"

KrBackendMode krBackendModeByConfiguration(int configuration)
{
    if (configuration < 5 || configuration > 17) return KrBackendMode{320, 240, 8};
    if (configuration == 17) return KrBackendMode{1600, 1200, 8};
    static const int sizes[4][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    static const int bits[3] = {8, 16, 24};
    // For configuration 10, group (10 - 5) / 3 = 1 gives 800 x 600 and bits index (10 - 5) % 3 = 2
    // gives 24.
    int group = (configuration - 5) / 3;
    return KrBackendMode{sizes[group][0], sizes[group][1], bits[(configuration - 5) % 3]};
}

std::uint32_t krDibRowBytes(int width)
{
    if (width <= 0) return 0;
    // For width 10, 80 bits + 31 = 111, masked down to 96, which is 12 bytes.
    return ((static_cast<std::uint32_t>(width) * 8 + 31) & ~31u) / 8;
}

std::uint32_t krDibImageSize(int width, int height)
{
    if (height <= 0) return 0;
    return krDibRowBytes(width) * static_cast<std::uint32_t>(height);
}
