// Script variables and transfer bindings. A variable holds a number or a
// text; variables live in the local scope (the level's, emptied at every
// level load) or the global scope (the game's). A transfer binding ties a
// script name to a float of the game so that scripts read and change game
// values as ordinary variables.
#pragma once

#include "game/gem/Gem.h"
#include "game/gem/GemGrammar.h"

class GEM::Variable {
public:
    enum Variable_Type { Float_Variable = 0, Characters_Variable = 1 };

    // A number 0.
    Variable() = default;
    explicit Variable(float value) : Float(value) {}
    // Takes ownership of text.
    explicit Variable(Grammar::Characters* text) : Type(Characters_Variable), Text(text) {}
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;
    ~Variable();

    // Same Type, and equal numbers or byte-equal texts.
    bool operator==(const Variable& other) const;

    Variable_Type Type = Float_Variable;
    union {
        float Float = 0.0f;
        Grammar::Characters* Text;
    };
};

class GEM::TransferInfo {
public:
    enum Transfer_Type { Value_Pointer = 0, Function_Pointer = 1 };

    TransferInfo(const char* name, float* value);
    TransferInfo(const char* name, float (*getter)(), void (*setter)(float));

    float GetValue() const;
    void SetValue(float value) const;

    Transfer_Type Type;
    float* ValuePtr = nullptr;
    float (*GetFuncPtr)() = nullptr;
    void (*SetFuncPtr)(float) = nullptr;
    Grammar::Letters Name;
};
