// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Byte-order reversal for reading and writing big-endian files.
#pragma once

#include "engine/core/VxTypes.h"

vx_uint32 VxSwap32(vx_uint32 value);
vx_uint16 VxSwap16(vx_uint16 value);
float VxSwapFloat(float value);
// Reverses the bytes of each of count elements of element_size bytes in
// place (size 1 leaves the block as it is); returns block.
void* VxSwapBlock(void* block, vx_int32 count, vx_int32 element_size);

// Fields read from a file's bytes in the byte order the file gives,
// whatever the machine's own.
inline vx_uint16 VxReadLe16(const vx_uint8* p) { return static_cast<vx_uint16>(p[0] | p[1] << 8); }
inline vx_uint32 VxReadLe32(const vx_uint8* p)
{
    return VxReadLe16(p) | static_cast<vx_uint32>(VxReadLe16(p + 2)) << 16;
}
inline vx_uint16 VxReadBe16(const vx_uint8* p) { return static_cast<vx_uint16>(p[0] << 8 | p[1]); }
inline vx_uint32 VxReadBe32(const vx_uint8* p)
{
    return static_cast<vx_uint32>(VxReadBe16(p)) << 16 | VxReadBe16(p + 2);
}
