// The game objects: the master objects of the start-up map (what the
// player can carry) and the objects and named coordinates placed in the
// levels, with their lines in the save game. The game keeps them in the
// global GameObjs.
//
// Masters come from the start-up map's OBJECT records (name, scene media
// list, inventory picture, size, grab radius, procedure). An object placed
// in a level is a copy of its master: the master's media are loaded once
// and parked far out of sight, and each copy gets a model of its own from
// the media list's "geometry" file with its own lit copies of the master's
// materials, so that it can glow without touching the others. Every
// 101 ms at the most the objects of the current level are shown near the
// player (hidden beyond 250 units by the fast length estimate), and the
// one the player looks at within its grab radius glows.
//
// The save-game lines: for each object "O " then type, level, X, Y, Z,
// name and cell name separated by single blanks (name and cell name as
// words, a missing one "<NULL>") and a blank; after the last object "X".
// Positions are written so that they read back to the same float.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <vector>

#include "game/media/QVMediaHolds.h"

class QVMediaLoader;
struct vx_actor;
struct vx_material;
struct vx_model;

// What the player does with a carried object.
enum enOBJECT_Procedure {
    enOBJ_PROCEDURE_USE = 0,
    enOBJ_PROCEDURE_APPLY = 1,
    enOBJ_PROCEDURE_DROP = 2,
    enOBJ_PROCEDURE_NONE = 3,
};

enum enOBJECT_Type { enOBJ_COORD = 0, enOBJ_OBJECT = 1, enOBJ_BOTH = 2 };

struct QVGameObject {
    QVGameObject();
    ~QVGameObject();
    QVGameObject(const QVGameObject&) = delete;
    QVGameObject& operator=(const QVGameObject&) = delete;

    // Given as the object is made and never again in the process: the key
    // that finds it again after a call that may free it (a trap, a level
    // load), where its name repeats and its address is reused.
    const std::uint64_t Serial;
    bool loaded = false;  // masters: media loaded
    float X = 0.0f, Y = 0.0f, Z = 0.0f;
    char* CellName = nullptr;           // owned; null: no cell
    char* Name = nullptr;               // owned
    char* InventoryFilename = nullptr;  // owned; null: no picture
    char* fileInfo = nullptr;           // owned: the scene media list
    int InventorySize = 0;
    int level = 0;  // 0 for masters
    float grabRadius = 0.0f;
    float distToHero = -1.0f;  // at the last update; -1 before the first
    bool canYouPickMeUp = false;
    enOBJECT_Type type = enOBJ_OBJECT;
    enOBJECT_Procedure procedure = enOBJ_PROCEDURE_NONE;
    vx_actor* pNode = nullptr;                   // own: a copy's actor, freed at the gate; a master's is its loader's
    std::unique_ptr<QVMediaLoader> objectMedia;  // masters: what loaded them
    vx_model* model = nullptr;                   // copies: their own model
    int numMaterials = 0;
    std::vector<vx_material*> materials;  // copies: their own materials
    QVMediaHolds holds;                   // copies: their model and materials
    std::vector<float> curAmbient, origAmbient;
    float delta = 0.0f;
};

// Test-only, the game installs none: a test's stand-ins for the view. The
// level objects are placed in is the game's current level (GameLevel.h);
// the objects are updated round the player's place (PlayerPlace.h; nothing
// is updated without a player); what the player looks at is the selector's
// pick (QVSelector.h) through the camera, "/camera" under the host's root.
struct QVGameObjsTestServices {
    // What the player looks at: the actor nearest the eye under the middle
    // of the view among the tree below root, or null. Null: the selector's
    // nearest pick at the centre of the host's back buffer (nothing
    // without a camera).
    vx_actor* (*lookedAt)(vx_actor* root) = nullptr;
    // Whether the actor's model bounds are in the view. Null: the engine's
    // view test through the camera (nothing is in view without one).
    bool (*inView)(vx_actor* actor) = nullptr;
};

class QVGameObjs {
public:
    // The update runs no more often than this.
    static constexpr unsigned UpdateIntervalMs = 101;
    // Beyond this estimate of the distance to the player an object is hidden.
    static constexpr float ShowDistance = 250.0f;
    // The glow's step per update and its bounds, in ambient light.
    static constexpr float GlowStep = 0.2f;
    static constexpr float GlowTop = 2.0f;
    static constexpr float GlowBase = 1.0f;
    // Where a master's own actor is parked, out of every level.
    static constexpr float ParkedAt = 10000.0f;
    // An object copy's materials.
    static constexpr unsigned CopyColour = 0x787878;
    // The widest name, media list or picture an OBJECT record may give;
    // the rest of a longer word is skipped.
    static constexpr int MaxRecordWord = 1023;

    QVGameObjs() = default;
    virtual ~QVGameObjs();
    QVGameObjs(const QVGameObjs&) = delete;
    QVGameObjs& operator=(const QVGameObjs&) = delete;

    // Loads the master objects of "startup.map" and, when there are any,
    // schedules the update.
    void Init();
    // Frees the level's coordinates and hides the objects.
    void ClosingLevel();
    // Takes the current level.
    void LoadingLevel();
    // Unschedules the update and frees every object and master.
    void Destroy();
    // A new game: takes every placed object out of play; the masters stay.
    void ClearGameObjects();

    // Reads the OBJECT records of a start-up map file and appends their
    // masters; answers how many were read (-1 when the file does not open).
    int ReadMasters(const char* mapFile);
    // The same from an open text-mode file, to its end.
    int ReadMasters(std::FILE* map);

    // A new object of the master of that name at (x, y, z) in the current
    // level. False when there is no such master or its media do not load.
    bool CreateObject(float x, float y, float z, const char* masterName);
    // A named coordinate in the current level; one of that name is moved
    // instead. A cell name "NULL" (or null) means none.
    bool CreateCoord(float x, float y, float z, const char* name, const char* cellName);

    // The update task: distances, showing and hiding, the glow.
    static void Update(void* objects);

    // Writes every object's "O " line, then "X".
    std::ostream& SerializeTo(std::ostream& out);
    // Replaces the objects with those of the stream: reads "O " entries up
    // to the "X" that ends them; a stream that ends or holds something
    // unreadable ends the reading there (the stream failed), with the
    // entries read whole before it.
    std::istream& SerializeFrom(std::istream& in);
    // The same in two steps, for the save game, which reads all of a save
    // before it puts any of it in place. ReadObjects reads the entries up to
    // the "X" into objects and touches no game object; false, with the
    // stream failed, when the stream ends or holds something unreadable
    // first. TakeObjects then closes and loads the level as SerializeFrom
    // does and makes them the game's: an object whose master can be built
    // is rebuilt from it, in its level; one without stays a record.
    using ObjectList = std::vector<std::unique_ptr<QVGameObject>>;
    static bool ReadObjects(std::istream& in, ObjectList* objects);
    void TakeObjects(ObjectList read);

    // The master of that name (exactly), or null.
    QVGameObject* FindMasterObj(const char* name) const;
    // The first object of that type (or of both types) and name, or null.
    QVGameObject* FindGameObject(const char* name, enOBJECT_Type type) const;
    // The object (not coordinate) whose actor that is, or null.
    QVGameObject* FindGameObjectByActor(const vx_actor* actor) const;
    // The object or coordinate in play with that serial, or null: one taken
    // out of play or freed since is not found, nor is another at its
    // address.
    QVGameObject* FindGameObjectBySerial(std::uint64_t serial) const;
    // An object within its grab radius at the last update.
    static bool InPickupRange(const QVGameObject* object);
    static bool CanYouPickMeUp(const QVGameObject* object);
    static void SetPickMeUpState(QVGameObject* object, bool flag);
    static enOBJECT_Procedure GetProcedureType(const QVGameObject* object);
    // An object that may be picked up leaves the level (the backpack keeps
    // it by name); any other stays. True when it was taken.
    bool PickUp(QVGameObject* object);

    // How many objects left play and wait to be freed.
    int LeavingCount() const { return static_cast<int>(leaving.size()); }
    // Frees the objects taken out of play: the level's world does at the
    // end of each pass (WorldLevel.h). Whatever held their actors let go
    // as they left the tree (QVActorHold).
    void FreeLeaving();

    int GameObjectCount() const { return static_cast<int>(objects.size()); }
    QVGameObject* GameObjectAt(int index) const { return objects.at(static_cast<std::size_t>(index)).get(); }
    int MasterCount() const { return static_cast<int>(masters.size()); }
    QVGameObject* MasterAt(int index) const { return masters.at(static_cast<std::size_t>(index)).get(); }
    int CurrentLevel() const { return currentLevel; }

    static void SetTestServices(const QVGameObjsTestServices* services);
    static const QVGameObjsTestServices& TestServices();

private:
    void ReplaceObjects(ObjectList read);
    void Retire(std::unique_ptr<QVGameObject> object);
    bool LoadMaster(QVGameObject* master);
    std::unique_ptr<QVGameObject> CopyOf(const QVGameObject* master);
    void UpdateObjects();

    std::vector<std::unique_ptr<QVGameObject>> objects;
    std::vector<std::unique_ptr<QVGameObject>> masters;
    // Objects taken out of play (picked up, destroyed by a script, a new or
    // loaded game), unlinked and hidden, until the level's world frees them
    // at the end of the pass (FreeLeaving): the code that took one out may
    // still read it until then.
    std::vector<std::unique_ptr<QVGameObject>> leaving;
    int currentLevel = 0;
    unsigned lastUpdate = 0;
    bool scheduled = false;
};

// The game's objects. Lifetime: the game (a new game clears them; they
// outlive a level change).
extern QVGameObjs GameObjs;

// The inventory picture file name of the master of that name, or null.
const char* InventoryFileNameFromGameObjectName(const char* name);
