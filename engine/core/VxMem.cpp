/*
 * Sends every engine allocation through one allocator record that can be swapped, using the
 * malloc-based default whenever none has been installed. Allocation zeroes the block it receives.
 * Alignment and inquiry queries return 0 when the record has no function for them.
 */
#include "engine/core/VxMem.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"

namespace {

// A size of 0 asks malloc for 1 byte, so an empty request still gets a block of its own.
void* StdlibAllocate(vx_uint32 size, vx_uint8 res_class)
{
    // glibc's malloc aligns to 16 on 64-bit hosts.
    void* block = std::malloc(size ? size : 1);
    if (!block) VxFailure("VxStdlibAllocate: failed with size=%d, type=%d", static_cast<int>(size), res_class);
    return block;
}

void StdlibFree(void* block) { std::free(block); }

vx_uint32 StdlibInquire(vx_uint8) { return 0; }

vx_int32 StdlibAlign(vx_uint8) { return VX_MEM_DEFAULT_ALIGN; }

vx_allocator g_stdlibAllocator = {"malloc", StdlibAllocate, StdlibFree, StdlibInquire, StdlibAlign};
vx_allocator* g_allocator = nullptr;

// g_allocator stays null until VxAllocatorSet is first called, and until then the default answers.
vx_allocator* Current() { return g_allocator ? g_allocator : &g_stdlibAllocator; }

}  // namespace

vx_allocator* VxAllocatorSet(vx_allocator* allocator)
{
    // The previous allocator is read through Current, so the first call returns the default rather
    // than null.
    vx_allocator* old = Current();
    g_allocator = allocator ? allocator : &g_stdlibAllocator;
    return old;
}

vx_allocator* VxAllocatorQuery() { return Current(); }

vx_allocator* VxAllocatorDefault() { return &g_stdlibAllocator; }

void* VxMemAllocate(vx_uint32 size, vx_uint8 res_class)
{
    vx_allocator* a = Current();
    if (!a->allocate) VxAbort();
    void* block = a->allocate(size, res_class);
    // Only size bytes are zeroed; for a size of 0 nothing is written.
    if (block) std::memset(block, 0, size);
    return block;
}

void VxMemFree(void* block)
{
    vx_allocator* a = Current();
    if (!a->free) VxAbort();
    a->free(block);
}

vx_uint32 VxMemInquire(vx_uint8 res_class)
{
    vx_allocator* a = Current();
    return a->inquire ? a->inquire(res_class) : 0;
}

vx_int32 VxMemAlign(vx_uint8 res_class)
{
    vx_allocator* a = Current();
    return a->align ? a->align(res_class) : 0;
}

void* VxMemCalloc(vx_uint32 count, vx_uint32 size, vx_uint8 res_class)
{
    // The product is taken in 64 bits. For example, 65536 x 65536 is 4294967296, one past the
    // 32-bit limit, so null is returned instead of a small block with a wrapped size.
    const unsigned long long total = static_cast<unsigned long long>(count) * size;
    if (total > 0xFFFFFFFFull) return nullptr;
    return VxMemAllocate(static_cast<vx_uint32>(total), res_class);
}

char* VxMemStrDup(const char* text)
{
    const std::size_t len = std::strlen(text);
    // len + 1 must fit the 32-bit size, so text of 0xFFFFFFFF characters or more is refused.
    if (len >= 0xFFFFFFFFu) return nullptr;
    char* copy = static_cast<char*>(VxMemAllocate(static_cast<vx_uint32>(len + 1), VX_RES_CLASS_STRING));
    if (copy) std::memcpy(copy, text, len + 1);
    return copy;
}
