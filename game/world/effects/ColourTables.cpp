#include "game/world/effects/ColourTables.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/VxStdLib.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrTrace.h"
#include "framework/display/KrColorTable.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/KrStage.h"
#include "game/base/GameLevel.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVTruncate.h"
#include "game/base/QVstartMap.h"

namespace {

// The current level's colour. Lifetime: the level: each level start
// builds it whole (LoadLevelColourTables), ReleaseColourTables drops it.
struct LevelColour {
    QvLvlColor record;
    vx_pixelmap* palette = nullptr;
    vx_pixelmap* shadeTable = nullptr;
    vx_pixelmap* fogTable = nullptr;
    vx_pixelmap* blendTable = nullptr;
    // The start-up map's texture filtering as it stood at the level's
    // load, kept by value: the start-up map's record goes with the game.
    QVsUpColor switches{};
};
LevelColour g_colour;

// Every table loaded so far, by file name: a level that names a table an
// earlier level loaded gets the same pixelmap, and none is freed while
// materials may still point at it. Lifetime: the process, until
// ReleaseColourTables (the game's shutdown) frees them.
struct LoadedTable {
    std::string file;
    vx_pixelmap* map;
};
std::vector<LoadedTable> g_loaded;

// The engine's material flags and the lighting factors of the set-up.
constexpr vx_uint32 LitFlag = VX_MATF_LIGHT;                        // 0x1
constexpr vx_uint32 SmoothFlag = VX_MATF_SMOOTH;                    // 0x4
constexpr vx_uint32 EnvironmentFlag = VX_MATF_ENVIRONMENT_L;        // 0x10
constexpr vx_uint32 PerspectiveFlag = VX_MATF_PERSPECTIVE;          // 0x20
constexpr vx_uint32 TwoSidedFlag = VX_MATF_TWO_SIDED;               // 0x1000
constexpr vx_uint32 AntialiasingFlag = VX_MATF_MAP_ANTIALIASING;    // 0x10000
constexpr vx_uint32 InterpolationFlag = VX_MATF_MAP_INTERPOLATION;  // 0x20000
constexpr vx_uint32 MipFlag = VX_MATF_MIP_INTERPOLATION;            // 0x40000
constexpr vx_uint32 FogFlag = VX_MATF_FOG_LOCAL;                    // 0x80000
constexpr float SetUpDiffuse = 50.0f;
constexpr float SetUpSpecular = 6.0f;

// The intro palette's file and the window of display entries it fills.
constexpr const char* IntroPaletteFile = "..\\media\\intro.pal";
constexpr int IntroPaletteBase = 10;
constexpr int IntroPaletteRange = 236;

// The table of that file name, loading it on first use; null when it does
// not load.
vx_pixelmap* LoadTable(const char* file)
{
    for (const LoadedTable& table : g_loaded)
        if (table.file == file) return table.map;
    vx_pixelmap* map = VxPixelmapLoad(file);
    if (map != nullptr) g_loaded.push_back({file, map});
    return map;
}

// The display device's name, as the host starts it.
bool DeviceIsDDraw() { return VxStrICmp(krHostCurrentDeviceName(), "ddraw") == 0; }

vx_uint32 UpdateFogColour(vx_material* material, void* colour)
{
    material->fog_colour = *static_cast<const std::uint32_t*>(colour);
    VxMaterialUpdate(material, VX_MATERIAL_UPDATE_ALL);
    return 0;
}

vx_uint32 UpdateFogMin(vx_material* material, void* value)
{
    material->fog_min = static_cast<float>(*static_cast<const int*>(value));
    VxMaterialUpdate(material, VX_MATERIAL_UPDATE_ALL);
    return 0;
}

vx_uint32 UpdateFogMax(vx_material* material, void* value)
{
    material->fog_max = static_cast<float>(*static_cast<const int*>(value));
    VxMaterialUpdate(material, VX_MATERIAL_UPDATE_ALL);
    return 0;
}

bool IsLoadedTable(const vx_pixelmap* map)
{
    return map != nullptr &&
           std::any_of(g_loaded.begin(), g_loaded.end(), [map](const LoadedTable& table) { return table.map == map; });
}

// Takes the tables about to be freed off a registered material.
vx_uint32 ForgetTables(vx_material* material, void*)
{
    bool changed = false;
    if (IsLoadedTable(material->index_fog)) {
        material->index_fog = nullptr;
        changed = true;
    }
    if (IsLoadedTable(material->index_blend)) {
        material->index_blend = nullptr;
        changed = true;
    }
    if (IsLoadedTable(material->index_shade)) {
        material->index_shade = nullptr;
        changed = true;
    }
    if (changed) VxMaterialUpdate(material, VX_MATERIAL_UPDATE_ALL);
    return 0;
}

}  // namespace

void InitColourTables()
{
    QVCallJournal::Write("InitColourTables");
    LoadLevelColourTables();
}

namespace {

// Reads the COLOR record of the map file and loads its four tables.
void LoadColour(QvLevelMap& map)
{
    LevelColour next;
    // Without the start-up map's record the filtering stays as it was.
    next.switches = g_colour.switches;
    if (const QVsUpColor* switches = StartMap.GetStartupColor()) next.switches = *switches;
    // The reader keeps a name too long for its field out (with a warning)
    // and the default in: every name here fits.
    next.record = map.ReadColor();

    next.palette = LoadTable(next.record.Palette);
    if (next.palette == nullptr) krTrace("Palette file not found");
    next.shadeTable = LoadTable(next.record.ShadeTable);
    if (next.shadeTable == nullptr) krTrace("Shade Table not found");
    next.fogTable = LoadTable(next.record.FogTable);
    if (next.fogTable == nullptr) krTrace("Fog table not found.\n");
    next.blendTable = LoadTable(next.record.BlendTable);
    if (next.blendTable == nullptr) krTrace("Blend table not found.\n");
    g_colour = next;

    // A missing palette leaves the display's as it is.
    if (g_colour.palette != nullptr) krHostSetPalette(g_colour.palette);
}

}  // namespace

int LoadLevelColourTables()
{
    QVCallJournal::Write("LoadLevelColourTables");
    // No display mode set yet.
    if (krHostBackBuffer() == nullptr) return 0;
    QvLevelMap map(GameLevel::Current());
    LoadColour(map);
    return 1;
}

int LoadLevelColourTables(QvLevelMap& map)
{
    QVCallJournal::Write("LoadLevelColourTables");
    if (krHostBackBuffer() == nullptr) return 0;
    LoadColour(map);
    return 1;
}

void LoadIntroPalette()
{
    QVCallJournal::Write("LoadIntroPalette");
    vx_pixelmap* palette = VxPixelmapLoad(IntroPaletteFile);
    if (palette == nullptr) {
        krTrace("Palette file not found");
        return;
    }
    // A taller palette gives only its first 256 rows; the rest of a shorter
    // one is black.
    KrColorData colours[KrColorTable::MaxEntries] = {};
    const int rows = std::min<int>(palette->height, KrColorTable::MaxEntries);
    for (int i = 0; i < rows; ++i) {
        const vx_uint32 pixel = VxPixelmapPixelQuery(palette, 0, i);
        colours[i] = {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                      static_cast<std::uint8_t>(pixel), 0};
    }
    auto table = std::make_unique<KrColorTable>(colours, KrColorTable::MaxEntries, IntroPaletteBase, IntroPaletteRange);
    if (auto* stage = dynamic_cast<KrWindowStage*>(theStage)) stage->setColors(table.get());
    table.reset();
    VxPixelmapFree(palette);
}

int SetupMaterialFromName(vx_material* material)
{
    if (material == nullptr) return 1;
    // The key word ends at the first blank or line feed: "glass\nwindow"
    // is the material glass drawn with the texture window, and window's
    // letters are not the material's.
    std::string key;
    const bool named = material->identifier != nullptr;
    if (named) key.assign(material->identifier, std::strcspn(material->identifier, " \n"));
    auto has = [&](char letter) { return named && key.find(letter) != std::string::npos; };

    material->flags = 0;
    if (!DeviceIsDDraw()) {
        material->kd = SetUpDiffuse;
        material->ks = SetUpSpecular;
    }
    if (has('t')) material->index_blend = g_colour.blendTable;
    if (has('d')) material->flags |= TwoSidedFlag;
    if (has('e')) material->flags |= EnvironmentFlag;
    if (has('p')) material->flags |= PerspectiveFlag;
    if (!has('f')) material->flags |= SmoothFlag;
    if (!has('u') && g_colour.record.Lights == 1) material->flags |= LitFlag;
    if (!has('c') && g_colour.record.Fog == 1) {
        material->index_fog = g_colour.fogTable;
        material->fog_min = g_colour.record.FogMin;
        material->fog_max = g_colour.record.FogMax;
        material->fog_colour = GetLevelFogColour();
        material->flags |= FogFlag;
    }
    if (g_colour.switches.Bilinear) material->flags |= InterpolationFlag;
    if (g_colour.switches.MipMapping) material->flags |= AntialiasingFlag;
    if (g_colour.switches.TriLinear) material->flags |= MipFlag;
    return 1;
}

void SetAllMaterialsFogColour(std::uint32_t colour) { VxMaterialEnum(nullptr, &UpdateFogColour, &colour); }

void SetAllMaterialsFogMin(int fogMin) { VxMaterialEnum(nullptr, &UpdateFogMin, &fogMin); }

void SetAllMaterialsFogMax(int fogMax) { VxMaterialEnum(nullptr, &UpdateFogMax, &fogMax); }

int GetLevelFogMin() { return QVTruncateToInt(g_colour.record.FogMin); }

int GetLevelFogMax() { return QVTruncateToInt(g_colour.record.FogMax); }

std::uint32_t GetLevelFogColour()
{
    return static_cast<std::uint32_t>(g_colour.record.FogColorRed) << 16 |
           static_cast<std::uint32_t>(g_colour.record.FogColorGreen) << 8 |
           static_cast<std::uint32_t>(g_colour.record.FogColorBlue);
}

const QvLvlColor& GetLevelColour() { return g_colour.record; }

vx_pixelmap* GetLevelPalette() { return g_colour.palette; }

vx_pixelmap* GetLevelShadeTable() { return g_colour.shadeTable; }

vx_pixelmap* GetLevelFogTable() { return g_colour.fogTable; }

vx_pixelmap* GetLevelBlendTable() { return g_colour.blendTable; }

void ReleaseColourTables()
{
    if (!g_loaded.empty()) VxMaterialEnum(nullptr, &ForgetTables, nullptr);
    // The host's own palette may have gone with a device restart since: the
    // host is left with none rather than with a freed one.
    if (IsLoadedTable(krHostPalette())) krHostSetPalette(nullptr);
    for (const LoadedTable& table : g_loaded)
        VxPixelmapFree(table.map);
    g_loaded.clear();
    g_colour = LevelColour{};
}
