/*
 * Tests how the system configuration gathers settings from defaults, environment variables,
 * VxEngine.ini and the registry, each later source overriding an earlier one, and how it saves
 * them back. The fixture gives each process its own folder, points the platform's Windows folder
 * and registry file there, clears the listed variables and begins the token registry before any
 * VxSystemConfigBegin. Teardown ends both in reverse order.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/VxDiag.h"
#include "engine/token/VxSysConfig.h"
#include "engine/token/VxToken.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

namespace {

// These are the variables the tests set. They are cleared before and after each test, so the
// caller's environment cannot change the results and no test leaks into the next.
const char* const kEnvNames[] = {
    "VXENGINE_DOS_GFX", "VX_DRIVERS",           "VX_DEVICES",         "VX_DEFAULT_DEVICE",
    "VXENGINE_PATH",    "VXENGINE_DRIVERS",     "VXENGINE_DEVICES",   "VXENGINE_DEFAULT_DEVICE",
    "VXENGINE_USE_MMX", "VXENGINE_DEVELOPER_B", "VXENGINE_USE_MMX_B",
};

class VxSysConfig : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override
    {
        // ctest runs each test in its own process, several at once: one folder each.
        dir = std::filesystem::path(::testing::TempDir()) / ("vxsysconfig-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The configuration then finds the VxEngine.ini that Ini writes here, and the registry is
        // kept in a file in the same folder.
        setenv("QEL_WINDOWS_DIR", dir.c_str(), 1);
        setenv("QEL_REGISTRY_FILE", (dir / "registry.txt").c_str(), 1);
        platform::ReloadRegistry();
        for (const char* n : kEnvNames)
            unsetenv(n);
        VxTokenBegin();
    }
    void TearDown() override
    {
        VxSystemConfigEnd();
        VxTokenEnd();
        for (const char* n : kEnvNames)
            unsetenv(n);
        std::filesystem::remove_all(dir);
        // Rereads the registry after its file is removed, so no value written by this test stays
        // loaded.
        platform::ReloadRegistry();
    }
    void Ini(const char* text)
    {
        std::FILE* f = std::fopen((dir / "VxEngine.ini").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
    void RegistryString(const char* name, const char* value)
    {
        win32::HKEY key = nullptr;
        // Creates the configuration key under HKEY_LOCAL_MACHINE if it is absent, and opens it.
        ASSERT_EQ(win32::RegCreateKeyExA(win32::HKEY_LOCAL_MACHINE, VX_SYSCONFIG_REGISTRY_KEY, 0, nullptr, 0,
                                         win32::KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  win32::ERROR_SUCCESS);
        // The length counts the terminating zero, as REG_SZ data does.
        win32::RegSetValueExA(key, name, 0, win32::REG_SZ, reinterpret_cast<const win32::BYTE*>(value),
                              static_cast<win32::DWORD>(std::strlen(value) + 1));
        win32::RegCloseKey(key);
    }
    std::string Text(vx_token token)
    {
        char buffer[512];
        // The return is ignored because a failed query leaves the buffer empty, as
        // DefaultsWithoutAnySource shows, so the result is then an empty string.
        VxSystemConfigQueryString(token, buffer, sizeof buffer);
        return buffer;
    }
    vx_value Value(vx_token token)
    {
        vx_value v{};
        EXPECT_EQ(VxSystemConfigQuery(token, &v), VX_OK);
        return v;
    }
};

TEST_F(VxSysConfig, DefaultsWithoutAnySource)
{
    ASSERT_EQ(VxSystemConfigBegin(), VX_OK);
    EXPECT_EQ(Text(VX_TOKEN_VXENGINE_PATH_STR),
              "dat;../dat;../../dat;../../../dat;../../../../dat;dll;../dll;../../dll;../../../dll;../../../../dll");
    EXPECT_EQ(Text(VX_TOKEN_DEFAULT_DEVICE_STR), "DDRAW");
    // Starts non-empty, so the check below shows that a failed query clears it.
    char buffer[8] = "x";
    EXPECT_EQ(VxSystemConfigQueryString(VX_TOKEN_VXENGINE_DRIVERS_STR, buffer, sizeof buffer), VX_ERROR_FAILED);
    EXPECT_STREQ(buffer, "");
}

TEST_F(VxSysConfig, EachSourceOverridesTheOneBefore)
{
    // VXENGINE_PATH set by every source; VXENGINE_DRIVERS by all but the
    // registry; VXENGINE_DEVICES only by the environment.
    setenv("VXENGINE_PATH", "maps;data", 1);
    setenv("VXENGINE_DRIVERS", "envdrv", 1);
    setenv("VXENGINE_DEVICES", "envdev", 1);
    // Begin may be called again without End, and each call rereads every source.
    ASSERT_EQ(VxSystemConfigBegin(), VX_OK);
    EXPECT_EQ(Text(VX_TOKEN_VXENGINE_PATH_STR), "maps;data");

    // The [1.3.0] section is read after [VxEngine] and overrides it, hence ini2. The drivers come
    // from the file, and the devices stay as the environment set them.
    Ini("[VxEngine]\nVXENGINE_PATH=ini1\nVXENGINE_DRIVERS=inidrv\n[1.3.0]\nVXENGINE_PATH=ini2\n");
    ASSERT_EQ(VxSystemConfigBegin(), VX_OK);
    EXPECT_EQ(Text(VX_TOKEN_VXENGINE_PATH_STR), "ini2");
    EXPECT_EQ(Text(VX_TOKEN_VXENGINE_DRIVERS_STR), "inidrv");
    EXPECT_EQ(Text(VX_TOKEN_VXENGINE_DEVICES_STR), "envdev");

    RegistryString("VXENGINE_PATH", "reg");
    ASSERT_EQ(VxSystemConfigBegin(), VX_OK);
    EXPECT_EQ(Text(VX_TOKEN_VXENGINE_PATH_STR), "reg");
    EXPECT_EQ(Text(VX_TOKEN_VXENGINE_DRIVERS_STR), "inidrv");
    EXPECT_EQ(Text(VX_TOKEN_VXENGINE_DEVICES_STR), "envdev");
}

TEST_F(VxSysConfig, EnvironmentOrder)
{
    // VXENGINE_DOS_GFX sets the default device when nothing later in the environment order does.
    setenv("VXENGINE_DOS_GFX", "dosdev", 1);
    ASSERT_EQ(VxSystemConfigBegin(), VX_OK);
    EXPECT_EQ(Text(VX_TOKEN_DEFAULT_DEVICE_STR), "dosdev");
    // VXENGINE_DEFAULT_DEVICE comes later in that order and wins over VXENGINE_DOS_GFX.
    setenv("VXENGINE_DEFAULT_DEVICE", "later", 1);
    setenv("VXENGINE_DEVELOPER_B", "1", 1);
    setenv("VX_DRIVERS", "own", 1);
    ASSERT_EQ(VxSystemConfigBegin(), VX_OK);
    EXPECT_EQ(Text(VX_TOKEN_DEFAULT_DEVICE_STR), "later");
    EXPECT_EQ(Value(VX_TOKEN_VXENGINE_DEVELOPER_B).b, 1);
    // VX_DRIVERS becomes a token of its own, type NONE, without a value.
    vx_token own = VxTokenFind("VX_DRIVERS");
    ASSERT_NE(own, 0u);
    EXPECT_EQ(VxTokenType(own), VX_TOKEN_NONE);
}

struct IniCase {
    const char* line;
    vx_token token;
    bool present;
    vx_uint32 value;
    const char* text;
};

TEST_F(VxSysConfig, IniLines)
{
    // Each line is written alone under [VxEngine]; present says whether the query succeeds, and
    // value is compared with the u32 member. A name may drop its type suffix (VXENGINE_USE_MMX
    // sets the _B token), a nonzero number such as 7 sets a boolean to 1, and the last two lines
    // name their tokens by number.
    const IniCase cases[] = {
        {"VXENGINE_DEFAULT_DEVICE=softgfx", VX_TOKEN_DEFAULT_DEVICE_STR, true, 0, "softgfx"},
        {"VXENGINE_DEFAULT_DEVICE:  gdi, w=640", VX_TOKEN_DEFAULT_DEVICE_STR, true, 0, "gdi, w=640"},
        {"VXENGINE_DEVICES=\"quoted\"", VX_TOKEN_VXENGINE_DEVICES_STR, true, 0, "quoted"},
        {"VXENGINE_USE_MMX_B", VX_TOKEN_VXENGINE_USE_MMX_B, true, 129, nullptr},
        {"VXENGINE_USE_MMX_B=false", VX_TOKEN_VXENGINE_USE_MMX_B, true, 0, nullptr},
        {"VXENGINE_USE_MMX=T", VX_TOKEN_VXENGINE_USE_MMX_B, true, 1, nullptr},
        {"VXENGINE_USE_CMOV_B=7", VX_TOKEN_VXENGINE_USE_CMOV_B, true, 1, nullptr},
        {"WIDTH_I32=-12", VX_TOKEN_WIDTH_I32, false, 0, nullptr},      // no sign in configuration values
        {"WIDTH_I32=12 junk", VX_TOKEN_WIDTH_I32, true, 12, nullptr},  // garbage reported, value kept
        {"WIDTH_I32=1.5", VX_TOKEN_WIDTH_I32, false, 0, nullptr},
        {"WIDTH_I32", VX_TOKEN_WIDTH_I32, false, 0, nullptr},
        {"FOG_MIN_X=1.5", 152, true, 0x18000, nullptr},
        {"STEREO_T=LINEAR", 60, true, 147, nullptr},
    };
    for (const IniCase& c : cases) {
        SCOPED_TRACE(c.line);
        Ini((std::string("[VxEngine]\n") + c.line + "\n").c_str());
        ASSERT_EQ(VxSystemConfigBegin(), VX_OK);
        vx_value v{};
        vx_error r = VxSystemConfigQuery(c.token, &v);
        // The default device always has a value, so only its text is compared, never whether the
        // query succeeded.
        if (c.token == VX_TOKEN_DEFAULT_DEVICE_STR) {
            EXPECT_EQ(Text(c.token), c.text);
            continue;
        }
        EXPECT_EQ(r == VX_OK, c.present);
        if (c.text) {
            EXPECT_EQ(Text(c.token), c.text);
        } else if (c.present) {
            EXPECT_EQ(v.u32, c.value);
        }
    }
}

TEST_F(VxSysConfig, UnknownNamesWithQuotedStrings)
{
    // Quoted values for new names ending in _STR or _CSTR become strings. A name with neither
    // suffix still becomes a token but holds no value.
    Ini("[VxEngine]\nMY_NAME_STR=\"a\"\nMY_TITLE_CSTR=\"b\"\nMY_OTHER=\"c\"\n");
    ASSERT_EQ(VxSystemConfigBegin(), VX_OK);
    vx_token str = VxTokenFind("MY_NAME_STR");
    vx_token cstr = VxTokenFind("MY_TITLE_CSTR");
    vx_token other = VxTokenFind("MY_OTHER");
    ASSERT_NE(str, 0u);
    ASSERT_NE(cstr, 0u);
    ASSERT_NE(other, 0u);
    EXPECT_EQ(Text(str), "a");
    EXPECT_EQ(Text(cstr), "b");
    vx_value v{};
    EXPECT_EQ(VxSystemConfigQuery(other, &v), VX_ERROR_FAILED);
}

TEST_F(VxSysConfig, QueryStringAlwaysTerminates)
{
    ASSERT_EQ(VxSystemConfigBegin(), VX_OK);
    ASSERT_EQ(VxSystemConfigSetString(VX_TOKEN_VXENGINE_DRIVERS_STR, "abcdefgh"), VX_OK);
    char buffer[6];
    std::memset(buffer, 'z', sizeof buffer);
    // Six bytes take five characters and the terminator, so "abcdefgh" is cut to "abcde" and the
    // call still reports VX_OK.
    EXPECT_EQ(VxSystemConfigQueryString(VX_TOKEN_VXENGINE_DRIVERS_STR, buffer, sizeof buffer), VX_OK);
    EXPECT_STREQ(buffer, "abcde");
}

TEST_F(VxSysConfig, SaveAndReadBack)
{
    ASSERT_EQ(VxSystemConfigBegin(), VX_OK);
    VxSystemConfigSetString(VX_TOKEN_VXENGINE_DRIVERS_STR, "softrend;gdi");
    vx_value b{};
    b.b = 1;
    VxSystemConfigSet(VX_TOKEN_VXENGINE_USE_MMX_B, b);
    vx_value w{};
    w.i32 = 640;
    VxSystemConfigSet(VX_TOKEN_WIDTH_I32, w);
    ASSERT_EQ(VxSystemConfigSave(VX_TOKEN_INI_STR, "VxEngine.ini", "1.3.0"), VX_OK);
    char lines[1024] = {};
    // The section comes back as zero-separated entries, and EXPECT_STREQ stops at the first zero,
    // so only the first entry, the quoted path, is compared.
    win32::GetPrivateProfileSectionA("1.3.0", lines, sizeof lines, "VxEngine.ini");
    EXPECT_STREQ(lines,
                 "VXENGINE_PATH_STR=\"dat;../dat;../../dat;../../../dat;../../../../dat;dll;../dll;../../dll;"
                 "../../../dll;../../../../dll\"");
    ASSERT_EQ(VxSystemConfigSave(VX_TOKEN_REGISTRY_STR, VX_SYSCONFIG_REGISTRY_KEY, nullptr), VX_OK);

    VxSystemConfigEnd();
    // With the file gone and the registry reloaded from disk, the values read below can only come
    // from what the registry save wrote.
    std::remove((dir / "VxEngine.ini").c_str());
    platform::ReloadRegistry();
    ASSERT_EQ(VxSystemConfigBegin(), VX_OK);
    EXPECT_EQ(Text(VX_TOKEN_VXENGINE_DRIVERS_STR), "softrend;gdi");
    EXPECT_EQ(Value(VX_TOKEN_VXENGINE_USE_MMX_B).b, 1);
    EXPECT_EQ(Value(VX_TOKEN_WIDTH_I32).i32, 640);
}

TEST_F(VxSysConfig, SaveRejectsOtherKinds)
{
    ASSERT_EQ(VxSystemConfigBegin(), VX_OK);
    // Static so the lambda can reach it without a capture and still convert to the plain function
    // pointer the handler takes.
    static std::string failure;
    vx_diaghandler recorder{"t", nullptr, [](const char* m) { failure = m; }};
    vx_diaghandler* old = VxDiagHandlerSet(&recorder);
    EXPECT_EQ(VxSystemConfigSave(VX_TOKEN_WIDTH_I32, "x", nullptr), VX_ERROR_FAILED);
    VxDiagHandlerSet(old);
    EXPECT_EQ(failure, "Failure: Invalid system config load token. Must be REGISTRY or INI");
}

}  // namespace
