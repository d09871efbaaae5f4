#include "tools/demogen/DemoGen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "game/shell/DirectSound.h"
#include "game/shell/QVstartMap.h"
#include "tools/demogen/DemoWave.h"

namespace fs = std::filesystem;

namespace {

// The two levels of the start-up map's level table.
constexpr const char* LevelFiles[] = {"menu.map", "demo2.map"};

// The six sounds the sound manager always loads, by the file names it
// loads them from (relative to data/).
struct BuiltInSound {
    const char* file;
    DemoTone tone;
};
const BuiltInSound BuiltInSounds[] = {
    {"rollover.wav", {880, 60, 6000, 0}},           {"click.wav", {1320, 40, 8000, 0}},
    {"footstep_left_metal.wav", {0, 90, 7000, 11}}, {"footstep_right_metal.wav", {0, 90, 7000, 12}},
    {"footstep_left_stone.wav", {0, 70, 4000, 21}}, {"footstep_right_stone.wav", {0, 70, 4000, 22}},
};

// The master objects of the start-up map.
struct MasterObject {
    const char* name;
    const char* scene;
    const char* inventory;
    int size;
    const char* grabRadius;
    const char* procedure;
};
const MasterObject MasterObjects[] = {
    {"key", "materials,..\\media\\objects\\key.mat,geometry,..\\media\\objects\\key.mod", "..\\media\\inv\\key.pix", 1,
     "3.0", "Use"},
    {"gem", "materials,..\\media\\objects\\gem.mat,geometry,..\\media\\objects\\gem.mod", "..\\media\\inv\\gem.pix", 1,
     "3.0", "Apply"},
};

constexpr int PaletteSize = 256;

bool WriteFile(const fs::path& path, const void* bytes, std::size_t size, std::string& error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool ReadFile(const fs::path& path, std::vector<std::uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The start-up map with every section written out. The level table is
// followed at once by the display section, whose name ends it: every other
// line of two or more characters there would count as a level.
std::string StartupMapText()
{
    const QVsUpFollowCam cam;
    char number[64];
    auto line = [&](std::string& out, const char* key, double value) {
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
    t += "oneIfItsAJumperZeroIfItsAThruster: 1\n";
    line(t, "ForceFieldStrength", cam.ForceFieldStrength);
    line(t, "FieldOfView", cam.FieldOfView);
    t += "\nSCENEMANAGER\n";
    for (const char* level : LevelFiles)
        t += std::string(level) + "\n";
    t += "DISPLAYMODE\n";
    t += "Resolution: 640, 480\n";
    t += "BitDepth: 16\n";
    t += std::string("Path: ") + DemoDriverPath + "\n";
    t += "Device: 3dfx_win\n";
    t += "ScreenMode: WINDOWED\n\n";
    t += "CDMUSIC 0\n";
    for (const MasterObject& o : MasterObjects) {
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

// Palette entry i as the RGBX word the pixelmap holds: a 6 x 6 x 6 colour
// cube, then a ramp of 40 greys ending at white.
std::uint32_t PaletteEntry(int i)
{
    std::uint32_t r, g, b;
    if (i < 216) {
        r = (i / 36) * 51;
        g = (i / 6 % 6) * 51;
        b = (i % 6) * 51;
    } else {
        r = g = b = static_cast<std::uint32_t>((i - 216) * 255 / 39);
    }
    return r << 16 | g << 8 | b;
}

bool WritePalette(const fs::path& path, const char* identifier, std::string& error)
{
    vx_pixelmap* pal = VxPixelmapAllocate(VX_PMT_RGBX_888, 1, PaletteSize, nullptr, 0);
    if (!pal) {
        error = "cannot allocate the palette " + path.string();
        return false;
    }
    pal->identifier = VxResStrDup(pal, identifier);
    auto* row = static_cast<std::uint8_t*>(pal->pixels);
    for (int i = 0; i < PaletteSize; ++i) {
        const std::uint32_t entry = PaletteEntry(i);
        std::memcpy(row + static_cast<std::ptrdiff_t>(i) * pal->row_bytes, &entry, 4);
    }
    const bool written = VxPixelmapSave(path.string().c_str(), pal) == 1;
    VxPixelmapFree(pal);
    if (!written) error = "cannot write " + path.string();
    return written;
}

bool CheckStartupMap(const fs::path& path, std::string& error)
{
    QVstartMap map;
    map.Read(path.string().c_str());
    const QVsUpDisplay* d = map.GetStartupDisplay();
    const QVsUpSceneMgr* s = map.GetStartupSceneMgr();
    if (d->Width != 640 || d->Height != 480 || d->BitDepth != 16 || std::strcmp(d->Device, "3dfx_win") != 0 ||
        std::strcmp(d->ScreenMode, "FULLSCREEN") == 0 || std::strcmp(d->Path, DemoDriverPath) != 0) {
        error = "startup.map: the display section does not read back";
        return false;
    }
    if (s->numMapFiles != static_cast<int>(std::size(LevelFiles))) {
        error = "startup.map: the level table holds " + std::to_string(s->numMapFiles) + " levels";
        return false;
    }
    for (int i = 0; i < s->numMapFiles; ++i) {
        if (std::strcmp(s->mapFiles[i], LevelFiles[i]) != 0) {
            error = std::string("startup.map: level ") + std::to_string(i + 1) + " reads back as " + s->mapFiles[i];
            return false;
        }
    }
    const QVsUpFollowCam defaults;
    const QVsUpFollowCam* cam = map.GetStartupFollowCam();
    if (cam->walkSpeed != defaults.walkSpeed || cam->FieldOfView != defaults.FieldOfView ||
        cam->vehicleMaxRising != defaults.vehicleMaxRising || cam->oneIfItsAJumperZeroIfItsAThruster != 1) {
        error = "startup.map: the FollowCam section does not read back";
        return false;
    }
    if (map.CDMusicSwitch()) {
        error = "startup.map: CD music is on";
        return false;
    }
    return true;
}

bool CheckPalette(const fs::path& path, const char* identifier, std::string& error)
{
    vx_pixelmap* pal = VxPixelmapLoad(path.string().c_str());
    bool good = pal && pal->type == VX_PMT_RGBX_888 && pal->width == 1 && pal->height == PaletteSize &&
                pal->identifier && std::strcmp(pal->identifier, identifier) == 0;
    for (int i = 0; good && i < PaletteSize; ++i) {
        std::uint32_t entry;
        std::memcpy(&entry, static_cast<const std::uint8_t*>(pal->pixels) + std::ptrdiff_t(i) * pal->row_bytes, 4);
        good = (entry & 0xFFFFFF) == PaletteEntry(i);
    }
    if (pal) VxPixelmapFree(pal);
    if (!good) error = "the palette " + path.string() + " does not read back";
    return good;
}

bool CheckSound(const fs::path& path, const DemoTone& tone, std::string& error)
{
    std::vector<std::uint8_t> image;
    win32::WAVEFORMATEX format;
    const std::uint8_t* samples = nullptr;
    win32::DWORD length = 0;
    if (!ReadFile(path, image) ||
        !DirectSound::ParseWaveResource(image.data(), image.size(), &format, &samples, &length) ||
        format.nChannels != 1 || format.wBitsPerSample != 16 || format.nSamplesPerSec != DemoWaveRate ||
        length != DemoWaveRate * tone.millis / 1000 * 2) {
        error = "the sound " + path.string() + " does not read back";
        return false;
    }
    return true;
}

}  // namespace

bool DemoGenerate(const std::string& root, std::string& error)
{
    const fs::path base(root);
    const fs::path data = base / "data";
    const fs::path media = base / "media";
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::remove_all(media, ec);
    fs::create_directories(data, ec);
    fs::create_directories(media / "sounds", ec);
    if (ec) {
        error = "cannot make the folders under " + root + ": " + ec.message();
        return false;
    }

    const std::string startup = StartupMapText();
    if (!WriteFile(data / "startup.map", startup.data(), startup.size(), error)) return false;
    if (!WritePalette(data / "winstd.pal", "winstd", error)) return false;
    for (const BuiltInSound& sound : BuiltInSounds) {
        const std::vector<std::uint8_t> image = DemoWaveImage(sound.tone);
        if (!WriteFile(media / "sounds" / sound.file, image.data(), image.size(), error)) return false;
    }
    return true;
}

bool DemoSelfCheck(const std::string& root, std::string& error)
{
    const fs::path base(root);
    if (!CheckStartupMap(base / "data" / "startup.map", error)) return false;
    if (!CheckPalette(base / "data" / "winstd.pal", "winstd", error)) return false;
    for (const BuiltInSound& sound : BuiltInSounds)
        if (!CheckSound(base / "media" / "sounds" / sound.file, sound.tone, error)) return false;
    return true;
}

std::uint64_t DemoHash(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string DemoManifest(const std::string& root)
{
    const fs::path base(root);
    std::vector<std::string> paths;
    for (const char* top : {"data", "media"}) {
        std::error_code ec;
        if (!fs::is_directory(base / top, ec)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(base / top, ec))
            if (entry.is_regular_file()) paths.push_back(entry.path().lexically_relative(base).generic_string());
    }
    std::sort(paths.begin(), paths.end());
    std::string manifest;
    for (const std::string& path : paths) {
        std::vector<std::uint8_t> bytes;
        ReadFile(base / path, bytes);
        char line[64];
        std::snprintf(line, sizeof line, "%016llx %zu ", static_cast<unsigned long long>(DemoHash(bytes)),
                      bytes.size());
        manifest += line + path + "\n";
    }
    return manifest;
}
