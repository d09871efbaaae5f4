// The script engine. Level logic lives in GEM scripts; the game raises events
// and the engine runs the traps that the scripts set for them.
//
// So far this holds the grammar's declarations (the rule classes are defined
// in GemGrammar.h and GemCommands.h), the script variables of the two scopes
// and the transfer bindings that tie script names to values of the game.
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

        // True when the text at the cursor starts with keyword, byte for
        // byte; the cursor then moves past it. What follows the keyword is
        // not looked at.
        static bool ParseOut(const char* keyword, const char** cursor);
    };

    enum Scope { Local = 0, Global = 1 };
    enum ExecutionSummary { Complete = 0, PassDown = 1, Error = 2, NewLevelLoaded = 3 };

    class Variable;
    class TransferInfo;
    using VariableDictionary = PDictionary<Grammar::Letters, Variable>;

    GEM();
    ~GEM();
    GEM(const GEM&) = delete;
    GEM& operator=(const GEM&) = delete;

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

private:
    VariableDictionary* Dictionary(Scope scope);

    VariableDictionary LocalVariables;
    VariableDictionary GlobalVariables;
    LList<TransferInfo*> TransferList;
};
