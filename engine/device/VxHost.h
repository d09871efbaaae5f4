// Driver-visible, except HostBegin and HostEnd, which are the engine's own.
//
// The host layer: the host information record with processor detection,
// and the real-mode, selector, far-pointer and hook services that the
// engine offers its drivers. This host runs in a flat 64-bit address
// space, so the segment services have nothing to do: they answer with the
// codes drivers expect from a host that cannot provide them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VxTypes.h"

// Processor classes (token numbers shared with the drivers).
constexpr vx_uint32 VX_HOST_PROCESSOR_INTEL = 423;
constexpr vx_uint32 VX_HOST_PROCESSOR_INTEL_386 = 427;
constexpr vx_uint32 VX_HOST_PROCESSOR_INTEL_486 = 428;
constexpr vx_uint32 VX_HOST_PROCESSOR_INTEL_PENTIUM = 429;
constexpr vx_uint32 VX_HOST_PROCESSOR_INTEL_PENTIUM_PRO = 430;

// Capability flags.
constexpr vx_uint32 VX_HOST_CAPS_MMX = 0x400;
constexpr vx_uint32 VX_HOST_CAPS_CMOV = 0x1000;

constexpr std::size_t VX_HOST_IDENTIFIER_SIZE = 40;

// The host information record: 56 bytes. The processor family word
// (always INTEL here) sits before the processor class so that the record
// fills its advertised size.
struct vx_host_info {
    vx_uint32 size;
    char identifier[VX_HOST_IDENTIFIER_SIZE];
    vx_uint32 capabilities;
    vx_uint32 processor_family;
    vx_uint32 processor;
};
static_assert(offsetof(vx_host_info, identifier) == 4 && offsetof(vx_host_info, capabilities) == 44 &&
              offsetof(vx_host_info, processor_family) == 48 && offsetof(vx_host_info, processor) == 52 &&
              sizeof(vx_host_info) == 56);

// Fills the record: 0, or VX_ERROR_BUFFER_TOO_SMALL when size is smaller
// than the record (then only size bytes of the template are copied and
// nothing is detected). The system configuration's VXENGINE_USE_MMX_B and
// VXENGINE_USE_CMOV_B, when present and false, withhold those features.
vx_error HostInfo(vx_host_info* record, std::size_t size);

// Records the real-memory selector; VX_ERROR_ALREADY_BEGUN the second
// time. End forgets it again (VX_ERROR_NOT_BEGUN when not begun).
vx_error HostBegin();
vx_error HostEnd();

// Memory locking and descriptor management: not available here; each
// returns VX_ERROR_FAILED.
vx_error HostLock(void* base, std::size_t size);
vx_error HostUnlock(void* base, std::size_t size);
vx_error HostSelectorAllocate(vx_uint16* selector);
vx_error HostSelectorAllocateLinear(vx_uint16* selector, std::uintptr_t base, vx_uint32 limit);
vx_error HostSelectorAllocateAlias(vx_uint16* selector, vx_uint16 original);
vx_error HostSelectorAllocatePhysical(vx_uint16* selector, std::uintptr_t physical, vx_uint32 limit);
vx_error HostSelectorBaseSet(vx_uint16 selector, std::uintptr_t base);
vx_error HostSelectorLimitSet(vx_uint16 selector, vx_uint32 limit);
vx_error HostSelectorBaseQuery(std::uintptr_t* base, vx_uint16 selector);
vx_error HostSelectorLimitQuery(vx_uint32* limit, vx_uint16 selector);

// Real (conventional) memory: nothing is allocated; the outputs are
// cleared and 0 is returned.
vx_error HostRealAllocate(void** linear, vx_uint16* segment, vx_uint32 size);
vx_error HostRealFree(vx_uint16 segment);

// The processor's current segment selectors; 0 on processors without them.
vx_error HostSelectorDS(vx_uint16* selector);
vx_error HostSelectorCS(vx_uint16* selector);
vx_error HostSelectorSS(vx_uint16* selector);
vx_error HostSelectorES(vx_uint16* selector);
// The selector that begin recorded for real memory.
vx_error HostSelectorReal(vx_uint16* selector);
// 0 for the real-memory selector, VX_ERROR_FAILED for any other.
vx_error HostSelectorFree(vx_uint16 selector);

// Real memory at segment x 16 + offset. This process has no real memory
// mapped at those addresses, so reads give 0 and writes are dropped
// rather than touching whatever lies at that low address.
vx_uint8 HostRealByteRead(vx_uint16 segment, vx_uint16 offset);
vx_uint16 HostRealWordRead(vx_uint16 segment, vx_uint16 offset);
vx_uint32 HostRealDWordRead(vx_uint16 segment, vx_uint16 offset);
void HostRealByteWrite(vx_uint16 segment, vx_uint16 offset, vx_uint8 value);
void HostRealWordWrite(vx_uint16 segment, vx_uint16 offset, vx_uint16 value);
void HostRealDWordWrite(vx_uint16 segment, vx_uint16 offset, vx_uint32 value);
void HostRealBlockRead(void* dst, vx_uint16 segment, vx_uint16 offset, vx_uint32 count);
void HostRealBlockWrite(vx_uint16 segment, vx_uint16 offset, const void* src, vx_uint32 count);
// Copies at most max - 1 characters and the terminator (an empty text here).
void HostRealStringRead(char* dst, vx_uint16 segment, vx_uint16 offset, vx_uint32 max);

// Far pointers: (selector, offset). Every selector of this host maps the
// flat address space, so the offset is the address.
struct vx_host_far_ptr {
    std::uintptr_t offset;
    vx_uint16 selector;
};
static_assert(offsetof(vx_host_far_ptr, selector) == 8 && sizeof(vx_host_far_ptr) == 16);
vx_uint8 HostFarByteRead(vx_host_far_ptr p);
vx_uint16 HostFarWordRead(vx_host_far_ptr p);
vx_uint32 HostFarDWordRead(vx_host_far_ptr p);
void HostFarByteWrite(vx_host_far_ptr p, vx_uint8 value);
void HostFarWordWrite(vx_host_far_ptr p, vx_uint16 value);
void HostFarDWordWrite(vx_host_far_ptr p, vx_uint32 value);
void HostFarBlockRead(void* dst, vx_host_far_ptr p, vx_uint32 count);
void HostFarBlockWrite(vx_host_far_ptr p, const void* src, vx_uint32 count);
void HostFarBlockFill(vx_host_far_ptr p, vx_uint8 value, vx_uint32 count);

// Interrupt and exception hooks. A hook record is the caller's; it is
// marked in use while hooked. Nothing is installed with the processor on
// this host: the hook only records the handler.
using vx_host_hook_fn = void (*)();
struct vx_host_hook {
    int in_use;
    vx_uint8 vector;
    vx_host_hook_fn handler;
};
static_assert(offsetof(vx_host_hook, vector) == 4 && offsetof(vx_host_hook, handler) == 8 &&
              sizeof(vx_host_hook) == 16);
// VX_ERROR_ALREADY_BEGUN for a record already in use, else 0.
vx_error HostInterruptHook(vx_host_hook* hook, vx_uint8 vector, vx_host_hook_fn handler);
vx_error HostExceptionHook(vx_host_hook* hook, vx_uint8 vector, vx_host_hook_fn handler);
// VX_ERROR_FAILED for a record not in use, else 0.
vx_error HostInterruptUnhook(vx_host_hook* hook);
vx_error HostExceptionUnhook(vx_host_hook* hook);
