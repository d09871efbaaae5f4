/*
 * Keeps one reusable block for short-lived work and a fixed string buffer, both held in file-level
 * state. VxScratchAllocate sets an in-use mark that VxScratchFree clears, and replaces the block
 * only when a request is larger than it. VxScratchFlush releases the block between uses.
 */
#include "engine/core/VxScratch.h"

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"

namespace {

char g_scratchString[VX_SCRATCH_STRING_SIZE];
void* g_scratch = nullptr;
vx_uint32 g_scratchSize = 0;
bool g_scratchInUse = false;

}  // namespace

void* VxScratchAllocate(vx_uint32 size)
{
    if (g_scratchInUse) {
        VxFailure("Scratchpad not available");
        // Handing out the busy buffer would let two users overwrite each
        // other.
        return nullptr;
    }
    if (!g_scratch || g_scratchSize < size) {
        // The old block is freed before the larger one is allocated, so its contents are not
        // carried over.
        VxResFree(g_scratch);
        g_scratch = VxResAllocate(VxResAnchorQuery(), size, VX_RES_CLASS_SCRATCH);
        // A failed allocation leaves the size at 0, so the next request allocates again.
        g_scratchSize = g_scratch ? size : 0;
        if (!g_scratch) return nullptr;
    }
    g_scratchInUse = true;
    return g_scratch;
}

void VxScratchFree(void*) { g_scratchInUse = false; }

void VxScratchFlush()
{
    if (g_scratchInUse) {
        VxFailure("Scratchpad cannot be flushed while in use");
        return;
    }
    VxResFree(g_scratch);
    g_scratch = nullptr;
    g_scratchSize = 0;
}

vx_uint32 VxScratchInquire() { return g_scratchSize; }

char* VxScratchString() { return g_scratchString; }

vx_uint32 VxScratchStringSize() { return VX_SCRATCH_STRING_SIZE; }
