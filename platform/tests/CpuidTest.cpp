#include <gtest/gtest.h>

#include "platform/Cpuid.h"

namespace {

TEST(Cpuid, ReportsTheVendorAndRefusesLeavesBeyondTheHighest) {
    platform::CpuidResult r;
#if defined(__x86_64__) || defined(__i386__)
    ASSERT_TRUE(platform::Cpuid(0, r));
    EXPECT_GE(r.eax, 1u);
    EXPECT_FALSE(platform::Cpuid(r.eax + 1, r));
    EXPECT_EQ(r.ebx, 0u);
#else
    EXPECT_FALSE(platform::Cpuid(0, r));
#endif
}

}  // namespace
