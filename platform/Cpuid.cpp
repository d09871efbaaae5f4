#include "platform/Cpuid.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {

bool Cpuid(std::uint32_t leaf, CpuidResult& out, std::uint32_t subLeaf) {
    out = CpuidResult{};
#if defined(__x86_64__) || defined(__i386__)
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

}  // namespace platform
