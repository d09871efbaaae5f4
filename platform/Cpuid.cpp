/*
 * Runs CPUID and reads segment selectors with GCC/Clang inline assembly on x86 hosts; on other
 * processors Cpuid answers false with zeros and selectors read 0.
 */
#include "platform/Cpuid.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {

bool Cpuid(std::uint32_t leaf, CpuidResult& out, std::uint32_t subLeaf)
{
    // Cleared first so every false return leaves zeros.
    out = CpuidResult{};
#if defined(__x86_64__) || defined(__i386__)
    // Asking with only the leaf's top bit gives the highest leaf of its range, basic (0) or
    // extended (0x80000000); zero means no CPUID at all.
    unsigned int highest = __get_cpuid_max(leaf & 0x80000000u, nullptr);
    if (highest == 0 || leaf > highest) return false;
    unsigned int a, b, c, d;
    __cpuid_count(leaf, subLeaf, a, b, c, d);
    out = CpuidResult{a, b, c, d};
    return true;
#else
    (void)leaf;
    (void)subLeaf;
    return false;
#endif
}

std::uint16_t SegmentSelector(SegmentRegister which)
{
    std::uint16_t value = 0;
#if defined(__x86_64__) || defined(__i386__)
    switch (which) {
    case SegmentRegister::Ds: __asm__ volatile("mov %%ds, %0" : "=r"(value)); break;
    case SegmentRegister::Cs: __asm__ volatile("mov %%cs, %0" : "=r"(value)); break;
    case SegmentRegister::Ss: __asm__ volatile("mov %%ss, %0" : "=r"(value)); break;
    case SegmentRegister::Es: __asm__ volatile("mov %%es, %0" : "=r"(value)); break;
    }
#else
    (void)which;
#endif
    return value;
}

}  // namespace platform
