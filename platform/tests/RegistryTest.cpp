/*
 * Checks that registry values written through the Win32-style calls are still there after
 * platform::ReloadRegistry. The test creates a key and stores a string, a DWORD and an empty
 * REG_NONE value in it. It closes the key, reloads the registry, then reopens the key under a
 * differently cased path. It reads the values back through RegQueryInfoKeyA, RegEnumValueA and
 * RegQueryValueExA.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Registry.h"
#include "platform/tests/PlatformTestSupport.h"

using namespace win32;

namespace {

TEST_F(SettingsTest, RegistryValuesSurviveAReload)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    // The key must not exist yet, so the creation below can report REG_CREATED_NEW_KEY rather than
    // an opened key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Example\\1.3.0", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Example\\1.3.0", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const char path[] = "maps;data";
    DWORD number = 0x0A0D0001;
    ASSERT_EQ(RegSetValueExA(key, "VXENGINE_PATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Flag", 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
    RegCloseKey(key);

    platform::ReloadRegistry();
    // Opening with other letter case after the reload shows that key names match
    // case-insensitively and that the written key was kept.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\EXAMPLE\\1.3.0", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 0, longestName = 0, longestData = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, &longestName,
                               &longestData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 3u);
    // 13 is the length of "VXENGINE_PATH", the longest name, without its NUL; the longest data is
    // the 10 bytes of "maps;data" with its NUL.
    EXPECT_EQ(longestName, 13u);
    EXPECT_EQ(longestData, sizeof path);

    char name[32];
    BYTE data[32];
    DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
    // Enumeration indexes follow the order in which the values were set.
    ASSERT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, &type, data, &dataSize), ERROR_SUCCESS);
    EXPECT_STREQ(name, "VXENGINE_PATH");
    EXPECT_EQ(nameSize, 13u);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(reinterpret_cast<char*>(data), path);
    // Sizes are in-out parameters, so they are reset to the full buffers before the next call.
    nameSize = sizeof name;
    dataSize = sizeof data;
    ASSERT_EQ(RegEnumValueA(key, 1, name, &nameSize, nullptr, &type, data, &dataSize), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    DWORD readBack;
    std::memcpy(&readBack, data, 4);
    EXPECT_EQ(readBack, number);
    nameSize = sizeof name;
    dataSize = sizeof data;
    ASSERT_EQ(RegEnumValueA(key, 2, name, &nameSize, nullptr, &type, data, &dataSize), ERROR_SUCCESS);
    // The REG_NONE value was stored with no data, so it reads back as zero bytes.
    EXPECT_EQ(dataSize, 0u);
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumValueA(key, 3, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    DWORD small = 2;
    // A 2-byte buffer is too small: the call fails with ERROR_MORE_DATA and writes the needed
    // size, 10, back into small.
    EXPECT_EQ(RegQueryValueExA(key, "vxengine_path", nullptr, &type, data, &small), ERROR_MORE_DATA);
    EXPECT_EQ(small, sizeof path);
    RegCloseKey(key);
    // The handle was closed just above, so a second close is refused.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

}  // namespace
