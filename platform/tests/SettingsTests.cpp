/*
 * Tests the registry and INI profile emulation, and the environment variable calls, against files
 * kept in a fresh temporary folder. The SettingsTest fixture points QEL_REGISTRY_FILE and
 * QEL_WINDOWS_DIR at that folder and reloads the registry, so one test's keys and profile files
 * are not seen by another. TearDown unsets the variables, reloads again and deletes the folder.
 * The profile tests write INI text with CRLF line ends straight into the folder and read it back
 * by bare file name. They check section lists, truncation at buffer edges and case-insensitive
 * names.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Profile.h"
#include "platform/Registry.h"

using namespace win32;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qelsetXXXXXX";
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("QEL_REGISTRY_FILE", (dir_ + "/registry.txt").c_str(), 1);
        setenv("QEL_WINDOWS_DIR", dir_.c_str(), 1);
        // The reload makes the registry use the new, not yet existing file, so the test starts
        // with no keys.
        platform::ReloadRegistry();
    }
    void TearDown() override {
        unsetenv("QEL_REGISTRY_FILE");
        unsetenv("QEL_WINDOWS_DIR");
        // Reloading runs after unsetenv so that the registry is rebuilt without this test's file
        // settings.
        platform::ReloadRegistry();
        std::string cmd = "rm -rf '" + dir_ + "'";
        // A nonzero status from the shell command fails the teardown.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string dir_;
};

TEST_F(SettingsTest, RegistryValuesSurviveAReload) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    // The fresh registry file holds no key yet, so the open fails and the create reports a new
    // key.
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
    // Other letter case still opens the key after the reload: names match case-insensitively and
    // the written key was kept.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\EXAMPLE\\1.3.0", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 0, longestName = 0, longestData = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, &longestName,
                               &longestData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 3u);
    // 13 is the length of "VXENGINE_PATH"; the longest data is the 10 bytes of "maps;data" with
    // its NUL.
    EXPECT_EQ(longestName, 13u);
    EXPECT_EQ(longestData, sizeof path);

    char name[32];
    BYTE data[32];
    DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
    // Indexes follow the order in which the values were set.
    ASSERT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, &type, data, &dataSize), ERROR_SUCCESS);
    EXPECT_STREQ(name, "VXENGINE_PATH");
    EXPECT_EQ(nameSize, 13u);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(reinterpret_cast<char*>(data), path);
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
    // The REG_NONE value was stored with no data.
    EXPECT_EQ(dataSize, 0u);
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumValueA(key, 3, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    DWORD small = 2;
    // Two bytes are too few: ERROR_MORE_DATA, with the needed 10 written back into small.
    EXPECT_EQ(RegQueryValueExA(key, "vxengine_path", nullptr, &type, data, &small), ERROR_MORE_DATA);
    EXPECT_EQ(small, sizeof path);
    RegCloseKey(key);
    // The second close of the same handle is refused.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(SettingsTest, IniSectionsRoundTrip) {
    // CRLF line ends, a comment line, a blank line and a key with no '=' are all in the VxEngine
    // section.
    std::ofstream(dir_ + "/VxEngine.ini", std::ios::binary)
        << "[VxEngine]\r\nVXENGINE_PATH=maps;data\r\n; a comment\r\n\r\nVXENGINE_USE_MMX_B\r\n[1.3.0]\r\nX=1\r\n";
    char buffer[256];
    // Section names match case-insensitively, and the section comes back as NUL-separated entries.
    DWORD n = GetPrivateProfileSectionA("vxengine", buffer, sizeof buffer, "VxEngine.ini");
    const char expected[] = "VXENGINE_PATH=maps;data\0VXENGINE_USE_MMX_B\0";
    // 43 = 23 bytes for the path entry plus its NUL, and 18 for the bare key plus its NUL; the
    // list's final NUL is not counted, and the comment and blank line are left out.
    ASSERT_EQ(n, sizeof expected - 1);
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);

    // A buffer too small cuts the list and answers size - 2.
    char tiny[10];
    // A 10-byte buffer answers 10 - 2 = 8.
    EXPECT_EQ(GetPrivateProfileSectionA("VxEngine", tiny, sizeof tiny, "VxEngine.ini"), 8u);
    EXPECT_EQ(tiny[8], '\0');
    EXPECT_EQ(tiny[9], '\0');

    // The file name differs in case from the file on disk yet reaches it; the section's entries
    // are replaced by the two given.
    ASSERT_TRUE(WritePrivateProfileSectionA("1.3.0", "A=2\0B=three\0", "vxengine.INI"));
    n = GetPrivateProfileSectionA("1.3.0", buffer, sizeof buffer, "VxEngine.ini");
    EXPECT_EQ(std::memcmp(buffer, "A=2\0B=three\0", 13), 0);
    // 12 counts "A=2" and "B=three" with their NULs, but not the list's final NUL.
    EXPECT_EQ(n, 12u);
    // The other section is untouched.
    EXPECT_EQ(GetPrivateProfileSectionA("VxEngine", buffer, sizeof buffer, "VxEngine.ini"), sizeof expected - 1);
    // A missing section answers 0.
    EXPECT_EQ(GetPrivateProfileSectionA("Missing", buffer, sizeof buffer, "VxEngine.ini"), 0u);

    // Key names match case-insensitively, so "a" finds A=2; a missing key gives the default.
    EXPECT_EQ(GetPrivateProfileIntA("1.3.0", "a", 9, "VxEngine.ini"), 2u);
    EXPECT_EQ(GetPrivateProfileIntA("1.3.0", "none", 9, "VxEngine.ini"), 9u);
    // Writing to a file and section that do not exist yet creates both.
    ASSERT_TRUE(WritePrivateProfileStringA("New", "Key", "Value", "other.ini"));
    // 5 is the length of "Value"; section and key match regardless of case.
    EXPECT_EQ(GetPrivateProfileStringA("new", "KEY", "", buffer, sizeof buffer, "other.ini"), 5u);
    EXPECT_STREQ(buffer, "Value");
}

// Every list the profile reader hands out is cut to the caller's buffer at
// the same edges: what does not fit is dropped, the list still ends in two
// NULs and the call answers size - 2. A guard zone after the buffer shows
// any byte written past the size.
TEST_F(SettingsTest, IniListsAndValuesStayInsideTheBuffer) {
    std::ofstream(dir_ + "/edges.ini", std::ios::binary) << "[S]\r\nA=1\r\nBB=2\r\nC=333\r\n[T]\r\n";
    // The kind of call picks which of four read forms the loop runs.
    enum Call { Section, KeyNames, SectionNames, Value };
    // A case gives the size passed, the count expected back, and the bytes expected at the start
    // of the buffer.
    struct Case {
        Call call;
        DWORD size;
        DWORD result;
        std::string bytes;  // the first bytes of the buffer afterwards
    } cases[] = {
        // "A=1\0BB=2\0C=333\0\0" needs 16 bytes.
        {Section, 0, 0, ""},
        {Section, 1, 0, std::string("\0", 1)},
        {Section, 2, 0, std::string("\0\0", 2)},
        {Section, 3, 1, std::string("A\0\0", 3)},
        {Section, 4, 2, std::string("A=\0\0", 4)},
        {Section, 5, 3, std::string("A=1\0\0", 5)},
        {Section, 6, 4, std::string("A=1\0\0\0", 6)},
        {Section, 10, 8, std::string("A=1\0BB=2\0\0", 10)},
        {Section, 15, 13, std::string("A=1\0BB=2\0C=33\0\0", 15)},
        {Section, 16, 15, std::string("A=1\0BB=2\0C=333\0\0", 16)},
        {Section, 17, 15, std::string("A=1\0BB=2\0C=333\0\0", 16)},
        // "A\0BB\0C\0\0" needs 8.
        {KeyNames, 1, 0, std::string("\0", 1)},
        {KeyNames, 2, 0, std::string("\0\0", 2)},
        {KeyNames, 3, 1, std::string("A\0\0", 3)},
        {KeyNames, 6, 4, std::string("A\0BB\0\0", 6)},
        {KeyNames, 7, 5, std::string("A\0BB\0\0\0", 7)},
        {KeyNames, 8, 7, std::string("A\0BB\0C\0\0", 8)},
        // "S\0T\0\0" needs 5.
        {SectionNames, 2, 0, std::string("\0\0", 2)},
        {SectionNames, 3, 1, std::string("S\0\0", 3)},
        {SectionNames, 4, 2, std::string("S\0\0\0", 4)},
        {SectionNames, 5, 4, std::string("S\0T\0\0", 5)},
        // A single value is cut to size - 1 characters and one NUL.
        {Value, 0, 0, ""},
        {Value, 1, 0, std::string("\0", 1)},
        {Value, 3, 2, std::string("33\0", 3)},
        {Value, 4, 3, std::string("333\0", 4)},
        {Value, 5, 3, std::string("333\0", 4)},
    };
    const char* const names[] = {"section", "key names", "section names", "value"};
    constexpr std::size_t kGuard = 8;
    // For example, Section with size 6: "A=1" and its NUL fit, "BB=2" does not, so NULs fill
    // offsets 3 to 5 and the call answers 6 - 2 = 4.
    for (const Case& c : cases) {
        // c.size usable bytes are followed by eight '#' bytes; an overwritten '#' shows a write
        // past the size.
        std::vector<char> buffer(c.size + kGuard, '#');
        DWORD n = 0;
        switch (c.call) {
            case Section: n = GetPrivateProfileSectionA("S", buffer.data(), c.size, "edges.ini"); break;
            // A null key lists the section's key names; with a null section as well, the file's
            // section names are listed, T included though it has no keys.
            case KeyNames: n = GetPrivateProfileStringA("s", nullptr, "", buffer.data(), c.size, "edges.ini"); break;
            case SectionNames: n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), c.size, "edges.ini"); break;
            // "c" finds C=333 regardless of case; a lone value is cut to size - 1 characters.
            case Value: n = GetPrivateProfileStringA("S", "c", "", buffer.data(), c.size, "edges.ini"); break;
        }
        // The trace labels a failure with the call kind and size.
        SCOPED_TRACE(testing::Message() << names[c.call] << ", size " << c.size);
        EXPECT_EQ(n, c.result);
        EXPECT_EQ(std::string(buffer.data(), c.bytes.size()), c.bytes);
        EXPECT_EQ(std::string(buffer.data() + c.size, kGuard), std::string(kGuard, '#'));
    }
}

TEST_F(SettingsTest, EnvironmentVariables) {
    ASSERT_TRUE(SetEnvironmentVariableA("QEL_TEST_VAR", "abc"));
    char buffer[8];
    // Three characters are copied and the NUL is not counted.
    EXPECT_EQ(GetEnvironmentVariableA("QEL_TEST_VAR", buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "abc");
    // With a 3-byte buffer the call answers 4, the size needed with the NUL.
    EXPECT_EQ(GetEnvironmentVariableA("QEL_TEST_VAR", buffer, 3), 4u);  // needs room for the NUL
    // A null value deletes the variable, after which reads answer 0.
    ASSERT_TRUE(SetEnvironmentVariableA("QEL_TEST_VAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableA("QEL_TEST_VAR", buffer, sizeof buffer), 0u);
}

}  // namespace
