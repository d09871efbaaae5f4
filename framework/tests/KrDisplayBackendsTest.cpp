/*
 * Checks the display mode chosen for each configuration index and the byte size of DIB rows and
 * images.
 */
#include "framework/KrDisplayBackends.h"

#include <gtest/gtest.h>

TEST(KrDisplayBackends, ModeByConfiguration)
{
    const struct {
        int configuration, width, height, bits;
    } cases[] = {
        {0, 320, 240, 8},    {3, 320, 240, 8},    {4, 320, 240, 8},    {5, 640, 480, 8},     {6, 640, 480, 16},
        {7, 640, 480, 24},   {8, 800, 600, 8},    {9, 800, 600, 16},   {10, 800, 600, 24},   {11, 1024, 768, 8},
        {12, 1024, 768, 16}, {13, 1024, 768, 24}, {14, 1280, 1024, 8}, {15, 1280, 1024, 16}, {16, 1280, 1024, 24},
        {17, 1600, 1200, 8}, {18, 320, 240, 8},   {-1, 320, 240, 8},
    };
    // Indices 0, 3 and 4, and the out-of-table 18 and -1, all give 320 by 240 at 8 bits. From 5
    // on, each resolution comes in 8, 16 and 24 bits, up to 1600 by 1200 at 8.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configuration);
        KrBackendMode mode = krBackendModeByConfiguration(c.configuration);
        EXPECT_EQ(mode.width, c.width);
        EXPECT_EQ(mode.height, c.height);
        EXPECT_EQ(mode.bits, c.bits);
    }
}

TEST(KrDisplayBackends, DibRowsArePaddedToWholeWords)
{
    const struct {
        int width;
        std::uint32_t row;
    } cases[] = {{1, 4}, {4, 4}, {5, 8}, {318, 320}, {320, 320}, {321, 324}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // A row is width bytes rounded up to a multiple of 4, so 318 gives 320 and 321 gives 324;
        // zero and negative widths give 0.
        EXPECT_EQ(krDibRowBytes(c.width), c.row);
        EXPECT_EQ(krDibImageSize(c.width, 240), c.row * 240);
    }
    EXPECT_EQ(krDibImageSize(318, 0), 0u);
}
