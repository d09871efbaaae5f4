/*
 * Reverses the byte order of 16- and 32-bit integers, of floats, and in place of arrays of
 * fixed-size elements.
 */
#include "engine/core/VxSwap.h"

#include <algorithm>
#include <cstring>

vx_uint32 VxSwap32(vx_uint32 value)
{
    // Each term moves one byte to its mirrored position, so 0x11223344 becomes 0x44332211.
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

vx_uint16 VxSwap16(vx_uint16 value) { return static_cast<vx_uint16>((value >> 8) | (value << 8)); }

float VxSwapFloat(float value)
{
    vx_uint32 bits;
    // memcpy moves the float's bits into an integer without breaking aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    bits = VxSwap32(bits);
    float out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

void* VxSwapBlock(void* block, vx_int32 count, vx_int32 element_size)
{
    if (element_size <= 1) return block;
    auto* p = static_cast<unsigned char*>(block);
    for (vx_int32 i = 0; i < count; ++i, p += element_size)
        std::reverse(p, p + element_size);
    return block;
}
