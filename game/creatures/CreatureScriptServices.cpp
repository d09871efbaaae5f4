#include "game/creatures/CreatureScriptServices.h"

#include <istream>
#include <memory>
#include <ostream>
#include <utility>

#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/base/LevelStateStore.h"
#include "game/base/Word.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/gem/GemServiceOffer.h"
#include "game/world/anim/QV3DAnimDispatch.h"

namespace {

// The per-level stores: the devices' and, beside them, the creatures',
// each stored and restored devices first.
void ClearCreatureStore() { gameCreatureStore.Clear(); }

void StoreLevelState()
{
    gameDeviceStore.Put(levelAnimDispatch.SaveState().c_str());
    CreatureManager::StoreLevelState();
}

void RestoreLevelState()
{
    const std::unique_ptr<Word> text(gameDeviceStore.Get());
    if (text != nullptr) levelAnimDispatch.RestoreState(*text);
    CreatureManager::RestoreLevelState();
}

void WriteLevelStores(std::ostream& out)
{
    StoreLevelState();
    gameDeviceStore.Write(out);
    gameCreatureStore.Write(out);
}

// Both stores are read into stores of their own; the game's are replaced
// only once the whole save has read. A text holding what the devices or
// the creatures never write damages the save.
GEM::GameServices::PutLevelStores ReadLevelStores(std::istream& in)
{
    auto read = std::make_shared<std::pair<LevelStateStore, LevelStateStore>>();
    if (!read->first.Read(in, &QV3DAnimDispatch::IsStateText) || !read->second.Read(in, &IsCreatureStateText))
        return {};
    return [read] {
        gameDeviceStore.TakeFrom(read->first);
        gameCreatureStore.TakeFrom(read->second);
        RestoreLevelState();
    };
}

// The creature commands reach only a level that has a creature manager.
void SpawnCreature(const char* kind, const char* identifier, float x, float y, float z, const char* animation,
                   const char* model, const char* pathName, const char* mode)
{
    if (levelCreatureManager != nullptr)
        levelCreatureManager->SpawnCreature(kind, identifier, x, y, z, animation, model, pathName, mode);
}

void SetBeastData(const char* kind, const char* name, const char* item, float value)
{
    if (levelCreatureManager != nullptr) levelCreatureManager->SetParameter(kind, name, item, value);
}

void SetBeastDisabled(const char* kind, const char* name, int mode)
{
    if (levelCreatureManager != nullptr) levelCreatureManager->SetDisabled(kind, name, mode);
}

void SetBeastPath(const char* kind, const char* name, const char* path)
{
    if (levelCreatureManager != nullptr) levelCreatureManager->SetPath(kind, name, path);
}

// The player.
void PlacePlayer(const KrVector3& position)
{
    if (theHero == nullptr) return;
    KrVector3 where = position;
    KrRotation how = theHero->orientation;
    theHero->SetWhere(where, how);
}

// The script's four numbers are kept as given: a rotation of other than
// unit length stays so.
void SetPlayerOrientation(float x, float y, float z, float w)
{
    if (theHero == nullptr) return;
    KrVector3 where = theHero->position;
    KrRotation how = theHero->orientation;
    how.x = x;
    how.y = y;
    how.z = z;
    how.w = w;
    theHero->SetWhere(where, how);
}

void SetPlayerGravity(float strength)
{
    if (theHero != nullptr) theHero->SetGravity(strength);
}

void HibernatePlayer()
{
    if (theHero != nullptr) theHero->Hibernate();
}

void WakePlayer()
{
    if (theHero != nullptr) theHero->deHibernate();
}

// The creatures' members, each with its function.
const auto CreatureMembers = [](GEM::GameServices& services, auto op) {
    op(services.clearCreatureStore, &ClearCreatureStore);
    op(services.storeLevelState, &StoreLevelState);
    op(services.restoreLevelState, &RestoreLevelState);
    op(services.writeLevelStores, &WriteLevelStores);
    op(services.readLevelStores, &ReadLevelStores);
    op(services.spawnCreature, &SpawnCreature);
    op(services.setBeastData, &SetBeastData);
    op(services.setBeastDisabled, &SetBeastDisabled);
    op(services.setBeastPath, &SetBeastPath);
    op(services.initPlayerVariables, &FollowCam::initGEMVars);
    op(services.placePlayer, &PlacePlayer);
    op(services.setPlayerOrientation, &SetPlayerOrientation);
    op(services.setPlayerGravity, &SetPlayerGravity);
    op(services.hibernatePlayer, &HibernatePlayer);
    op(services.wakePlayer, &WakePlayer);
};

}  // namespace

void OfferCreatureScriptServices() { OfferGemServiceMembers(CreatureMembers); }

void WithdrawCreatureScriptServices() { WithdrawGemServiceMembers(CreatureMembers); }
