#include <gtest/gtest.h>

#include "platform/Cpuid.h"
#include "platform/Module.h"

using namespace win32;

namespace {

TEST(Module, LoadsATestModuleByNameAndCallsIt) {
    // Built beside the tests, so the executable's folder finds it, with or
    // without an ending and under its Windows ending too.
    for (const char* name : {"qeltestmod", "QELTESTMOD.dll", "qeltestmod.so"}) {
        HMODULE module = LoadLibraryA(name);
        ASSERT_NE(module, nullptr) << name;
        auto add = reinterpret_cast<int (*)(int, int)>(GetProcAddress(module, "QelTestAdd"));
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add(2, 40), 42);
        EXPECT_EQ(GetProcAddress(module, "NoSuchEntry"), nullptr);
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), nullptr);
        EXPECT_TRUE(FreeLibrary(module));
    }
}

TEST(Module, CountsReferencesAndRefusesMissingModules) {
    HMODULE a = LoadLibraryA("qeltestmod");
    HMODULE b = LoadLibraryA("qeltestmod.dll");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_NE(GetModuleHandleA("qeltestmod"), nullptr);  // one reference left
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_EQ(GetModuleHandleA("qeltestmod"), nullptr);
    EXPECT_EQ(LoadLibraryA("softrend-not-built"), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    char path[512];
    EXPECT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
}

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

TEST(Cpuid, SegmentSelectorsAreThoseOfAUserProgram) {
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
