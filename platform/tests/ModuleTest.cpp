/*
 * Checks the module loader: loading the test module beside the executable under several spellings
 * of its name, looking up its exports, counting references, and the built-in GDI32 module that is
 * present without loading and cannot be freed away.
 */
#include <gtest/gtest.h>

#include "platform/Gdi.h"
#include "platform/Module.h"

using namespace win32;

namespace {

TEST(Module, LoadsATestModuleByNameAndCallsIt)
{
    // Built beside the tests, so the executable's folder finds it, with or
    // without an ending and under its Windows ending too.
    for (const char* name : {"qeltestmod", "QELTESTMOD.dll", "qeltestmod.so"}) {
        HMODULE module = LoadLibraryA(name);
        ASSERT_NE(module, nullptr) << name;
        // The export looked up by name is called through a matching pointer type to prove it is
        // the real function.
        auto add = reinterpret_cast<int (*)(int, int)>(GetProcAddress(module, "QelTestAdd"));
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add(2, 40), 42);
        EXPECT_EQ(GetProcAddress(module, "NoSuchEntry"), nullptr);
        // A lookup by ordinal, rather than by name, finds nothing.
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), nullptr);
        EXPECT_TRUE(FreeLibrary(module));
    }
}

TEST(Module, CountsReferencesAndRefusesMissingModules)
{
    HMODULE a = LoadLibraryA("qeltestmod");
    HMODULE b = LoadLibraryA("qeltestmod.dll");
    ASSERT_NE(a, nullptr);
    // Both spellings give the same handle, so the second load only adds a reference.
    EXPECT_EQ(a, b);
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_NE(GetModuleHandleA("qeltestmod"), nullptr);  // one reference left
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_EQ(GetModuleHandleA("qeltestmod"), nullptr);
    EXPECT_EQ(LoadLibraryA("softrend-not-built"), nullptr);
    // An empty name is refused like a missing module.
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    char path[512];
    // A null module asks for the executable's own file name.
    EXPECT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
}

TEST(Module, Gdi32IsAlwaysLoadedAndGivesCreateDibSectionByName)
{
    HMODULE gdi = GetModuleHandleA("GDI32");
    ASSERT_NE(gdi, nullptr);
    EXPECT_EQ(LoadLibraryA("gdi32.dll"), gdi);
    // Freeing GDI32 succeeds but does not unload it; the handle is still found afterwards.
    EXPECT_TRUE(FreeLibrary(gdi));
    EXPECT_EQ(GetModuleHandleA("GDI32"), gdi);
    // GDI32's CreateDIBSection is the platform's own function, while BitBlt is not exported by
    // name.
    EXPECT_EQ(GetProcAddress(gdi, "CreateDIBSection"), reinterpret_cast<FARPROC>(&CreateDIBSection));
    EXPECT_EQ(GetProcAddress(gdi, "BitBlt"), nullptr);
    char path[64];
    ASSERT_GT(GetModuleFileNameA(gdi, path, sizeof path), 0u);
    EXPECT_STREQ(path, "GDI32.DLL");
}

}  // namespace
