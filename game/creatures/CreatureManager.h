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
// KindOfName). Of the kinds, obstacles, bats, pigeons, robot TVs ("prod"),
// Macs ("mac") and the three guards are made so far; records of the others
// are read and make nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "game/base/LList.h"

class CreaturePath;
class KrPath;
class QVCreature;
class QVObstacle;

class CreatureManager {
public:
    // The lists, by index.
    enum List : int {
        BirdList,
        RatList,
        PigeonList,
        BatList,
        DogList,
        QVRatList,
        RobotTVList,
        MacList,
        GuardPathList,
        GuardPatrolList,
        GuardPostList,
        PathList,
        ObstacleList,
        ListCount
    };
    // The kinds of the creation switch, as the kind names choose them.
    enum Kind : int {
        NoKind = -1,
        BatKind = 0,
        QVRatKind = 1,
        DogKind = 2,
        PigeonKind = 3,
        RatKind = 4,   // "bluerat"
        BirdKind = 5,  // no name chooses it
        GuardPathKind = 6,
        GuardPostKind = 7,
        GuardPatrolKind = 8,
        RobotTVKind = 9,  // "prod"
        MacKind = 10,
        ObstacleKind = 11
    };

    // The longest text a record's token or option value keeps; the rest of
    // a longer one is read and dropped.
    static constexpr int TextMax = 127;
    // A PATH record keeps at most this many points (it reads them all).
    static constexpr int MaxPathPoints = 100;
    static constexpr float DefaultPathWidth = 4.0f;
    // The identifier of a record without -I.
    static constexpr const char* DefaultIdentifier = "beast";

    // Empty; binds FLEE.
    CreatureManager();
    // Deletes every creature, obstacle and path, list by list; removes the
    // FLEE binding; clears theCreatureManager when it names this manager.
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
    // the last '\' or '/' on, either written '\') was noted before, else
    // notes it and answers true. The list has no bound.
    bool NoteLoadedFile(const char* path);

    // The kind a kind name chooses, NoKind for none.
    static Kind KindOfName(const char* kindName);
    // The list a kind's creatures go into.
    static List ListOfKind(Kind kind);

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

private:
    // What a creature's set-up takes.
    struct Setup {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        char animation[TextMax + 1] = {};
        char model[TextMax + 1] = {};
        float separate = 0.0f;
        float collision = 0.0f;
        KrPath* path = nullptr;
        char mode[TextMax + 1] = {};
        char identifier[TextMax + 1] = {};
        // The obstacle's radius.
        float radius = 0.0f;
    };
    // The creation switch. guardPathAllowed: a GuardPath may be made.
    void Create(Kind kind, const Setup& setup, bool guardPathAllowed);
    // Sets a new creature of a kind up from the record and links it at
    // the head of its list.
    template <class Creature>
    void Make(Creature* creature, List list, const Setup& setup)
    {
        creature->Init(setup.x, setup.y, setup.z, setup.animation, setup.model, setup.separate, setup.collision,
                       setup.path, setup.mode, setup.identifier);
        creatures[list].AddAtHead(creature);
        ++count[list];
    }
};

// The current level's manager, or null while no level has one: set and
// cleared by whoever makes and deletes it (the level load). Everyone else
// does nothing when it is null.
extern CreatureManager* theCreatureManager;
