/*
 * Answers host queries for a flat Windows process. HostInfo copies a fixed record, then sets the
 * processor class and MMX/CMOV flags from CPUID; configuration switches can only clear those
 * flags. HostBegin and HostEnd switch a shared begun flag and take and clear the data selector
 * that serves as the real-memory selector. Selector allocation and locking fail, real-memory reads
 * give zeros and writes do nothing, far pointers are used as flat addresses, and hooks are only
 * recorded in the caller's record.
 */
#include "engine/device/VxHost.h"

#include <cstring>

#include "engine/core/VxStdLib.h"
#include "engine/token/VxSysConfig.h"
#include "engine/token/VxToken.h"
#include "platform/Cpuid.h"

namespace {

// The record every answer starts from; any field not set later keeps this value.
constexpr vx_host_info kTemplate = {
    sizeof(vx_host_info), "Microsoft WIN32", 0, VX_HOST_PROCESSOR_INTEL, VX_HOST_PROCESSOR_INTEL_386,
};

bool g_begun = false;
vx_uint16 g_realSelector = 0;

// Every processor this program runs on has the alignment-check and
// identification flags, so the class comes from CPUID alone: family 6 and
// later (which covers every current processor) is the most capable class.
// Without CPUID the identification flag is taken as fixed: a 486.
void DetectProcessor(vx_host_info* record)
{
    platform::CpuidResult r;
    if (!platform::Cpuid(1, r)) {
        record->processor = VX_HOST_PROCESSOR_INTEL_486;
        return;
    }
    // Base family is EAX bits 8 to 11, and family 15 adds the extended family in bits 20 to 27.
    // For example, base 15 with extended 1 gives 16, so Pentium Pro class; base 5 gives Pentium
    // class.
    vx_uint32 family = (r.eax >> 8) & 0xF;
    if (family == 0xF) family += (r.eax >> 20) & 0xFF;
    record->processor = family >= 6 ? VX_HOST_PROCESSOR_INTEL_PENTIUM_PRO : VX_HOST_PROCESSOR_INTEL_PENTIUM;
    // CPUID leaf 1 reports MMX in EDX bit 23 and CMOV in bit 15.
    if (r.edx & (1u << 23)) record->capabilities |= VX_HOST_CAPS_MMX;
    if (r.edx & (1u << 15)) record->capabilities |= VX_HOST_CAPS_CMOV;
}

}  // namespace

vx_error HostInfo(vx_host_info* record, std::size_t size)
{
    // A short buffer gets only the first size bytes of the template, with no detection.
    if (size < sizeof(vx_host_info)) {
        VxMemCpy(record, &kTemplate, size);
        return VX_ERROR_BUFFER_TOO_SMALL;
    }
    VxMemCpy(record, &kTemplate, sizeof(kTemplate));
    DetectProcessor(record);
    // A switch only clears a detected flag when its query succeeds and reads false; a missing
    // setting keeps the detected value.
    vx_value use{};
    if (VxSystemConfigQuery(VX_TOKEN_VXENGINE_USE_MMX_B, &use) == VX_OK && !use.b)
        record->capabilities &= ~VX_HOST_CAPS_MMX;
    // Cleared again so the second query cannot see the first one's value.
    use = vx_value{};
    if (VxSystemConfigQuery(VX_TOKEN_VXENGINE_USE_CMOV_B, &use) == VX_OK && !use.b)
        record->capabilities &= ~VX_HOST_CAPS_CMOV;
    return VX_OK;
}

vx_error HostBegin()
{
    // Begin and end must alternate; a repeated call returns an error and changes nothing.
    if (g_begun) return VX_ERROR_ALREADY_BEGUN;
    // Real memory is reached through the flat data selector.
    g_realSelector = platform::SegmentSelector(platform::SegmentRegister::Ds);
    g_begun = true;
    return VX_OK;
}

vx_error HostEnd()
{
    if (!g_begun) return VX_ERROR_NOT_BEGUN;
    g_begun = false;
    // After end, HostSelectorReal gives 0 again, as it does before begin.
    g_realSelector = 0;
    return VX_OK;
}

vx_error HostLock(void*, std::size_t) { return VX_ERROR_FAILED; }
vx_error HostUnlock(void*, std::size_t) { return VX_ERROR_FAILED; }
vx_error HostSelectorAllocate(vx_uint16*) { return VX_ERROR_FAILED; }
vx_error HostSelectorAllocateLinear(vx_uint16*, std::uintptr_t, vx_uint32) { return VX_ERROR_FAILED; }
vx_error HostSelectorAllocateAlias(vx_uint16*, vx_uint16) { return VX_ERROR_FAILED; }
vx_error HostSelectorAllocatePhysical(vx_uint16*, std::uintptr_t, vx_uint32) { return VX_ERROR_FAILED; }
vx_error HostSelectorBaseSet(vx_uint16, std::uintptr_t) { return VX_ERROR_FAILED; }
vx_error HostSelectorLimitSet(vx_uint16, vx_uint32) { return VX_ERROR_FAILED; }
vx_error HostSelectorBaseQuery(std::uintptr_t*, vx_uint16) { return VX_ERROR_FAILED; }
vx_error HostSelectorLimitQuery(vx_uint32*, vx_uint16) { return VX_ERROR_FAILED; }

// Hands back a null linear address and segment 0 with VX_OK; either output pointer may be null.
vx_error HostRealAllocate(void** linear, vx_uint16* segment, vx_uint32)
{
    if (linear) *linear = nullptr;
    if (segment) *segment = 0;
    return VX_OK;
}

vx_error HostRealFree(vx_uint16) { return VX_OK; }

namespace {
vx_error Selector(vx_uint16* selector, platform::SegmentRegister which)
{
    *selector = platform::SegmentSelector(which);
    return VX_OK;
}
}  // namespace

vx_error HostSelectorDS(vx_uint16* selector) { return Selector(selector, platform::SegmentRegister::Ds); }
vx_error HostSelectorCS(vx_uint16* selector) { return Selector(selector, platform::SegmentRegister::Cs); }
vx_error HostSelectorSS(vx_uint16* selector) { return Selector(selector, platform::SegmentRegister::Ss); }
vx_error HostSelectorES(vx_uint16* selector) { return Selector(selector, platform::SegmentRegister::Es); }

vx_error HostSelectorReal(vx_uint16* selector)
{
    *selector = g_realSelector;
    return VX_OK;
}

// Only the selector that HostSelectorReal returns is accepted; any other fails.
vx_error HostSelectorFree(vx_uint16 selector) { return selector == g_realSelector ? VX_OK : VX_ERROR_FAILED; }

vx_uint8 HostRealByteRead(vx_uint16, vx_uint16) { return 0; }
vx_uint16 HostRealWordRead(vx_uint16, vx_uint16) { return 0; }
vx_uint32 HostRealDWordRead(vx_uint16, vx_uint16) { return 0; }
void HostRealByteWrite(vx_uint16, vx_uint16, vx_uint8) {}
void HostRealWordWrite(vx_uint16, vx_uint16, vx_uint16) {}
void HostRealDWordWrite(vx_uint16, vx_uint16, vx_uint32) {}
// Real memory reads as zeros: the block is cleared, and a string read gives an empty string when
// max is non-zero.
void HostRealBlockRead(void* dst, vx_uint16, vx_uint16, vx_uint32 count) { VxMemSet(dst, 0, count); }
void HostRealBlockWrite(vx_uint16, vx_uint16, const void*, vx_uint32) {}
void HostRealStringRead(char* dst, vx_uint16, vx_uint16, vx_uint32 max)
{
    if (max) dst[0] = '\0';
}

namespace {
// The selector part is ignored and the offset is taken as the flat address.
void* FarAddress(vx_host_far_ptr p) { return reinterpret_cast<void*>(p.offset); }
}  // namespace

vx_uint8 HostFarByteRead(vx_host_far_ptr p)
{
    vx_uint8 v;
    // A byte copy reads the value at any alignment.
    std::memcpy(&v, FarAddress(p), sizeof v);
    return v;
}
vx_uint16 HostFarWordRead(vx_host_far_ptr p)
{
    vx_uint16 v;
    std::memcpy(&v, FarAddress(p), sizeof v);
    return v;
}
vx_uint32 HostFarDWordRead(vx_host_far_ptr p)
{
    vx_uint32 v;
    std::memcpy(&v, FarAddress(p), sizeof v);
    return v;
}
void HostFarByteWrite(vx_host_far_ptr p, vx_uint8 value) { std::memcpy(FarAddress(p), &value, sizeof value); }
void HostFarWordWrite(vx_host_far_ptr p, vx_uint16 value) { std::memcpy(FarAddress(p), &value, sizeof value); }
void HostFarDWordWrite(vx_host_far_ptr p, vx_uint32 value) { std::memcpy(FarAddress(p), &value, sizeof value); }
void HostFarBlockRead(void* dst, vx_host_far_ptr p, vx_uint32 count) { VxMemCpy(dst, FarAddress(p), count); }
void HostFarBlockWrite(vx_host_far_ptr p, const void* src, vx_uint32 count) { VxMemCpy(FarAddress(p), src, count); }
void HostFarBlockFill(vx_host_far_ptr p, vx_uint8 value, vx_uint32 count) { VxMemSet(FarAddress(p), value, count); }

namespace {
// A record holds one handler; hooking it again before unhooking fails. Only the record is filled
// in.
vx_error Hook(vx_host_hook* hook, vx_uint8 vector, vx_host_hook_fn handler)
{
    if (hook->in_use) return VX_ERROR_ALREADY_BEGUN;
    hook->in_use = 1;
    hook->vector = vector;
    hook->handler = handler;
    return VX_OK;
}
vx_error Unhook(vx_host_hook* hook)
{
    if (!hook->in_use) return VX_ERROR_FAILED;
    *hook = vx_host_hook{};
    return VX_OK;
}
}  // namespace

vx_error HostInterruptHook(vx_host_hook* hook, vx_uint8 vector, vx_host_hook_fn handler)
{
    return Hook(hook, vector, handler);
}
vx_error HostExceptionHook(vx_host_hook* hook, vx_uint8 vector, vx_host_hook_fn handler)
{
    return Hook(hook, vector, handler);
}
vx_error HostInterruptUnhook(vx_host_hook* hook) { return Unhook(hook); }
vx_error HostExceptionUnhook(vx_host_hook* hook) { return Unhook(hook); }
