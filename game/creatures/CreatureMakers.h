// How the kinds table (CreatureKinds.cpp) makes each kind of creature, and
// what SETBEASTDATA sets that only one kind has. The table holds these by
// address; each is defined beside its kind in game/creatures/kinds/, so
// the table, the manager and everything else in game/creatures/ itself
// include no kind: the kinds stand on the floor above them (README, "How
// the parts meet").
#pragma once

class QVCreature;
struct CreatureSetup;

namespace creaturekinds {

namespace parameters {
enum Parameter : int;
}  // namespace parameters

// A steered kind from the whole set-up (Init); the bird and the blue rat
// from its position alone.
QVCreature* MakeBat(const CreatureSetup& setup);
QVCreature* MakePigeon(const CreatureSetup& setup);
QVCreature* MakeDog(const CreatureSetup& setup);
QVCreature* MakeBlueRat(const CreatureSetup& setup);
QVCreature* MakeRat(const CreatureSetup& setup);
QVCreature* MakeGuardPath(const CreatureSetup& setup);
QVCreature* MakeGuardPost(const CreatureSetup& setup);
QVCreature* MakeGuardPatrol(const CreatureSetup& setup);
QVCreature* MakeRobotTV(const CreatureSetup& setup);
QVCreature* MakeMac(const CreatureSetup& setup);
QVCreature* MakeBird(const CreatureSetup& setup);

// The pigeon's and the post guard's startle time (below 1 second refused:
// the time of day is taken modulo it); the Mac's "whatToDo" and
// "closeness".
void SetPigeonValue(QVCreature& creature, parameters::Parameter parameter, float value);
void SetGuardPostValue(QVCreature& creature, parameters::Parameter parameter, float value);
void SetMacValue(QVCreature& creature, parameters::Parameter parameter, float value);

}  // namespace creaturekinds
