#include "game/creatures/CreatureKinds.h"

#include "game/creatures/CreatureMakers.h"

namespace creaturekinds {

namespace {

constexpr Motion Still = Motion::Still;
constexpr Motion Flies = Motion::Flies;
constexpr Motion Walks = Motion::Walks;

// "bluerat" comes before "rat".
// clang-format off
constexpr KindRow Kinds[] = {
// The numbers, last: speed, turn, start height, the awareness's weights
// (non-visual, visual), activation distance, health, separation, damage
// and hit percent. The path guard starts at its walking speed
// (GuardPath::WalkSpeed) and the bird at its circling speed
// (Bird::CircleSpeed); the kinds' tests hold the two equal.
//   kind             prefix          command         pause    list             moves  keeps  size   hit    guard  make              own                 numbers
    {BatKind,         "bat",          "BAT",          nullptr, BatList,         Flies, true,  false, true,  false, &MakeBat,         nullptr,            {0.5f, 0.8f, 0.8f, 50.0f, 40.0f, 260.0f, 30, 6.0f, 2, 15}},
    {PigeonKind,      "pigeon",       "PIGEON",       nullptr, PigeonList,      Flies, true,  true,  false, false, &MakePigeon,      &SetPigeonValue,    {0.7f, 2.2f, 0.5f, 9.0f, 12.0f, 180.0f, 30, 3.0f, 1, 100}},
    {DogKind,         "dog",          "DOG",          "DOGGY", DogList,         Walks, true,  true,  true,  false, &MakeDog,         nullptr,            {0.5f, 2.0f, 1.7f, 50.0f, 40.0f, 180.0f, 30, 4.0f, 8, 40}},
    {RatKind,         "bluerat",      "BLUERAT",      nullptr, RatList,         Still, false, false, false, false, &MakeBlueRat,     nullptr,            {0.5f, 2.0f, 0.5f, 50.0f, 40.0f, 180.0f, 30, 0.0f, 1, 100}},
    {QVRatKind,       "rat",          "RAT",          nullptr, QVRatList,       Walks, true,  false, true,  false, &MakeRat,         nullptr,            {0.4f, 2.0f, 0.9f, 50.0f, 40.0f, 180.0f, 30, 4.0f, 5, 25}},
    {GuardPathKind,   "guard_path",   "GUARD_PATH",   nullptr, GuardPathList,   Walks, true,  false, false, true,  &MakeGuardPath,   nullptr,            {0.4f, 1.4f, 1.6f, 64.0f, 48.0f, 180.0f, 60, 6.0f, 1, 100}},
    {GuardPostKind,   "guard_post",   "GUARD_POST",   nullptr, GuardPostList,   Walks, true,  false, false, false, &MakeGuardPost,   &SetGuardPostValue, {0.8f, 2.1f, 5.6f, 60.0f, 45.0f, 180.0f, 60, 6.0f, 1, 100}},
    {GuardPatrolKind, "guard_patrol", "GUARD_PATROL", nullptr, GuardPatrolList, Walks, true,  false, false, false, &MakeGuardPatrol, nullptr,            {1.0f, 1.4f, 5.6f, 4.0f, 3.0f, 180.0f, 60, 4.0f, 1, 100}},
    {RobotTVKind,     "prod",         "PROD",         nullptr, RobotTVList,     Flies, true,  false, false, false, &MakeRobotTV,     nullptr,            {1.1f, 1.4f, 2.5f, 9.0f, 12.0f, 260.0f, 30, 3.0f, 1, 100}},
    {MacKind,         "mac",          "MAC",          nullptr, MacList,         Flies, true,  false, false, false, &MakeMac,         &SetMacValue,       {0.7f, 2.0f, 3.0f, 90.0f, 0.01f, 260.0f, 30, 3.0f, 1, 100}},
    {ObstacleKind,    "obstacle",     nullptr,        nullptr, ObstacleList,    Still, false, false, false, false, nullptr,          nullptr,            {}},
    {BirdKind,        nullptr,        nullptr,        nullptr, BirdList,        Still, false, false, false, false, &MakeBird,        nullptr,            {0.5f, 3.0f, 3.5f, 50.0f, 40.0f, 250.0f, 80, 0.0f, 1, 100}},
};
// clang-format on

}  // namespace

std::span<const KindRow> Rows() { return Kinds; }

const KindRow* RowOfKind(Kind kind)
{
    for (const KindRow& row : Kinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

const KindRow* RowOfList(List list)
{
    for (const KindRow& row : Kinds)
        if (row.list == list) return &row;
    return nullptr;
}

}  // namespace creaturekinds
