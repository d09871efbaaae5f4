// The game's persistent settings: the install directory from the
// registry, the settings file "qel.dat" and the key-binding file
// "qel.kbd". The global Settings is built by a static initialiser, so both
// files are read before the entry runs; it writes "qel.dat" back at exit.
//
// "qel.dat" holds the six settings as little-endian signed 32-bit numbers
// in index order, written the way a text-mode file writes them: every byte
// 0x0A stored as 0x0D 0x0A. Reading undoes exactly that and nothing else,
// so every value comes back as written (a byte 0x1A included), and files
// written by earlier versions load the same.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum enSETTING_SPECIFIER : int {
    enSETTING_NONE = 0,
    enSETTING_FX_LEVEL,
    enSETTING_MUSIC_LEVEL,
    enSETTING_LIGHTING,
    enSETTING_TEXTURE,
    enSETTING_FOG,
    enSETTING_COUNT,
};

class SettingStorage {
public:
    // The directory is "Not Found" when the registry names none.
    static constexpr const char* NotFound = "Not Found";

    // Defaults, then the install directory, "qel.dat" and "qel.kbd".
    SettingStorage();
    // Writes "qel.dat".
    ~SettingStorage();
    SettingStorage(const SettingStorage&) = delete;
    SettingStorage& operator=(const SettingStorage&) = delete;

    // The install directory: the registry's App Paths entry of "qel.exe",
    // its "Path" value up to the first ';', with a backslash appended;
    // "Not Found" when the key, the value or the ';' is missing.
    static std::string GetWritableDirectory();

    // Missing files keep the settings and bindings as they are; read and
    // write failures are traced.
    void ReadDATFile();
    void WriteDATFile();
    void ReadKBDFile();
    // Binds actions from the lines "define <action name> <key name>"; a
    // line holding "//" anywhere is skipped, an unknown action skips its
    // line, and an unknown or missing key unbinds the action.
    void ParseKBDFile(std::FILE* file);
    // Writes nothing.
    void WriteKBDFile();

    // 0 for a specifier outside the table.
    int GetSettingValue(enSETTING_SPECIFIER which) const;
    void SetSettingValue(enSETTING_SPECIFIER which, int value);
    void SetSaveInfo(int weapon0, int weapon1, int weapon2, int lives);

    std::int32_t arraySavedGames[10] = {};
    std::int32_t WeaponCount[3] = {};
    std::int32_t numOfLives = 0;
    std::int32_t settings[enSETTING_COUNT] = {0, 10, 0, 1, -1, 0};
    std::string loadDir;

private:
    // The directory that file names are put after: "Not Found" counts as
    // the current directory.
    std::string FileDirectory() const;
};

// The player's settings. Lifetime: the process.
extern SettingStorage processSettings;

// The global settings' values and save information.
int GetSettingValue(enSETTING_SPECIFIER which);
void SetSettingValue(enSETTING_SPECIFIER which, int value);
void SetSaveInfo(int weapon0, int weapon1, int weapon2, int lives);
