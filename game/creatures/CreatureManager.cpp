#include "game/creatures/CreatureManager.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/core/VxStdLib.h"
#include "game/base/MapText.h"
#include "game/creatures/CreaturePath.h"
#include "game/creatures/QVCreature.h"
#include "game/creatures/QVObstacle.h"
#include "game/creatures/kinds/GuardPath.h"
#include "game/creatures/kinds/GuardPatrol.h"
#include "game/creatures/kinds/GuardPost.h"
#include "game/creatures/kinds/QVBat.h"
#include "game/creatures/kinds/QVMac.h"
#include "game/creatures/kinds/QVPigeon.h"
#include "game/creatures/kinds/QVRobotTV.h"
#include "game/gem/Gem.h"

CreatureManager* theCreatureManager = nullptr;

namespace {

constexpr int TextMax = CreatureManager::TextMax;
// An option token: the minus sign, its letter and a value of TextMax.
constexpr int OptionMax = TextMax + 2;

// The next blank-separated token, its first N - 1 characters kept and the
// rest of a longer one read and dropped. False at the end of the file.
template <std::size_t N>
bool ReadToken(std::FILE* file, char (&token)[N])
{
    static_assert(N == TextMax + 1 || N == OptionMax + 1, "the scan widths below");
    const char* format = N == TextMax + 1 ? " %127s" : " %129s";
    if (std::fscanf(file, format, token) != 1) return false;
    std::fscanf(file, "%*[^ \t\n\v\f\r]");
    return true;
}

void SeekBack(std::FILE* file, long position)
{
    if (position >= 0) std::fseek(file, position, SEEK_SET);
}

// Keeps the first TextMax characters.
void CopyText(char (&to)[TextMax + 1], const char* text)
{
    const std::size_t length = text != nullptr ? strnlen(text, TextMax) : 0;
    if (length > 0) std::memcpy(to, text, length);
    to[length] = '\0';
}

// The number at the start of the text (as %f reads it); false, value
// untouched, when the text does not begin with one.
bool ParseFloat(const char* text, float& value)
{
    char* end = nullptr;
    const float parsed = std::strtof(text, &end);
    if (end == text) return false;
    value = parsed;
    return true;
}

// A number token. A token that is not a number is put back for the next
// reader; false then, and at the end of the file.
bool ReadFloat(std::FILE* file, float& value)
{
    const long at = std::ftell(file);
    char token[TextMax + 1];
    if (!ReadToken(file, token)) return false;
    if (ParseFloat(token, value)) return true;
    SeekBack(file, at);
    return false;
}

// An integer token in any base %i reads (0x hexadecimal, 0 octal), held to
// the int range; put back like ReadFloat when it is not a number.
bool ReadInt(std::FILE* file, int& value)
{
    const long at = std::ftell(file);
    char token[TextMax + 1];
    if (!ReadToken(file, token)) return false;
    char* end = nullptr;
    const long parsed = std::strtol(token, &end, 0);
    if (end == token) {
        SeekBack(file, at);
        return false;
    }
    value = parsed > INT_MAX ? INT_MAX : parsed < INT_MIN ? INT_MIN : static_cast<int>(parsed);
    return true;
}

// Skips tokens up to one that the test accepts; false when the file ends
// first.
template <class Test>
bool SkipTo(std::FILE* file, Test isKeyword)
{
    char token[TextMax + 1];
    while (ReadToken(file, token))
        if (isKeyword(token)) return true;
    return false;
}

char OptionLetter(const char* token)
{
    return token[0] == '-' ? static_cast<char>(std::toupper(static_cast<unsigned char>(token[1]))) : '\0';
}

// The value glued to an option's letter (empty for a lone "-").
const char* OptionValue(const char* token) { return token[1] != '\0' ? token + 2 : token + 1; }

template <class T>
void DeleteItems(LList<T*>& list, std::int32_t& count)
{
    for (; count > 0; --count) {
        auto* cell = list.GetHead();
        if (cell == nullptr) break;
        T* item = cell->GetItem();
        list.Remove(cell);
        delete item;
    }
    count = 0;
}

}  // namespace

CreatureManager::CreatureManager() { GameEngine.TransferAdd("FLEE", &flee); }

CreatureManager::~CreatureManager()
{
    for (int list = 0; list < PathList; ++list)
        DeleteItems(creatures[list], count[list]);
    DeleteItems(paths, count[PathList]);
    DeleteItems(obstacles, count[ObstacleList]);
    GameEngine.TransferRemove("FLEE");
    if (theCreatureManager == this) theCreatureManager = nullptr;
}

CreatureManager::Kind CreatureManager::KindOfName(const char* kindName)
{
    if (kindName == nullptr) return NoKind;
    struct Prefix {
        const char* text;
        Kind kind;
    };
    // Tried in order: "bluerat" before "rat", the guards by their whole
    // word after "guard_".
    static constexpr Prefix Prefixes[] = {
        {"bat", BatKind},   {"pigeon", PigeonKind}, {"dog", DogKind}, {"bluerat", RatKind},       {"rat", QVRatKind},
        {"guard_", NoKind}, {"prod", RobotTVKind},  {"mac", MacKind}, {"obstacle", ObstacleKind},
    };
    static constexpr Prefix Guards[] = {
        {"guard_path", GuardPathKind}, {"guard_post", GuardPostKind}, {"guard_patrol", GuardPatrolKind}};
    for (const Prefix& prefix : Prefixes) {
        if (!maptext::StartsWithNoCase(kindName, prefix.text)) continue;
        if (prefix.kind != NoKind) return prefix.kind;
        for (const Prefix& guard : Guards)
            if (maptext::StartsWithNoCase(kindName, guard.text)) return guard.kind;
        return NoKind;
    }
    return NoKind;
}

CreatureManager::List CreatureManager::ListOfKind(Kind kind)
{
    switch (kind) {
    case BatKind: return BatList;
    case QVRatKind: return QVRatList;
    case DogKind: return DogList;
    case PigeonKind: return PigeonList;
    case RatKind: return RatList;
    case BirdKind: return BirdList;
    case GuardPathKind: return GuardPathList;
    case GuardPostKind: return GuardPostList;
    case GuardPatrolKind: return GuardPatrolList;
    case RobotTVKind: return RobotTVList;
    case MacKind: return MacList;
    case ObstacleKind: return ObstacleList;
    case NoKind: break;
    }
    return ListCount;
}

void CreatureManager::LoadBeasts(std::FILE* file)
{
    if (file == nullptr) return;
    if (!SkipTo(file, [](const char* token) { return maptext::StartsWithNoCase(token, "BEAST"); })) return;
    char kindName[TextMax + 1];
    if (!ReadToken(file, kindName)) return;
    Setup setup;
    CopyText(setup.identifier, DefaultIdentifier);
    // Cut off before its coordinates, the record makes nothing (a token
    // that is not a number stays for the next reader).
    if (!ReadFloat(file, setup.x) || !ReadFloat(file, setup.y) || !ReadFloat(file, setup.z)) return;

    for (;;) {
        const long at = std::ftell(file);
        char option[OptionMax + 1];
        if (!ReadToken(file, option)) break;
        if (option[0] != '-') {
            SeekBack(file, at);
            break;
        }
        const char* value = OptionValue(option);
        switch (OptionLetter(option)) {
        case '3': CopyText(setup.animation, value); break;
        case 'C': ParseFloat(value, setup.collision); break;
        case 'I': CopyText(setup.identifier, value); break;
        case 'M': CopyText(setup.model, value); break;
        case 'N': FindPath(value, &setup.path); break;
        case 'S': ParseFloat(value, setup.separate); break;
        case 'U': CopyText(setup.mode, value); break;
        default: break;  // -A and unknown letters
        }
    }
    setup.radius = QVObstacle::RadiusFor(setup.collision);
    Create(KindOfName(kindName), setup, count[PathList] > 0);
}

void CreatureManager::LoadPaths(std::FILE* file)
{
    if (file == nullptr) return;
    if (!SkipTo(file, [](const char* token) { return VxStrICmp(token, "PATH") == 0; })) return;
    int pointCount = 0;
    if (!ReadInt(file, pointCount)) return;
    // Every point of the record is read, so that the options after it are
    // found; the first MaxPathPoints are kept.
    KrVector3 points[MaxPathPoints];
    for (int i = 0; i < pointCount; ++i) {
        KrVector3 p;
        if (!ReadFloat(file, p.x) || !ReadFloat(file, p.y) || !ReadFloat(file, p.z)) return;
        if (i < MaxPathPoints) points[i] = p;
    }

    char name[TextMax + 1] = {};
    int closed = 1;
    float width = DefaultPathWidth;
    for (;;) {
        const long at = std::ftell(file);
        char option[OptionMax + 1];
        if (!ReadToken(file, option)) break;
        const char letter = OptionLetter(option);
        if (letter == 'N') {
            CopyText(name, OptionValue(option));
        } else if (letter == 'O') {
            closed = 0;
        } else if (letter == 'W') {
            ParseFloat(OptionValue(option), width);
        } else {
            SeekBack(file, at);
            break;
        }
    }
    if (pointCount < 1) return;
    const int kept = pointCount < MaxPathPoints ? pointCount : MaxPathPoints;
    paths.AddAtHead(new CreaturePath(name, kept, points, width, closed));
    ++count[PathList];
}

void CreatureManager::SpawnCreature(const char* kindName, const char* identifier, float x, float y, float z,
                                    const char* animation, const char* model, const char* pathName, const char* mode)
{
    const Kind kind = KindOfName(kindName);
    Setup setup;
    setup.x = x;
    setup.y = y;
    setup.z = z;
    CopyText(setup.animation, animation);
    CopyText(setup.model, model);
    CopyText(setup.mode, mode);
    CopyText(setup.identifier, identifier != nullptr ? identifier : DefaultIdentifier);
    FindPath(pathName, &setup.path);
    float modeValue = 0.0f;
    ParseFloat(setup.mode, modeValue);
    setup.radius = QVObstacle::RadiusFor(modeValue);
    // A guard on a path comes only beside another one: the command
    // counts guards, where a record counts paths.
    Create(kind, setup, count[GuardPathList] > 0);
}

void CreatureManager::Create(Kind kind, const Setup& setup, bool guardPathAllowed)
{
    if (kind == GuardPathKind && !guardPathAllowed) return;
    switch (kind) {
    case ObstacleKind: {
        obstacles.AddAtHead(new QVObstacle(KrVector3(setup.x, setup.y, setup.z), setup.radius));
        ++count[ObstacleList];
        break;
    }
    case BatKind: Make(new QVBat, BatList, setup); break;
    case PigeonKind: Make(new QVPigeon, PigeonList, setup); break;
    case RobotTVKind: Make(new QVRobotTV, RobotTVList, setup); break;
    case MacKind: Make(new QVMac, MacList, setup); break;
    // The guards.
    case GuardPathKind: Make(new GuardPath, GuardPathList, setup); break;
    case GuardPostKind: Make(new GuardPost, GuardPostList, setup); break;
    case GuardPatrolKind: Make(new GuardPatrol, GuardPatrolList, setup); break;
    // The guards end here.
    case QVRatKind:
    case DogKind:
    case RatKind:
    case BirdKind:
        // The creature kinds' classes come with their own work; until
        // then their records and commands are read and make nothing.
        break;
    case NoKind: break;
    }
}

bool CreatureManager::FindPath(const char* name, KrPath** out) const
{
    if (name == nullptr || count[PathList] < 1) return false;
    std::int32_t left = count[PathList];
    for (auto* cell = paths.GetHead(); cell != nullptr && left > 0; cell = cell->GetCellTailwise(), --left) {
        const CreaturePath* path = cell->GetItem();
        if (std::strcmp(path->name, name) != 0) continue;
        if (out != nullptr) *out = path->path;
        return true;
    }
    return false;
}

bool CreatureManager::NoteLoadedFile(const char* path)
{
    if (path == nullptr) return false;
    // The name from its last folder separator on, that separator included
    // and written as a backslash, so that a file named with either
    // separator is the same file.
    const char* start = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/') start = p;
    std::string entry = std::string(start) + ";";
    if (entry[0] == '/') entry[0] = '\\';
    if (loadedFiles.find(entry) != std::string::npos) return false;
    loadedFiles += entry;
    return true;
}
