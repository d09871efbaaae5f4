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
#include <string>
#include <utility>
#include <vector>

#include "engine/core/VxStdLib.h"
#include "game/base/MapText.h"
#include "game/base/SaveNumber.h"
#include "game/base/Word.h"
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
    QVCreature* made = Create(kind, setup, count[GuardPathList] > 0);
    if (made == nullptr || !RowOfKind(kind)->keepsPlace) return;
    Spawn spawn;
    spawn.creature = made;
    spawn.kind = kindName != nullptr ? kindName : "";
    spawn.identifier = setup.identifier;
    spawn.animation = setup.animation;
    spawn.model = setup.model;
    spawn.path = pathName != nullptr ? pathName : "";
    spawn.mode = setup.mode;
    spawn.x = x;
    spawn.y = y;
    spawn.z = z;
    spawns.push_back(std::move(spawn));
}

QVCreature* CreatureManager::Create(Kind kind, const Setup& setup, bool guardPathAllowed)
{
    const KindRow* row = RowOfKind(kind);
    if (row == nullptr || (row->needsGuardPath && !guardPathAllowed)) return nullptr;
    QVCreature* made = nullptr;
    if (row->make == nullptr) {
        obstacles.AddAtHead(new QVObstacle(KrVector3(setup.x, setup.y, setup.z), setup.radius));
    } else {
        made = row->make(setup);
        creatures[row->list].AddAtHead(made);
    }
    ++count[row->list];
    return made;
}

bool CreatureManager::Spawn::SameCommand(const Spawn& other) const
{
    // The numbers compared as written: a NaN never reaches the command.
    return kind == other.kind && identifier == other.identifier && animation == other.animation &&
           model == other.model && path == other.path && mode == other.mode && x == other.x && y == other.y &&
           z == other.z;
}

const CreatureManager::Spawn* CreatureManager::SpawnOf(const QVCreature* creature) const
{
    for (const Spawn& spawn : spawns)
        if (spawn.creature == creature) return &spawn;
    return nullptr;
}

std::vector<QVCreature*> CreatureManager::ClaimSpawns(const std::vector<Spawn>& read)
{
    std::vector<Spawn> unclaimed = std::move(spawns);
    spawns.clear();
    std::vector<QVCreature*> claimed;
    for (const Spawn& wanted : read) {
        QVCreature* creature = nullptr;
        for (auto it = unclaimed.begin(); it != unclaimed.end(); ++it) {
            if (!it->SameCommand(wanted)) continue;
            creature = it->creature;
            spawns.push_back(std::move(*it));
            unclaimed.erase(it);
            break;
        }
        if (creature == nullptr) {
            const std::size_t before = spawns.size();
            SpawnCreature(wanted.kind.c_str(), wanted.identifier.c_str(), wanted.x, wanted.y, wanted.z,
                          wanted.animation.c_str(), wanted.model.c_str(), wanted.path.c_str(), wanted.mode.c_str());
            if (spawns.size() != before) creature = spawns.back().creature;
        }
        claimed.push_back(creature);
    }
    for (Spawn& spawn : unclaimed)
        spawns.push_back(std::move(spawn));
    return claimed;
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

namespace {

void WritePlace(std::ostream& out, const QVCreature& creature)
{
    const float numbers[NumbersPerCreature] = {
        creature.position.x,    creature.position.y,    creature.position.z,    creature.orientation.x,
        creature.orientation.y, creature.orientation.z, creature.orientation.w,
    };
    for (const float number : numbers) {
        WriteSaveNumber(out, number);
        out << ' ';
    }
}

// The mark of a spawned creature's entry.
constexpr char SpawnMark = 'S';

}  // namespace

void WriteState(std::ostream& out, const CreatureManager& manager)
{
    for (const CreatureManager::List list : SavedLists())
        for (auto* cell = manager.creatures[list].GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
            if (manager.SpawnOf(cell->GetItem()) == nullptr) WritePlace(out, *cell->GetItem());
    for (const CreatureManager::Spawn& spawn : manager.Spawns()) {
        out << SpawnMark << ' ';
        for (const std::string* word :
             {&spawn.kind, &spawn.identifier, &spawn.animation, &spawn.model, &spawn.path, &spawn.mode})
            out << Word(word->c_str()) << ' ';
        for (const float number : {spawn.x, spawn.y, spawn.z}) {
            WriteSaveNumber(out, number);
            out << ' ';
        }
        WritePlace(out, *spawn.creature);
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

struct Place {
    KrVector3 position;
    KrRotation orientation;
};

// Passes over whole places up to what is not one; the stream is left
// before it.
void SkipPlaces(std::istream& in)
{
    for (;;) {
        const std::streampos at = in.tellg();
        if (at == std::streampos(-1)) return;
        Place place;
        if (ReadPlace(in, place.position, place.orientation)) continue;
        in.clear();
        in.seekg(at);
        return;
    }
}

// True when a spawned creature's entry starts next; the stream is left
// where it was when none does.
bool SpawnEntryNext(std::istream& in)
{
    const std::streampos at = in.tellg();
    if ((in >> std::ws).peek() == SpawnMark) return true;
    in.clear();
    if (at != std::streampos(-1)) in.seekg(at);
    return false;
}

// One spawned creature's entry after its mark: the command's six words and
// three finite numbers, then the creature's place; false at anything else.
bool ReadSpawnEntry(std::istream& in, CreatureManager::Spawn& spawn, Place& place)
{
    char mark = 0;
    if (!(in >> mark) || mark != SpawnMark) return false;
    for (std::string* word :
         {&spawn.kind, &spawn.identifier, &spawn.animation, &spawn.model, &spawn.path, &spawn.mode}) {
        Word read;
        if (!(in >> read) || read.IsNull()) return false;
        *word = static_cast<const char*>(read);
    }
    for (float* number : {&spawn.x, &spawn.y, &spawn.z})
        if (!ReadSaveNumber(in, number) || !std::isfinite(*number)) return false;
    return ReadPlace(in, place.position, place.orientation);
}

// The creature put at the place, its body with it: swept from where the
// level put it, the next collision pass would drag the creature back
// through the walls between.
void PutAt(QVCreature& creature, const Place& place)
{
    creature.position = place.position;
    // As saved: a game loaded and saved again is written as it was.
    creature.orientation = place.orientation;
    if (creature.collisionBody != nullptr) creature.collisionBody->SyncFromOwner();
}

}  // namespace

void ReadState(std::istream& in, CreatureManager& manager)
{
    for (const CreatureManager::List list : SavedLists()) {
        for (auto* cell = manager.creatures[list].GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
            if (manager.SpawnOf(cell->GetItem()) != nullptr) continue;
            Place place;
            if (!ReadPlace(in, place.position, place.orientation)) return;
            PutAt(*cell->GetItem(), place);
        }
    }
    SkipPlaces(in);
    std::vector<CreatureManager::Spawn> spawns;
    std::vector<Place> places;
    while (SpawnEntryNext(in)) {
        CreatureManager::Spawn spawn;
        Place place;
        if (!ReadSpawnEntry(in, spawn, place)) break;
        spawns.push_back(std::move(spawn));
        places.push_back(place);
    }
    if (spawns.empty()) return;
    const std::vector<QVCreature*> claimed = manager.ClaimSpawns(spawns);
    for (std::size_t i = 0; i < claimed.size(); ++i)
        if (claimed[i] != nullptr) PutAt(*claimed[i], places[i]);
}

bool IsCreatureStateText(const char* text)
{
    if (text == nullptr) return false;
    std::istringstream in(text);
    while (!(in >> std::ws).eof() && !SpawnEntryNext(in)) {
        Place place;
        if (!ReadPlace(in, place.position, place.orientation)) return false;
    }
    while (!(in >> std::ws).eof()) {
        CreatureManager::Spawn spawn;
        Place place;
        if (!ReadSpawnEntry(in, spawn, place)) return false;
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
