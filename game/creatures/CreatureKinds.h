// The kinds of creature the manager makes, one row each: the start of the
// kind names that choose it, the word the creature commands address it
// by, its list, how it moves, whether it keeps its place in a save, what
// SETBEASTDATA reads of it, how it is made and the numbers it starts with. The manager reads the
// table everywhere; adding a kind is adding its row (and its list and
// kind index to the manager's enums).
#pragma once

#include <span>

#include "game/creatures/CreatureManager.h"
#include "game/creatures/QVCreature.h"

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
    CreatureManager::Kind kind;
    // The start of the kind names that choose it, letter case aside; none
    // for a kind no name chooses.
    const char* prefix;
    // The word the creature commands address it by (PAUSEBEAST and
    // RESUMEBEAST: pauseWord when it has one); none for a kind they
    // cannot name. A word of a kind that does not move is taken and
    // addresses nothing.
    const char* command;
    const char* pauseWord;
    CreatureManager::List list;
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
    // How one is made from the set-up; none for the obstacle, which goes
    // into the obstacle list.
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
const KindRow* RowOfKind(CreatureManager::Kind kind);
const KindRow* RowOfList(CreatureManager::List list);

}  // namespace creaturekinds
