// The animation dispatcher: the one owner of a level's animated machinery,
// the devices of its DEVICE records, the flip-books of its ANIMMESH records
// and the level's creature manager, which reads the BEAST and PATH records.
// Its tick is a task of the collision phase of its own, just before the
// collision engine's pass, so that the machinery steps once a frame before
// anything is moved (the engine below knows nothing of it); the script
// commands find devices and flip-books by name in it; and the state
// of every device is written as a text that brings a level back as the
// player left it.
//
// The map file is read twice: the first pass counts the words that begin
// with "DEVICE" (letter case aside), so that the device array is made once
// at its size; the second acts on each word:
//   DEVICE...   a device record (QV3DAnimDevice.h)
//   ANIMMESH... "ANIMMESH <mesh name> <model file>": a flip-book (Vta.h)
//   BEAST...    one BEAST record, read by the creature manager
//   PATH        the PATH records (the whole word), read by the manager
// Words longer than 127 characters keep their first 127.
//
// The state text holds six fields per device, in load order, each and each
// device separated by one blank: the current action's name (a quoted word,
// "<NULL>" for none), its loop type, stopped (1/0), its first node hidden
// (1/0), its direction and its current frame.
//
// Load and Clear write their call to the call journal (QVCallJournal.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CreatureManager;
class QV3DAnimDevice;
class QvLevelMap;
class Vta;

// The creature manager lives above the world; the creatures install these
// (game/shell/Wiring.cpp). The dispatcher only holds the manager it is
// given. A null member means there is no manager: none is made and the
// BEAST and PATH records are skipped.
struct QV3DAnimDispatchServices {
    // A new, empty manager for the level; and its deletion.
    CreatureManager* (*createCreatureManager)() = nullptr;
    void (*deleteCreatureManager)(CreatureManager* manager) = nullptr;
    // Read one BEAST record, or the PATH records, from the open map file,
    // which stands at the record's first word.
    void (*loadBeasts)(CreatureManager* manager, std::FILE* file) = nullptr;
    void (*loadPaths)(CreatureManager* manager, std::FILE* file) = nullptr;
    // The manager's list of the animation files the level has loaded:
    // true the first time a file is named, when the file's nodes are to
    // be prepared.
    bool (*noteLoadedFile)(CreatureManager* manager, const char* path) = nullptr;
};

// What the dispatcher traces; tests put their recorder here. Null traces
// to the debugger output. (Tests read its status lines through the status
// line's recorder.)
struct QV3DAnimDispatchTestServices {
    void (*trace)(const char* text) = nullptr;
};

class QV3DAnimDispatch {
public:
    // The most flip-books a level holds; further ANIMMESH records are
    // warned about and skipped.
    static constexpr int MaxAnimMeshes = 256;
    // The longest name and file name read from an ANIMMESH record.
    static constexpr int MaxWord = 127;

    QV3DAnimDispatch() = default;
    virtual ~QV3DAnimDispatch();
    QV3DAnimDispatch(const QV3DAnimDispatch&) = delete;
    QV3DAnimDispatch& operator=(const QV3DAnimDispatch&) = delete;

    // Reads the level's records from its open map file (none without a
    // map or a file): a new creature manager, the devices, the flip-books.
    void Load(QvLevelMap* map);
    void Load(std::FILE* file);
    // Deletes every device, flip-book and the creature manager.
    void Clear();
    // Once a frame, just before the collision pass: each device's tick,
    // then each flip-book's step, in load order.
    void Tick();
    // The tick as a task (data: the dispatcher) in the collision phase of
    // the title's scheduler, tagged with the dispatcher: inserted just
    // before the collision engine is made, whose constructor inserts its
    // pass after it, and removed once the engine has gone. Nothing without a
    // scheduler or a collision phase.
    void InsertTickTask();
    void RemoveTickTask();
    static void TickTask(void* dispatch);

    // The first of that exact name, else null.
    QV3DAnimDevice* FindDevice(const char* name) const;
    Vta* FindAnimMesh(const char* name) const;

    // The state text of every device (see above). An action name that the
    // save could not carry (an apostrophe or a double quote in it) is
    // written as "<NULL>", with a trace.
    std::string SaveState() const;
    // Reads a state text back into the devices in order: each device's
    // action is set with its loop type, stopped or started, its first
    // node's hidden state restored (1 hides the action, 0 keeps it as
    // loaded), and its loop type, direction and frame put back as saved
    // (the frame back or forth). Reading stops at the first device whose
    // fields do not read or hold a value the game never writes (see
    // IsStateText); the devices not reached keep their state, and so does
    // a device saved without an action name.
    void RestoreState(const char* text);
    // True when the text is a state text as SaveState writes it: whole
    // devices of six fields, each a loop type (0 to 6, never the STOP,
    // PAUSE and RESUME commands), stopped and hidden 0 or 1, a direction
    // of 1 or -1 and a frame of 0 or more. A save holding another text is
    // damaged.
    static bool IsStateText(const char* text);

    int DeviceCount() const { return deviceCount; }
    QV3DAnimDevice* DeviceAt(int index) const { return devices[static_cast<std::size_t>(index)]; }
    int AnimMeshCount() const { return animMeshCount; }
    Vta* AnimMeshAt(int index) const { return animMeshes[static_cast<std::size_t>(index)]; }
    ::CreatureManager* CreatureManager() const { return creatureManager; }
    // Whether a creature's animation file is loaded for the first time in
    // this level (the level's creature manager notes it); true while the
    // level has no manager, so that a file's nodes are always prepared.
    bool NoteLoadedFile(const char* path) const;

    // The tables (a copy of the given one; null: every member null).
    static void SetServices(const QV3DAnimDispatchServices* services);
    static const QV3DAnimDispatchServices& Services();
    static void SetTestServices(const QV3DAnimDispatchTestServices* services);

private:
    // Clear without its journal line (the next load, the destructor).
    void Release();

    std::vector<QV3DAnimDevice*> devices;
    std::int32_t deviceCount = 0;
    std::vector<Vta*> animMeshes;
    std::int32_t animMeshCount = 0;
    ::CreatureManager* creatureManager = nullptr;
};

// The game's one dispatcher, holding the level's moving parts. Lifetime:
// the level (a part of the level's record, WorldLevel.h).
extern QV3DAnimDispatch levelAnimDispatch;
