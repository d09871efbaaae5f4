/*
 * Drives the two generators and their self-checks. Each generator clears the root's data/ and
 * media/ folders, then calls the part writers in a fixed order and stops at the first one that
 * fails, leaving that writer's message in error. Each self-check reads the parts back in the same
 * way, and the first failure ends the check. The manifest lists every file under data/ and media/
 * with a 64-bit FNV-1a hash and its size, sorted by path, so that two runs can be compared byte
 * for byte.
 */
#include "tools/demogen/DemoGen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tools/demogen/DemoClip.h"
#include "tools/demogen/DemoCreatures.h"
#include "tools/demogen/DemoFiles.h"
#include "tools/demogen/DemoLevel2.h"
#include "tools/demogen/DemoMenuLevel.h"
#include "tools/demogen/DemoObjects.h"
#include "tools/demogen/DemoPictures.h"
#include "tools/demogen/DemoScripts.h"
#include "tools/demogen/DemoStartup.h"
#include "tools/demogen/KitLevels.h"

namespace fs = std::filesystem;

static_assert(Demo2DoorwayWidth > DemoBodyWidth && Demo2DoorwayHeight > DemoBodyHeight,
              "level 2's doorway takes the player's whole body");

namespace {

// Empties and makes root/data, root/media and root/media/sounds.
bool MakeRootFolders(const fs::path& base, std::string& error)
{
    // Each call resets ec, so the test below sees only the last create_directories; that call also
    // makes media itself on its way to sounds, and removing a folder that does not exist is not an
    // error.
    std::error_code ec;
    fs::remove_all(base / "data", ec);
    fs::remove_all(base / "media", ec);
    fs::create_directories(base / "data", ec);
    fs::create_directories(base / "media" / "sounds", ec);
    if (ec) {
        error = "cannot make the folders under " + base.string() + ": " + ec.message();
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
    if (!MakeRootFolders(base, error)) return false;

    if (!DemoWriteStartupMap(data, DemoLevelFiles, true, error)) return false;
    if (!DemoWritePictures(data, media, error)) return false;
    if (!DemoWriteSounds(data, media, error)) return false;
    if (!DemoWriteClip(media, error)) return false;
    // The && chain stops at the first writer that fails, so error keeps that writer's message.
    return DemoWriteMenuLevel(data, media, error) && DemoWriteLevel2(data, media, error) &&
           DemoWriteScripts(data, error) && DemoWriteObjects(media, error) && DemoWriteCreatures(media, error);
}

// Same frame as DemoGenerate, but it writes the built-in sounds, the kit's levels and the flyer
// model alone in place of the demo's sounds, clip, levels, scripts and creatures.
bool KitGenerate(const std::string& root, std::string& error)
{
    const fs::path base(root);
    const fs::path data = base / "data";
    const fs::path media = base / "media";
    return MakeRootFolders(base, error) && DemoWriteStartupMap(data, KitLevelFiles, true, error) &&
           DemoWritePictures(data, media, error) && DemoWriteBuiltInSounds(media, error) &&
           KitWriteLevels(data, media, error) && DemoWriteObjects(media, error) &&
           DemoWriteCreatureModel(media, KitFlyerModel, error);
}

// Checks fewer parts than DemoSelfCheck: there are no clip, menu level, script or creature checks.
bool KitSelfCheck(const std::string& root, std::string& error)
{
    const fs::path base(root);
    return DemoCheckStartupMap(base / "data" / "startup.map", KitLevelFiles, error) &&
           DemoCheckPictures(base / "data", error) && DemoCheckBuiltInSounds(base / "media", error) &&
           KitCheckLevels(base / "data", error) && DemoCheckObjects(base / "data", error);
}

bool DemoSelfCheck(const std::string& root, std::string& error)
{
    const fs::path base(root);
    if (!DemoCheckStartupMap(base / "data" / "startup.map", DemoLevelFiles, error)) return false;
    if (!DemoCheckPictures(base / "data", error)) return false;
    if (!DemoCheckBuiltInSounds(base / "media", error)) return false;
    if (!DemoCheckClip(base / "media", error)) return false;
    return DemoCheckMenuLevel(base / "data", error) && DemoCheckLevel2(base / "data", error) &&
           DemoCheckLevelMaps(base / "data", error) && DemoCheckScripts(base / "data", error) &&
           DemoCheckLevel2Sounds(base / "data", error) && DemoCheckObjects(base / "data", error) &&
           DemoCheckLevel2Creatures(base / "data", error);
}

std::uint64_t DemoHash(const std::vector<std::uint8_t>& bytes)
{
    // Starts from the FNV offset basis, then for each byte does an xor followed by a multiply by
    // the FNV prime; an empty vector returns the basis unchanged.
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
        // A missing top folder is skipped, so a root with neither folder gives an empty manifest.
        if (!fs::is_directory(base / top, ec)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(base / top, ec))
            if (entry.is_regular_file()) paths.push_back(entry.path().lexically_relative(base).generic_string());
    }
    // Sorting the generic forward-slash paths makes the order independent of the directory walk,
    // so equal trees give equal manifests.
    std::sort(paths.begin(), paths.end());
    std::string manifest;
    for (const std::string& path : paths) {
        std::vector<std::uint8_t> bytes;
        // If the read fails, the line shows size 0 and the hash of empty input.
        DemoReadFile(base / path, bytes);
        char line[64];
        // Sixteen hex digits, a space, the size and a space take at most 16 + 1 + 20 + 1 = 38
        // characters, well within the 64-character buffer.
        std::snprintf(line, sizeof line, "%016llx %zu ", static_cast<unsigned long long>(DemoHash(bytes)),
                      bytes.size());
        manifest += line + path + "\n";
    }
    return manifest;
}
