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
