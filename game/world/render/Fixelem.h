// The fixed element: the actor under which a level's static scene (its
// geometry, materials, textures and actor tree) is loaded from the media
// list that the FIXELEM section of the level's map file names. Loading it
// starts the cell-and-portal renderer on the new tree (QVPortalRenderer.h),
// which makes the level's start cell current.
//
// The level holder keeps the current level's one Fixelem, a part of the
// level's record (WorldLevel.h). Both entry points write their call to the
// call journal (QVCallJournal.h).
#pragma once

#include "framework/KrActor.h"
#include "game/world/beings/HobbinsObj.h"

struct vx_actor;
class Kr3dDelegate;
class QVMediaLoader;
class QvLevelMap;

class Fixelem : public KrActor, public HobbinsObj {
public:
    // A 3D delegate in the 3D forum (when there is one), whose engine actor
    // the media will hang under.
    Fixelem();
    // Takes the media out of the engine again, then the delegate's actor.
    ~Fixelem() override;

    // Loads the media list under the engine actor (progress on the status
    // line), sets the portal renderer up on the forum's root, then marks
    // what the list's files made as the level's scene (ActorBinding.h).
    void LoadMedia(const char* listName);
    vx_actor* GetActor() const { return actor; }

    // The default creator; no class table registers it.
    static KrActor* Create();

private:
    // own: its delegate's node, freed with the delegate (the holds on it
    // and below it let go first).
    vx_actor* actor = nullptr;
    QVMediaLoader* mediaLoader = nullptr;
    Kr3dDelegate* delegate3d = nullptr;
};

// A level's fixed element; the level's record holds the current level's
// (WorldLevel.h).
struct QVLevelHolder {
    Fixelem* fixelem = nullptr;
};

// Reads the map's FIXELEM record, replaces the holder's Fixelem with a new
// one and loads the record's media list into it.
void LoadLevelFixelem(QVLevelHolder& holder, QvLevelMap& map);
// Deletes the holder's Fixelem (if any) and always empties the portal
// renderer's clean-up list.
void UnloadLevelFixelem(QVLevelHolder& holder);
