#include "game/creatures/kinds/QVDog.h"

#include "game/creatures/kinds/QVRat.h"

QVDog::QVDog() : QVWalker(CreatureManager::DogKind) {}

QVDog::~QVDog() = default;

void QVDog::SetUpOwn(const CreatureSetup&) { SetWanderHome(HomeRadius); }

void QVDog::Think() { QVRat::ThinkAsRat(*this, QVRat::Roam::WalkPath); }
