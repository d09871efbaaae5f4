/*
 * Each test points the registry emulation at a file inside a fresh temporary folder, through
 * QEL_REGISTRY_FILE. It then writes the App Paths key, so that the store's install directory is
 * that folder, and checks how SettingStorage reads and writes qel.dat and QEL.KBD there. A
 * SettingStorage writes its settings when it is destroyed, so the end of a store's scope is a
 * write. Key bindings are global, so they are restored before and after every test.
 */
#include "game/base/SettingStorage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "framework/tests/KrTestSupport.h"
#include "game/base/KeyBindings.h"
#include "platform/Registry.h"

using namespace win32;

namespace {

// The key under HKEY_LOCAL_MACHINE whose "Path" value gives the install directory.
constexpr const char* AppPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qel.exe";

std::string ReadRaw(const std::string& path)
{
    // Binary mode keeps every CR, LF and Ctrl-Z byte, so tests see the file exactly as written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteRaw(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Little-endian bytes of a 32-bit value: 10 gives 0A 00 00 00.
std::string Le32(std::uint32_t v)
{
    return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

class SettingStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qelsetXXXXXX";
        // mkdtemp replaces the X's in place, so pattern then holds the created folder's name.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("QEL_REGISTRY_FILE", (dir_ + "/registry.txt").c_str(), 1);
        // Reloads so the registry emulation uses the new file before any key is written.
        platform::ReloadRegistry();
        RestoreDefaultKeyBindings();
    }
    void TearDown() override
    {
        // The variable is cleared and the registry reloaded before the folder is removed, so no
        // later test sees this folder's registry.
        unsetenv("QEL_REGISTRY_FILE");
        platform::ReloadRegistry();
        RestoreDefaultKeyBindings();
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // The install path value; null deletes the key.
    void SetInstallPath(const char* value)
    {
        // Deleting first means each call starts from no key. A null value stops there, and an
        // empty string leaves a key with no "Path" value.
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, AppPaths);
        if (!value) return;
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, AppPaths, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        if (*value)
            RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(std::strlen(value) + 1));
        RegCloseKey(key);
    }
    // A store whose install directory is the test's folder.
    std::unique_ptr<SettingStorage> Open()
    {
        // The value has the form "dir;dir\data". The cases below show the directory is the part
        // before the first ';' with a backslash added.
        SetInstallPath((dir_ + ";" + dir_ + "\\data").c_str());
        return std::make_unique<SettingStorage>();
    }
    std::string dat() const { return dir_ + "/qel.dat"; }
    std::string dir_;
};

TEST_F(SettingStorageTest, InstallPathFromTheRegistry)
{
    std::string longPath(90, 'x');
    struct Case {
        const char* value;  // null: no key; "": a key without "Path"
        std::string expected;
    } cases[] = {
        {nullptr, "Not Found"},          {"", "Not Found"},
        {"C:\\Games\\Qel", "Not Found"}, {"C:\\Games\\Qel;C:\\Games\\Qel\\data", "C:\\Games\\Qel\\"},
        {"D:\\Qel;", "D:\\Qel\\"},       {"a;b;c", "a\\"},
    };
    for (const Case& c : cases) {
        SetInstallPath(c.value);
        EXPECT_EQ(SettingStorage::GetWritableDirectory(), c.expected) << (c.value ? c.value : "(no key)");
    }
    // A value longer than 80 bytes is not taken.
    std::string tooLong = longPath + ";x";
    SetInstallPath(tooLong.c_str());
    EXPECT_EQ(SettingStorage::GetWritableDirectory(), "Not Found");

    auto store = Open();
    EXPECT_EQ(store->loadDir, dir_ + "\\");
}

TEST_F(SettingStorageTest, DefaultsWithoutFiles)
{
    auto store = Open();
    // The six settings in order; FX_LEVEL defaults to 10 and TEXTURE to -1.
    const int defaults[] = {0, 10, 0, 1, -1, 0};
    for (int i = 0; i < enSETTING_COUNT; ++i)
        EXPECT_EQ(store->GetSettingValue(enSETTING_SPECIFIER(i)), defaults[i]);
    // A specifier past the last setting reads as 0, and writing to it changes nothing.
    EXPECT_EQ(store->GetSettingValue(enSETTING_COUNT), 0);
    store->SetSettingValue(enSETTING_COUNT, 5);  // ignored
    store->SetSaveInfo(1, 2, 3, 4);
    EXPECT_EQ(store->WeaponCount[2], 3);
    EXPECT_EQ(store->numOfLives, 4);
}

TEST_F(SettingStorageTest, SettingsRoundTripByteForByte)
{
    // Values whose bytes are line feeds, carriage returns, CR LF pairs
    // and Ctrl-Z, which a text-mode read would stop at.
    const std::int32_t values[][enSETTING_COUNT] = {
        {0, 10, 0, 1, -1, 0},
        {0x1A, 0x1A1A1A1A, 0x0A, 0x0D, 0x0A0D, 0x0D0A},
        {0x0D0D0A0A, -0x1A, 0x7FFFFFFF, INT32_MIN, 0x1A0A0D00, 0x0A0A0A0A},
    };
    // Each set goes through a write by one store and a read by a second store.
    for (const auto& set : values) {
        {
            auto store = Open();
            for (int i = 0; i < enSETTING_COUNT; ++i)
                store->SetSettingValue(enSETTING_SPECIFIER(i), set[i]);
        }  // written at destruction
        // The file is what a text-mode write makes of the 24 bytes.
        std::string expected;
        // Builds what the file must hold. Each LF byte gets a CR before it, so a value of 10 takes
        // the five bytes 0D 0A 00 00 00.
        for (int i = 0; i < enSETTING_COUNT; ++i)
            for (char c : Le32(std::uint32_t(set[i]))) {
                if (c == '\n') expected += '\r';
                expected += c;
            }
        EXPECT_EQ(ReadRaw(dat()), expected);

        // Reading back must drop those CRs to give the exact values written.
        auto again = Open();
        for (int i = 0; i < enSETTING_COUNT; ++i)
            EXPECT_EQ(again->GetSettingValue(enSETTING_SPECIFIER(i)), set[i]) << i;
    }
}

TEST_F(SettingStorageTest, FilesWrittenBeforeStillLoad)
{
    // As the game wrote them: 10 and 0x0A0A stored with CR LF.
    std::string old =
        Le32(0) + "\r\n" + std::string(3, '\0') + Le32(0) + Le32(1) + "\r\n\r\n" + std::string(2, '\0') + Le32(0);
    WriteRaw(dat(), old);
    auto store = Open();
    EXPECT_EQ(store->GetSettingValue(enSETTING_FX_LEVEL), 10);
    EXPECT_EQ(store->GetSettingValue(enSETTING_LIGHTING), 1);
    EXPECT_EQ(store->GetSettingValue(enSETTING_TEXTURE), 0x0A0A);
}

TEST_F(SettingStorageTest, ShortFileKeepsDefaultsAndTraces)
{
    krtest::TraceCapture trace;
    // Too short, and 26 bytes that are 13 line ends.
    std::string lineEnds;
    // The 26 bytes shrink to 13 once each CR LF is read as one byte, fewer than the 24 needed.
    for (int i = 0; i < 13; ++i)
        lineEnds += "\r\n";
    // An empty file, 23 bytes and the line ends are each too short, and each leaves every default
    // in place.
    for (const std::string& bytes : {std::string(), std::string(23, '\x05'), lineEnds}) {
        WriteRaw(dat(), bytes);
        auto store = Open();
        EXPECT_EQ(store->GetSettingValue(enSETTING_FX_LEVEL), 10);
        EXPECT_EQ(store->GetSettingValue(enSETTING_TEXTURE), -1);
    }
    EXPECT_NE(trace.all().find("ERROR reading settings file\n"), std::string::npos);
}

TEST_F(SettingStorageTest, FailedWriteLeavesTheOldFile)
{
    krtest::TraceCapture trace;
    auto store = Open();
    store->SetSettingValue(enSETTING_FOG, 1);
    store->WriteDATFile();
    std::string written = ReadRaw(dat());
    // 24 bytes plus the CR written before FX_LEVEL's default of 10.
    ASSERT_EQ(written.size(), 25u);  // the 10 is stored as CR LF

    store->SetSettingValue(enSETTING_FOG, 0);
    // A folder that does not exist makes the write fail; the earlier qel.dat must then stay byte
    // for byte.
    store->loadDir = dir_ + "/nowhere/";
    store->WriteDATFile();
    EXPECT_NE(trace.all().find("ERROR writing settings file\n"), std::string::npos);
    EXPECT_EQ(ReadRaw(dat()), written);

    // Nothing but the settings file is left in the folder.
    std::string list = dir_ + "/../qelset-list.txt";
    // The listing goes one level up so it does not list itself, and registry.txt is filtered out
    // because the test's registry lives there.
    std::string cmd = "ls -A '" + dir_ + "' | grep -v registry.txt > '" + list + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(ReadRaw(list), "qel.dat\n");
    std::remove(list.c_str());
}

TEST_F(SettingStorageTest, KeyBindingFileRebindsActions)
{
    // Lines that set a binding, give no key, name an unknown key or action, carry a "//", use
    // another case, or have leading spaces and extra words.
    const std::string kbd =
        "// key bindings\n"
        "define ACTION_JUMP Q\n"
        "define\tACTION_FORWARD\tUp\n"
        "define ACTION_DUCK\n"
        "define ACTION_RUN NoSuchKey\n"
        "define ACTION_NOSUCH Q\n"
        "define ACTION_BACKWARD Down // a comment\n"
        "Define ACTION_STRAFE_LEFT Q\n"
        "   define ACTION_LOCK F12 extra\n"
        "define ACTION_EXIT q\n";
    for (bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "CR LF" : "LF");
        // The first pass changes the global bindings, so each pass starts again from the defaults.
        RestoreDefaultKeyBindings();
        std::string text;
        for (char c : kbd) {
            if (crlf && c == '\n') text += '\r';
            text += c;
        }
        WriteRaw(dir_ + "/QEL.KBD", text);
        auto store = Open();
        std::int32_t bindings[ActionCount];
        CopyKeyBindingsOut(bindings);
        // Bindings are indexed by action minus one, so action numbers start at 1.
        EXPECT_EQ(bindings[ACTION_JUMP - 1], 81);
        EXPECT_EQ(bindings[ACTION_FORWARD - 1], 38);
        EXPECT_EQ(bindings[ACTION_DUCK - 1], 0);
        EXPECT_EQ(bindings[ACTION_RUN - 1], 0);
        EXPECT_EQ(bindings[ACTION_BACKWARD - 1], 83);     // the line with "//" is skipped
        EXPECT_EQ(bindings[ACTION_STRAFE_LEFT - 1], 65);  // "Define" is not "define"
        EXPECT_EQ(bindings[ACTION_LOCK - 1], 123);
        EXPECT_EQ(bindings[ACTION_EXIT - 1], 0);  // key names keep their case
        // An action the file never names keeps its default.
        EXPECT_EQ(bindings[ACTION_YAW_LEFT - 1], 37);
    }
}

}  // namespace
