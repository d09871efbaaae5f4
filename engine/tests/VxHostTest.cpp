/*
 * Tests the host layer on a flat-memory platform: the host information record and its processor
 * capability flags, the configuration switches that clear those flags, and the selector, real-mode
 * memory, far pointer and hook services. Selector and real-memory services fail or read as zero,
 * while far pointers reach ordinary memory. BeginConfig points the registry and Windows folder at
 * a per-process temporary folder and starts tokens and the system configuration; TearDown ends the
 * configuration before the destructor ends the tokens, removes the folder and reloads the
 * registry.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/device/VxHost.h"
#include "engine/token/VxSysConfig.h"
#include "engine/token/VxToken.h"
#include "platform/Cpuid.h"
#include "platform/Registry.h"

namespace {

class VxHost : public ::testing::Test {
protected:
    void TearDown() override { VxSystemConfigEnd(); }
    // A configuration of the built-in defaults only, away from this
    // machine's registry, INI file and environment.
    void BeginConfig()
    {
        // ctest runs each test in its own process, several at once: one folder each.
        dir = std::filesystem::path(::testing::TempDir()) / ("vxhost-" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id is removed first, so no stale
        // registry file is read.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Both variables are set before ReloadRegistry so the reload reads the empty per-test
        // registry file.
        setenv("QEL_WINDOWS_DIR", dir.c_str(), 1);
        setenv("QEL_REGISTRY_FILE", (dir / "registry.txt").c_str(), 1);
        platform::ReloadRegistry();
        // Cleared so the switches read their built-in defaults rather than any value from the
        // environment.
        unsetenv("VXENGINE_USE_MMX");
        unsetenv("VXENGINE_USE_MMX_B");
        VxTokenBegin();
        ASSERT_EQ(VxSystemConfigBegin(), VX_OK);
        tokensBegun = true;
    }
    // Runs after TearDown, so the system configuration has already ended when the tokens end; the
    // registry is reloaded after the folder goes so later tests do not see it.
    ~VxHost() override
    {
        if (tokensBegun) VxTokenEnd();
        if (!dir.empty()) {
            std::filesystem::remove_all(dir);
            platform::ReloadRegistry();
        }
    }
    std::filesystem::path dir;
    bool tokensBegun = false;
};

TEST_F(VxHost, InfoRecordHeaderAndModernProcessor)
{
    vx_host_info info;
    // Filling with 0xAA makes any field HostInfo leaves unwritten show up.
    std::memset(&info, 0xAA, sizeof info);
    ASSERT_EQ(HostInfo(&info, sizeof info), VX_OK);
    EXPECT_EQ(info.size, 56u);
    EXPECT_STREQ(info.identifier, "Microsoft WIN32");
    EXPECT_EQ(info.processor_family, 423u);
#if defined(__x86_64__)
    // Every 64-bit processor has CPUID family 6 or later, MMX and CMOV.
    EXPECT_EQ(info.processor, 430u);
    EXPECT_EQ(info.capabilities & 0x400u, 0x400u);
    EXPECT_EQ(info.capabilities & 0x1000u, 0x1000u);
#endif
}

TEST_F(VxHost, SwitchesClearTheirFlags)
{
    platform::CpuidResult r;
    if (!platform::Cpuid(1, r)) GTEST_SKIP() << "no CPUID on this processor";
    struct Case {
        int mmx, cmov;
        vx_uint32 cleared, kept;
    };
    const Case cases[] = {
        {0, 1, 0x400, 0x1000},
        {1, 0, 0x1000, 0x400},
        {0, 0, 0x1400, 0},
        {1, 1, 0, 0x1400},
    };
    BeginConfig();
    // Without the switches both features are reported.
    vx_host_info plain{};
    ASSERT_EQ(HostInfo(&plain, sizeof plain), VX_OK);
    // CPUID leaf 1 reports MMX in EDX bit 23 and CMOV in bit 15; they map to capability flags
    // 0x400 and 0x1000, so a processor with both gives 0x1400.
    const vx_uint32 present = (r.edx >> 23 & 1) * 0x400 | (r.edx >> 15 & 1) * 0x1000;
    EXPECT_EQ(plain.capabilities & 0x1400u, present);
    for (const Case& c : cases) {
        vx_value v{};
        v.b = c.mmx;
        ASSERT_EQ(VxSystemConfigSet(VX_TOKEN_VXENGINE_USE_MMX_B, v), VX_OK);
        v.b = c.cmov;
        ASSERT_EQ(VxSystemConfigSet(VX_TOKEN_VXENGINE_USE_CMOV_B, v), VX_OK);
        vx_host_info info{};
        ASSERT_EQ(HostInfo(&info, sizeof info), VX_OK);
        EXPECT_EQ(info.capabilities & c.cleared, 0u) << c.mmx << c.cmov;
        // A switch left on keeps its flag only if the processor has the feature, so kept is masked
        // with present.
        EXPECT_EQ(info.capabilities & c.kept, c.kept & present);
    }
}

TEST_F(VxHost, ShortRecordGetsOnlyTheTemplatePrefix)
{
    unsigned char buffer[sizeof(vx_host_info)];
    std::memset(buffer, 0xAA, sizeof buffer);
    // With room for 10 bytes only the 4-byte size field and the first 6 identifier bytes are
    // written and the call reports the buffer as too small; every later byte keeps its 0xAA.
    EXPECT_EQ(HostInfo(reinterpret_cast<vx_host_info*>(buffer), 10), VX_ERROR_BUFFER_TOO_SMALL);
    vx_uint32 size;
    std::memcpy(&size, buffer, 4);
    EXPECT_EQ(size, 56u);
    EXPECT_EQ(std::memcmp(buffer + 4, "Micros", 6), 0);
    for (std::size_t i = 10; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], 0xAA) << i;
    // One byte short of the full 56-byte record is still refused.
    EXPECT_EQ(HostInfo(reinterpret_cast<vx_host_info*>(buffer), 55), VX_ERROR_BUFFER_TOO_SMALL);
}

TEST_F(VxHost, SegmentServicesAreNotAvailable)
{
    vx_uint16 sel = 7;
    std::uintptr_t base = 0;
    vx_uint32 limit = 0;
    int word = 0;
    const vx_error results[] = {
        HostLock(&word, 4),
        HostUnlock(&word, 4),
        HostSelectorAllocate(&sel),
        HostSelectorAllocateLinear(&sel, 0, 0xFFFF),
        HostSelectorAllocateAlias(&sel, 0),
        HostSelectorAllocatePhysical(&sel, 0xA0000, 0xFFFF),
        HostSelectorBaseSet(sel, 0),
        HostSelectorLimitSet(sel, 0),
        HostSelectorBaseQuery(&base, sel),
        HostSelectorLimitQuery(&limit, sel),
    };
    for (vx_error e : results)
        EXPECT_EQ(e, VX_ERROR_FAILED);

    // Preset to non-null and non-zero values so the zeroing by HostRealAllocate is visible.
    void* linear = &word;
    vx_uint16 segment = 9;
    EXPECT_EQ(HostRealAllocate(&linear, &segment, 4096), VX_OK);
    EXPECT_EQ(linear, nullptr);
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(HostRealFree(segment), VX_OK);
}

TEST_F(VxHost, RealSelectorIsRecordedOnceAndFreeable)
{
    ASSERT_EQ(HostBegin(), VX_OK);
    // A second begin without an end is refused.
    EXPECT_EQ(HostBegin(), VX_ERROR_ALREADY_BEGUN);
    vx_uint16 real = 0xFFFF, ds = 0;
    EXPECT_EQ(HostSelectorReal(&real), VX_OK);
    EXPECT_EQ(HostSelectorDS(&ds), VX_OK);
    EXPECT_EQ(real, ds);
    vx_uint16 other = 0;
    EXPECT_EQ(HostSelectorCS(&other), VX_OK);
    EXPECT_EQ(HostSelectorSS(&other), VX_OK);
    EXPECT_EQ(HostSelectorES(&other), VX_OK);
    EXPECT_EQ(HostSelectorFree(real), VX_OK);
    // An offset of 8 names a selector other than the real one, which cannot be freed.
    EXPECT_EQ(HostSelectorFree(static_cast<vx_uint16>(real + 8)), VX_ERROR_FAILED);
    EXPECT_EQ(HostEnd(), VX_OK);
    EXPECT_EQ(HostEnd(), VX_ERROR_NOT_BEGUN);
}

TEST_F(VxHost, RealMemoryIsNeverTouched)
{
    // Segment 0xB800 would be the text screen; here it must read as zero
    // and swallow writes instead of dereferencing a low address.
    HostRealByteWrite(0xB800, 0, 0x41);
    HostRealWordWrite(0xB800, 2, 0x4142);
    HostRealDWordWrite(0xB800, 4, 0x41424344);
    EXPECT_EQ(HostRealByteRead(0xB800, 0), 0);
    EXPECT_EQ(HostRealWordRead(0xB800, 2), 0);
    EXPECT_EQ(HostRealDWordRead(0xB800, 4), 0u);
    unsigned char block[4] = {1, 2, 3, 4};
    HostRealBlockWrite(0xB800, 0, block, 4);
    HostRealBlockRead(block, 0xB800, 0, 4);
    EXPECT_EQ(block[0] | block[1] | block[2] | block[3], 0);
    char text[8] = "abc";
    // Reading the string at segment 0x40 must overwrite "abc" with an empty string.
    HostRealStringRead(text, 0x40, 0, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(VxHost, FarPointersAddressFlatMemory)
{
    unsigned char bytes[8] = {};
    vx_uint16 ds = 0;
    HostSelectorDS(&ds);
    vx_host_far_ptr p{reinterpret_cast<std::uintptr_t>(bytes), ds};
    // The far pointer's offset is a flat address, and values are stored least significant byte
    // first: 0x11223344 becomes 44 33 22 11.
    HostFarDWordWrite(p, 0x11223344);
    EXPECT_EQ(bytes[0], 0x44);
    EXPECT_EQ(HostFarWordRead(p), 0x3344);
    HostFarByteWrite(vx_host_far_ptr{p.offset + 4, ds}, 0x99);
    EXPECT_EQ(HostFarByteRead(vx_host_far_ptr{p.offset + 4, ds}), 0x99);
    HostFarWordWrite(vx_host_far_ptr{p.offset + 6, ds}, 0xBEEF);
    // Bytes 4 to 7 are 0x99, 0 (never written), 0xEF, 0xBE, which read as the dword 0xBEEF0099.
    EXPECT_EQ(HostFarDWordRead(vx_host_far_ptr{p.offset + 4, ds}), 0xBEEF0099u);
    HostFarBlockFill(p, 0x5A, 2);
    unsigned char out[3] = {};
    // Only two bytes were filled, so the third still holds 0x22 from the first write.
    HostFarBlockRead(out, p, 3);
    EXPECT_EQ(out[0], 0x5A);
    EXPECT_EQ(out[1], 0x5A);
    EXPECT_EQ(out[2], 0x22);
    const unsigned char src[2] = {7, 8};
    HostFarBlockWrite(vx_host_far_ptr{p.offset + 1, ds}, src, 2);
    EXPECT_EQ(bytes[1], 7);
    EXPECT_EQ(bytes[2], 8);
}

TEST_F(VxHost, HookRecordsRefuseSecondUse)
{
    vx_host_hook hook{};
    const struct {
        vx_error (*hook)(vx_host_hook*, vx_uint8, vx_host_hook_fn);
        vx_error (*unhook)(vx_host_hook*);
    } kinds[] = {{HostInterruptHook, HostInterruptUnhook}, {HostExceptionHook, HostExceptionUnhook}};
    for (const auto& k : kinds) {
        EXPECT_EQ(k.hook(&hook, 0x10, nullptr), VX_OK);
        // The same record is reused for both kinds, so after unhooking it must accept a new hook;
        // a second hook on a record in use and a second unhook are refused.
        EXPECT_EQ(k.hook(&hook, 0x10, nullptr), VX_ERROR_ALREADY_BEGUN);
        EXPECT_EQ(k.unhook(&hook), VX_OK);
        EXPECT_EQ(k.unhook(&hook), VX_ERROR_FAILED);
    }
}

}  // namespace
