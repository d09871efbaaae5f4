/*
 * Writes the game's start-up map and its sounds, and reads both back through the game's own
 * readers. StartupMapText builds the map text from a default-constructed QVsUpFollowCam, the given
 * level names, a fixed display section and, when asked, the master objects' records;
 * DemoCheckStartupMap reads the file through QVstartMap and compares it with the same defaults and
 * names. Each sound is a DemoTone turned into a WAVE image by DemoWaveImage and written under
 * media/sounds/, and CheckSound re-parses it with DirectSound's parser. DemoCheckLevel2Sounds
 * changes process-wide state (sound output, status recorder, current directory, current level,
 * StartMap's level table) while a sound manager loads level 2's list, then puts the directory,
 * recorder, level and table back.
 */
#include "tools/demogen/DemoStartup.h"
#include "game/base/GameLevel.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "game/base/QVStatus.h"
#include "game/base/QVstartMap.h"
#include "game/media/DirectSound.h"
#include "game/media/QVSoundManager.h"
#include "platform/FileSystem.h"
#include "platform/mm/SoundMixer.h"
#include "tools/demogen/DemoFiles.h"
#include "tools/demogen/DemoGen.h"
#include "tools/demogen/DemoObjects.h"
#include "tools/demogen/DemoWave.h"

namespace fs = std::filesystem;

namespace {

// The six sounds the sound manager always loads, by the file names it
// loads them from (relative to data/).
struct BuiltInSound {
    // The file name the sound manager asks for; the writers place it under media/sounds/.
    const char* file;
    // The tone is {hertz, millis, amplitude, seed}; hertz 0 makes a noise burst from the seed.
    DemoTone tone;
};
// Each length here feeds the same integer formula in DemoWaveImage and CheckSound: click.wav, 40
// ms at 22050 Hz, gives 22050 * 40 / 1000 = 882 frames, so its data chunk must be 1764 bytes.
const BuiltInSound BuiltInSounds[] = {
    {"rollover.wav", {880, 60, 6000, 0}},           {"click.wav", {1320, 40, 8000, 0}},
    {"footstep_left_metal.wav", {0, 90, 7000, 11}}, {"footstep_right_metal.wav", {0, 90, 7000, 12}},
    {"footstep_left_stone.wav", {0, 70, 4000, 21}}, {"footstep_right_stone.wav", {0, 70, 4000, 22}},
};

// Level 2's sound list, "demo2.sdf" beside its map file: the door at the
// doorway, the pick-up and the player's death.
struct ListedSound {
    // The name scripts use for the sound, such as SND_pickup in demo2.GEM's PLAYSOUND.
    const char* name;
    // Written as a plain file name; the list line adds the relative folder in front of it.
    const char* file;  // under media/sounds/
    DemoTone tone;
};
// The order matters: DemoCheckLevel2Sounds compares the sound manager's entry i with entry i of
// this table.
const ListedSound Demo2Sounds[] = {
    {"SND_door", "door.wav", {0, 400, 5000, 31}},
    {"SND_pickup", "pickup.wav", {1760, 120, 7000, 0}},
    {"SND_plyr_dies", "dying.wav", {110, 700, 9000, 0}},
};

// One line per sound, name then path relative to data/, e.g. "SND_door ..\media\sounds\door.wav";
// three lines, each ending in a newline.
std::string Demo2SoundListText()
{
    std::string t;
    for (const ListedSound& s : Demo2Sounds)
        t += std::string(s.name) + " ..\\media\\sounds\\" + s.file + "\n";
    return t;
}

// The start-up map with every section written out, the master objects'
// records when asked for. The level table is followed at once by the
// display section, whose name ends it: every other line of two or more
// characters there would count as a level.
std::string StartupMapText(std::span<const char* const> levels, bool objects)
{
    // The values written are this default object's, so the check can compare what it reads against
    // another default-constructed QVsUpFollowCam.
    const QVsUpFollowCam cam;
    // Shared by the lambda and by the objects' Size field; snprintf truncates to its 64 bytes
    // rather than overrunning it.
    char number[64];
    auto line = [&](std::string& out, const char* key, double value) {
        // %g gives the shortest form of the value, so whole numbers are written without a decimal
        // point.
        std::snprintf(number, sizeof number, "%s: %g\n", key, value);
        out += number;
    };
    std::string t;
    t += "COLORSTARTUP\n";
    t += "Bilinear: 0\nMipMapping: 0\nTriLinear: 0\n\n";
    t += "FOLLOWCAMSTARTUP\n";
    line(t, "vehicleMaxForce", cam.vehicleMaxForce);
    line(t, "vehicleMaxTurning", cam.vehicleMaxTurning);
    line(t, "vehicleMaxFalling", cam.vehicleMaxFalling);
    line(t, "vehicleMaxPitching", cam.vehicleMaxPitching);
    // The keys are written exactly as spelled here; the reader matches them by text, so they must
    // not be renamed to match the member names.
    line(t, "vehiclemaxRising", cam.vehicleMaxRising);
    line(t, "vehicleFriction", cam.vehicleFriction);
    line(t, "vehicleMaxFlowFieldEffect", cam.vehicleMaxFlowFieldEffect);
    line(t, "vehicleCameraJerkDampning", cam.vehicleCameraJerkDampning);
    line(t, "vehicleCamerajerkSpringConst", cam.vehicleCameraJerkSpringConst);
    line(t, "vehicleBankerHowMuchTilting", cam.vehicleBankerHowMuchTilting);
    line(t, "walkSpeed", cam.walkSpeed);
    line(t, "runSpeed", cam.runSpeed);
    line(t, "walkJump", cam.walkJump);
    line(t, "runJump", cam.runJump);
    line(t, "doubleThrustStrength", cam.doubleThrustStrength);
    line(t, "brakeStrength", cam.brakeStrength);
    line(t, "pitchSpeed", cam.pitchSpeed);
    line(t, "turnSpeed", cam.turnSpeed);
    line(t, "reboundSpeed", cam.reboundSpeed);
    // Written as a literal rather than from cam; DemoCheckStartupMap requires it to read back as
    // 1.
    t += "oneIfItsAJumperZeroIfItsAThruster: 1\n";
    line(t, "ForceFieldStrength", cam.ForceFieldStrength);
    line(t, "FieldOfView", cam.FieldOfView);
    t += "\nSCENEMANAGER\n";
    // One name per line; with an empty span the table has no lines and DISPLAYMODE follows
    // SCENEMANAGER at once.
    for (const char* level : levels)
        t += std::string(level) + "\n";
    t += "DISPLAYMODE\n";
    t += "Resolution: 640, 480\n";
    t += "BitDepth: 16\n";
    // The same constant is compared with strcmp in DemoCheckStartupMap, so the two stay in step.
    t += std::string("Path: ") + DemoDriverPath + "\n";
    t += "Device: 3dfx_win\n";
    t += "ScreenMode: WINDOWED\n\n";
    // The check fails if the reader reports CD music as on.
    t += "CDMUSIC 0\n";
    // Without objects the text ends with the CDMUSIC line.
    if (!objects) return t;
    for (const DemoObject& o : DemoObjects) {
        // The integer size has to be formatted before it is joined to the string; number is free
        // for this because the lambda is no longer in use.
        std::snprintf(number, sizeof number, "%d", o.size);
        t += std::string("\nOBJECT ") + o.name + "\n";
        t += std::string("Scene: ") + o.scene + "\n";
        t += std::string("InventoryFilename: ") + o.inventory + "\n";
        t += std::string("Size: ") + number + "\n";
        t += std::string("GrabRadius: ") + o.grabRadius + "\n";
        t += std::string("Procedure: ") + o.procedure + "\n";
    }
    return t;
}

// Reads the whole file, parses it with the game's WAVE parser, and accepts it only as mono 16-bit
// at DemoWaveRate with a data length from the writer's formula: door.wav, 400 ms, gives 8820
// frames, so 17640 bytes. error is set only on failure, and it names the path.
bool CheckSound(const fs::path& path, const DemoTone& tone, std::string& error)
{
    std::vector<std::uint8_t> image;
    win32::WAVEFORMATEX format;
    const std::uint8_t* samples = nullptr;
    win32::DWORD length = 0;
    if (!DemoReadFile(path, image) ||
        !DirectSound::ParseWaveResource(image.data(), image.size(), &format, &samples, &length) ||
        format.nChannels != 1 || format.wBitsPerSample != 16 || format.nSamplesPerSec != DemoWaveRate ||
        length != DemoWaveRate * tone.millis / 1000 * 2) {
        error = "the sound " + path.string() + " does not read back";
        return false;
    }
    return true;
}

}  // namespace

// The same level span is later passed to DemoCheckStartupMap.
bool DemoWriteStartupMap(const fs::path& data, std::span<const char* const> levels, bool objects, std::string& error)
{
    const std::string startup = StartupMapText(levels, objects);
    return DemoWriteText(data / "startup.map", startup, error);
}

bool DemoCheckStartupMap(const fs::path& path, std::span<const char* const> levels, std::string& error)
{
    QVstartMap map;
    // The pointers below come from the map object after this read.
    map.Read(path.string().c_str());
    const QVsUpDisplay* d = map.GetStartupDisplay();
    const QVsUpSceneMgr* s = map.GetStartupSceneMgr();
    // Size, depth, device and driver path must match exactly; for the screen mode the check only
    // requires that it is not FULLSCREEN.
    if (d->Width != 640 || d->Height != 480 || d->BitDepth != 16 || std::strcmp(d->Device, "3dfx_win") != 0 ||
        std::strcmp(d->ScreenMode, "FULLSCREEN") == 0 || std::strcmp(d->Path, DemoDriverPath) != 0) {
        error = "startup.map: the display section does not read back";
        return false;
    }
    // The count is compared first, so the loop below indexes levels only within its size.
    if (s->numMapFiles != static_cast<int>(levels.size())) {
        error = "startup.map: the level table holds " + std::to_string(s->numMapFiles) + " levels";
        return false;
    }
    for (int i = 0; i < s->numMapFiles; ++i) {
        // A name compared as text, e.g. "menu.map" at index 0; the error counts levels from 1.
        if (std::strcmp(s->mapFiles[i], levels[static_cast<std::size_t>(i)]) != 0) {
            error = std::string("startup.map: level ") + std::to_string(i + 1) + " reads back as " + s->mapFiles[i];
            return false;
        }
    }
    // Three sampled fields must equal a fresh default object, and the jumper flag must read back
    // as the literal 1 written.
    const QVsUpFollowCam defaults;
    const QVsUpFollowCam* cam = map.GetStartupFollowCam();
    if (cam->walkSpeed != defaults.walkSpeed || cam->FieldOfView != defaults.FieldOfView ||
        cam->vehicleMaxRising != defaults.vehicleMaxRising || cam->oneIfItsAJumperZeroIfItsAThruster != 1) {
        error = "startup.map: the FollowCam section does not read back";
        return false;
    }
    // The map writes CDMUSIC 0, so anything else read back is a fault.
    if (map.CDMusicSwitch()) {
        error = "startup.map: CD music is on";
        return false;
    }
    return true;
}

// Stops at the first write that fails, leaving the error DemoWriteFile set.
bool DemoWriteBuiltInSounds(const fs::path& media, std::string& error)
{
    for (const BuiltInSound& sound : BuiltInSounds) {
        const std::vector<std::uint8_t> image = DemoWaveImage(sound.tone);
        if (!DemoWriteFile(media / "sounds" / sound.file, image.data(), image.size(), error)) return false;
    }
    return true;
}

// Writes the built-ins first, then level 2's three WAVE files, and last the list under data/,
// whose paths are relative to data/ as the game's working directory.
bool DemoWriteSounds(const fs::path& data, const fs::path& media, std::string& error)
{
    if (!DemoWriteBuiltInSounds(media, error)) return false;
    for (const ListedSound& sound : Demo2Sounds) {
        const std::vector<std::uint8_t> image = DemoWaveImage(sound.tone);
        if (!DemoWriteFile(media / "sounds" / sound.file, image.data(), image.size(), error)) return false;
    }
    return DemoWriteText(data / "demo2.sdf", Demo2SoundListText(), error);
}

// Checks each built-in with the same tone it was written from.
bool DemoCheckBuiltInSounds(const fs::path& media, std::string& error)
{
    for (const BuiltInSound& sound : BuiltInSounds)
        if (!CheckSound(media / "sounds" / sound.file, sound.tone, error)) return false;
    return true;
}

// Level 2's sounds: each WAVE file, then the list through the sound
// manager, from data/ as the game reads it (the built-ins after the list).
bool DemoCheckLevel2Sounds(const fs::path& data, std::string& error)
{
    // The WAVE files are looked for in media/ beside data/, which is where the list's
    // "..\media\sounds\" paths point from data/.
    for (const ListedSound& s : Demo2Sounds)
        if (!CheckSound(data.parent_path() / "media" / "sounds" / s.file, s.tone, error)) return false;
    // The output is switched to the simulated kind before the manager is made; this function does
    // not switch it back.
    platform::SetSoundOutput(platform::SoundOutput::Simulated);
    // Status messages are dropped while the manager runs; the recorder is cleared again at the
    // end.
    Status.SetRecorder([](const char*) {});
    // The list's paths are relative, so the current directory is moved to data/ as the game has
    // it, and moved back after the block.
    const std::string previous = platform::GetCurrentDirectory();
    platform::SetCurrentDirectory(data.string());
    const char* fault = nullptr;
    {
        // Scoped to the block so it is destroyed before the directory and recorder are put back.
        QVSoundManager manager;
        // Level 2's list, as the game's current level names it.
        const int previousLevel = GameLevel::Current();
        // The manager picks its list by the current level, so level 2 is set here and the previous
        // value is restored after loading.
        GameLevel::Set(2);
        // The demo's level table, for the while.
        QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
        const auto previousTable = std::make_unique<QVsUpSceneMgr>(*table);
        for (int level = 1; level <= 2; ++level)
            std::snprintf(table->mapFiles[level - 1], QVsUpSceneMgr::NameSize, "%s", DemoLevelFiles[level - 1]);
        // Two entries, "menu.map" and "demo2.map"; snprintf above bounds each name to NameSize.
        table->numMapFiles = 2;
        manager.Init();
        // The manager loads the list's sounds first and the built-ins after them; the count check
        // and the index loop rely on this order.
        manager.LoadSounds(false);
        // 3 listed sounds, so with the 6 built-ins the manager must hold 9.
        const int listed = static_cast<int>(std::size(Demo2Sounds));
        if (!manager.HasDevice())
            fault = "no sound device to load it with";
        else if (manager.Count() != listed + static_cast<int>(std::size(BuiltInSounds)))
            fault = "its count";
        // Only the first three entries are compared, and the loop stops at the first fault.
        for (int i = 0; i < listed && !fault; ++i) {
            QVSound* sound = manager.SoundAt(i);
            // Opening the listed file in 3D mode confirms that its relative path resolves from
            // data/.
            DirectSound probe;
            if (std::strcmp(sound->name, Demo2Sounds[i].name) != 0)
                fault = "a sound's name";
            else if (!probe.Open(sound->fileName, QV_SND_MODE_3D))
                fault = "a sound's file";
        }
        // Sounds are cleaned up before the level and the table are restored, while the state they
        // were loaded under still holds.
        manager.CleanupSounds();
        GameLevel::Set(previousLevel);
        *table = *previousTable;
    }
    platform::SetCurrentDirectory(previous);
    Status.SetRecorder(nullptr);
    // error is written only on failure, so an earlier message is kept when all checks pass.
    if (fault) error = std::string("level 2's sound list does not read back: ") + fault;
    return !fault;
}
