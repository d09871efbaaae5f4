// The settings file "qel.dat": the input is written as the file in the
// harness's folder and read. Whatever was read must survive a write and a
// second read unchanged, and a file too short to hold the settings must
// leave them as they were.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/base/SettingStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::PrivateSettings("settings_dat");
    processSettings.loadDir = fuzz::ScratchFolder("settings_dat") + "/";
    fuzz::WriteFile(fuzz::ScratchPath("qel.dat"), data, size);

    const std::int32_t sentinel[enSETTING_COUNT] = {-7, -7, -7, -7, -7, -7};
    std::memcpy(processSettings.settings, sentinel, sizeof sentinel);
    processSettings.ReadDATFile();
    std::int32_t read[enSETTING_COUNT];
    std::memcpy(read, processSettings.settings, sizeof read);
    // Fewer than 24 bytes, even with every byte pair a line end, keep all.
    if (size < 24 && std::memcmp(read, sentinel, sizeof read) != 0) fuzz::Broken("a short file changed the settings");

    processSettings.WriteDATFile();
    std::memcpy(processSettings.settings, sentinel, sizeof sentinel);
    processSettings.ReadDATFile();
    if (std::memcmp(read, processSettings.settings, sizeof read) != 0)
        fuzz::Broken("settings do not read back as written");
    return 0;
}
