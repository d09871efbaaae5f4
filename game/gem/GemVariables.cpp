/*
 * Keeps script variables in a local and a global dictionary, and copies game floats into and out
 * of them through transfer bindings. A Variable holds either a float or a text that it owns. A
 * TransferInfo reads and writes one game float, either through a pointer or through a getter and
 * setter pair. Lookups try the local dictionary first, so a local name hides a global one of the
 * same name. TransferVariablesToGEM writes every bound value into the global scope, and
 * TransferVariablesFromGEM reads each one back by name, skipping names whose variable is gone.
 */
#include "game/gem/GemVariables.h"

#include <cstring>

using Letters = GEM::Grammar::Letters;
using Characters = GEM::Grammar::Characters;

// Variable

GEM::Variable::~Variable()
{
    // Only a text variable owns a heap object. For a number, the union's storage is the float, so
    // Text must not be touched unless Type says text.
    if (Type == Characters_Variable) delete Text;
}

bool GEM::Variable::operator==(const Variable& other) const
{
    if (Type != other.Type) return false;
    if (Type == Float_Variable) return Float == other.Float;
    // Two texts with a null Text are equal to each other. A null Text never equals a non-null one.
    if (Text == nullptr || other.Text == nullptr) return Text == other.Text;
    return *Text == *other.Text;
}

// TransferInfo

GEM::TransferInfo::TransferInfo(const char* name, float* value) : Type(Value_Pointer), ValuePtr(value), Name(name) {}

GEM::TransferInfo::TransferInfo(const char* name, float (*getter)(), void (*setter)(float))
    : Type(Function_Pointer), GetFuncPtr(getter), SetFuncPtr(setter), Name(name)
{}

float GEM::TransferInfo::GetValue() const
{
    if (Type == Value_Pointer && ValuePtr != nullptr) return *ValuePtr;
    if (Type == Function_Pointer && GetFuncPtr != nullptr) return GetFuncPtr();
    // A binding whose pointer or getter is null reads as 0, and SetValue then does nothing.
    return 0.0f;
}

void GEM::TransferInfo::SetValue(float value) const
{
    if (Type == Value_Pointer && ValuePtr != nullptr)
        *ValuePtr = value;
    else if (Type == Function_Pointer && SetFuncPtr != nullptr)
        SetFuncPtr(value);
}

// Variables of the engine

GEM::VariableDictionary* GEM::Dictionary(Scope scope)
{
    switch (scope) {
    case Local: return &LocalVariables;
    case Global: return &GlobalVariables;
    }
    // Any scope other than Local or Global gives null, and every caller below then silently does
    // nothing.
    return nullptr;
}

GEM::Variable* GEM::GetVariable(const Letters& name) const
{
    // The local scope is searched first, so a name defined in both scopes resolves to the local
    // variable.
    if (Variable* local = LocalVariables.DefFromID(name)) return local;
    return GlobalVariables.DefFromID(name);
}

void GEM::SetVariable(Scope scope, const Letters& name, float value)
{
    // The name and text are copied onto the heap, so the const char* overloads below can pass
    // temporaries.
    if (VariableDictionary* dictionary = Dictionary(scope))
        dictionary->AddEntry(new Letters(name), new Variable(value));
}

void GEM::SetVariable(Scope scope, const Letters& name, const Characters& text)
{
    if (VariableDictionary* dictionary = Dictionary(scope))
        dictionary->AddEntry(new Letters(name), new Variable(new Characters(text)));
}

void GEM::SetVariable(Scope scope, const char* name, float value) { SetVariable(scope, Letters(name), value); }

void GEM::SetVariable(Scope scope, const char* name, const char* text)
{
    SetVariable(scope, Letters(name), Characters(text));
}

void GEM::ClearVariables(Scope scope)
{
    if (VariableDictionary* dictionary = Dictionary(scope)) dictionary->RemoveAllEntries();
}

void GEM::ClearVariable(const Letters& name)
{
    LocalVariables.RemoveID(name);
    // The name is dropped from both scopes, so afterwards GetVariable finds neither a local nor a
    // global of that name.
    GlobalVariables.RemoveID(name);
}

// Transfer bindings

void GEM::TransferAdd(const char* name, float* value) { TransferList.AddAtHead(new TransferInfo(name, value)); }

void GEM::TransferAdd(const char* name, float (*getter)(), void (*setter)(float))
{
    TransferList.AddAtHead(new TransferInfo(name, getter, setter));
}

void GEM::TransferRemove(const char* name)
{
    LCell<TransferInfo*>* cell = TransferList.GetHead();
    while (cell != nullptr) {
        const char* bound = cell->GetItem()->Name.CharP;
        // Names compare as C strings. A null on either side matches only another null.
        bool same = bound == nullptr || name == nullptr ? bound == name : std::strcmp(bound, name) == 0;
        // The walk goes on after a match, so every binding with this name is removed, not just the
        // first.
        if (same) {
            delete cell->GetItem();
            // The item is read and deleted before its cell leaves the list. The walk then resumes
            // from the cell that Remove returns, never from the removed one.
            cell = TransferList.Remove(cell);
        } else {
            cell = cell->GetCellTailwise();
        }
    }
}

void GEM::TransferClearAll()
{
    LCell<TransferInfo*>* cell = TransferList.GetHead();
    while (cell != nullptr) {
        delete cell->GetItem();
        cell = TransferList.Remove(cell);
    }
}

void GEM::TransferVariablesToGEM()
{
    for (LCell<TransferInfo*>* cell = TransferList.GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        const TransferInfo* binding = cell->GetItem();
        // Bound values always go to the global scope, whatever local variables exist.
        SetVariable(Global, binding->Name, binding->GetValue());
    }
}

// A trap may have removed a bound variable (UNDEFINE); its game value is
// then left as it was rather than read from a variable that is gone.
void GEM::TransferVariablesFromGEM()
{
    for (LCell<TransferInfo*>* cell = TransferList.GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        const TransferInfo* binding = cell->GetItem();
        const Variable* variable = GetVariable(binding->Name);
        if (variable == nullptr) continue;
        // A text variable under a bound name sets the game value to 0. Because GetVariable checks
        // locals first, a local of the bound name is read rather than the global written by
        // TransferVariablesToGEM.
        binding->SetValue(variable->Type == Variable::Float_Variable ? variable->Float : 0.0f);
    }
}
