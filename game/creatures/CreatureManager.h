// The creatures of the current level. The level load builds one manager,
// hands it the BEAST and PATH records of the level's map file in file
// order (LoadBeasts, LoadPaths) and deletes it with the level; the script
// command BEAST makes further creatures (SpawnCreature). The manager owns
// every creature, path and obstacle it made, one list per kind, newest
// first, and binds the script variable FLEE to its flee value while it
// exists.
//
// Records are blank-separated tokens. A BEAST record is a word beginning
// "BEAST", the kind name, x y z, then options glued to their letters
// ("-Mcreatures\dog"): -3 animation, -A (not used), -C collision value,
// -I identifier, -M model, -N path name, -S separate value, -U mode; other
// letters are skipped. A PATH record is the word "PATH", a point count,
// that many points x y z, then -N name, -O (open) and -W width. Either
// record's options end at the first token that is not one of them, which
// is left for the next reader. Every text is kept to TextMax characters.
//
// Kinds are chosen by the start of the kind name, letter case aside (see
// KindOfName). Every kind is one row of the kind table (CreatureKinds): its
// name, its command word, its list, how it moves, whether it keeps its
// place in a save and how it is made. Obstacles, bats, pigeons, robot TVs
// ("prod"), Macs ("mac"), rats ("rat"), dogs ("dog"), blue rats
// ("bluerat") and the three guards are made; no name chooses a bird.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <string>
#include <vector>

#include "game/base/LList.h"
#include "game/base/LevelStateStore.h"
#include "game/creatures/CreatureKinds.h"
#include "game/creatures/CreatureSetup.h"

class CreaturePath;
class KrPath;
class QVCreature;
class QVObstacle;

class CreatureManager {
public:
    // The lists and the kinds, as the kinds table names them.
    using List = creaturekinds::List;
    using enum creaturekinds::List;
    using Kind = creaturekinds::Kind;
    using enum creaturekinds::Kind;

    // The longest text a record's token or option value keeps; the rest of
    // a longer one is read and dropped.
    static constexpr int TextMax = CreatureSetup::TextMax;
    // A PATH record keeps at most this many points (it reads them all).
    static constexpr int MaxPathPoints = 100;
    static constexpr float DefaultPathWidth = 4.0f;
    // The identifier of a record without -I.
    static constexpr const char* DefaultIdentifier = "beast";

    // Empty; binds FLEE.
    CreatureManager();
    // Deletes every creature, obstacle and path, list by list; removes the
    // FLEE binding; clears levelCreatureManager when it names this manager.
    ~CreatureManager();
    CreatureManager(const CreatureManager&) = delete;
    CreatureManager& operator=(const CreatureManager&) = delete;

    // Reads one BEAST record from the file's position: tokens up to one
    // beginning "BEAST", then the record. A record cut off before its three
    // coordinates makes nothing.
    void LoadBeasts(std::FILE* file);
    // Reads one PATH record from the file's position: tokens up to the
    // token "PATH", then the record. A count below 1 or points cut off by
    // the end of the file (or by a token that is not a number, left for
    // the next reader) make no path.
    void LoadPaths(std::FILE* file);
    // The script command BEAST: a creature of the kind with the identifier
    // at (x, y, z), its path looked up by name (none when not found). An
    // obstacle's radius is the mode read as a number.
    void SpawnCreature(const char* kindName, const char* identifier, float x, float y, float z, const char* animation,
                       const char* model, const char* pathName, const char* mode);

    // The newest path of exactly that name (case counts) into out; false,
    // out untouched, when there is none.
    bool FindPath(const char* name, KrPath** out) const;

    // The animation files of the level: false when the file (its name from
    // the last '\' or '/' on, either written '\'; a bare name as if after a
    // '\') was noted before, else notes it and answers true. The list has
    // no bound. The level's creature animations ask it, through the
    // animation dispatcher, whether to prepare a file's nodes.
    bool NoteLoadedFile(const char* path);

    // The kind a kind name chooses, NoKind for none.
    static Kind KindOfName(const char* kindName);
    // The list a kind's creatures go into.
    static List ListOfKind(Kind kind);

    // ---- The creature commands of the level scripts ----
    //
    // Each names a kind by the start of its kind argument, letter case
    // aside, tried in this order: "BAT", "PIGEON", "DOG" ("DOGGY" for
    // SetDisabled), "BLUERAT" (accepted, changes nothing), "RAT",
    // "GUARD_" then "GUARD_PATH", "GUARD_POST" or "GUARD_PATROL", "PROD",
    // "MAC"; the first match wins, and a kind matching none changes
    // nothing. Birds, blue rats and obstacles cannot be addressed. The
    // named creatures are those of the kind's list whose names equal the
    // name argument, letter case aside.

    // SETBEASTDATA: one AI value of the named creatures, or of every
    // creature of the kind when the name starts with '*'. The parameter
    // is matched over each known name's own length ("damage",
    // "collision", "separate", "maxSpeed", "maxTurn", "visualDist",
    // "nonvisualDist", "confineDist", "startleTime", "whatToDo",
    // "closeness", "activation", "hitpercent"); what it sets depends on
    // the kind (see the .cpp). Integer values are the float truncated,
    // saturated at the int range, NaN giving 0.
    void SetParameter(const char* kind, const char* name, const char* parameter, float value);
    // PAUSEBEAST (mode 1) and RESUMEBEAST (mode 3): sets or clears the
    // paused bit; other modes change nothing.
    void SetDisabled(const char* kind, const char* name, int mode);
    // SETPATH: the named creatures follow the path of that name, or none
    // for "NULL" (letter case aside); an unknown path changes nothing.
    void SetPath(const char* kind, const char* name, const char* pathName);
    // The list a command's kind argument addresses; ListCount for none
    // (and for "BLUERAT"). doggy: the dogs' word is "DOGGY".
    static List CommandList(const char* kind, bool doggy);

    // One count per list, always the number of items of the list.
    std::int32_t count[ListCount] = {};
    // The creature lists are the first ones (BirdList to GuardPostList).
    LList<QVCreature*> creatures[PathList];
    LList<CreaturePath*> paths;
    LList<QVObstacle*> obstacles;
    // Entries "\name;" of the files noted.
    std::string loadedFiles;
    // FLEE: the guards read it.
    float flee = 0.0f;

    // The creatures' places in the save game and the per-level store (see
    // the end of this file).
    void SerializeTo(std::ostream& out) const;
    void SerializeFrom(std::istream& in);
    static void StoreLevelState();
    static void RestoreLevelState();

    // What a creature's set-up takes.
    using Setup = CreatureSetup;

    // A creature that keeps its place and was made by SpawnCreature, with
    // the command's words as given: the creature store names it by them, so
    // that a level entered again or loaded gives it back as itself.
    struct Spawn {
        QVCreature* creature = nullptr;
        std::string kind, identifier, animation, model, path, mode;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        // The same command: every word and the three numbers equal.
        bool SameCommand(const Spawn& other) const;
    };
    // Those creatures, the oldest first.
    const std::vector<Spawn>& Spawns() const { return spawns; }
    // The command's spawn of the creature, or null for one made by a record.
    const Spawn* SpawnOf(const QVCreature* creature) const;
    // The creature of each spawn read from a creature text, in its order:
    // the first spawned creature of the same command not given one yet, or
    // the spawn's creature made again as the command made it (null when it
    // makes none that keeps a place). The spawns are then kept in that
    // order, the unclaimed ones after them, so that the text is written
    // again as it was read.
    std::vector<QVCreature*> ClaimSpawns(const std::vector<Spawn>& read);

private:
    // Acts on each creature of the list named name (everyone: all of
    // them), walking the list from its head for the list's count.
    template <class Act>
    void ForNamed(List list, const char* name, bool everyone, Act act);
    // Makes a creature of the kind from the set-up and links it at the
    // head of its list. guardPathAllowed: a GuardPath may be made. The
    // creature made, null for none (or an obstacle).
    QVCreature* Create(Kind kind, const Setup& setup, bool guardPathAllowed);
    // The spawned creatures of the lists that keep places.
    std::vector<Spawn> spawns;
};

// The current level's manager, or null while no level has one: set and
// cleared by whoever makes and deletes it (the level load). Everyone else
// does nothing when it is null. Lifetime: the level.
extern CreatureManager* levelCreatureManager;

// ---- Creature places: the per-level store and the save game ----
//
// When the player leaves a level, and when the game is saved, each
// creature's position and orientation go into the creature store as one
// line of numbers: the kinds in the order pigeons, bats, dogs, rats, robot
// TVs, Macs, path guards, patrol guards, post guards, and within a kind
// from the newest creature on, seven numbers each (x y z, then the
// quaternion x y z w), every number followed by one blank. Birds, blue
// rats, obstacles and paths keep no place. Reading puts the numbers back by
// place in the same order into the creatures the level has just made
// again; nothing else of a creature changes. Numbers are written to read
// back the very same float (SaveNumber.h), and the orientation read is
// taken as it was written, not normalised again.
//
// Those are the creatures of the level's records, which the level makes
// again in the same order whenever it loads. A creature the script command
// BEAST made (SpawnCreature) is not among them: the level's LOADING may or
// may not make it again (a spawn under a global variable is made once). The
// spawned creatures follow, the oldest first, each as "S", the command's
// kind, identifier, animation, model, path name and mode as words in
// double quotes (Word.h), the command's x y z and then the creature's
// seven numbers, every item followed by one blank:
//   4 1.70000005 6 0 0 0 1 S "dog" "pup" "null" "creatures\dog" "NULL" "" 8 0 -2 9.5 ...
// Reading gives each such entry the first spawned creature of the same
// command that has none yet (one the LOADING just made again), or makes it
// again as the command did and places it. A spawned creature the LOADING
// made that the text does not hold stays where it was made, as in any entry
// of the level. A text written before spawned creatures were told apart,
// numbers only, gives its places to the record creatures alone.
// The creature store: one text per level number. Lifetime: the game (a
// save holds it; a new game's level load empties what it needs to).
extern LevelStateStore gameCreatureStore;

// The creature text of the manager's creatures.
void WriteState(std::ostream& out, const CreatureManager& manager);
// Puts the text's places into the manager's creatures, each body moved
// along with its creature. A creature moves only when all seven of its
// numbers read; at the first number missing or unreadable the reading
// stops, the creatures left keeping where the level put them. Whole places
// past the last record creature are passed over to the spawned entries;
// other numbers past it stay unread.
void ReadState(std::istream& in, CreatureManager& manager);
// True when the text is a creature text as WriteState writes it: whole
// places of seven numbers, the position finite and the quaternion finite
// and not all zero, then whole spawned entries (their command's numbers
// finite). A save holding another text is damaged.
bool IsCreatureStateText(const char* text);
