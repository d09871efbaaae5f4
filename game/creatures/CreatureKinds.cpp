#include "game/creatures/CreatureKinds.h"

#include "game/creatures/CreatureSetup.h"
#include "game/creatures/kinds/Bird.h"
#include "game/creatures/kinds/GuardPath.h"
#include "game/creatures/kinds/GuardPatrol.h"
#include "game/creatures/kinds/GuardPost.h"
#include "game/creatures/kinds/QVBat.h"
#include "game/creatures/kinds/QVDog.h"
#include "game/creatures/kinds/QVMac.h"
#include "game/creatures/kinds/QVPigeon.h"
#include "game/creatures/kinds/QVRat.h"
#include "game/creatures/kinds/QVRobotTV.h"
#include "game/creatures/kinds/Rat.h"
#include "game/gem/Gem.h"

namespace creaturekinds {

namespace {

using M = CreatureManager;
using namespace parameters;

// A steered kind: the whole set-up.
template <class Kind>
QVCreature* MakeSteered(const CreatureSetup& setup)
{
    auto* creature = new Kind;
    creature->Init(setup);
    return creature;
}

// Birds and blue rats: the position is all they take.
template <class Kind>
QVCreature* MakeAtPosition(const CreatureSetup& setup)
{
    auto* creature = new Kind;
    creature->Init(setup.x, setup.y, setup.z);
    return creature;
}

// A startle time below 1 second is refused (the time of day is taken
// modulo it).
template <class Kind>
void SetStartleTime(QVCreature& creature, Parameter parameter, float value)
{
    if (parameter == StartleTime) static_cast<Kind&>(creature).SetStartleTime(GEM::TruncateToInt(value));
}

void SetMacValue(QVCreature& creature, Parameter parameter, float value)
{
    auto& mac = static_cast<QVMac&>(creature);
    if (parameter == WhatToDo) mac.whatToDo = GEM::TruncateToInt(value);
    if (parameter == Closeness) mac.closeness = value;
}

constexpr Motion Still = Motion::Still;
constexpr Motion Flies = Motion::Flies;
constexpr Motion Walks = Motion::Walks;

// "bluerat" comes before "rat".
// clang-format off
constexpr KindRow Kinds[] = {
// The numbers, last: speed, turn, start height, the awareness's weights
// (non-visual, visual), activation distance, health, separation, damage
// and hit percent.
//   kind              prefix          command         pause    list                moves  keeps  size   hit    guard  make                          own                         numbers
    {M::BatKind,         "bat",          "BAT",          nullptr, M::BatList,         Flies, true,  false, true,  false, &MakeSteered<QVBat>,          nullptr,                    {0.5f, 0.8f, 0.8f, 50.0f, 40.0f, 260.0f, 30, 6.0f, 2, 15}},
    {M::PigeonKind,      "pigeon",       "PIGEON",       nullptr, M::PigeonList,      Flies, true,  true,  false, false, &MakeSteered<QVPigeon>,       &SetStartleTime<QVPigeon>,  {0.7f, 2.2f, 0.5f, 9.0f, 12.0f, 180.0f, 30, 3.0f, 1, 100}},
    {M::DogKind,         "dog",          "DOG",          "DOGGY", M::DogList,         Walks, true,  true,  true,  false, &MakeSteered<QVDog>,          nullptr,                    {0.5f, 2.0f, 1.7f, 50.0f, 40.0f, 180.0f, 30, 4.0f, 8, 40}},
    {M::RatKind,         "bluerat",      "BLUERAT",      nullptr, M::RatList,         Still, false, false, false, false, &MakeAtPosition<Rat>,         nullptr,                    {0.5f, 2.0f, 0.5f, 50.0f, 40.0f, 180.0f, 30, 0.0f, 1, 100}},
    {M::QVRatKind,       "rat",          "RAT",          nullptr, M::QVRatList,       Walks, true,  false, true,  false, &MakeSteered<QVRat>,          nullptr,                    {0.4f, 2.0f, 0.9f, 50.0f, 40.0f, 180.0f, 30, 4.0f, 5, 25}},
    {M::GuardPathKind,   "guard_path",   "GUARD_PATH",   nullptr, M::GuardPathList,   Walks, true,  false, false, true,  &MakeSteered<GuardPath>,      nullptr,                    {GuardPath::WalkSpeed, 1.4f, 1.6f, 64.0f, 48.0f, 180.0f, 60, 6.0f, 1, 100}},
    {M::GuardPostKind,   "guard_post",   "GUARD_POST",   nullptr, M::GuardPostList,   Walks, true,  false, false, false, &MakeSteered<GuardPost>,      &SetStartleTime<GuardPost>, {0.8f, 2.1f, 5.6f, 60.0f, 45.0f, 180.0f, 60, 6.0f, 1, 100}},
    {M::GuardPatrolKind, "guard_patrol", "GUARD_PATROL", nullptr, M::GuardPatrolList, Walks, true,  false, false, false, &MakeSteered<GuardPatrol>,    nullptr,                    {1.0f, 1.4f, 5.6f, 4.0f, 3.0f, 180.0f, 60, 4.0f, 1, 100}},
    {M::RobotTVKind,     "prod",         "PROD",         nullptr, M::RobotTVList,     Flies, true,  false, false, false, &MakeSteered<QVRobotTV>,      nullptr,                    {1.1f, 1.4f, 2.5f, 9.0f, 12.0f, 260.0f, 30, 3.0f, 1, 100}},
    {M::MacKind,         "mac",          "MAC",          nullptr, M::MacList,         Flies, true,  false, false, false, &MakeSteered<QVMac>,          &SetMacValue,               {0.7f, 2.0f, 3.0f, 90.0f, 0.01f, 260.0f, 30, 3.0f, 1, 100}},
    {M::ObstacleKind,    "obstacle",     nullptr,        nullptr, M::ObstacleList,    Still, false, false, false, false, nullptr,                      nullptr,                    {}},
    {M::BirdKind,        nullptr,        nullptr,        nullptr, M::BirdList,        Still, false, false, false, false, &MakeAtPosition<Bird>,        nullptr,                    {Bird::CircleSpeed, 3.0f, 3.5f, 50.0f, 40.0f, 250.0f, 80, 0.0f, 1, 100}},
};
// clang-format on

}  // namespace

std::span<const KindRow> Rows() { return Kinds; }

const KindRow* RowOfKind(M::Kind kind)
{
    for (const KindRow& row : Kinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

const KindRow* RowOfList(M::List list)
{
    for (const KindRow& row : Kinds)
        if (row.list == list) return &row;
    return nullptr;
}

}  // namespace creaturekinds
