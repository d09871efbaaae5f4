#include "game/creatures/CreatureManager.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "engine/core/VxStdLib.h"
#include "game/base/MapText.h"
#include "game/base/SaveNumber.h"
#include "game/creatures/CreatureKinds.h"
#include "game/creatures/CreaturePath.h"
#include "game/creatures/QVCreature.h"
#include "game/creatures/QVObstacle.h"
#include "game/gem/Gem.h"
#include "game/world/collision/QV3DCollMover.h"

CreatureManager* levelCreatureManager = nullptr;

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
// untouched, when the text does not begin with one, or with one that is
// not finite ("nan", "inf", 1e99): no place, width or setting.
bool ParseFloat(const char* text, float& value)
{
    char* end = nullptr;
    const float parsed = std::strtof(text, &end);
    if (end == text || !std::isfinite(parsed)) return false;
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

using creaturekinds::KindRow;
using creaturekinds::Motion;
using creaturekinds::RowOfKind;
using creaturekinds::RowOfList;
using namespace creaturekinds::parameters;

}  // namespace

CreatureManager::CreatureManager() { GameEngine.TransferAdd("FLEE", &flee); }

CreatureManager::~CreatureManager()
{
    for (int list = 0; list < PathList; ++list)
        DeleteItems(creatures[list], count[list]);
    DeleteItems(paths, count[PathList]);
    DeleteItems(obstacles, count[ObstacleList]);
    GameEngine.TransferRemove("FLEE");
    if (levelCreatureManager == this) levelCreatureManager = nullptr;
}

CreatureManager::Kind CreatureManager::KindOfName(const char* kindName)
{
    if (kindName == nullptr) return NoKind;
    for (const KindRow& row : creaturekinds::Rows())
        if (row.prefix != nullptr && maptext::StartsWithNoCase(kindName, row.prefix)) return row.kind;
    return NoKind;
}

CreatureManager::List CreatureManager::ListOfKind(Kind kind)
{
    const KindRow* row = RowOfKind(kind);
    return row != nullptr ? row->list : ListCount;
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
    const KindRow* row = RowOfKind(kind);
    if (row == nullptr || (row->needsGuardPath && !guardPathAllowed)) return;
    if (row->make == nullptr) {
        obstacles.AddAtHead(new QVObstacle(KrVector3(setup.x, setup.y, setup.z), setup.radius));
    } else {
        creatures[row->list].AddAtHead(row->make(setup));
    }
    ++count[row->list];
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
    // separator is the same file. A name without a folder gets the
    // backslash too: every entry then runs from a backslash to a ';', and
    // finding one in the list finds that whole entry, never the end of a
    // longer name ("at.3da" is not "bat.3da").
    const char* start = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/') start = p;
    std::string entry = std::string(start) + ";";
    if (entry[0] == '/') entry[0] = '\\';
    if (entry[0] != '\\') entry.insert(entry.begin(), '\\');
    if (loadedFiles.find(entry) != std::string::npos) return false;
    loadedFiles += entry;
    return true;
}

// ---- The creature commands of the level scripts ----

namespace {

// Each name is compared over its own length, so "maxSpeedy" is
// "maxSpeed"; "nonvisualDist" comes before nothing that would take it.
Parameter ParameterOf(const char* parameter)
{
    static constexpr const char* Names[] = {"damage",     "collision",     "separate",    "maxSpeed",    "maxTurn",
                                            "visualDist", "nonvisualDist", "confineDist", "startleTime", "whatToDo",
                                            "closeness",  "activation",    "hitpercent"};
    if (parameter == nullptr) return NoParameter;
    for (int i = 0; i < static_cast<int>(std::size(Names)); ++i)
        if (VxStrNICmp(parameter, Names[i], std::strlen(Names[i])) == 0) return static_cast<Parameter>(i + 1);
    return NoParameter;
}

}  // namespace

CreatureManager::List CreatureManager::CommandList(const char* kind, bool doggy)
{
    if (kind == nullptr) return ListCount;
    for (const KindRow& row : creaturekinds::Rows()) {
        const char* word = doggy && row.pauseWord != nullptr ? row.pauseWord : row.command;
        if (word == nullptr || !maptext::StartsWithNoCase(kind, word)) continue;
        return row.motion != Motion::Still ? row.list : ListCount;
    }
    return ListCount;
}

template <class Act>
void CreatureManager::ForNamed(List list, const char* name, bool everyone, Act act)
{
    const KindRow* row = RowOfList(list);
    if (row == nullptr || row->motion == Motion::Still) return;
    if (name == nullptr) name = "";
    std::int32_t left = count[list];
    for (auto* cell = creatures[list].GetHead(); cell != nullptr && left > 0; cell = cell->GetCellTailwise(), --left) {
        QVCreature* creature = cell->GetItem();
        if (everyone || VxStrICmp(creature->CommandName(), name) == 0) act(*creature);
    }
}

void CreatureManager::SetParameter(const char* kind, const char* name, const char* parameter, float value)
{
    const List list = CommandList(kind, false);
    const Parameter which = ParameterOf(parameter);
    if (list == ListCount || which == NoParameter) return;
    const KindRow& row = *RowOfList(list);
    const bool everyone = name != nullptr && name[0] == '*';
    ForNamed(list, name, everyone, [&](QVCreature& creature) {
        creature.SetCommandValue(row, which, value);
        if (row.setOwn != nullptr) row.setOwn(creature, which, value);
    });
}

void CreatureManager::SetDisabled(const char* kind, const char* name, int mode)
{
    if (mode != 1 && mode != 3) return;
    const List list = CommandList(kind, true);
    if (list == ListCount) return;
    ForNamed(list, name, false, [&](QVCreature& creature) { creature.SetCommandPaused(mode == 1); });
}

void CreatureManager::SetPath(const char* kind, const char* name, const char* pathName)
{
    const List list = CommandList(kind, false);
    if (list == ListCount) return;
    KrPath* path = nullptr;
    if (!FindPath(pathName, &path) && (pathName == nullptr || VxStrICmp(pathName, "NULL") != 0)) return;
    ForNamed(list, name, false, [&](QVCreature& creature) { creature.SetCommandPath(path); });
}

// ---- Creature places: the per-level store and the save game ----

LevelStateStore gameCreatureStore;

namespace {

// The lists whose creatures keep their places, in the text's order: the
// lists' own order.
std::vector<CreatureManager::List> SavedLists()
{
    std::vector<CreatureManager::List> lists;
    for (int list = 0; list < CreatureManager::ListCount; ++list) {
        const KindRow* row = RowOfList(static_cast<CreatureManager::List>(list));
        if (row != nullptr && row->keepsPlace) lists.push_back(row->list);
    }
    return lists;
}

constexpr int NumbersPerCreature = 7;

}  // namespace

void WriteState(std::ostream& out, const CreatureManager& manager)
{
    for (const CreatureManager::List list : SavedLists()) {
        for (auto* cell = manager.creatures[list].GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
            const QVCreature* creature = cell->GetItem();
            const float numbers[NumbersPerCreature] = {
                creature->position.x,    creature->position.y,    creature->position.z,    creature->orientation.x,
                creature->orientation.y, creature->orientation.z, creature->orientation.w,
            };
            for (const float number : numbers) {
                WriteSaveNumber(out, number);
                out << ' ';
            }
        }
    }
}

namespace {

// One creature's place: seven numbers that read, a finite position and a
// rotation (krRotationFromOutside); false at anything else.
bool ReadPlace(std::istream& in, KrVector3& position, KrRotation& orientation)
{
    float numbers[NumbersPerCreature];
    for (float& number : numbers)
        if (!ReadSaveNumber(in, &number)) return false;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(numbers[i])) return false;
    if (!krRotationFromOutside(numbers[3], numbers[4], numbers[5], numbers[6], orientation)) return false;
    position = KrVector3{numbers[0], numbers[1], numbers[2]};
    return true;
}

}  // namespace

void ReadState(std::istream& in, CreatureManager& manager)
{
    for (const CreatureManager::List list : SavedLists()) {
        for (auto* cell = manager.creatures[list].GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
            KrVector3 position;
            KrRotation orientation;
            if (!ReadPlace(in, position, orientation)) return;
            QVCreature* creature = cell->GetItem();
            creature->position = position;
            // As saved: a game loaded and saved again is written as it was.
            creature->orientation = orientation;
            // The body jumps with its creature; swept from where the level
            // put it, the next collision pass would drag the creature back
            // through the walls between.
            if (creature->collisionBody != nullptr) creature->collisionBody->SyncFromOwner();
        }
    }
}

bool IsCreatureStateText(const char* text)
{
    if (text == nullptr) return false;
    std::istringstream in(text);
    while (!(in >> std::ws).eof()) {
        KrVector3 position;
        KrRotation orientation;
        if (!ReadPlace(in, position, orientation)) return false;
    }
    return true;
}

void CreatureManager::SerializeTo(std::ostream& out) const { WriteState(out, *this); }

void CreatureManager::SerializeFrom(std::istream& in) { ReadState(in, *this); }

// A level without a manager has no creatures: its text is empty.
void CreatureManager::StoreLevelState()
{
    std::ostringstream text;
    if (levelCreatureManager != nullptr) levelCreatureManager->SerializeTo(text);
    gameCreatureStore.Put(text.str().c_str());
}

void CreatureManager::RestoreLevelState()
{
    if (levelCreatureManager == nullptr) return;
    const std::unique_ptr<Word> text(gameCreatureStore.Get());
    if (text == nullptr || text->IsNull()) return;
    std::istringstream in(static_cast<char*>(*text));
    levelCreatureManager->SerializeFrom(in);
}
