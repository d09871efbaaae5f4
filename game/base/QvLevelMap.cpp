#include "game/base/QvLevelMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/core/VxDiag.h"
#include "engine/core/VxStdLib.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "game/base/MapText.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/base/QVstartMap.h"
#include "platform/CRuntime.h"
#include "platform/Window.h"

namespace {

using maptext::Tokens;

// Keys and numbers end at these; CR is among them because a line of a
// Windows file may still carry one that text mode did not take away.
constexpr const char* KeySeparators = " :,\n\r";
// Cell, type and animation names and the scene graph may hold commas.
constexpr const char* NameSeparators = " :\n\r";
// Power-up texts may hold colons and commas too.
constexpr const char* TextSeparators = " \n\r";
constexpr const char* LineEnd = "\n\r";

bool Is(const char* key, const char* name) { return VxStrICmp(key, name) == 0; }

// Reads the lines of a section up to the next section's name or the end
// of the file, handing each line's key and the rest of its tokens on.
template <typename OnKey>
void ReadKeys(std::FILE* file, OnKey onKey)
{
    std::string line;
    while (maptext::ReadLine(file, line)) {
        Tokens tokens(line);
        const char* key = tokens.Next(KeySeparators);
        if (!key) continue;
        if (QvLevelMap::IsSectionEnd(key)) break;
        onKey(key, tokens);
    }
}

// The numbers after a key; a line that ends early leaves the fields it
// does not reach as they were.
void ReadFloats(Tokens& tokens, std::initializer_list<float*> fields)
{
    for (float* field : fields) {
        const char* value = tokens.Next(KeySeparators);
        if (!value) return;
        *field = maptext::ToFloat(value);
    }
}

// The numbers of a place, a rotation, a gravity or a power-up's radius, read
// as ReadFloats reads them; a number that is not finite ("nan", "inf", 1e99)
// places nothing: the key's fields all keep their values and a warning names
// the file.
void ReadPlace(Tokens& tokens, const char* key, const std::string& file, std::initializer_list<float*> fields)
{
    float read[4] = {};
    std::size_t count = 0;
    for (std::size_t i = 0; i < fields.size() && i < 4; ++i) {
        const char* value = tokens.Next(KeySeparators);
        if (!value) break;
        if (!QvLevelMap::ReadFiniteNumber(key, value, file, read[count])) return;
        ++count;
    }
    std::size_t i = 0;
    for (float* field : fields)
        if (i < count) *field = read[i++];
}

// A rotation read from the file, normalised; one that is no rotation (all
// zeros) keeps the default, with a warning naming the file.
KrRotation ReadRotation(const float (&q)[4], const char* section, const std::string& file)
{
    KrRotation checked;
    if (krRotationFromOutside(q[0], q[1], q[2], q[3], checked)) return KrRotation(q[0], q[1], q[2], q[3]);
    krTrace("Warning: the %s Orientation in map file %s is no rotation; the default is kept.\n", section, file.c_str());
    return KrRotation::identity();
}

void ReadInts(Tokens& tokens, std::initializer_list<std::int32_t*> fields)
{
    for (std::int32_t* field : fields) {
        const char* value = tokens.Next(KeySeparators);
        if (!value) return;
        *field = maptext::ToInt(value);
    }
}

// A flag is set only by the integer 1; anything else clears it.
template <typename Flag>
void ReadFlag(Tokens& tokens, Flag* field)
{
    if (const char* value = tokens.Next(KeySeparators)) *field = maptext::ToInt(value) == 1 ? 1 : 0;
}

template <std::size_t Size>
void CopyText(char (&field)[Size], const char* text)
{
    std::strncpy(field, text, Size - 1);
    field[Size - 1] = '\0';
}

template <std::size_t Size>
void ReadName(Tokens& tokens, char (&field)[Size], const char* separators = NameSeparators)
{
    if (const char* name = tokens.Next(separators)) CopyText(field, name);
}

}  // namespace

QvLevelMap::QvLevelMap(int lvl) : level(lvl)
{
    QVCallJournal::Write("QvLevelMap::QvLevelMap %d", level);
    const char* name = StartMap.GetStartupSceneMgr()->MapFileName(level);
    if (name == nullptr) {
        // No slot is opened for a level outside the table: the readers
        // answer their defaults while the quit message takes effect.
        krTrace("Error: Level out of range in LevelMap.\n");
        win32::PostQuitMessage(0);
        return;
    }
    fileName = name;
    file = crt::fopen(name, "r");
    if (!file) krTrace("Error opening Map file %s.\n", name);
}

namespace {

// Says that the map file does not open, naming it: on the status line and
// as an engine failure, which ends the game, when fatal, else as an engine
// warning.
void SayDoesNotOpen(const char* name, bool fatal)
{
    if (fatal) {
        Status.Print("Error opening Map file %s.", name);
        VxFailure("Error opening Map file %s.", name);
        // Whatever handler took the report, the game ends, and says that
        // it failed.
        krTitleSetExitStatus(KrExitFailure);
        win32::PostQuitMessage(0);
    } else {
        VxWarning("Error opening Map file %s.", name);
    }
}

// Reads the open map file from its start and warns when it was cut short:
// its last line has no line end. True when it warned.
bool WarnIfEndsCutShort(std::FILE* file, const char* name)
{
    // A section starts at a line that holds one upper-case word alone, or
    // at a record's line: its upper-case name followed by what it names
    // ("DEVICE door", "PATH 4", "BEAST dog 4 0 6").
    const auto startsSection = [](const std::string& word, bool alone) {
        bool upper = word.size() >= 3;
        for (char ch : word)
            upper = upper && ch >= 'A' && ch <= 'Z';
        if (!upper) return false;
        if (alone) return true;
        for (const char* record : {"DEVICE", "PATH", "BEAST", "ANIMMESH"})
            if (word == record) return true;
        return false;
    };
    std::string section, line;
    bool ended = true;
    // No map file comes near this; a device that never ends is no map file
    // cut short.
    long left = 64L * 1024 * 1024;
    for (int c; left-- > 0 && (c = std::fgetc(file)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            ended = false;
            continue;
        }
        ended = true;
        std::size_t first = line.find_first_not_of(" \t\r");
        std::size_t last = line.find_last_not_of(" \t\r");
        if (first != std::string::npos) {
            const std::size_t end = std::min(line.find_first_of(" \t\r", first), last + 1);
            const std::string word = line.substr(first, end - first);
            if (startsSection(word, end == last + 1)) section = word;
        }
        line.clear();
    }
    if (ended || left < 0) return false;
    if (section.empty())
        VxWarning("Map file %s ends inside a line: it was cut short.", name);
    else
        VxWarning("Map file %s ends inside its %s section.", name, section.c_str());
    return true;
}

}  // namespace

bool QvLevelMap::CheckOpens(int level, bool fatal)
{
    const char* name = StartMap.GetStartupSceneMgr()->MapFileName(level);
    if (name == nullptr) return false;
    if (std::FILE* file = crt::fopen(name, "r")) {
        std::fclose(file);
        return true;
    }
    SayDoesNotOpen(name, fatal);
    return false;
}

bool QvLevelMap::CheckBeforeLoad(int level, bool* cutShort)
{
    if (cutShort != nullptr) *cutShort = false;
    const char* name = StartMap.GetStartupSceneMgr()->MapFileName(level);
    if (name == nullptr) return false;
    std::FILE* file = crt::fopen(name, "r");
    if (file == nullptr) {
        SayDoesNotOpen(name, false);
        return false;
    }
    const bool warned = WarnIfEndsCutShort(file, name);
    std::fclose(file);
    if (cutShort != nullptr) *cutShort = warned;
    return true;
}

QvLevelMap::~QvLevelMap()
{
    QVCallJournal::Write("QvLevelMap::~QvLevelMap");
    if (file) std::fclose(file);
}

bool QvLevelMap::IsSectionEnd(const char* token)
{
    for (const char* name : {"CameraProp", "Device", "Cntrlpan", "FollowCam", "FixElem", "Color", "Powerup"}) {
        if (maptext::StartsWithNoCase(token, name)) return true;
    }
    return false;
}

bool QvLevelMap::FindSection(const char* name, const char* sectionTrace)
{
    if (!file) return false;
    if (maptext::FindSection(file, name, std::strlen(name))) return true;
    if (sectionTrace) krTrace("Error: No %s section found in Level %i Map File.\n", sectionTrace, level);
    return false;
}

bool QvLevelMap::ReadFiniteNumber(const char* key, const char* text, const std::string& file, float& value)
{
    const float read = maptext::ToFloat(text);
    if (!std::isfinite(read)) {
        krTrace("Warning: %s in map file %s holds %s, which is not a finite number; it is ignored.\n", key,
                file.c_str(), text);
        return false;
    }
    value = read;
    return true;
}

QvLvlFixElem QvLevelMap::ReadFixElem()
{
    QvLvlFixElem record;
    if (!FindSection("FIXELEM", "Fixelem")) return record;
    ReadKeys(file, [&](const char* key, Tokens& tokens) {
        if (Is(key, "RenderStyle"))
            ReadInts(tokens, {&record.RenderStyle});
        else if (Is(key, "RenderFacesDoubleSided"))
            ReadInts(tokens, {&record.RenderFacesDoubleSided});
        else if (Is(key, "Pickable"))
            ReadInts(tokens, {&record.Pickable});
        else if (Is(key, "Scene"))
            ReadName(tokens, record.Scene);
    });
    if (std::strcmp(record.Scene, "No Media") == 0)
        krTrace("Error: No SceneGraph information was found in Level %i Map File.\n", level);
    return record;
}

QvLvlCntrlpan QvLevelMap::ReadCntrlpan()
{
    QvLvlCntrlpan record;
    if (FindSection("CNTRLPAN", "Cntrlpan")) {
        ReadKeys(file, [&](const char* key, Tokens& tokens) {
            if (Is(key, "GravityStr"))
                ReadPlace(tokens, key, fileName, {&record.GravityStr});
            else if (Is(key, "vMaxGameRegion"))
                ReadFloats(tokens, {&record.MaxGameRegionX, &record.MaxGameRegionY, &record.MaxGameRegionZ});
            else if (Is(key, "vMinGameRegion"))
                ReadFloats(tokens, {&record.MinGameRegionX, &record.MinGameRegionY, &record.MinGameRegionZ});
        });
    }
    record.vMaxGameRegion = KrVector3(record.MaxGameRegionX, record.MaxGameRegionY, record.MaxGameRegionZ);
    record.vMinGameRegion = KrVector3(record.MinGameRegionX, record.MinGameRegionY, record.MinGameRegionZ);
    return record;
}

QvLvlFollowCam QvLevelMap::ReadFollowCam()
{
    QvLvlFollowCam record;
    if (!FindSection("FOLLOWCAM", "FollowCam")) return record;
    ReadKeys(file, [&](const char* key, Tokens& tokens) {
        if (Is(key, "NearClippingPlane"))
            ReadFloats(tokens, {&record.NearClippingPlane});
        else if (Is(key, "FarClippingPlane"))
            ReadFloats(tokens, {&record.FarClippingPlane});
        else if (Is(key, "GravityStr"))
            ReadPlace(tokens, key, fileName, {&record.GravityStr});
    });
    return record;
}

QvLvlCameraProp QvLevelMap::ReadCameraProp()
{
    QvLvlCameraProp record;
    if (FindSection("CAMERAPROP", "CameraProp")) {
        ReadKeys(file, [&](const char* key, Tokens& tokens) {
            if (Is(key, "Position"))
                ReadPlace(tokens, key, fileName, {&record.PositionX, &record.PositionY, &record.PositionZ});
            else if (Is(key, "Orientation"))
                ReadPlace(tokens, key, fileName,
                          {&record.OrientationX, &record.OrientationY, &record.OrientationZ, &record.OrientationW});
            else if (Is(key, "StartCell"))
                ReadName(tokens, record.StartCell);
        });
    }
    record.Position = KrVector3(record.PositionX, record.PositionY, record.PositionZ);
    record.Orientation = ReadRotation(
        {record.OrientationX, record.OrientationY, record.OrientationZ, record.OrientationW}, "CAMERAPROP", fileName);
    return record;
}

QvLvlColor QvLevelMap::ReadColor()
{
    QvLvlColor record;
    if (!FindSection("COLOR", "Color")) return record;
    ReadKeys(file, [&](const char* key, Tokens& tokens) {
        if (Is(key, "Fog")) {
            ReadFlag(tokens, &record.Fog);
        } else if (Is(key, "FogMax")) {
            ReadFloats(tokens, {&record.FogMax});
        } else if (Is(key, "FogMin")) {
            ReadFloats(tokens, {&record.FogMin});
        } else if (Is(key, "FogColor")) {
            ReadInts(tokens, {&record.FogColorRed, &record.FogColorGreen, &record.FogColorBlue});
        } else if (Is(key, "Lights")) {
            ReadFlag(tokens, &record.Lights);
        } else if (Is(key, "Scene")) {
            // Each file name goes to the table its extension names.
            while (const char* name = tokens.Next(KeySeparators)) {
                char* field = nullptr;
                if (std::strstr(name, ".fog"))
                    field = record.FogTable;
                else if (std::strstr(name, ".bld"))
                    field = record.BlendTable;
                else if (std::strstr(name, ".pal"))
                    field = record.Palette;
                else if (std::strstr(name, ".tab"))
                    field = record.ShadeTable;
                if (!field) continue;
                if (std::strlen(name) >= std::size_t(QvLvlColor::FileNameSize)) {
                    krTrace("Warning: Colour table name %s in Level %i Map File is too long; it is ignored.\n", name,
                            level);
                    continue;
                }
                std::strcpy(field, name);
            }
        }
    });
    return record;
}

std::vector<QvLvlPowerUp> QvLevelMap::ReadPowerUp(int* count)
{
    std::vector<QvLvlPowerUp> records;
    if (count) *count = 0;
    if (!file) return records;

    // First every place where a power-up section starts, then each section
    // from its place: the sections share their keys, so the usual search
    // for the first section name would find only the first of them.
    std::vector<long> starts;
    std::rewind(file);
    std::string word;
    while (maptext::ReadWord(file, word)) {
        if (!maptext::StartsWithNoCase(word.c_str(), "POWERUP")) continue;
        if (starts.size() == std::size_t(MaxPowerUps)) {
            krTrace("Warning: Level %i Map File has more than %i POWERUP sections; the rest are ignored.\n", level,
                    MaxPowerUps);
            break;
        }
        long position = std::ftell(file);
        if (position >= 0) starts.push_back(position);
    }

    records.reserve(starts.size());
    for (long start : starts) {
        if (std::fseek(file, start, SEEK_SET) != 0) continue;
        QvLvlPowerUp& record = records.emplace_back();
        ReadKeys(file, [&](const char* key, Tokens& tokens) {
            if (Is(key, "Position")) {
                ReadPlace(tokens, key, fileName, {&record.PositionX, &record.PositionY, &record.PositionZ});
            } else if (Is(key, "Type")) {
                ReadName(tokens, record.Type);
            } else if (Is(key, "minRad")) {
                ReadPlace(tokens, key, fileName, {&record.minRad});
            } else if (Is(key, "maxRad")) {
                ReadPlace(tokens, key, fileName, {&record.maxRad});
            } else if (Is(key, "String1") || Is(key, "String2")) {
                // A text power-up's first string is the rest of its line,
                // blanks, colons and commas included; other strings are
                // one word.
                const bool first = Is(key, "String1");
                const bool wholeLine = first && VxStrICmp(record.Type, "textPowerUp") == 0;
                tokens.Skip(" :,\r");
                ReadName(tokens, first ? record.String1 : record.String2, wholeLine ? LineEnd : TextSeparators);
            }
        });
        record.Position = KrVector3(record.PositionX, record.PositionY, record.PositionZ);
    }
    if (count) *count = static_cast<int>(records.size());
    return records;
}

QvLvlDevice QvLevelMap::ReadDevice()
{
    QvLvlDevice record;
    if (!FindSection("DEVICE", "Device")) return record;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ReadKeys(file, [&](const char* key, Tokens& tokens) {
        if (Is(key, "RenderStyle"))
            ReadInts(tokens, {&record.RenderStyle});
        else if (Is(key, "RenderFacesDoubleSided"))
            ReadInts(tokens, {&record.RenderFacesDoubleSided});
        else if (Is(key, "RenderShading"))
            ReadInts(tokens, {&record.RenderShading});
        else if (Is(key, "RenderTexturing"))
            ReadInts(tokens, {&record.RenderTexturing});
        else if (Is(key, "AmntDamage"))
            ReadFloats(tokens, {&record.AmntDamage});
        else if (Is(key, "animationSpeed"))
            ReadFloats(tokens, {&record.animationSpeed});
        else if (Is(key, "Animation"))
            ReadName(tokens, record.Animation);
        else if (Is(key, "Position"))
            ReadPlace(tokens, key, fileName, {&position[0], &position[1], &position[2]});
        else if (Is(key, "Orientation"))
            ReadPlace(tokens, key, fileName, {&orientation[0], &orientation[1], &orientation[2], &orientation[3]});
    });
    record.Position = KrVector3(position[0], position[1], position[2]);
    record.Orientation = ReadRotation(orientation, "DEVICE", fileName);
    if (record.Animation[0] == '\0') {
        krTrace("Error: No Animation in Level %i Map File.\n", level);
        krTrace("A crash is very likely to occur.\n");
    }
    return record;
}
