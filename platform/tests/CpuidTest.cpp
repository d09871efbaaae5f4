#include <gtest/gtest.h>

#include "platform/Cpuid.h"

namespace {

TEST(Cpuid, ReportsTheVendorAndRefusesLeavesBeyondTheHighest)
{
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

TEST(Cpuid, SegmentSelectorsAreThoseOfAUserProgram)
{
    using platform::SegmentRegister;
    using platform::SegmentSelector;
#if defined(__x86_64__) || defined(__i386__)
    // The code selector is never null and carries privilege level 3.
    const std::uint16_t cs = SegmentSelector(SegmentRegister::Cs);
    EXPECT_NE(cs & ~3u, 0u);
    EXPECT_EQ(cs & 3u, 3u);
    // The stack selector is null or a level-3 one; it is never the code's.
    const std::uint16_t ss = SegmentSelector(SegmentRegister::Ss);
    EXPECT_TRUE(ss == 0 || (ss & 3u) == 3u) << ss;
    EXPECT_NE(ss, cs);
#else
    EXPECT_EQ(SegmentSelector(SegmentRegister::Cs), 0u);
    EXPECT_EQ(SegmentSelector(SegmentRegister::Ds), 0u);
#endif
}

}  // namespace
