// Driver-visible: a driver module may include this header and call what it declares.
//
// The scratchpad (one shared block for short-lived work) and the scratch
// string (one shared 512-character buffer, whose start is also the
// diagnostics message buffer).
#pragma once

#include "engine/core/VxTypes.h"

constexpr vx_uint32 VX_SCRATCH_STRING_SIZE = 512;

// Marks the scratchpad in use and returns it, grown (a block of class
// SCRATCH under the anchor) when it is smaller than size. When it is
// already in use this reports "Scratchpad not available" and returns null.
void* VxScratchAllocate(vx_uint32 size);
// Clears the in-use mark.
void VxScratchFree(void* block);
// Frees the block; reports "Scratchpad cannot be flushed while in use"
// (and keeps it) while it is in use.
void VxScratchFlush();
// The current block's size.
vx_uint32 VxScratchInquire();
char* VxScratchString();
vx_uint32 VxScratchStringSize();
