#include "game/world/effects/AnimatedTextureSet.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/core/VxDiag.h"
#include "engine/core/VxStdLib.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/base/MapText.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/base/QVStrUtil.h"
#include "game/base/QvLevelMap.h"
#include "platform/Clock.h"

namespace {

// Tokens of the section's lines. The map file is read in text mode, so a
// CR LF file arrives with LF line ends; a stray CR is one more separator.
constexpr const char* Separators = " \t,\n\r";
constexpr const char* ReadError = "Error reading AnimatedTexture section of MAP file";
// Speeds of hell and spin entries are degrees per advance; the engine's
// angles have 65536 units per turn.
constexpr double DegreesToAngleUnits = 182.0;
constexpr double AngleUnitsToRadians = 0.00009587379924285257;
// Sky, hell and spin advance at most this often, whatever the frame rate.
constexpr std::uint32_t AdvanceMilliseconds = 6;

// The level's animated textures. Lifetime: the level: Load builds it,
// Clear drops it whole. Its address is the
// update task's tag.
struct LevelTextures {
    std::vector<AnimatedTextureSet::Entry> sky, hell, spin;
    std::vector<std::unique_ptr<AnimMultiTexture>> multi;
    bool scheduled = false;
    // Shared by every entry of a kind.
    std::uint32_t lastAdvance = 0;
    vx_angle spinAngle = 0;
    float hellPhase = 0.0f;
};

LevelTextures g_textures;

std::uint32_t Now() { return win32::timeGetTime(); }

// An angle grown by a speed in degrees: truncated to whole units and
// wrapped into the 16 bits of an engine angle. A speed too large to say
// anything leaves it where it was.
vx_angle Grow(double angle, float speed)
{
    const double grown = std::trunc(angle + double(speed) * DegreesToAngleUnits);
    if (!std::isfinite(grown)) return static_cast<vx_angle>(angle);
    double wrapped = std::fmod(grown, 65536.0);
    if (wrapped < 0.0) wrapped += 65536.0;
    return static_cast<vx_angle>(wrapped);
}

// An offset of the map transform: kept while above 0, else it starts again
// from 1.0; then the speed is taken off.
float Scroll(float offset, float speed) { return (offset > 0.0f ? offset : 1.0f) - speed; }

std::string TextureName(const std::string& line)
{
    std::string name = line;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name;
}

class SectionReader {
public:
    explicit SectionReader(std::FILE* f) : file(f) {}

    // Reads every list from here to the end of the file. False after the
    // failure was raised.
    bool Read(LevelTextures& lists)
    {
        std::string line;
        while (maptext::ReadLine(file, line)) {
            maptext::Tokens tokens(line);
            const char* key = tokens.Next(Separators);
            if (!key) continue;
            std::vector<AnimatedTextureSet::Entry>* entries = nullptr;
            if (VxStrICmp(key, "Sky:") == 0)
                entries = &lists.sky;
            else if (VxStrICmp(key, "Hell:") == 0)
                entries = &lists.hell;
            else if (VxStrICmp(key, "Spin:") == 0)
                entries = &lists.spin;
            else if (VxStrICmp(key, "Multi:") == 0) {
                if (!ReadMulti(tokens, lists.multi)) return false;
                continue;
            } else
                continue;
            if (!ReadEntries(tokens, *entries)) return false;
        }
        return true;
    }

private:
    static bool Fail()
    {
        VxFailure("%s", ReadError);
        return false;
    }

    // The count after a list's key: missing or negative is an error.
    static bool Count(maptext::Tokens& tokens, std::int32_t& count)
    {
        const char* token = tokens.Next(Separators);
        if (!token) return false;
        count = maptext::ToInt(token);
        return count >= 0;
    }

    // A later list of a kind replaces the earlier one. The list is filled
    // as it is read, so that what was read before an error stays.
    bool ReadEntries(maptext::Tokens& header, std::vector<AnimatedTextureSet::Entry>& entries)
    {
        entries.clear();
        std::int32_t count = 0;
        if (!Count(header, count)) return Fail();
        std::string line;
        for (std::int32_t i = 0; i < count; ++i) {
            if (!maptext::ReadLine(file, line)) return Fail();
            maptext::Tokens tokens(line);
            const char* name = tokens.Next(Separators);
            if (!name) return Fail();
            vx_material* material = VxMaterialFind(name);
            const char* speed = tokens.Next(Separators);
            if (!speed) return Fail();
            entries.push_back({material, maptext::ToFloat(speed)});
        }
        return true;
    }

    bool ReadMulti(maptext::Tokens& header, std::vector<std::unique_ptr<AnimMultiTexture>>& multi)
    {
        multi.clear();
        std::int32_t count = 0;
        if (!Count(header, count)) return Fail();
        std::string line;
        for (std::int32_t i = 0; i < count; ++i) {
            if (!maptext::ReadLine(file, line)) return Fail();
            maptext::Tokens tokens(line);
            const char* nameToken = tokens.Next(Separators);
            if (!nameToken) return Fail();
            const std::string name = nameToken;
            const char* delayToken = tokens.Next(Separators);
            if (!delayToken) return Fail();
            const std::int64_t delay = std::llabs(std::int64_t{maptext::ToInt(delayToken)});
            std::int32_t textureCount = 0;
            if (!Count(tokens, textureCount)) return Fail();
            std::vector<std::string> names;
            for (std::int32_t t = 0; t < textureCount; ++t) {
                if (!maptext::ReadLine(file, line)) return Fail();
                names.push_back(TextureName(line));
            }
            std::vector<const char*> pointers;
            pointers.reserve(names.size());
            for (const std::string& n : names)
                pointers.push_back(n.c_str());
            auto entry = std::make_unique<AnimMultiTexture>(textureCount, name.c_str(), pointers.data());
            entry->SetDelay(static_cast<int>(delay > INT32_MAX ? INT32_MAX : delay));
            multi.push_back(std::move(entry));
        }
        return true;
    }

    std::FILE* file;
};

void Release()
{
    if (g_textures.scheduled && theTitle != nullptr && theTitle->scheduler != nullptr)
        theTitle->scheduler->remove(&g_textures);
    g_textures = LevelTextures{};
}

void UpdateMaterial(vx_material* material, vx_uint16 flags)
{
    if (material != nullptr) VxMaterialUpdate(material, flags);
}

}  // namespace

AnimMultiTexture::AnimMultiTexture(int textureCount, const char* materialName, const char* const* textureNames)
    : endIndex(textureCount > 0 ? textureCount : 0)
{
    material = VxMaterialFind(materialName ? materialName : "");
    holds.Hold(material);
    if (material == nullptr) {
        Status.Print("Could not find material %s, to animate", materialName ? materialName : "");
        VxWarning("Could not find material %s, to animate", materialName ? materialName : "");
    }
    textures.assign(static_cast<std::size_t>(endIndex), nullptr);
    for (int i = 0; i < endIndex; ++i) {
        const char* name = textureNames && textureNames[i] ? textureNames[i] : "";
        textures[static_cast<std::size_t>(i)] = VxMapFind(name);
        holds.Hold(textures[static_cast<std::size_t>(i)]);
        if (textures[static_cast<std::size_t>(i)] == nullptr) {
            Status.Print("Could not find texture %s, to animate", name);
            VxWarning("Could not find texture %s, to animate", name);
        }
    }
}

AnimMultiTexture::~AnimMultiTexture() = default;

bool AnimMultiTexture::Step()
{
    now = Now();
    if (std::int64_t{static_cast<std::uint32_t>(now - lastChange)} <= delay) return false;
    // A list without textures has nothing to show.
    if (material == nullptr || textures.empty()) return false;
    QVMediaHolds::DrawWith(material, textures[static_cast<std::size_t>(current)]);
    VxMaterialUpdate(material, VX_MATERIAL_UPDATE_MAPS);
    // At or past the end (an end set below the current index) the loop
    // starts again, so the index never leaves the list.
    if (++current >= endIndex) current = loopStart;
    lastChange = now;
    return true;
}

void AnimMultiTexture::SetLoopStart(int index)
{
    const int last = static_cast<int>(textures.size()) - 1;
    if (index > last) index = last;
    if (index < 0) index = 0;
    loopStart = index;
    current = index;
}

void AnimMultiTexture::SetEndIndex(int index)
{
    if (index <= static_cast<int>(textures.size())) endIndex = index;
}

void AnimatedTextureSet::Load(QvLevelMap* map)
{
    QVCallJournal::Write("AnimatedTextureSet::Load%s", map ? "" : " (no map)");
    Release();
    std::FILE* file = map ? map->GetFile() : nullptr;
    if (file != nullptr && maptext::FindSection(file, "ANIMATEDTEXTURES", 16)) SectionReader(file).Read(g_textures);
    if (g_textures.sky.empty() && g_textures.hell.empty() && g_textures.spin.empty() && g_textures.multi.empty())
        return;
    if (theTitle == nullptr || theTitle->scheduler == nullptr || krTheActorPhase == nullptr) return;
    theTitle->scheduler->insertFunc(krTheActorPhase, &AnimatedTextureSet::Update, &g_textures, &g_textures, 1, 1,
                                    nullptr);
    g_textures.scheduled = true;
}

void AnimatedTextureSet::Clear()
{
    QVCallJournal::Write("AnimatedTextureSet::Clear");
    Release();
}

void AnimatedTextureSet::ChangeTexture(const char* materialName, const char* textureName)
{
    vx_material* material = VxMaterialFind(materialName ? materialName : "");
    vx_pixelmap* texture = VxMapFind(textureName ? textureName : "");
    if (material == nullptr || texture == nullptr) return;
    QVMediaHolds::DrawWith(material, texture);
    VxMaterialUpdate(material, VX_MATERIAL_UPDATE_MAPS);
}

AnimMultiTexture* AnimatedTextureSet::FindMulti(const char* materialName)
{
    for (const auto& entry : g_textures.multi) {
        if (entry->Material() != nullptr && qv_strcmp(entry->Material()->identifier, materialName) == 0)
            return entry.get();
    }
    return nullptr;
}

void AnimatedTextureSet::ScaleTexture(vx_material* material, float u, float v)
{
    if (material == nullptr) return;
    VxMatrix23Scale(&material->map_transform, u, v);
    VxMaterialUpdate(material, VX_MATERIAL_UPDATE_MAP_TRANSFORM);
}

void AnimatedTextureSet::ScrollTextureV(vx_material* material, float speed)
{
    if (material == nullptr) return;
    material->map_transform.m[2][1] = Scroll(material->map_transform.m[2][1], speed);
    VxMaterialUpdate(material, VX_MATERIAL_UPDATE_MAP_TRANSFORM);
}

void AnimatedTextureSet::Update(void*)
{
    for (const auto& entry : g_textures.multi) {
        if (!entry->IsPaused() && !entry->IsHeld()) entry->Step();
    }

    const std::uint32_t now = Now();
    if (now - g_textures.lastAdvance < AdvanceMilliseconds) return;

    for (const Entry& sky : g_textures.sky) {
        if (sky.material == nullptr) continue;
        float& u = sky.material->map_transform.m[2][0];
        u = Scroll(u, sky.speed);
        UpdateMaterial(sky.material, VX_MATERIAL_UPDATE_MAP_TRANSFORM);
    }
    for (const Entry& hell : g_textures.hell) {
        if (hell.material == nullptr) continue;
        g_textures.hellPhase = static_cast<float>(Grow(g_textures.hellPhase, hell.speed));
        const double angle = double(g_textures.hellPhase) * AngleUnitsToRadians;
        hell.material->map_transform.m[0][0] = static_cast<float>(std::sin(angle) / 4.0 + 0.25);
        hell.material->map_transform.m[1][1] = static_cast<float>(std::cos(angle) / 2.0 + 0.45);
        UpdateMaterial(hell.material, VX_MATERIAL_UPDATE_MAP_TRANSFORM);
    }
    for (const Entry& spin : g_textures.spin) {
        if (spin.material == nullptr) continue;
        g_textures.spinAngle = Grow(g_textures.spinAngle, spin.speed);
        VxMatrix23Rotate(&spin.material->map_transform, g_textures.spinAngle);
        UpdateMaterial(spin.material, VX_MATERIAL_UPDATE_MAP_TRANSFORM);
    }
    g_textures.lastAdvance = now;
}

bool AnimatedTextureSet::IsScheduled() { return g_textures.scheduled; }

const void* AnimatedTextureSet::Tag() { return &g_textures; }

const std::vector<AnimatedTextureSet::Entry>& AnimatedTextureSet::Sky() { return g_textures.sky; }

const std::vector<AnimatedTextureSet::Entry>& AnimatedTextureSet::Hell() { return g_textures.hell; }

const std::vector<AnimatedTextureSet::Entry>& AnimatedTextureSet::Spin() { return g_textures.spin; }

const std::vector<std::unique_ptr<AnimMultiTexture>>& AnimatedTextureSet::Multi() { return g_textures.multi; }
