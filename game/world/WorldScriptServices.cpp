/*
 * Adapts the world's game objects, named coordinates, flow field, animated devices and meshes,
 * particle systems, pulses, flares and textures to the script engine's service slots. Each
 * function wraps one call into a world module, mostly finding an item by name first and doing
 * nothing, or returning false, null or -1, when that name is unknown. WorldMembers pairs each
 * GEM::GameServices member with its function once, and both the offer and the withdrawal walk that
 * same list, so what is withdrawn always matches what was offered.
 */
#include "game/world/WorldScriptServices.h"

#include "framework/math/KrVector.h"
#include "game/gem/Gem.h"
#include "game/gem/GemServiceOffer.h"
#include "game/ui/QVBackpack.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/anim/QV3DAnimDevice.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/anim/Vta.h"
#include "game/world/effects/AnimatedTextureSet.h"
#include "game/world/effects/QVFogPulse.h"
#include "game/world/effects/TexturePulse.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/particles/QVParticleSystem.h"
#include "game/world/particles/QVParticleSystemManager.h"
#include "game/world/render/QVLensFlare.h"
#include "game/world/render/QVPortalRenderer.h"
#include "game/world/scene/QVFlowField.h"

namespace {

// A new game frees every game object and empties the backpack.
void ResetGameObjects()
{
    GameObjs.ClearGameObjects();
    gameBackpack.Reset();
}

// ADDINVENTORY takes one unit of the master object of that name.
void AddInventory(const char* name)
{
    // A name with no master object adds nothing; the backpack is given the master's own Name and
    // InventorySize, not the script's text.
    if (const QVGameObject* master = GameObjs.FindMasterObj(name); master != nullptr)
        gameBackpack.AddItem(master->Name, master->InventorySize);
}

// The game objects, for the range polls and the object commands.
bool GameObjectAt(int index, const char** name, KrVector3* position)
{
    // An index outside 0..GameObjectCount()-1 returns false and leaves name and position
    // untouched; with 3 objects, index 3 ends a script's scan.
    if (index < 0 || index >= GameObjs.GameObjectCount()) return false;
    const QVGameObject* object = GameObjs.GameObjectAt(index);
    *name = object->Name;
    *position = KrVector3{object->X, object->Y, object->Z};
    return true;
}

bool GameObjectDistance(int index, const char** name, float* distance)
{
    // Same range check as GameObjectAt; the distance is the object's stored distToHero, read as it
    // stands and not worked out here.
    if (index < 0 || index >= GameObjs.GameObjectCount()) return false;
    const QVGameObject* object = GameObjs.GameObjectAt(index);
    *name = object->Name;
    *distance = object->distToHero;
    return true;
}

void AllowPickup(const char* name, bool flag)
{
    // Only enOBJ_OBJECT entries are searched, so a coordinate of the same name is never touched;
    // an unknown name does nothing.
    if (QVGameObject* object = GameObjs.FindGameObject(name, enOBJ_OBJECT); object != nullptr)
        QVGameObjs::SetPickMeUpState(object, flag);
}

void DestroyObject(const char* name)
{
    // Destroying goes through the same PickUp call that picking up uses; an unknown name is
    // ignored.
    if (QVGameObject* object = GameObjs.FindGameObject(name, enOBJ_OBJECT); object != nullptr) GameObjs.PickUp(object);
}

// The script gives the name first; GameObjs takes the position first and the name after it.
void CreateObject(const char* name, float x, float y, float z) { GameObjs.CreateObject(x, y, z, name); }

void CreateCoordinate(const char* name, float x, float y, float z, const char* cellName)
{
    // Same reordering as CreateObject, with the cell name passed last.
    GameObjs.CreateCoord(x, y, z, name, cellName);
}

// The named coordinates: where one stands, and the cell it names.
bool CoordinatePosition(const char* name, KrVector3* position)
{
    const QVGameObject* coordinate = GameObjs.FindGameObject(name, enOBJ_COORD);
    // Only enOBJ_COORD entries count; on failure the position is left as it was and false tells
    // the script.
    if (coordinate == nullptr) return false;
    position->setValue(coordinate->X, coordinate->Y, coordinate->Z);
    return true;
}

const char* CoordinateCell(const char* name)
{
    const QVGameObject* coordinate = GameObjs.FindGameObject(name, enOBJ_COORD);
    // Null when no coordinate has that name, else the coordinate's stored CellName pointer itself.
    return coordinate != nullptr ? coordinate->CellName : nullptr;
}

void SetCurrentCell(const char* cell) { QVPortalRenderer::SetCurrentCell(cell); }

// The level's currents.
void AddFlowSource(const char* name, const KrVector3& position, const KrVector3& direction, float strength, float size,
                   float length)
{
    // The two vectors are split into components for QVFlowField's flat argument list.
    QVFlowField::AddSource(name, position.x, position.y, position.z, direction.x, direction.y, direction.z, strength,
                           size, length);
}

void ChangeFlowSource(const char* name, int which, float value)
{
    // Whatever FindSource returns for the name is handed straight to ChangeSource, with which and
    // value forwarded unchanged.
    QVFlowField::ChangeSource(QVFlowField::FindSource(name), which, value);
}

void RemoveFlowSource(const char* name) { QVFlowField::RemoveSource(name); }

// The animated devices and the flip-books.
QV3DAnimAction* NamedAction(const char* device, const char* action)
{
    // Null when either the device or its action is missing, so the action helpers below test one
    // result.
    QV3DAnimDevice* found = levelAnimDispatch.FindDevice(device);
    return found != nullptr ? found->FindAction(action) : nullptr;
}

bool DeviceExists(const char* device) { return levelAnimDispatch.FindDevice(device) != nullptr; }

void SetDeviceActionState(const char* device, const char* action, int code)
{
    // SetActionState takes the action's name and resolves it on the device, unlike
    // JumpDeviceToFrame, which resolves the action here first.
    if (QV3DAnimDevice* found = levelAnimDispatch.FindDevice(device)) found->SetActionState(action, code);
}

void JumpDeviceToFrame(const char* device, const char* action, int frame)
{
    if (QV3DAnimAction* named = NamedAction(device, action)) named->JumpToFrame(frame);
}

void SetDevicePauseFrame(const char* device, const char* action, int frame)
{
    if (QV3DAnimDevice* found = levelAnimDispatch.FindDevice(device)) found->SetPauseFrame(action, frame);
}

int IsDeviceActionPlaying(const char* device, const char* action)
{
    const QV3DAnimDevice* found = levelAnimDispatch.FindDevice(device);
    // -1 marks a missing device, kept apart from whatever the device answers for the action.
    return found != nullptr ? found->IsActionPlaying(action) : -1;
}

void ShowDeviceAction(const char* device, const char* action, bool shown)
{
    QV3DAnimAction* named = NamedAction(device, action);
    // A missing device or action leaves the command without effect.
    if (named == nullptr) return;
    if (shown)
        named->Reveal();
    else
        named->Hide();
}

bool AnimMeshExists(const char* mesh) { return levelAnimDispatch.FindAnimMesh(mesh) != nullptr; }

void SetAnimMeshAction(const char* mesh, int code)
{
    // Meshes are found through the same level dispatch as devices; a missing mesh ignores the
    // command.
    if (Vta* found = levelAnimDispatch.FindAnimMesh(mesh)) found->SetAction(code);
}

void SetAnimMeshDirection(const char* mesh, int direction)
{
    if (Vta* found = levelAnimDispatch.FindAnimMesh(mesh)) found->SetDirection(direction);
}

void ShowAnimMesh(const char* mesh, bool shown)
{
    Vta* found = levelAnimDispatch.FindAnimMesh(mesh);
    if (found == nullptr) return;
    if (shown)
        found->Show();
    else
        found->Hide();
}

void JumpAnimMeshToFrame(const char* mesh, int frame)
{
    if (Vta* found = levelAnimDispatch.FindAnimMesh(mesh)) found->JumpToFrame(frame);
}

// The particle systems.
QVParticleSystem* CreateParticleSystem(int id) { return QVParticleSystemManager::CreateSystem(id); }

void LoadParticleSystem(QVParticleSystem* system, const char* file)
{
    QVParticleSystemManager::LoadSystem(system, file);
}

void AttachParticleSystem(QVParticleSystem* system, const char* geometry)
{
    // A null system is ignored here, while the load, move and destroy calls hand their argument to
    // the manager as it is.
    if (system != nullptr) system->GetEmitter().AttachToActor(geometry);
}

void MoveParticleSystem(QVParticleSystem* system, const KrVector3& position)
{
    // Position unpacked for the manager's flat signature.
    QVParticleSystemManager::MoveSystem(system, position.x, position.y, position.z);
}

void DestroyParticleSystem(int id) { QVParticleSystemManager::DestroySystem(id); }

// The pulses are freed at once when no level has made the list for them
// (a global LOADING trap at a new game runs before the level loads).
void MakeFogPulse(const int n[13])
{
    // The thirteen ints are passed in array order, so the caller's array must hold all thirteen.
    QVFogPulse::Make(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10], n[11], n[12]);
}

void MakeTexturePulse(const char* material, int start, int end, int period)
{
    TexturePulse::Make(material, start, end, period);
}

// The bool becomes the 1 or 0 the flare call takes.
void TurnFlareOnOff(const char* geometry, bool on) { QVLensFlare::TurnOnOff(geometry, on ? 1 : 0); }

void ChangeTexture(const char* material, const char* texture) { AnimatedTextureSet::ChangeTexture(material, texture); }

// The world's members, each with its function.
const auto WorldMembers = [](GEM::GameServices& services, auto op) {
    // op receives each service slot with its function; a member added to GEM::GameServices is
    // offered and withdrawn only once it has a line here.
    op(services.resetGameObjects, &ResetGameObjects);
    op(services.addInventory, &AddInventory);
    op(services.gameObjectAt, &GameObjectAt);
    op(services.gameObjectDistance, &GameObjectDistance);
    op(services.allowPickup, &AllowPickup);
    op(services.destroyObject, &DestroyObject);
    op(services.createObject, &CreateObject);
    op(services.createCoordinate, &CreateCoordinate);
    op(services.coordinatePosition, &CoordinatePosition);
    op(services.coordinateCell, &CoordinateCell);
    op(services.setCurrentCell, &SetCurrentCell);
    op(services.addFlowSource, &AddFlowSource);
    op(services.changeFlowSource, &ChangeFlowSource);
    op(services.removeFlowSource, &RemoveFlowSource);
    op(services.deviceExists, &DeviceExists);
    op(services.setDeviceActionState, &SetDeviceActionState);
    op(services.jumpDeviceToFrame, &JumpDeviceToFrame);
    op(services.setDevicePauseFrame, &SetDevicePauseFrame);
    op(services.isDeviceActionPlaying, &IsDeviceActionPlaying);
    op(services.showDeviceAction, &ShowDeviceAction);
    op(services.animMeshExists, &AnimMeshExists);
    op(services.setAnimMeshAction, &SetAnimMeshAction);
    op(services.setAnimMeshDirection, &SetAnimMeshDirection);
    op(services.showAnimMesh, &ShowAnimMesh);
    op(services.jumpAnimMeshToFrame, &JumpAnimMeshToFrame);
    op(services.createParticleSystem, &CreateParticleSystem);
    op(services.loadParticleSystem, &LoadParticleSystem);
    op(services.attachParticleSystem, &AttachParticleSystem);
    op(services.moveParticleSystem, &MoveParticleSystem);
    op(services.destroyParticleSystem, &DestroyParticleSystem);
    op(services.makeFogPulse, &MakeFogPulse);
    op(services.makeTexturePulse, &MakeTexturePulse);
    op(services.turnFlareOnOff, &TurnFlareOnOff);
    op(services.changeTexture, &ChangeTexture);
};

}  // namespace

// The offer helper applies its own op to every slot and function pair of the list.
void OfferWorldScriptServices() { OfferGemServiceMembers(WorldMembers); }

// Withdraws exactly the members the offer set, walking the same list.
void WithdrawWorldScriptServices() { WithdrawGemServiceMembers(WorldMembers); }
