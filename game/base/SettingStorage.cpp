/*
 * Holds the process-wide settings object. Its constructor finds the install directory, reads
 * "qel.dat" into the six-number table and binds actions from "qel.kbd". Its destructor writes the
 * table back. Every file path is built from FileDirectory, so when the registry lookup fails the
 * files are looked for in the current directory. The free functions at the end forward to
 * processSettings, so callers change the same table that is written at exit.
 */
#include "game/base/SettingStorage.h"

#include <cstring>

#include "engine/core/VxSwap.h"
#include "framework/KrTrace.h"
#include "game/base/KeyBindings.h"
#include "platform/CRuntime.h"
#include "platform/Registry.h"

SettingStorage processSettings;

namespace {

// Four bytes per setting. With six settings, index 0 (enSETTING_NONE) included, the file body is
// 24 bytes.
constexpr std::size_t DatSize = 4 * enSETTING_COUNT;
// Longest "qel.kbd" line; the rest of a longer line is dropped.
constexpr std::size_t KbdLineMax = 253;

}  // namespace

// The in-class defaults and loadDir are set before the body runs, so the reads start from the
// default table and already know the directory.
SettingStorage::SettingStorage() : loadDir(GetWritableDirectory())
{
    ReadDATFile();
    ReadKBDFile();
}

// This runs even when reading failed, so a short or missing file is replaced by the table as it
// stands, defaults included.
SettingStorage::~SettingStorage() { WriteDATFile(); }

std::string SettingStorage::GetWritableDirectory()
{
    using namespace win32;
    HKEY key = nullptr;
    // Each failure below returns the NotFound marker, which FileDirectory turns into an empty
    // prefix.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qel.exe", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return NotFound;
    // The buffer is one byte larger than the size offered to the query, so the terminator written
    // below has room even when the value fills all 80 bytes.
    BYTE value[81] = {};
    DWORD size = 80;
    DWORD type = 0;
    LONG result = RegQueryValueExA(key, "Path", nullptr, &type, value, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return NotFound;
    value[size < 80 ? size : 80] = 0;
    const char* text = reinterpret_cast<const char*>(value);
    const char* semicolon = std::strchr(text, ';');
    if (!semicolon) return NotFound;
    return std::string(text, semicolon) + "\\";
}

std::string SettingStorage::FileDirectory() const { return loadDir == NotFound ? std::string() : loadDir; }

void SettingStorage::ReadDATFile()
{
    std::string path = FileDirectory() + "qel.dat";
    // A missing file is not an error. The table keeps its values and nothing is traced.
    if (!crt::exists(path.c_str())) return;
    // Read as bytes: a text-mode read would end at a byte 0x1A.
    std::FILE* file = crt::fopen(path.c_str(), "rb");
    // This holds the worst case, where each of the 24 bytes is stored as two, plus two spare
    // bytes.
    unsigned char raw[2 * DatSize + 2];
    std::size_t got = file ? std::fread(raw, 1, sizeof raw, file) : 0;
    if (file) std::fclose(file);
    vx_uint8 bytes[DatSize];
    std::size_t size = 0;
    // Copying stops once 24 bytes are gathered, so anything after them in the file is ignored.
    for (std::size_t i = 0; i < got && size < DatSize; ++i) {
        // Only a 0x0D directly followed by 0x0A is dropped; a lone 0x0D is kept. For example, a
        // setting of 10 is stored as 0D 0A 00 00 00 and reads back as 0A 00 00 00.
        if (raw[i] == '\r' && i + 1 < got && raw[i + 1] == '\n') ++i;
        bytes[size++] = raw[i];
    }
    // A short file, or one that fopen could not open (got is 0), leaves every setting unchanged,
    // so nothing is half applied.
    if (size < DatSize) {
        krTrace("ERROR reading settings file\n");
        return;
    }
    // Each value is built from its four bytes in the order WriteDATFile stores them, lowest byte
    // first.
    for (int i = 0; i < enSETTING_COUNT; ++i)
        settings[i] = static_cast<std::int32_t>(VxReadLe32(bytes + 4 * i));
}

void SettingStorage::WriteDATFile()
{
    unsigned char bytes[DatSize];
    for (int i = 0; i < enSETTING_COUNT; ++i) {
        // Converting to unsigned makes the shifts take the two's-complement bytes, so -1 is stored
        // as FF FF FF FF.
        auto value = static_cast<std::uint32_t>(settings[i]);
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<unsigned char>(value >> (8 * b));
    }
    // A new file replaces the old one only once it is complete.
    std::string path = FileDirectory() + "qel.dat";
    if (crt::replaceFile(path.c_str(), bytes, sizeof bytes, true) != 0) krTrace("ERROR writing settings file\n");
}

void SettingStorage::ReadKBDFile()
{
    std::string path = FileDirectory() + "qel.kbd";
    if (!crt::exists(path.c_str())) return;
    std::FILE* file = crt::fopen(path.c_str(), "r");
    // An unopenable file leaves the current bindings as they are.
    if (!file) return;
    ParseKBDFile(file);
    std::fclose(file);
}

void SettingStorage::ParseKBDFile(std::FILE* file)
{
    std::string line;
    // c keeps the last character the inner loop read. The outer loop therefore stops only after
    // parsing the line that met EOF, so a last line without a newline still counts.
    for (int c = 0; c != EOF;) {
        line.clear();
        // Characters past KbdLineMax are read and dropped, so an over-long line still ends at its
        // own newline instead of running into the next line.
        while ((c = std::getc(file)) != EOF && c != '\n')
            if (line.size() < KbdLineMax) line.push_back(static_cast<char>(c));
        if (line.empty() || line.find("//") != std::string::npos) continue;

        const char* separators = " \n\t";
        std::size_t pos = 0;
        // Returns the next run of non-separators from pos and moves pos past it. Once the line is
        // used up it returns an empty string.
        auto next = [&]() -> std::string {
            std::size_t start = line.find_first_not_of(separators, pos);
            if (start == std::string::npos) return {};
            std::size_t end = line.find_first_of(separators, start);
            if (end == std::string::npos) end = line.size();
            pos = end;
            return line.substr(start, end - start);
        };
        // The comparison is exact and case-sensitive.
        if (next() != "define") continue;
        // The words are taken in order: action, then key. Any words after the key are ignored.
        int action = ActionFromName(next().c_str());
        if (action == ACTION_END) continue;
        // For example, "define ACTION_JUMP Q" binds jump to key code 81. A line that stops after
        // the action passes an empty name.
        BindActionKey(action, KeyFromName(next().c_str()));
    }
}

void SettingStorage::WriteKBDFile() {}

int SettingStorage::GetSettingValue(enSETTING_SPECIFIER which) const
{
    // Rejects negative values and anything from enSETTING_COUNT up. Slot 0 (enSETTING_NONE) is
    // still readable.
    return which >= 0 && which < enSETTING_COUNT ? settings[which] : 0;
}

void SettingStorage::SetSettingValue(enSETTING_SPECIFIER which, int value)
{
    // Out-of-range specifiers are ignored without a trace.
    if (which >= 0 && which < enSETTING_COUNT) settings[which] = value;
}

void SettingStorage::SetSaveInfo(int weapon0, int weapon1, int weapon2, int lives)
{
    WeaponCount[0] = weapon0;
    WeaponCount[1] = weapon1;
    WeaponCount[2] = weapon2;
    numOfLives = lives;
}

// These free functions all act on processSettings, the object whose table is written at exit.
int GetSettingValue(enSETTING_SPECIFIER which) { return processSettings.GetSettingValue(which); }

void SetSettingValue(enSETTING_SPECIFIER which, int value) { processSettings.SetSettingValue(which, value); }

void SetSaveInfo(int weapon0, int weapon1, int weapon2, int lives)
{
    processSettings.SetSaveInfo(weapon0, weapon1, weapon2, lives);
}
