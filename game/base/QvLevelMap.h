// A level's map file: the text file that the start-up map's level table
// names for the level. QvLevelMap opens it for one level and the per-level
// loaders read their own upper-case sections from it: fixed elements,
// control panel, player camera, camera prop, colour and fog, power-ups
// (and a device reader that no loader calls). The world and creature
// loaders read their own sections through the open file.
//
// The syntax is the start-up map's (MapText.h): a section starts after the
// first blank-separated word that matches its name over the name's own
// length, letter case aside; its lines split into tokens at blank, colon,
// comma and line feed, the first being the key (letter case aside); a key
// that begins with the name of a section ends the section, unknown keys
// are skipped. A missing section traces a message and leaves the record at
// its defaults.
//
// The file is read in the platform's text mode, so CR LF line ends arrive
// as LF; a stray CR is taken as one more separator, so that none reaches a
// key, a cell name or a file name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"

// FIXELEM: how the level's fixed elements are drawn and their scene graph.
struct QvLvlFixElem {
    static constexpr int TextSize = 256;

    std::int32_t RenderStyle = 1;
    std::int32_t RenderFacesDoubleSided = 1;
    std::int32_t Pickable = 0;
    char Scene[TextSize] = "No Media";
};

// CNTRLPAN: the control panel's gravity and the game region.
struct QvLvlCntrlpan {
    float GravityStr = 0.1f;
    float MaxGameRegionX = 2000.0f, MaxGameRegionY = 1000.0f, MaxGameRegionZ = 2000.0f;
    float MinGameRegionX = -2000.0f, MinGameRegionY = -67.0f, MinGameRegionZ = -2000.0f;
    KrVector3 vMaxGameRegion{2000.0f, 1000.0f, 2000.0f};
    KrVector3 vMinGameRegion{-2000.0f, -67.0f, -2000.0f};
};

// FOLLOWCAM: the player camera's clipping planes and gravity.
struct QvLvlFollowCam {
    float NearClippingPlane = 0.2f;
    float FarClippingPlane = 1000.0f;
    float GravityStr = 0.2f;
};

// CAMERAPROP: where the level starts.
struct QvLvlCameraProp {
    static constexpr int TextSize = 256;

    KrVector3 Position{0.0f, 0.0f, 0.0f};
    KrRotation Orientation{0.0f, 0.0f, 0.0f, 1.0f};
    char StartCell[TextSize] = "";
    float PositionX = 0.0f, PositionY = 0.0f, PositionZ = 0.0f;
    float OrientationX = 0.0f, OrientationY = 0.0f, OrientationZ = 0.0f, OrientationW = 1.0f;
};

// COLOR: fog and lighting, and the level's four colour-table files.
struct QvLvlColor {
    static constexpr int FileNameSize = 80;

    std::int32_t Fog = 0;
    std::int32_t FogColorRed = 0, FogColorGreen = 0, FogColorBlue = 0;
    float FogMax = 500.0f;
    float FogMin = 10.0f;
    std::uint8_t Lights = 1;
    char FogTable[FileNameSize] = "..\\media\\dummy.fog";
    char BlendTable[FileNameSize] = "..\\media\\dummy.bld";
    char ShadeTable[FileNameSize] = "..\\media\\dummy.tab";
    char Palette[FileNameSize] = "..\\media\\dummy.pal";
};

// POWERUP: one power-up; a level has one section per power-up.
struct QvLvlPowerUp {
    static constexpr int TextSize = 256;

    KrVector3 Position{0.0f, 0.0f, 0.0f};
    float PositionX = 0.0f, PositionY = 0.0f, PositionZ = 0.0f;
    char Type[TextSize] = "";
    float minRad = 0.0f;
    float maxRad = 5.0f;
    char String1[TextSize] = "";
    char String2[TextSize] = "";
};

// DEVICE: an animated device (the animation loaders read these records
// themselves; this reader is kept but not called).
struct QvLvlDevice {
    static constexpr int TextSize = 256;

    std::int32_t RenderStyle = 1;
    std::int32_t RenderFacesDoubleSided = 1;
    std::int32_t RenderShading = 0;
    std::int32_t RenderTexturing = 0;
    float AmntDamage = 0.0f;
    float animationSpeed = 1.0f;
    char Animation[TextSize] = "";
    KrVector3 Position{0.0f, 0.0f, 0.0f};
    KrRotation Orientation{0.0f, 0.0f, 0.0f, 1.0f};
};

class QvLevelMap {
public:
    // The most POWERUP sections a level's file may hold; further ones are
    // ignored with a trace.
    static constexpr int MaxPowerUps = 150;

    // Opens the map file of level (1-based; slot level-1 of the start-up
    // map's level table) for reading. A level below 1 or above the number
    // of playable levels traces "Error: Level out of range in LevelMap.\n",
    // posts the quit message and opens nothing. A file that cannot be
    // opened is only traced: the level's load asks CheckBeforeLoad before it
    // tears anything down, and that says it once, however many loaders
    // open the file after it. Without a file every reader answers its
    // defaults.
    explicit QvLevelMap(int level);

    // Whether the map file of level opens. When the level has a file name
    // that does not open, says so once, naming the file: "Error opening
    // Map file %s." on the status line and as an engine failure, which
    // ends the game, when fatal (a game that has no level yet), else as an
    // engine warning (the game stays in the level it plays). A level
    // without a file name answers false and says nothing.
    static bool CheckOpens(int level, bool fatal);
    // The check of a level's load, from one open of the file: whether the
    // map file of level opens (as CheckOpens, not fatal: the game stays in
    // the level it plays), and, when it does, a warning when the file was
    // cut short: its last line has no line end, so the file ends inside a
    // record. The warning names the file and the section it ends in ("Map
    // file %s ends inside its %s section."); cutShort, when given, says
    // whether it warned.
    static bool CheckBeforeLoad(int level, bool* cutShort = nullptr);
    // Closes the file when it is open.
    virtual ~QvLevelMap();
    QvLevelMap(const QvLevelMap&) = delete;
    QvLevelMap& operator=(const QvLevelMap&) = delete;

    bool IsOpen() const { return file != nullptr; }
    int GetLevel() const { return level; }
    // The open file (null when none), for the loaders that read their own
    // sections from it.
    std::FILE* GetFile() const { return file; }

    QvLvlFixElem ReadFixElem();
    QvLvlCntrlpan ReadCntrlpan();
    QvLvlFollowCam ReadFollowCam();
    QvLvlCameraProp ReadCameraProp();
    QvLvlColor ReadColor();
    // One record per POWERUP section, in file order (at most MaxPowerUps);
    // count, when given, receives their number.
    std::vector<QvLvlPowerUp> ReadPowerUp(int* count = nullptr);
    QvLvlDevice ReadDevice();

    // True for a token that begins, letter case aside, with the name of a
    // section read here: it ends the section being read.
    static bool IsSectionEnd(const char* token);

    // A number of a map file's key, read as the places, rotations and
    // gravities are: text read as atof into value; one that is not finite
    // ("nan", "inf", 1e99) is refused, value kept, with a warning naming
    // the key, the file and the text. False when refused. For the readers
    // of a key whose text holds a number (a power-up's strings).
    static bool ReadFiniteNumber(const char* key, const char* text, const std::string& file, float& value);

    // The file's name, as the level table gives it (empty when the level
    // has none).
    const std::string& FileName() const { return fileName; }

private:
    // Finds the section for a reader: false (after the section's trace,
    // when sectionTrace is given) when there is no file or no section.
    bool FindSection(const char* name, const char* sectionTrace);

    std::FILE* file = nullptr;
    std::int32_t level = 0;
    // The file's name, as the level table gives it (for warnings).
    std::string fileName;
};
