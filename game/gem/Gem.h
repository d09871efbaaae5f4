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
// The grammar's rule classes are defined in GemGrammar.h, GemCommands.h and
// GemScriptFile.h.
#pragma once

#include "game/shell/LList.h"
#include "game/shell/PDictionary.h"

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
    };

    enum Scope { Local = 0, Global = 1 };
    enum ExecutionSummary { Complete = 0, PassDown = 1, Error = 2, NewLevelLoaded = 3 };

    class Variable;
    class TransferInfo;
    class RangePollEntry;
    using VariableDictionary = PDictionary<Grammar::Letters, Variable>;
    // A scope's traps: each message with the statements to run for it.
    using TrapDictionary = PDictionary<Grammar::Message, Grammar::Statement_Block>;

    // A float truncated toward zero to an int, saturating: NaN gives 0, and
    // values beyond the int range (infinities included) give its ends. Every
    // script number that is used as an integer goes through this.
    static int TruncateToInt(float value);

    GEM();
    ~GEM();
    GEM(const GEM&) = delete;
    GEM& operator=(const GEM&) = delete;

    // Full reset: no transfer binding, range poll, variable or trap of
    // either scope remains.
    void Destroy();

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

    // Events and traps (Gem.cpp).
    ExecutionSummary Raise(Grammar::Message* message);
    ExecutionSummary Bind(const Grammar::Message& message);
    ExecutionSummary GoWild(const Grammar::Message& message);
    TrapDictionary* Traps(Scope scope);
    Grammar::Statement_Block* LookupTrap(Scope scope, const Grammar::Message& message);
    void CleanOutTraps(Scope scope);
    void Remove_All_Range_Polls();

    VariableDictionary LocalVariables;
    VariableDictionary GlobalVariables;
    LList<TransferInfo*> TransferList;

protected:
    TrapDictionary LocalTraps;
    TrapDictionary GlobalTraps;
    // Filled by the file reader; the per-tick update watches them.
    LList<RangePollEntry*> RangePollList;

private:
    // A trap may replace the traps of its own scope while it runs (a level
    // change reads the new level's file). Traps cleaned out while any event
    // runs wait here, whole, until the outermost event returns.
    TrapDictionary CleanedOutTraps;
    int RunningEvents = 0;
};

// The script engine.
extern GEM GameEngine;
