/*
 * The dog runs QVRat::ThinkAsRat with the WalkPath roam choice. It adds only its kind's numbers
 * and a home range of HomeRadius round where it was placed.
 */
#include "game/creatures/kinds/QVDog.h"

#include "game/creatures/CreatureMakers.h"
#include "game/creatures/kinds/QVRat.h"

QVDog::QVDog() : QVWalker(CreatureManager::DogKind) {}

QVDog::~QVDog() = default;

void QVDog::SetUpOwn(const CreatureSetup&) { SetWanderHome(HomeRadius); }

void QVDog::Think() { QVRat::ThinkAsRat(*this, QVRat::Roam::WalkPath); }

QVCreature* creaturekinds::MakeDog(const CreatureSetup& setup) { return MakeSteered<QVDog>(setup); }
