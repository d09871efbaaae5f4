// The game objects: the master objects of the start-up map (what the
// player can carry) and the objects and named coordinates placed in the
// levels, with their lines in the save game. The game keeps them in the
// global GameObjs.
//
// This is the stand-in that serves until the world is built: it reads no
// OBJECT records and loads no media. Masters come from AddMasterObj and
// placed objects from AddGameObject; Init, ClosingLevel, LoadingLevel,
// Destroy and the save-game calls are written to the call journal
// (KrCallJournal.h). The save-game lines are the world's own: for each
// object "O " then type, level, X, Y, Z, name and cell name separated by
// single blanks (name and cell name as words, a missing one "<NULL>") and
// a blank; after the last object "X".
#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

// What the player does with a carried object.
enum enOBJECT_Procedure {
    enOBJ_PROCEDURE_USE = 0,
    enOBJ_PROCEDURE_APPLY = 1,
    enOBJ_PROCEDURE_DROP = 2,
    enOBJ_PROCEDURE_NONE = 3,
};

enum enOBJECT_Type { enOBJ_COORD = 0, enOBJ_OBJECT = 1, enOBJ_BOTH = 2 };

struct QVGameObject {
    QVGameObject() = default;
    ~QVGameObject();
    QVGameObject(const QVGameObject&) = delete;
    QVGameObject& operator=(const QVGameObject&) = delete;

    float X = 0.0f, Y = 0.0f, Z = 0.0f;
    char* CellName = nullptr;           // owned; null: no cell
    char* Name = nullptr;               // owned
    char* InventoryFilename = nullptr;  // owned; null: no picture
    int level = 0;                      // 0 for masters
    enOBJECT_Type type = enOBJ_OBJECT;
    enOBJECT_Procedure procedure = enOBJ_PROCEDURE_NONE;
};

class QVGameObjs {
public:
    QVGameObjs() = default;
    virtual ~QVGameObjs() = default;
    QVGameObjs(const QVGameObjs&) = delete;
    QVGameObjs& operator=(const QVGameObjs&) = delete;

    // Loads the master objects and schedules their update.
    void Init();
    // Frees the level's coordinates and hides the objects.
    void ClosingLevel();
    // Records the current level.
    void LoadingLevel();
    // Unschedules the update and frees every object and master.
    void Destroy();
    // A new game: frees every placed object; the masters stay.
    void ClearGameObjects();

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
    // does and makes them the game's.
    using ObjectList = std::vector<std::unique_ptr<QVGameObject>>;
    static bool ReadObjects(std::istream& in, ObjectList* objects);
    void TakeObjects(ObjectList read);

    // The master of that name (exactly), or null.
    QVGameObject* FindMasterObj(const char* name) const;

    // Stand-in seams: a master of the start-up map, an object placed in a
    // level (cell may be null). Both return the new record.
    QVGameObject* AddMasterObj(const char* name, const char* inventoryFilename, enOBJECT_Procedure procedure);
    QVGameObject* AddGameObject(enOBJECT_Type type, int level, float x, float y, float z, const char* name,
                                const char* cell);
    int GameObjectCount() const { return static_cast<int>(objects.size()); }
    QVGameObject* GameObjectAt(int index) const { return objects.at(static_cast<std::size_t>(index)).get(); }

private:
    void ReplaceObjects(ObjectList read);

    std::vector<std::unique_ptr<QVGameObject>> objects;
    std::vector<std::unique_ptr<QVGameObject>> masters;
};

// The game's objects.
extern QVGameObjs GameObjs;

// The inventory picture file name of the master of that name, or null.
const char* InventoryFileNameFromGameObjectName(const char* name);
