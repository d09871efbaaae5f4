// The start-up map "startup.map": texture filtering, the player camera's
// movement constants, the table of level map files, the display mode and
// the CD music switch. The global StartMap reads it once before the title
// opens and keeps four records that the rest of the game reads.
//
// The file is text, read by sections: a section starts after the first
// blank-separated word that names it (letter case aside); its lines split
// into tokens at blank, colon, comma and line feed, the first token being
// the key (letter case aside). A missing section keeps its record's
// defaults after a message box.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"

struct QVsUpColor {
    std::uint8_t Bilinear = 0;
    std::uint8_t MipMapping = 0;
    std::uint8_t TriLinear = 0;
};

// The player camera's start values. The start pose and up vector are not
// read from the file; the vectors and the rotation are built from the
// plain numbers after reading.
struct QVsUpFollowCam {
    float StartPosX = -22.7f, StartPosY = 1.5f, StartPosZ = -24.7f;
    float StartOrientX = 0.0f, StartOrientY = 0.0f, StartOrientZ = 0.0f, StartOrientW = 1.0f;
    float UpX = 0.0f, UpY = 1.0f, UpZ = 0.0f;
    KrVector3 StartPosition{-22.7f, 1.5f, -24.7f};
    KrRotation StartOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    KrVector3 UpVector{0.0f, 1.0f, 0.0f};
    float vehicleMaxForce = 0.0f;
    float vehicleMaxTurning = 3.0f;
    float vehicleMaxFalling = 1000.0f;
    float vehicleMaxPitching = 1.0f;
    float vehicleMaxRising = 10.0f;
    float vehicleFriction = 0.5f;
    float vehicleMaxFlowFieldEffect = 0.0f;
    float vehicleCameraJerkDampning = 0.9f;
    float vehicleCameraJerkSpringConst = 0.1f;
    float vehicleBankerHowMuchTilting = 0.0f;
    float walkSpeed = 2.0f;
    float runSpeed = 4.0f;
    float walkJump = 2.0f;
    float runJump = 3.0f;
    float doubleThrustStrength = 2.0f;
    float brakeStrength = 1.0f;
    float pitchSpeed = 0.0f;
    float turnSpeed = 1.5f;
    float reboundSpeed = 3.0f;
    std::int32_t oneIfItsAJumperZeroIfItsAThruster = 1;
    float ForceFieldStrength = 0.0f;
    float FieldOfView = 1.1f;

    // Builds StartPosition, StartOrientation and UpVector from the numbers.
    void BuildVectors();
};

// The level table: slot n-1 holds the map file name of level n. It is the
// one owner of the number of playable levels and of their map file names.
struct QVsUpSceneMgr {
    static constexpr int MaxMapFiles = 255;
    static constexpr int NameSize = 256;
    // The game plays at most this many levels, however many the table names.
    static constexpr int MaxPlayableLevels = 40;

    QVsUpSceneMgr();  // every slot " ", no slot filled

    // The 1-based number of the first filled slot whose name, cut at its
    // first '.', equals the given name (letter case aside); -1 when none.
    int LevelNumberFromName(const char* name) const;

    // The smaller of the filled slots and MaxPlayableLevels (0 when the
    // count is negative).
    int PlayableLevels() const;
    // The map file name of a playable level (1 to PlayableLevels()), or
    // null: outside that range, or when the slot holds no NUL within its
    // bytes (a slot that is not terminated is not cut short here).
    const char* MapFileName(int level) const;

    char mapFiles[MaxMapFiles][NameSize];
    std::int32_t numMapFiles = 0;
};

struct QVsUpDisplay {
    static constexpr int TextSize = 256;

    QVsUpDisplay();

    std::int32_t Width = 640;
    std::int32_t Height = 480;
    std::int32_t BitDepth = 8;
    char Path[TextSize];        // the engine's driver search path
    char Device[TextSize];      // the display device's name
    char ScreenMode[TextSize];  // "FULLSCREEN" or a windowed mode
};

class QVstartMap {
public:
    QVstartMap() = default;
    ~QVstartMap();
    QVstartMap(const QVstartMap&) = delete;
    QVstartMap& operator=(const QVstartMap&) = delete;

    // Reads the whole file (the data directory's "startup.map" unless
    // another name is given). When it cannot be opened, says so in a
    // message box, keeps every record at its defaults and answers false:
    // the game cannot start without it.
    bool Read(const char* fileName = "startup.map");

    // The records; each is made with its defaults when none exists yet
    // (before reading or after Release), so a getter never answers null.
    QVsUpSceneMgr* GetStartupSceneMgr();
    QVsUpDisplay* GetStartupDisplay();
    QVsUpFollowCam* GetStartupFollowCam();
    QVsUpColor* GetStartupColor();
    // True when the CDMUSIC section holds 1.
    bool CDMusicSwitch() const { return cdMusic != 0; }

    // Frees the display, colour, FollowCam and scene-manager records.
    void Release();

private:
    // Release's work, for the map's own use: only calls from outside are
    // journaled.
    void FreeRecords();
    void CreateDefaultRecords();
    bool FindSection(const char* name, int length);
    void ReadColor();
    void ReadFollowCam();
    void ReadSceneMgr();
    void ReadDisplay();
    void ReadCDMusic();

    std::FILE* file = nullptr;
    std::uint8_t cdMusic = 0;
    std::unique_ptr<QVsUpFollowCam> followCam;
    std::unique_ptr<QVsUpSceneMgr> sceneMgr;
    std::unique_ptr<QVsUpColor> color;
    std::unique_ptr<QVsUpDisplay> display;
};

// The start-up map's records. Lifetime: the process (read at the game's
// start, released at its end).
extern QVstartMap StartMap;
