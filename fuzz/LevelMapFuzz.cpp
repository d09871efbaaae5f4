// A level's map file: the input is written as the map file of level 1 and
// every section is read from it. Each text must end inside its field and
// hold no CR, the power-up count must stay within 150 and match the
// records, and a flag read from the file is 0 or 1.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"

namespace {

template <std::size_t Size>
void CheckText(const char (&field)[Size], const char* what)
{
    const void* end = std::memchr(field, '\0', Size);
    if (!end) fuzz::Broken(what);
    if (std::memchr(field, '\r', static_cast<const char*>(end) - field)) fuzz::Broken("a CR reached a text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::PrivateSettings("level_map");
    fuzz::QuietDiagnostics();
    const std::string path = fuzz::ScratchPath("level1.map");
    fuzz::WriteFile(path, data, size);

    QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
    std::strcpy(table->mapFiles[0], path.c_str());
    table->numMapFiles = 1;

    QvLevelMap map(1);
    if (!map.IsOpen()) fuzz::Broken("the map file did not open");

    const QvLvlFixElem fix = map.ReadFixElem();
    CheckText(fix.Scene, "the scene name runs past its field");

    map.ReadCntrlpan();
    map.ReadFollowCam();

    const QvLvlCameraProp prop = map.ReadCameraProp();
    CheckText(prop.StartCell, "the start cell runs past its field");

    const QvLvlColor color = map.ReadColor();
    if (color.Fog > 1 || color.Fog < 0 || color.Lights > 1) fuzz::Broken("a colour flag is not 0 or 1");
    CheckText(color.FogTable, "the fog table name runs past its field");
    CheckText(color.BlendTable, "the blend table name runs past its field");
    CheckText(color.ShadeTable, "the shade table name runs past its field");
    CheckText(color.Palette, "the palette name runs past its field");

    int count = -1;
    const std::vector<QvLvlPowerUp> ups = map.ReadPowerUp(&count);
    if (count < 0 || count > QvLevelMap::MaxPowerUps || std::size_t(count) != ups.size())
        fuzz::Broken("power-up count out of range");
    for (const QvLvlPowerUp& up : ups) {
        CheckText(up.Type, "a power-up type runs past its field");
        CheckText(up.String1, "a power-up text runs past its field");
        CheckText(up.String2, "a power-up text runs past its field");
    }

    const QvLvlDevice device = map.ReadDevice();
    CheckText(device.Animation, "the animation name runs past its field");
    return 0;
}
