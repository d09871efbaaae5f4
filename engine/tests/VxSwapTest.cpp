/*
 * Checks the byte-swapping helpers on 16- and 32-bit words and on a float's bit pattern. It also
 * checks an eight-byte block reversed in place, element by element, for element sizes 1, 2, 4 and
 * 8.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/VxSwap.h"

namespace {

TEST(Swap, WordsFloatsAndBlocks)
{
    EXPECT_EQ(VxSwap32(0x01020304u), 0x04030201u);
    EXPECT_EQ(VxSwap16(0x0102), 0x0201);
    const float f = 1.5f;
    EXPECT_EQ(VxSwapFloat(VxSwapFloat(f)), f);
    vx_uint32 bits = 0;
    const float swapped = VxSwapFloat(f);
    std::memcpy(&bits, &swapped, 4);
    // 1.5f is 0x3FC00000 in IEEE 754, so its four bytes reversed read 0x0000C03F.
    EXPECT_EQ(bits, 0x0000C03Fu);

    struct Case {
        int size;
        const char* in;
        const char* out;
    } cases[] = {
        {4, "\x01\x02\x03\x04\x05\x06\x07\x08", "\x04\x03\x02\x01\x08\x07\x06\x05"},
        {2, "\x01\x02\x03\x04\x05\x06\x07\x08", "\x02\x01\x04\x03\x06\x05\x08\x07"},
        {1, "\x01\x02\x03\x04\x05\x06\x07\x08", "\x01\x02\x03\x04\x05\x06\x07\x08"},
        {8, "\x01\x02\x03\x04\x05\x06\x07\x08", "\x08\x07\x06\x05\x04\x03\x02\x01"},
    };
    for (const Case& c : cases) {
        unsigned char block[8];
        std::memcpy(block, c.in, 8);
        // The count is 8 / size elements, and the block pointer itself is returned.
        EXPECT_EQ(VxSwapBlock(block, 8 / c.size, c.size), block);
        EXPECT_EQ(0, std::memcmp(block, c.out, 8)) << "element size " << c.size;
    }
}

}  // namespace
