/*
 * Reads the start-up map into four heap records held by the global StartMap. Read opens the file,
 * makes default records, then runs the section readers in a fixed order on the one open file:
 * colour, follow camera, scene manager, display and CD music. Each reader finds its section by
 * name and reads key lines until the file ends or a key begins another section's name; unknown
 * keys and missing values leave defaults. The getters create default records when none exist, so
 * they answer non-null before Read and after Release.
 */
#include "game/base/QVstartMap.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/VxStdLib.h"
#include "framework/KrTrace.h"
#include "game/base/MapText.h"
#include "game/base/QVCallJournal.h"
#include "platform/CRuntime.h"
#include "platform/Resources.h"

QVstartMap StartMap;

namespace {

using maptext::ReadLine;
using maptext::StartsWithNoCase;
using maptext::ToInt;
using maptext::Tokens;

// Keys and numbers end at these, so "Resolution 640,480" and "Resolution: 640 480" give the same
// three tokens.
constexpr const char* KeySeparators = " :,\n";

// Only these four names end a section, compared as a prefix with letter case ignored; other lines
// go to the current section's key match.
bool EndsSection(const char* token)
{
    return StartsWithNoCase(token, "SceneManager") || StartsWithNoCase(token, "FollowCamStartup") ||
           StartsWithNoCase(token, "ColorStartup") || StartsWithNoCase(token, "DisplayMode");
}

void CopyText(char* field, const char* text)
{
    // Cut at TextSize - 1 characters and always terminated.
    std::strncpy(field, text, QVsUpDisplay::TextSize - 1);
    field[QVsUpDisplay::TextSize - 1] = '\0';
}

void ErrorBox(const char* text) { win32::MessageBoxA(nullptr, text, "Error", win32::MB_OK | win32::MB_ICONERROR); }

}  // namespace

void QVsUpFollowCam::BuildVectors()
{
    // No key sets the start pose or the up vector, so these are always rebuilt from their
    // defaults.
    StartPosition = KrVector3(StartPosX, StartPosY, StartPosZ);
    StartOrientation = KrRotation(StartOrientX, StartOrientY, StartOrientZ, StartOrientW);
    UpVector = KrVector3(UpX, UpY, UpZ);
}

QVsUpSceneMgr::QVsUpSceneMgr()
{
    // Unfilled slots hold " " rather than an empty name; the lookups read only the first
    // numMapFiles slots.
    for (auto& slot : mapFiles)
        std::strcpy(slot, " ");
}

int QVsUpSceneMgr::LevelNumberFromName(const char* name) const
{
    if (!name) return -1;
    for (int i = 0; i < numMapFiles && i < MaxMapFiles; ++i) {
        const char* slot = mapFiles[i];
        // The stem is the length before the first dot: for slot "level3.map" it is 6, so "LEVEL3"
        // (length 6) matches, but "level3.map" (length 10) does not.
        std::size_t stem = std::strcspn(slot, ".");
        if (std::strlen(name) == stem && VxStrNICmp(slot, name, stem) == 0) return i + 1;
    }
    return -1;
}

// For example, 60 filled slots give 40, and a count of -1 gives 0.
int QVsUpSceneMgr::PlayableLevels() const { return std::clamp(numMapFiles, 0, MaxPlayableLevels); }

const char* QVsUpSceneMgr::MapFileName(int level) const
{
    if (level < 1 || level > PlayableLevels()) return nullptr;
    const char* row = mapFiles[level - 1];
    // memchr checks the slot's bytes for a terminator before the row is handed out as a string.
    if (std::memchr(row, '\0', NameSize) == nullptr) return nullptr;
    return row;
}

QVsUpDisplay::QVsUpDisplay()
{
    CopyText(Path, "c:\\vxengine\\dll;c:\\vxengine\\dat");
    CopyText(Device, "3dfx_win");
    CopyText(ScreenMode, "FULLSCREEN");
}

QVstartMap::~QVstartMap()
{
    // Closes a file left open if the map is destroyed while a read is in progress.
    if (file) std::fclose(file);
    FreeRecords();
}

void QVstartMap::CreateDefaultRecords()
{
    // Each Read starts from fresh defaults, discarding values from an earlier read.
    FreeRecords();
    followCam = std::make_unique<QVsUpFollowCam>();
    sceneMgr = std::make_unique<QVsUpSceneMgr>();
    color = std::make_unique<QVsUpColor>();
    display = std::make_unique<QVsUpDisplay>();
}

bool QVstartMap::Read(const char* fileName)
{
    // Reset first, so a failed read answers false to CDMusicSwitch.
    cdMusic = 0;
    file = crt::fopen(fileName, "r");
    if (!file) {
        ErrorBox("Error opening startup.map file");
        // The getters answer defaults rather than no records while the
        // entry ends the program.
        CreateDefaultRecords();
        return false;
    }
    // A name that opens but cannot be read (a folder) is no start-up map
    // either, rather than one without sections.
    const int first = std::fgetc(file);
    if (first == EOF && std::ferror(file)) {
        std::fclose(file);
        file = nullptr;
        ErrorBox("Error opening startup.map file");
        CreateDefaultRecords();
        return false;
    }
    // Puts the probed byte back so the readers see the file from its first character; an empty
    // file gives EOF without an error, ungetc ignores EOF, and the readers find no sections.
    std::ungetc(first, file);
    CreateDefaultRecords();
    ReadColor();
    ReadFollowCam();
    ReadSceneMgr();
    ReadDisplay();
    ReadCDMusic();
    // Nulled after closing so the destructor does not close it again.
    std::fclose(file);
    file = nullptr;
    return true;
}

bool QVstartMap::FindSection(const char* name, int length)
{
    return maptext::FindSection(file, name, std::size_t(length));
}

void QVstartMap::ReadColor()
{
    // 12 is the length of "COLORSTARTUP".
    if (!FindSection("COLORSTARTUP", 12)) {
        ErrorBox("No Color section found in Start Map File.");
    } else {
        std::string line;
        while (ReadLine(file, line)) {
            Tokens tokens(line);
            const char* key = tokens.Next(KeySeparators);
            if (!key) continue;
            if (EndsSection(key)) break;
            // Chooses the field to set; an unknown key leaves it null and no value is read.
            std::uint8_t* flag = nullptr;
            if (VxStrICmp(key, "Bilinear") == 0)
                flag = &color->Bilinear;
            else if (VxStrICmp(key, "MipMapping") == 0)
                flag = &color->MipMapping;
            else if (VxStrICmp(key, "TriLinear") == 0)
                flag = &color->TriLinear;
            const char* value = flag ? tokens.Next(KeySeparators) : nullptr;
            // Only the integer 1 sets a flag; "2" or "0" clears it.
            if (value) *flag = ToInt(value) == 1 ? 1 : 0;
        }
    }
    // Runs even without the section: if MipMapping is set, Bilinear is cleared, else TriLinear is
    // cleared. For example, 1/0/1 becomes TriLinear 0, so Bilinear and TriLinear are never both
    // set.
    if (color->MipMapping)
        color->Bilinear = 0;
    else
        color->TriLinear = 0;
}

void QVstartMap::ReadFollowCam()
{
    if (!FindSection("FOLLOWCAMSTARTUP", 16)) {
        ErrorBox("No FollowCamStartup section found in Start Map File.");
        // The vectors are still built when the section is missing.
        followCam->BuildVectors();
        return;
    }
    // Maps each key to a member pointer; matching ignores letter case, so spellings such as
    // "vehiclemaxRising" match however the file capitalises them.
    static constexpr struct {
        const char* key;
        float QVsUpFollowCam::*field;
    } floats[] = {
        {"vehicleMaxForce", &QVsUpFollowCam::vehicleMaxForce},
        {"vehicleMaxTurning", &QVsUpFollowCam::vehicleMaxTurning},
        {"vehicleMaxFalling", &QVsUpFollowCam::vehicleMaxFalling},
        {"vehicleMaxPitching", &QVsUpFollowCam::vehicleMaxPitching},
        {"vehiclemaxRising", &QVsUpFollowCam::vehicleMaxRising},
        {"vehicleFriction", &QVsUpFollowCam::vehicleFriction},
        {"vehicleMaxFlowFieldEffect", &QVsUpFollowCam::vehicleMaxFlowFieldEffect},
        {"vehicleCameraJerkDampning", &QVsUpFollowCam::vehicleCameraJerkDampning},
        {"vehicleCamerajerkSpringConst", &QVsUpFollowCam::vehicleCameraJerkSpringConst},
        {"vehicleBankerHowMuchTilting", &QVsUpFollowCam::vehicleBankerHowMuchTilting},
        {"walkSpeed", &QVsUpFollowCam::walkSpeed},
        {"runSpeed", &QVsUpFollowCam::runSpeed},
        {"walkJump", &QVsUpFollowCam::walkJump},
        {"runJump", &QVsUpFollowCam::runJump},
        {"doubleThrustStrength", &QVsUpFollowCam::doubleThrustStrength},
        {"brakeStrength", &QVsUpFollowCam::brakeStrength},
        {"pitchSpeed", &QVsUpFollowCam::pitchSpeed},
        {"turnSpeed", &QVsUpFollowCam::turnSpeed},
        {"reboundSpeed", &QVsUpFollowCam::reboundSpeed},
        {"ForceFieldStrength", &QVsUpFollowCam::ForceFieldStrength},
        {"FieldOfView", &QVsUpFollowCam::FieldOfView},
    };
    std::string line;
    while (ReadLine(file, line)) {
        Tokens tokens(line);
        const char* key = tokens.Next(KeySeparators);
        if (!key) continue;
        if (EndsSection(key)) break;
        // The one integer key is checked before the float table.
        if (VxStrICmp(key, "oneIfItsAJumperZeroIfItsAThruster") == 0) {
            if (const char* value = tokens.Next(KeySeparators))
                followCam->oneIfItsAJumperZeroIfItsAThruster = ToInt(value);
            continue;
        }
        for (const auto& entry : floats) {
            if (VxStrICmp(key, entry.key) != 0) continue;
            // A key with no value leaves its field alone; the loop stops at the first matching
            // entry.
            if (const char* value = tokens.Next(KeySeparators)) (*followCam).*entry.field = VxStrToF(value, nullptr);
            break;
        }
    }
    followCam->BuildVectors();
}

void QVstartMap::ReadSceneMgr()
{
    if (!FindSection("SCENEMANAGER", 16)) {
        ErrorBox("No SceneMgrStartup section found in Start Map File.");
        return;
    }
    // Records the overflow so the warning is traced once, after the section is read.
    bool full = false;
    std::string line;
    while (ReadLine(file, line)) {
        Tokens tokens(line);
        const char* first = tokens.Next(KeySeparators);
        if (first && EndsSection(first)) break;
        // The line feed is not part of the name; a last line without one
        // keeps all its characters.
        std::string name(line.c_str());  // a NUL byte ends the name
        if (!name.empty() && name.back() == '\n') name.pop_back();
        if (name.empty()) continue;
        // Names past the table's capacity are skipped, but reading continues to the section's end.
        if (sceneMgr->numMapFiles >= QVsUpSceneMgr::MaxMapFiles) {
            full = true;
            continue;
        }
        // The slot is chosen before the count grows, so slot n-1 holds level n.
        char* slot = sceneMgr->mapFiles[sceneMgr->numMapFiles++];
        std::strncpy(slot, name.c_str(), QVsUpSceneMgr::NameSize - 1);
        slot[QVsUpSceneMgr::NameSize - 1] = '\0';
    }
    if (full)
        krTrace("Warning: startup.map names more than %d levels; the rest are ignored.\n", QVsUpSceneMgr::MaxMapFiles);
}

void QVstartMap::ReadDisplay()
{
    // 11 is the length of "DISPLAYMODE".
    if (!FindSection("DISPLAYMODE", 11)) {
        ErrorBox("No DisplayMode section found in Start Map File.");
        return;
    }
    std::string line;
    while (ReadLine(file, line)) {
        Tokens tokens(line);
        const char* key = tokens.Next(KeySeparators);
        if (!key) continue;
        if (EndsSection(key)) break;
        if (VxStrICmp(key, "Resolution") == 0) {
            // The height is read only when a width was present.
            if (const char* width = tokens.Next(KeySeparators)) {
                display->Width = ToInt(width);
                if (const char* height = tokens.Next(KeySeparators)) display->Height = ToInt(height);
            }
        } else if (VxStrICmp(key, "Path") == 0) {
            // The path ends only at a blank or line feed, so drive colons, backslashes and
            // semicolons stay in it.
            if (const char* path = tokens.Next(" \n")) CopyText(display->Path, path);
        } else if (VxStrICmp(key, "Device") == 0) {
            // Device and screen-mode names also end at a colon, but commas stay in them.
            if (const char* device = tokens.Next(" :\n")) CopyText(display->Device, device);
        } else if (VxStrICmp(key, "ScreenMode") == 0) {
            if (const char* mode = tokens.Next(" :\n")) CopyText(display->ScreenMode, mode);
        } else if (VxStrICmp(key, "BitDepth") == 0) {
            if (const char* depth = tokens.Next(KeySeparators)) display->BitDepth = ToInt(depth);
        }
    }
}

void QVstartMap::ReadCDMusic()
{
    // A missing CDMUSIC section gives no message box and leaves cdMusic at the 0 set by Read; 7 is
    // the length of "CDMUSIC".
    if (!FindSection("CDMUSIC", 7)) return;
    std::string word;
    // Only the first word after the section's name is read; music is on only when it reads as 1.
    cdMusic = maptext::ReadWord(file, word) && ToInt(word.c_str()) == 1 ? 1 : 0;
}

QVsUpSceneMgr* QVstartMap::GetStartupSceneMgr()
{
    // Made with its defaults on demand, as are the three getters below.
    if (!sceneMgr) sceneMgr = std::make_unique<QVsUpSceneMgr>();
    return sceneMgr.get();
}

QVsUpDisplay* QVstartMap::GetStartupDisplay()
{
    if (!display) display = std::make_unique<QVsUpDisplay>();
    return display.get();
}

QVsUpFollowCam* QVstartMap::GetStartupFollowCam()
{
    if (!followCam) followCam = std::make_unique<QVsUpFollowCam>();
    return followCam.get();
}

QVsUpColor* QVstartMap::GetStartupColor()
{
    if (!color) color = std::make_unique<QVsUpColor>();
    return color.get();
}

void QVstartMap::Release()
{
    QVCallJournal::Write("QVstartMap::Release");
    // After this, each getter makes a new default record on its next call.
    FreeRecords();
}

void QVstartMap::FreeRecords()
{
    display.reset();
    color.reset();
    followCam.reset();
    sceneMgr.reset();
}
