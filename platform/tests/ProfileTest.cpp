/*
 * Checks the private-profile (INI) and environment-variable calls against files in the
 * SettingsTest folder, which the fixture sets as the Windows folder, so bare file names such as
 * "VxEngine.ini" resolve there. The tests cover case-insensitive section, key and file names, the
 * NUL-separated lists returned for sections, key names and section names, and how each list or
 * value is cut to fit the caller's buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Profile.h"
#include "platform/tests/PlatformTestSupport.h"

using namespace win32;

namespace {

TEST_F(SettingsTest, IniSectionsRoundTrip)
{
    std::ofstream(dir_ + "/VxEngine.ini", std::ios::binary)
        << "[VxEngine]\r\nVXENGINE_PATH=maps;data\r\n; a comment\r\n\r\nVXENGINE_USE_MMX_B\r\n[1.3.0]\r\nX=1\r\n";
    char buffer[256];
    // The section name matches regardless of case. Comment and blank lines are skipped, and a line
    // without '=' is kept as an entry. n counts up to but not including the list's final NUL: 24 +
    // 19 = 43.
    DWORD n = GetPrivateProfileSectionA("vxengine", buffer, sizeof buffer, "VxEngine.ini");
    const char expected[] = "VXENGINE_PATH=maps;data\0VXENGINE_USE_MMX_B\0";
    ASSERT_EQ(n, sizeof expected - 1);
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);

    // A buffer too small cuts the list and answers size - 2.
    char tiny[10];
    // With 10 bytes the list is cut after 8 characters and the last two bytes hold the double NUL;
    // the call answers 10 - 2.
    EXPECT_EQ(GetPrivateProfileSectionA("VxEngine", tiny, sizeof tiny, "VxEngine.ini"), 8u);
    EXPECT_EQ(tiny[8], '\0');
    EXPECT_EQ(tiny[9], '\0');

    // The file name matches regardless of case. The section's old line X=1 is replaced by the two
    // new entries, 4 + 8 = 12 characters.
    ASSERT_TRUE(WritePrivateProfileSectionA("1.3.0", "A=2\0B=three\0", "vxengine.INI"));
    n = GetPrivateProfileSectionA("1.3.0", buffer, sizeof buffer, "VxEngine.ini");
    EXPECT_EQ(std::memcmp(buffer, "A=2\0B=three\0", 13), 0);
    EXPECT_EQ(n, 12u);
    // The other section is untouched.
    EXPECT_EQ(GetPrivateProfileSectionA("VxEngine", buffer, sizeof buffer, "VxEngine.ini"), sizeof expected - 1);
    EXPECT_EQ(GetPrivateProfileSectionA("Missing", buffer, sizeof buffer, "VxEngine.ini"), 0u);

    // The key name matches regardless of case; a missing key gives the default 9.
    EXPECT_EQ(GetPrivateProfileIntA("1.3.0", "a", 9, "VxEngine.ini"), 2u);
    EXPECT_EQ(GetPrivateProfileIntA("1.3.0", "none", 9, "VxEngine.ini"), 9u);
    // Writing to a file that does not yet exist creates it with the new section.
    ASSERT_TRUE(WritePrivateProfileStringA("New", "Key", "Value", "other.ini"));
    EXPECT_EQ(GetPrivateProfileStringA("new", "KEY", "", buffer, sizeof buffer, "other.ini"), 5u);
    EXPECT_STREQ(buffer, "Value");
}

// Every list the profile reader hands out is cut to the caller's buffer at
// the same edges: what does not fit is dropped, the list still ends in two
// NULs and the call answers size - 2. A guard zone after the buffer shows
// any byte written past the size.
TEST_F(SettingsTest, IniListsAndValuesStayInsideTheBuffer)
{
    std::ofstream(dir_ + "/edges.ini", std::ios::binary) << "[S]\r\nA=1\r\nBB=2\r\nC=333\r\n[T]\r\n";
    enum Call { Section, KeyNames, SectionNames, Value };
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
    for (const Case& c : cases) {
        // Eight '#' bytes follow the given size so any write past c.size shows up in the guard
        // check.
        std::vector<char> buffer(c.size + kGuard, '#');
        DWORD n = 0;
        switch (c.call) {
        case Section: n = GetPrivateProfileSectionA("S", buffer.data(), c.size, "edges.ini"); break;
        // A null key name asks for the section's key names rather than one value.
        case KeyNames: n = GetPrivateProfileStringA("s", nullptr, "", buffer.data(), c.size, "edges.ini"); break;
        case SectionNames:
            // A null section name asks for the file's section names.
            n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), c.size, "edges.ini");
            break;
        case Value: n = GetPrivateProfileStringA("S", "c", "", buffer.data(), c.size, "edges.ini"); break;
        }
        // names is indexed by the Call value, so its order must follow the enum.
        SCOPED_TRACE(testing::Message() << names[c.call] << ", size " << c.size);
        // A list that fits answers its length without the last NUL (15 for size 16). A cut list
        // answers size - 2, for example size 15 cutting "C=333" to "C=33" and answering 13.
        EXPECT_EQ(n, c.result);
        EXPECT_EQ(std::string(buffer.data(), c.bytes.size()), c.bytes);
        EXPECT_EQ(std::string(buffer.data() + c.size, kGuard), std::string(kGuard, '#'));
    }
}

TEST_F(SettingsTest, EnvironmentVariables)
{
    ASSERT_TRUE(SetEnvironmentVariableA("QEL_TEST_VAR", "abc"));
    char buffer[8];
    EXPECT_EQ(GetEnvironmentVariableA("QEL_TEST_VAR", buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "abc");
    // When the value does not fit, the call answers the size needed including the NUL: 3
    // characters need 4.
    EXPECT_EQ(GetEnvironmentVariableA("QEL_TEST_VAR", buffer, 3), 4u);  // needs room for the NUL
    // A null value deletes the variable, so the next read answers 0.
    ASSERT_TRUE(SetEnvironmentVariableA("QEL_TEST_VAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableA("QEL_TEST_VAR", buffer, sizeof buffer), 0u);
}

}  // namespace
