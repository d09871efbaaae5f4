// The sound list: the input is written as the level's ".sdf" list and the
// level's sounds are built from it on the simulated mixer. Every word pair
// becomes a sound, followed by the six built-ins, whatever the lines look
// like; cleaning up leaves no sound and no DirectSound object behind.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/base/GameLevel.h"
#include "game/base/QVStatus.h"
#include "game/base/QVstartMap.h"
#include "game/media/QVSoundManager.h"
#include "platform/FileSystem.h"
#include "platform/mm/DSound.h"
#include "platform/mm/SoundMixer.h"

namespace {

// Words as the list reader sees them: a text-mode read ends at Ctrl-Z.
std::size_t Words(const std::uint8_t* data, std::size_t size)
{
    std::size_t words = 0;
    bool inWord = false;
    for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i) {
        const bool space = std::isspace(data[i]) != 0;
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = [] {
        fuzz::PrivateSettings("sound_list");
        fuzz::QuietDiagnostics();
        Status.SetRecorder([](const char*) {});
        platform::SetSoundOutput(platform::SoundOutput::Simulated);
        platform::SetCurrentDirectory(fuzz::ScratchFolder("sound_list"));
        // Level 1 plays; its map file, as the level table names it.
        GameLevel::Set(1);
        QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
        std::strcpy(table->mapFiles[0], "level.map");
        table->numMapFiles = 1;
        SoundManager.Init();
        return true;
    }();
    (void)ready;
    fuzz::WriteFile(fuzz::ScratchPath("level.sdf"), data, size);
    SoundManager.LoadSounds(true);
    if (std::size_t(SoundManager.Count()) != Words(data, size) / 2 + 6) fuzz::Broken("a word pair was lost");
    if (std::string(SoundManager.SoundAt(SoundManager.Count() - 1)->name) != "SND_footRStone") {
        fuzz::Broken("the built-ins do not come last");
    }
    SoundManager.CleanupSounds();
    if (SoundManager.Count() != 0 || platform::LiveDirectSoundObjects() != 0) fuzz::Broken("sounds left behind");
    return 0;
}
