// The kinds of creature the manager makes, one row each: the start of the
// kind names that choose it, the word the creature commands address it
// by, its list, how it moves, whether it keeps its place in a save, what
// SETBEASTDATA reads of it, how it is made and the numbers it starts
// with. The manager reads the table everywhere, and the kinds read their
// numbers from it as they are made; the table knows the kinds only by
// their makers (CreatureMakers.h). Adding a kind is adding its row, its
// maker beside its code, and its list and kind index to the enums below,
// which the manager takes as its own (CreatureManager::List and Kind).
#pragma once

#include <cstdint>
#include <span>

class QVCreature;
struct CreatureSetup;

namespace creaturekinds {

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
// The kinds of the kind table, as the kind names choose them.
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

}  // namespace creaturekinds

// The numbers a kind of creature starts with, one row of the kinds table
// each (creaturekinds::KindRow): its speed and turn, its start height,
// the weights of its awareness, how near the player wakes it, its health;
// and, for the steered kinds, its separation distance and its bite (the
// damage and the chance in percent that a bite hurts).
struct CreatureNumbers {
    float topSpeed;
    float maxTurn;
    float collisionHeight;
    float nonvisualDist;
    float visualDist;
    float activationDistance;
    std::int32_t maxHealth;
    float separation;
    std::int32_t damage;
    std::int32_t hitPercent;
};

namespace creaturekinds {

// The values SETBEASTDATA sets.
namespace parameters {
enum Parameter : int {
    NoParameter,
    Damage,
    Collision,
    Separate,
    MaxSpeed,
    MaxTurn,
    VisualDist,
    NonvisualDist,
    ConfineDist,
    StartleTime,
    WhatToDo,
    Closeness,
    Activation,
    HitPercent
};
}  // namespace parameters
using parameters::Parameter;

// How a kind's creatures move. The creature commands reach the steered
// kinds only, a flyer or a walker.
enum class Motion { Still, Flies, Walks };

// One kind of creature.
struct KindRow {
    Kind kind;
    // The start of the kind names that choose it, letter case aside; none
    // for a kind no name chooses.
    const char* prefix;
    // The word the creature commands address it by (PAUSEBEAST and
    // RESUMEBEAST: pauseWord when it has one); none for a kind they
    // cannot name. A word of a kind that does not move is taken and
    // addresses nothing.
    const char* command;
    const char* pauseWord;
    List list;
    Motion motion;
    // Its creatures' places go into the save and the level store.
    bool keepsPlace;
    // Its defaults under SETBEASTDATA: "damage" is the body's size and
    // "collision" the height its start raises it by (else the other way
    // round); "hitpercent" is taken (else ignored).
    bool damageIsSize;
    bool takesHitPercent;
    // A GuardPath: made by a record only when the level has a path, by
    // the command only beside another one.
    bool needsGuardPath;
    // How one is made from the set-up (its maker, CreatureMakers.h); none
    // for the obstacle, which goes into the obstacle list.
    QVCreature* (*make)(const CreatureSetup& setup);
    // What SETBEASTDATA sets that only this kind has; none for nothing.
    void (*setOwn)(QVCreature& creature, Parameter parameter, float value);
    // The numbers its creatures start with, which their base takes as it
    // makes them (the bird and the blue rat have no separation or bite).
    CreatureNumbers numbers;
};

// The rows in the order the kind names and command words are tried: the
// first match wins.
std::span<const KindRow> Rows();
// The row of the kind, of the list; null for none.
const KindRow* RowOfKind(Kind kind);
const KindRow* RowOfList(List list);

}  // namespace creaturekinds
