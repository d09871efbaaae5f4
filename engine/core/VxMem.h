// Driver-visible: a driver module may include this header and call what it declares.
//
// Engine memory: the pluggable allocator and the allocation calls that
// every engine block goes through. Every block handed out is zeroed.
#pragma once

#include "engine/core/VxTypes.h"

struct vx_allocator {
    const char* identifier;
    void* (*allocate)(vx_uint32 size, vx_uint8 res_class);
    void (*free)(void* block);
    vx_uint32 (*inquire)(vx_uint8 res_class);
    // The alignment that allocate guarantees; may be null.
    vx_int32 (*align)(vx_uint8 res_class);
};

// The default allocator "malloc" guarantees this alignment, which suits
// records holding pointers and doubles.
constexpr vx_int32 VX_MEM_DEFAULT_ALIGN = 16;

// Installs an allocator (null installs the default "malloc") and returns
// the one that was current.
vx_allocator* VxAllocatorSet(vx_allocator* allocator);
vx_allocator* VxAllocatorQuery();
vx_allocator* VxAllocatorDefault();

// Allocates through the current allocator and zeroes the whole block;
// null is passed on. The default allocator reports a failed allocation
// through VxFailure ("VxStdlibAllocate: failed with size=%d, type=%d").
void* VxMemAllocate(vx_uint32 size, vx_uint8 res_class);
void VxMemFree(void* block);
vx_uint32 VxMemInquire(vx_uint8 res_class);
// The allocator's alignment, or 0 when it has no align operation.
vx_int32 VxMemAlign(vx_uint8 res_class);
// count * size zeroed bytes; null when the product does not fit 32 bits.
void* VxMemCalloc(vx_uint32 count, vx_uint32 size, vx_uint8 res_class);
// A copy of text in a block of class STRING; null passed on.
char* VxMemStrDup(const char* text);
