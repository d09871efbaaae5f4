// The script engine. Level logic lives in GEM scripts; the game raises events
// and the engine runs the traps that the scripts set for them.
//
// GEM is the engine object, and the game's only way in: one instance exists,
// the global GameEngine. It holds the traps of two scopes (the current
// level's, and the global traps of "StartUp.GEM"), the variables of the same
// two scopes, the transfer bindings that tie script names to values of the
// game, and the range polls. Game code raises events through its entry
// points; each finds its trap in the level's scope, then in the global one,
// and runs it on the trap's parse tree.
//
// Each pass the engine's update (GemUpdate.h) counts down the scheduled
// entries, raises the five-second event and watches the range polls; the
// level loader and the save game's script state are in GemLevelLoad.h.
//
// The grammar's rule classes are defined in GemGrammar.h, GemCommands.h and
// GemScriptFile.h.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string>

#include "game/base/LList.h"
#include "game/base/PDictionary.h"

class KrVector3;
class QVImageTicket;
class QVParticleSystem;
class QvText;
class Rorivire;

class GEM {
public:
    // A scannerless, backtracking, recursive-descent parser: every rule is a
    // class whose Parse takes the address of the text cursor, and the nodes
    // it builds are the tree that scripts run from.
    class Grammar {
    public:
        class Letters;
        class Characters;
        class Digits;
        class Op;
        class Test;
        class Number;
        class String;
        class Condition;
        class Statement;
        class Statement_Block;
        class Statement_List;
        class Flow_Control;
        class Conditional;
        class Encasing;
        class Switch;
        class Switch_List;
        class For_Loop;
        class While_Loop;
        class PassDown;
        class Begin_Block;
        class End_Block;
        class WS;
        class Command;
        class Loop_Type;  // the loop keyword of a command (GemCommands.h)
        class Message;    // a trap's event message (GemScriptFile.h)

        // True when the text at the cursor starts with keyword, byte for
        // byte; the cursor then moves past it. What follows the keyword is
        // not looked at.
        static bool ParseOut(const char* keyword, const char** cursor);

        // Where a parse got furthest before it failed, and what it wanted
        // there: the keyword or kind of word tried last at that place ("END"
        // when a block's end was among them, since a block left open is
        // the likeliest fault). A reader clears it before each trap and
        // reads it when the trap does not parse; null place when nothing
        // failed.
        struct Furthest {
            const char* at = nullptr;
            const char* expected = nullptr;
            bool endExpected = false;
        };
        static void ClearFurthest();
        static const Furthest& FurthestFailure();
        // Notes that the text at `at` is not `expected`.
        static void NoteExpected(const char* at, const char* expected);
    };

    enum Scope { Local = 0, Global = 1 };
    enum ExecutionSummary { Complete = 0, PassDown = 1, Error = 2, NewLevelLoaded = 3 };

    class Variable;
    class TransferInfo;
    class RangePollEntry;
    class MiniSMPT;
    class SavedState;  // GemLevelLoad.h

    // The settings the next script text is shown with, and the texts on
    // screen, newest first.
    struct TextDataSTRUCT {
        struct IdentifiableText {
            IdentifiableText(char identifier, QvText* text) : Identifier(identifier), Text(text) {}
            ~IdentifiableText();
            IdentifiableText(const IdentifiableText&) = delete;
            IdentifiableText& operator=(const IdentifiableText&) = delete;

            char Identifier;
            QvText* Text;  // owned
        };

        float NextX = 0.1f;
        float NextY = 0.1f;
        // Where TEXTPOS last started the texts: a line that would leave the
        // screen below goes back up here (or to the screen's top).
        float TopY = 0.1f;
        float NextDur = 3.0f;  // seconds
        int NextR = 255;
        int NextG = 255;
        int NextB = 255;
        // The identifier of the next line, 1 to 255 over and over, never
        // the quote, the line feed or the carriage return: a line's removal
        // is saved as the scheduled text "WILDDESTTEXT" and this character
        // in quotes, a word every reader of the save takes back whole.
        char NextChar = 1;
        LList<IdentifiableText*> Text;
    };
    using VariableDictionary = PDictionary<Grammar::Letters, Variable>;
    // A scope's traps: each message with the statements to run for it.
    using TrapDictionary = PDictionary<Grammar::Message, Grammar::Statement_Block>;

    // A float truncated toward zero to an int, saturating: NaN gives 0, and
    // values beyond the int range (infinities included) give its ends. Every
    // script number that is used as an integer goes through this.
    static int TruncateToInt(float value);
    // Whether every number a command makes a place, a force, a speed or a
    // size of is finite. One that is not (x/0 or 0/0 in the script) never
    // becomes one: false, and a trace warning names the command and its
    // numbers, which is then refused.
    static bool Finite(const char* command, std::initializer_list<float> numbers);

    GEM();
    ~GEM();
    GEM(const GEM&) = delete;
    GEM& operator=(const GEM&) = delete;

    // What the engine asks of the rest of the game. Each level above the
    // script engine offers its own members when the game's scene starts
    // (OfferScriptServices in game/shell/Wiring.cpp): the widgets, then
    // the world, the creatures and the shell, under one heading each here
    // in that order. A null member is skipped (or has the default its
    // comment gives).
    struct GameServices {
        // ---- The widgets (game/ui/UiScriptServices.cpp) ----
        // The backpack: removes one unit of the item of that name; whether
        // it holds an item of that name; its inventory menu mark-up; the
        // item an option letter names ('z': "<none>", null answers as an
        // empty backpack does).
        void (*removeInventory)(const char* name) = nullptr;
        bool (*hasInventoryItem)(const char* name) = nullptr;
        std::string (*inventoryMenu)() = nullptr;
        std::string (*itemNameForOption)(char letter) = nullptr;
        // Opens a panel over the screen fractions whose choices go to the
        // script engine: a chat panel's as RORIVIRESELECTED entries, an
        // object-selection panel's to ObjectSelected. Null: no panel.
        enum PanelKind { ChatPanel = 0, ObjectSelectionPanel = 1 };
        Rorivire* (*panelCreate)(float left, float top, float right, float bottom, PanelKind kind) = nullptr;
        // The chat and object-selection panels: runs a panel's update, true
        // when it is finished; deletes a panel.
        bool (*panelUpdate)(Rorivire* panel) = nullptr;
        void (*panelDelete)(Rorivire* panel) = nullptr;
        // Hands a text to the open chat panel.
        void (*panelAddText)(Rorivire* panel, const char* text) = nullptr;
        // Deletes every item of the panel's page.
        void (*panelClearItems)(Rorivire* panel) = nullptr;
        // Makes the scene object of that name selectable: it glows when
        // looked at and can be clicked. The reader calls it for the name of
        // each MOUSECLICK trap and the scene object of each MOUSEAPPLY trap
        // as soon as the message is read.
        void (*registerSelectable)(const char* name) = nullptr;
        // An overlay picture of the file type (0 bmp, 1 gif, 2 iff, 3 tga,
        // 4 the engine's pixelmap) at the pixel position; its ticket, which
        // the engine hands back to take it off the screen. Null: no ticket.
        QVImageTicket* (*createPicture)(int type, const char* path, int x, int y) = nullptr;
        void (*deletePicture)(QVImageTicket* ticket) = nullptr;
        // The band of the screen, as fractions of its height, that script
        // texts may use: below the panels shown at the screen's top edge
        // and above those at its bottom edge. Null: the whole screen.
        void (*textBand)(float* top, float* bottom) = nullptr;
        // The level's named sounds; command 1 plays once, 2 loops.
        void (*playSoundAtPos)(const char* name, float x, float y, float z, int command) = nullptr;
        void (*play2DSound)(const char* name, int command) = nullptr;
        void (*pauseSound)(const char* name) = nullptr;
        void (*resumeSound)(const char* name) = nullptr;
        void (*stopSound)(const char* name) = nullptr;
        // CD music to the stage's window; errors are ignored.
        void (*cdMusicPlay)(unsigned char track, bool repeat) = nullptr;
        void (*cdMusicPause)() = nullptr;
        void (*cdMusicResume)() = nullptr;
        void (*cdMusicStop)() = nullptr;

        // ---- The world (game/world/WorldScriptServices.cpp) ----
        // A new game: frees all game objects and empties the backpack.
        void (*resetGameObjects)() = nullptr;
        // Adds one unit of the master object of that name to the backpack
        // (none: nothing; a full backpack refuses it).
        void (*addInventory)(const char* name) = nullptr;
        // The range polls: the level's game object at index (name and
        // position), false past the last. They measure from the player's
        // place (PlayerPlace.h).
        bool (*gameObjectAt)(int index, const char** name, KrVector3* position) = nullptr;
        // The level's game object at index, of any type: its name and its
        // distance to the player at its last update; false past the last.
        bool (*gameObjectDistance)(int index, const char** name, float* distance) = nullptr;
        // The visible game object of that name (of the object type or both):
        // sets its pick-up flag; hands it to the pick-up, which takes it out
        // of the world when it may be picked up. A name none has: nothing.
        void (*allowPickup)(const char* name, bool flag) = nullptr;
        void (*destroyObject)(const char* name) = nullptr;
        // Places a copy of the master object of that name; makes a named
        // coordinate in a cell.
        void (*createObject)(const char* name, float x, float y, float z) = nullptr;
        void (*createCoordinate)(const char* name, float x, float y, float z, const char* cellName) = nullptr;
        // The position of the named coordinate (a game object of the
        // coordinate type, or of both types), false when none has the name.
        bool (*coordinatePosition)(const char* name, KrVector3* position) = nullptr;
        // The cell named by the coordinate of that name, null when it has
        // none or does not exist; owned by the coordinate.
        const char* (*coordinateCell)(const char* name) = nullptr;
        // Makes the cell of that name the portal renderer's current cell.
        void (*setCurrentCell)(const char* cell) = nullptr;
        // The level's currents: adds a source (the direction need not be
        // of unit length); sets the strength (0), the length (1) or the
        // size (2) of the newest source of that name; removes the newest
        // source of that name. A name no source has changes nothing.
        void (*addFlowSource)(const char* name, const KrVector3& position, const KrVector3& direction, float strength,
                              float size, float length) = nullptr;
        void (*changeFlowSource)(const char* name, int which, float value) = nullptr;
        void (*removeFlowSource)(const char* name) = nullptr;
        // Whether the level has a device of that name (exact match).
        bool (*deviceExists)(const char* device) = nullptr;
        // The device's named action takes the action code (0 to 9; 0 only
        // makes it the device's current action). A device or action that
        // does not exist: nothing.
        void (*setDeviceActionState)(const char* device, const char* action, int code) = nullptr;
        // Steps the named action forward to the frame; a frame at or before
        // the current one changes nothing.
        void (*jumpDeviceToFrame)(const char* device, const char* action, int frame) = nullptr;
        // The named action stops when it reaches the frame.
        void (*setDevicePauseFrame)(const char* device, const char* action, int frame) = nullptr;
        // -1 when the device has no such action, 0 waiting or stopped, 1
        // running.
        int (*isDeviceActionPlaying)(const char* device, const char* action) = nullptr;
        // Hides (not drawn, not colliding) or reveals the action's nodes.
        void (*showDeviceAction)(const char* device, const char* action, bool shown) = nullptr;
        // The level's flip-books by name (exact match): whether one exists;
        // its action code; its direction (0 forward, 1 backward); hidden or
        // shown; a jump to a frame, clamped into its frames and shown.
        bool (*animMeshExists)(const char* mesh) = nullptr;
        void (*setAnimMeshAction)(const char* mesh, int code) = nullptr;
        void (*setAnimMeshDirection)(const char* mesh, int direction) = nullptr;
        void (*showAnimMesh)(const char* mesh, bool shown) = nullptr;
        void (*jumpAnimMeshToFrame)(const char* mesh, int frame) = nullptr;
        // The particle systems: a new system with the id (null when there
        // is no particle list); its effect file read in; its emitter
        // attached to the actor of that name; moved to a position; the
        // first system of the id told to stop.
        QVParticleSystem* (*createParticleSystem)(int id) = nullptr;
        void (*loadParticleSystem)(QVParticleSystem* system, const char* file) = nullptr;
        void (*attachParticleSystem)(QVParticleSystem* system, const char* geometry) = nullptr;
        void (*moveParticleSystem)(QVParticleSystem* system, const KrVector3& position) = nullptr;
        void (*destroyParticleSystem)(int id) = nullptr;
        // The pulses, the lens flares and the level's textures: a fog pulse
        // of the thirteen numbers (start colour, peak colour, fog minimum at
        // the start and the peak, fog maximum at the start and the peak,
        // peak frame, end frame, period); a texture pulse; a flare switched
        // on or off; a material's colour map replaced by a texture. The
        // pulses are freed at once when the level has no list for them.
        void (*makeFogPulse)(const int numbers[13]) = nullptr;
        void (*makeTexturePulse)(const char* material, int start, int end, int period) = nullptr;
        void (*turnFlareOnOff)(const char* geometry, bool on) = nullptr;
        void (*changeTexture)(const char* material, const char* texture) = nullptr;

        // ---- The creatures and the player (game/creatures/CreatureScriptServices.cpp) ----
        // Empties the creature store (a new game), so that a level of an
        // earlier game does not give its creatures to the new one.
        void (*clearCreatureStore)() = nullptr;
        // Stores the current level's devices, then its creatures.
        void (*storeLevelState)() = nullptr;
        // Restores the current level's devices, then its creatures, when
        // the stores hold them.
        void (*restoreLevelState)() = nullptr;
        // The save game: stores the current level, then writes the device
        // store and the creature store; null writes both empty. Reading
        // takes both stores from the stream into memory of its own, the
        // game's stores untouched, and returns what puts them in place
        // (both stores replaced, then the current level restored); an empty
        // function, with the stream failed, when a store is cut or damaged.
        // Null reads and drops them.
        using PutLevelStores = std::function<void()>;
        void (*writeLevelStores)(std::ostream& out) = nullptr;
        PutLevelStores (*readLevelStores)(std::istream& in) = nullptr;
        // The BEAST command: a creature of the kind (chosen by the start of
        // its name) named identifier at (x, y, z), with its animation,
        // model, path name and mode texts. Null: no creature is made.
        void (*spawnCreature)(const char* kind, const char* identifier, float x, float y, float z,
                              const char* animation, const char* model, const char* pathName,
                              const char* mode) = nullptr;
        // The creature manager's commands: a data item of the kind's
        // creatures of that name (a name beginning with "*": all of them);
        // mode 1 pauses and 3 resumes them; a path by name ("NULL" clears
        // it). Nothing when the level has no creature manager.
        void (*setBeastData)(const char* kind, const char* name, const char* item, float value) = nullptr;
        void (*setBeastDisabled)(const char* kind, const char* name, int mode) = nullptr;
        void (*setBeastPath)(const char* kind, const char* name, const char* path) = nullptr;
        // A new game, after "StartUp.GEM" and the shell's variables: the
        // player's bound variables (HEALTH, SOCIAL, Money).
        void (*initPlayerVariables)() = nullptr;
        // The player: placed at a position, keeping its facing; turned to
        // the rotation (x, y, z, w, as given), keeping its position; its
        // gravity strength.
        void (*placePlayer)(const KrVector3& position) = nullptr;
        void (*setPlayerOrientation)(float x, float y, float z, float w) = nullptr;
        void (*setPlayerGravity)(float strength) = nullptr;
        // Suspends the player (it stops and its tasks leave the scheduler)
        // and wakes it again.
        void (*hibernatePlayer)() = nullptr;
        void (*wakePlayer)() = nullptr;

        // ---- The shell (game/shell/ShellScriptServices.cpp) ----
        // Makes level the scene manager's current level and starts it: the
        // old level is torn down and the new one loaded.
        void (*startGameLevel)(int level) = nullptr;
        // A new game, after "StartUp.GEM": the shell's global variables
        // (SCREENTYPE, SCREENHEIGHT, SCREENWIDTH) and its LOADING event.
        void (*initShellVariables)() = nullptr;
        // The display released while a video plays (the sounds and the
        // game stopped, the engine's pixelmaps and the host's buffers let
        // go), and taken back after it.
        void (*releaseDisplay)() = nullptr;
        void (*takeBackDisplay)() = nullptr;
    };
    // Copies the services (null clears them all).
    static void SetGameServices(const GameServices* services);
    static const GameServices& Services();

    // Full reset: no transfer binding, range poll, variable, trap,
    // scheduled entry, script text or panel remains.
    void Destroy();

    // The per-pass task (GemUpdate.cpp); its data is the engine. In order:
    // finished panels are deleted, scheduled entries are counted down and
    // those due raise SCHEDULED, FIVESECOND is raised once in each calendar
    // second divisible by 5, range polls raise ENTERRANGE and EXITRANGE
    // when the player crosses their distance of an object, and the script
    // texts the status line has come to cover move off its rows.
    static void Update(void* engine);
    // Script time is counted in passes of the update, 15 a second.
    static constexpr int TicksPerSecond = 15;
    // Appends a scheduled entry that raises SCHEDULED with the text after
    // seconds x 15 passes (0 or less: on the next pass).
    void SlipSchedule(const char* text, int seconds);
    // Shows text on screen as the SAY command does.
    void SlipSay(const char* text);
    // The road back from the object-selection panel: the local OBJECTPICKED
    // becomes the name of the backpack item of that option letter, the
    // OBJECTPICKED event is raised and the panel closes.
    void ObjectSelected(char letter);

    // Level loading and the save game (GemLevelLoad.cpp). Every level starts
    // here. A new game (load type 1, and any type but 2) resets the engine,
    // the game objects and the backpack and reads "StartUp.GEM" again into
    // the global scope; a level change from a script (load type 2) stores
    // the level it leaves (not one whose LOADING made it, which is half
    // built) and keeps the global state. Then the level is
    // started, its script file goes into the local scope and LOADING is
    // raised. A level outside the level table is refused (traced), and so
    // is a load that LOADING traps started inside MaxNestedLevelLoads others
    // (levels whose LOADING traps load one another). True when the level
    // was started.
    enum { LoadNew = 1, LoadContinue = 2 };
    static constexpr int MaxNestedLevelLoads = 8;
    bool Load_Level_By_Number(int level, int loadType);
    // The engine's part of the save game: the level's name, the local and
    // global variables, the scheduled entries and the per-level stores.
    // Reading takes the whole piece in before it changes anything: a cut or
    // damaged piece fails the stream and leaves the engine and the game as
    // they were.
    std::ostream& SerializeTo(std::ostream& out);
    std::istream& SerializeFrom(std::istream& in);
    // False while the game stands where a save could not give it back: a
    // trap is running or a level is loading (the save would hold the half
    // the trap or the load has done, and a load cannot run the other half).
    // The player's F6 never comes then: it is read between the passes'
    // traps. Everything else a save holds: an entry that a trap of this
    // pass scheduled for the next is saved past due and runs at the first
    // pass after the load, and the script pictures come back with it.
    bool CanBeSaved() const;
    // The script pictures' piece of the save game, the file's last (see
    // SaveGame.h): "O", the pixel x and y and the file name quoted, for
    // each picture from the oldest, then "X". Reading takes it into state
    // (false, with the stream failed, when it is cut or damaged) and marks
    // the save as one that holds its pictures.
    void SerializePicturesTo(std::ostream& out) const;
    static bool ReadSavedPictures(std::istream& in, SavedState* state);
    // SerializeFrom in its two steps, for a save whose later pieces must
    // read whole too before any of it is put in place. ReadSavedState reads
    // the piece into state and touches nothing (false, with the stream
    // failed, when it is cut or damaged); PutSavedState then does with it
    // what SerializeFrom does: the saved level started as a new game, the
    // variables, entries and stores put back. It empties state.
    static bool ReadSavedState(std::istream& in, SavedState* state);
    void PutSavedState(SavedState& state);

    // Reads a script file into the scope's traps, replacing those it had;
    // false when the file could not be read whole (traps read up to the
    // problem stay) or for another scope.
    bool AddEntriesFromFile(Scope scope, const char* fileName);

    // Events. Each raises its message and returns when the trap, if any, has
    // run. Names are cut to their leading name ("door-2" raises "door").
    void Collide(const char* name);
    void Drop(const char* name);
    ExecutionSummary Enter_Range(const char* name, float range);
    ExecutionSummary Exit_Range(const char* name, float range);
    void Five_Second();
    void Loading();
    void Mouse_Apply(const char* inventoryObject, const char* environmentObject);
    // Sets the local variable PROXIMITY first.
    void Mouse_Click(const char* name, float proximity);
    void Object_Picked();
    void Other(const char* word, float number);
    void Pickup(const char* name);
    // The text is the quoted string of the message.
    void Scheduled(const char* text);
    void Use(const char* name);

    // Variables (GemVariables.cpp).

    // The local variable of that name, else the global one, else null; it
    // stays owned by its scope.
    Variable* GetVariable(const Grammar::Letters& name) const;
    // Adds or replaces a variable; name and text are copied. A scope other
    // than Local or Global does nothing.
    void SetVariable(Scope scope, const Grammar::Letters& name, float value);
    void SetVariable(Scope scope, const Grammar::Letters& name, const Grammar::Characters& text);
    // The same by plain texts, for the game's own variables.
    void SetVariable(Scope scope, const char* name, float value);
    void SetVariable(Scope scope, const char* name, const char* text);
    void ClearVariables(Scope scope);
    // Removes the name from both scopes.
    void ClearVariable(const Grammar::Letters& name);

    // Script files (GemScriptFile.cpp).

    // One trap, "WHEN", a message and a statement block, into two new nodes
    // that the caller owns. On failure the cursor stays and both are null.
    static bool ParseTrapDataInto(const char** cursor, Grammar::Message** message, Grammar::Statement_Block** block);
    // Reads a script file and the files it includes into the trap
    // dictionary, and adds a range poll for every ENTERRANGE and EXITRANGE
    // trap; their distances are evaluated once, here, against the engine's
    // variables. True when the whole text was read without error; traps
    // read before an error stay. Every problem is reported as a warning.
    static bool ParseStream(const char* fileName, TrapDictionary* traps, LList<RangePollEntry*>* rangePolls,
                            const GEM& engine);
    // The whole file as a new NUL-terminated text (free with delete[]), read
    // in text mode so that lines end in LF; null when it cannot be read.
    static char* ReadFileIntoChar(const char* fileName);

    // Binds a script name (cut to its leading name) to a value of the game;
    // the newest binding comes first.
    void TransferAdd(const char* name, float* value);
    void TransferAdd(const char* name, float (*getter)(), void (*setter)(float));
    // Removes every binding of exactly that name.
    void TransferRemove(const char* name);
    void TransferClearAll();

protected:
    // Made around every trap run: the bound game values are copied into
    // global variables before, and the variables back into the game after.
    void TransferVariablesToGEM();
    void TransferVariablesFromGEM();

    // The interpreter (GemInterpreter.cpp). It runs a trap's statement
    // block on its parse tree; the first result other than Complete ends
    // every enclosing block.
    ExecutionSummary Execute(const Grammar::Statement_Block* block);
    ExecutionSummary ExecuteStatement(const Grammar::Statement* statement);
    // A number against the variables: an undefined variable or one holding
    // a text reads 0.
    float CollapseNumber(const Grammar::Number* number) const;
    // The text of a quoted string or of a text variable, else null; owned by
    // the parse tree or the variable.
    Grammar::Characters* CollapseString(const Grammar::String* string) const;
    bool CollapseCondition(const Grammar::Condition* condition) const;

    // The command operations, one for each command of the script language,
    // called with the command node's arguments in order.
    ExecutionSummary Define(Grammar::Letters* name, Grammar::Letters* other);
    ExecutionSummary Define(Grammar::Letters* name, Grammar::Number* value);
    ExecutionSummary Define(Grammar::Letters* name, Grammar::String* value);
    ExecutionSummary Temporary_Define(Grammar::Letters* name, Grammar::Letters* other);
    ExecutionSummary Temporary_Define(Grammar::Letters* name, Grammar::Number* value);
    ExecutionSummary Temporary_Define(Grammar::Letters* name, Grammar::String* value);
    ExecutionSummary Add_Inventory(Grammar::Letters* ObjectName);
    ExecutionSummary Allow_Pickup(Grammar::Letters* ObjectName, Grammar::Number* BoolNum);
    ExecutionSummary Beast(Grammar::Letters* BeastKind, Grammar::Letters* BeastName, Grammar::Number* XPos,
                           Grammar::Number* YPos, Grammar::Number* ZPos, Grammar::String* AnimFile,
                           Grammar::String* ModelFile, Grammar::String* PathName, Grammar::String* Style);
    ExecutionSummary CD_Music(Grammar::Loop_Type* LoopType, Grammar::Number* TrackNum);
    ExecutionSummary Change_Flow_Field(Grammar::Letters* FlowFieldName, Grammar::Letters* Variable,
                                       Grammar::Number* Amount);
    ExecutionSummary Change_Texture(Grammar::String* MaterialName, Grammar::String* TextureName);
    ExecutionSummary Chat_On(Grammar::Number* X1, Grammar::Number* Y1, Grammar::Number* X2, Grammar::Number* Y2);
    ExecutionSummary Chat_Off();
    ExecutionSummary Check_Inventory(Grammar::Letters* ObjectName);
    ExecutionSummary Clear_Chat();
    ExecutionSummary Create_Coordinate(Grammar::Letters* CoordName, Grammar::Number* LocationX,
                                       Grammar::Number* LocationY, Grammar::Number* LocationZ,
                                       Grammar::Letters* CellName);
    ExecutionSummary Create_Flow_Field(Grammar::Letters* FlowFieldName, Grammar::Letters* Position,
                                       Grammar::Letters* Direction, Grammar::Number* Strength, Grammar::Number* Size,
                                       Grammar::Number* Length);
    ExecutionSummary Create_Object(Grammar::Letters* ObjectName, Grammar::Number* LocationX, Grammar::Number* LocationY,
                                   Grammar::Number* LocationZ);
    ExecutionSummary Create_Particle_System(Grammar::Letters* FileName, Grammar::Letters* Coord, Grammar::Number* ID,
                                            Grammar::String* GeometryName);
    ExecutionSummary Destroy_Flow_Field(Grammar::Letters* FlowFieldName);
    ExecutionSummary Destroy_Object(Grammar::Letters* ObjectName);
    ExecutionSummary Destroy_Particle_System(Grammar::Number* ID);
    ExecutionSummary Get_Key_Stroke(bool only_wait);
    ExecutionSummary Get_Proximity_To(Grammar::Letters* ObjectName);
    ExecutionSummary Gravity_Level(Grammar::Number* Strength);
    ExecutionSummary Is_Anim_Playing(Grammar::Letters* DeviceName, Grammar::Letters* ActionName);
    ExecutionSummary Jump_To_Coordinate(Grammar::Letters* CoordName);
    ExecutionSummary Jump_To_Frame(Grammar::Letters* Device, Grammar::Letters* Action, Grammar::Number* Frame_Num);
    ExecutionSummary Load_Level(Grammar::Letters* LevelFileName);
    ExecutionSummary Make_Texture_Pulse(Grammar::String* materialName, Grammar::Number* startFrame,
                                        Grammar::Number* endFrame, Grammar::Number* howOften);
    ExecutionSummary Make_Fog_Pulse(Grammar::Number* R1, Grammar::Number* G1, Grammar::Number* B1, Grammar::Number* R2,
                                    Grammar::Number* G2, Grammar::Number* B2, Grammar::Number* Min1,
                                    Grammar::Number* Max1, Grammar::Number* Min2, Grammar::Number* Max2,
                                    Grammar::Number* Peak, Grammar::Number* End, Grammar::Number* How_Often);
    ExecutionSummary Open_Web(Grammar::String* WebAddress);
    ExecutionSummary Other(Grammar::Letters* WordParameter, Grammar::Number* NumberParameter);
    ExecutionSummary Pause_Beast(Grammar::Letters* BeastKind, Grammar::Letters* BeastName);
    ExecutionSummary Pause_Game();
    ExecutionSummary Pause_On_Frame(Grammar::Letters* DeviceName, Grammar::Letters* ActionName, Grammar::Number* Frame);
    ExecutionSummary Pause_Sound(Grammar::Letters* Snd_Name);
    ExecutionSummary Pick_Object();
    ExecutionSummary Play_2D_Sound(Grammar::Letters* FileName);
    ExecutionSummary Play_3D_Sound(Grammar::Letters* FileName, Grammar::Number* X, Grammar::Number* Y,
                                   Grammar::Number* Z);
    ExecutionSummary Play_Animation(Grammar::Loop_Type* LoopType, Grammar::Letters* DeviceName,
                                    Grammar::Letters* ActionName);
    ExecutionSummary Play_Sound(Grammar::Letters* FileName);
    ExecutionSummary Play_Video(Grammar::Letters* FileName);
    ExecutionSummary Play_Vta(Grammar::Loop_Type* LoopType, Grammar::Letters* VtaName);
    ExecutionSummary Quit_Game();
    ExecutionSummary Remove_Inventory(Grammar::Letters* ObjectName);
    ExecutionSummary Remove_Picture(Grammar::String* FileName, Grammar::Number* LocationX, Grammar::Number* LocationY);
    ExecutionSummary Resume_Beast(Grammar::Letters* BeastKind, Grammar::Letters* BeastName);
    ExecutionSummary Resume_Game();
    ExecutionSummary Resume_Sound(Grammar::Letters* Snd_Name);
    ExecutionSummary Say(const char* Lines);
    ExecutionSummary Schedule(Grammar::String* ParameterString, Grammar::Number* NumberOfSeconds);
    ExecutionSummary Set_Beast_Data(Grammar::Letters* BeastKind, Grammar::String* BeastName, Grammar::Letters* DataItem,
                                    Grammar::Number* Value);
    ExecutionSummary Set_Orientation(Grammar::Number* X, Grammar::Number* Y, Grammar::Number* Z, Grammar::Number* W);
    ExecutionSummary Set_Path(Grammar::Letters* Type, Grammar::Letters* IDName, Grammar::Letters* PathName);
    ExecutionSummary Show_Animation(Grammar::Letters* DeviceName, Grammar::Letters* ActionName,
                                    Grammar::Number* BoolNum);
    ExecutionSummary Show_Picture(Grammar::String* FileName, Grammar::Number* LocationX, Grammar::Number* LocationY);
    ExecutionSummary Show_Vta(Grammar::Letters* VtaName, Grammar::Number* BoolNum);
    ExecutionSummary Sound_Off(Grammar::Letters* FileName);
    ExecutionSummary Stop_Animation(Grammar::Letters* DeviceName, Grammar::Letters* ActionName);
    ExecutionSummary Text_Color(Grammar::Number* Red, Grammar::Number* Green, Grammar::Number* Blue);
    ExecutionSummary Text_Position(Grammar::Number* X, Grammar::Number* Y);
    ExecutionSummary Text_Time(Grammar::Number* Time);
    ExecutionSummary Turn_Flare_On_Off(Grammar::String* GeometryName, Grammar::Number* Switch);
    ExecutionSummary Undefine(Grammar::Letters* VariableName);
    ExecutionSummary Vta_Jump_To_Frame(Grammar::Letters* VtaName, Grammar::Number* Frame_Num);
    ExecutionSummary Wait(Grammar::Number* NumberOfSeconds);

private:
    VariableDictionary* Dictionary(Scope scope);
    ExecutionSummary ExecuteCommand(const Grammar::Command* command);
    ExecutionSummary Encase(const Grammar::Encasing* encasing);
    ExecutionSummary CountLoop(const Grammar::For_Loop* loop);
    void DefineInto(Scope scope, const Grammar::Letters* name, const Grammar::Letters* other);
    void DefineInto(Scope scope, const Grammar::Letters* name, const Grammar::String* value);
    // SHOWANIMATION's two halves: the device's named action hidden (not
    // drawn, not colliding) or revealed again.
    ExecutionSummary Hide_Anim(Grammar::Letters* DeviceName, Grammar::Letters* ActionName);
    ExecutionSummary Reveal_Anim(Grammar::Letters* DeviceName, Grammar::Letters* ActionName);

    // Events and traps (Gem.cpp).
    ExecutionSummary Raise(Grammar::Message* message);
    ExecutionSummary Bind(const Grammar::Message& message);
    ExecutionSummary GoWild(const Grammar::Message& message);
    TrapDictionary* Traps(Scope scope);
    Grammar::Statement_Block* LookupTrap(Scope scope, const Grammar::Message& message);
    void CleanOutTraps(Scope scope);
    void Remove_All_Range_Polls();

    // The update's pieces (GemUpdate.cpp).
    void RetirePanel(Rorivire** panel);
    void RunScheduledEntries();
    void CheckFiveSecond();
    void PollRanges();
    void KeepTextsOffTheStatusLine();
    void Remove_All_Scheduled_Entries();
    void Remove_All_Text_Entries();
    void Force_Off_ObjectSelectionRorivire();
    void RemoveText(char identifier);

    // The save game's pieces (GemLevelLoad.cpp). The readers fill the
    // saved state, not the engine.
    void SerializeVariablesTo(std::ostream& out);
    void SerializeVariablesTo(std::ostream& out, Scope scope);
    static bool SerializeVariablesFrom(std::istream& in, SavedState* state);
    static bool SerializeVariablesFrom(std::istream& in, VariableDictionary* variables);
    // Copies of every variable of from put into to, each replacing one of
    // its name there.
    static void CopyVariables(const VariableDictionary& from, VariableDictionary* to);
    void SerializeMiniSMPTTo(std::ostream& out);
    static bool SerializeMiniSMPTFrom(std::istream& in, SavedState* state);

    VariableDictionary LocalVariables;
    VariableDictionary GlobalVariables;
    LList<TransferInfo*> TransferList;

protected:
    TrapDictionary LocalTraps;
    TrapDictionary GlobalTraps;
    // Filled by the file reader; the per-tick update watches them.
    LList<RangePollEntry*> RangePollList;
    // Oldest first; owned.
    LList<MiniSMPT*> ScheduleList;
    // The settings of the next script text and the texts on screen.
    TextDataSTRUCT TextData;
    // The open chat panel and object-selection panel, or null.
    Rorivire* RorivireShell = nullptr;
    Rorivire* ObjectSelectionRorivire = nullptr;
    bool CalledFiveSecondThisSecond = false;

private:
    // A trap may replace the traps of its own scope while it runs (a level
    // change reads the new level's file). Traps cleaned out while any event
    // runs wait here, whole, until the outermost event returns.
    TrapDictionary CleanedOutTraps;
    int RunningEvents = 0;
    // Counts the removals of all scheduled entries, so that the update's
    // walk knows when a trap has emptied the list under it.
    unsigned ScheduleResets = 0;
    // Counts the removals of all range polls, likewise for the polls' walk.
    unsigned RangePollResets = 0;
    // The panel whose update is running; closing it then waits for the
    // update to return.
    Rorivire* UpdatingPanel = nullptr;
    // Counts the object-selection panels PICKOBJECT has opened, so that a
    // choice closes its own panel after OBJECTPICKED only when its trap
    // opened no other (one a level it loaded opens as it starts).
    std::uint64_t ObjectSelectionPanelsOpened = 0;
    // Level loads under way, one inside another.
    int LevelLoads = 0;
    // True from the moment a load starts its level until the level's
    // LOADING has run and its store (a level change) is put back: a load
    // the LOADING makes does not store that level. Counted starts tell a
    // load whether one made by its LOADING has replaced its level.
    bool LevelUnrestored = false;
    std::uint64_t LevelStarts = 0;
    // What a save being loaded puts in place once its level is started and
    // before the level's LOADING runs (run and cleared there).
    GameServices::PutLevelStores BeforeLoading;

    // The overlay pictures of SHOWPICT, each under its pixel position and
    // its file name as the script wrote it.
public:
    class XYCoord {
    public:
        XYCoord(int x, int y, const char* fileName);
        ~XYCoord();
        XYCoord(const XYCoord&) = delete;
        XYCoord& operator=(const XYCoord&) = delete;
        // The same position and the same name, byte for byte.
        bool operator==(const XYCoord& other) const;

        int X;
        int Y;
        char* ImageFileName;  // owned
    };
    // Hands its ticket back when it goes, which takes the picture off the
    // screen.
    class ImageTicketWrapper {
    public:
        explicit ImageTicketWrapper(QVImageTicket* ticket) : TheTicket(ticket) {}
        ~ImageTicketWrapper();
        ImageTicketWrapper(const ImageTicketWrapper&) = delete;
        ImageTicketWrapper& operator=(const ImageTicketWrapper&) = delete;

        QVImageTicket* TheTicket;  // the image manager's
    };
    using PicturesDictionary = PDictionary<XYCoord, ImageTicketWrapper>;
    // Takes every script picture off the screen.
    void Remove_All_Pictures();
    // Shows the picture file of media at the pixels, as SHOWPICT does,
    // replacing one of that name shown there.
    void ShowPictureAt(const char* fileName, int x, int y);

protected:
    PicturesDictionary ImagesSustaining;
};

// The script engine. Lifetime: the process; its global scope lives for
// the game (a new game resets it), its local scope for the level.
extern GEM GameEngine;
