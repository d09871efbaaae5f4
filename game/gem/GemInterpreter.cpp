#include "game/gem/GemInterpreter.h"

#include <cstring>
#include <tuple>

#include "framework/KrTitle.h"
#include "framework/math/KrVector.h"
#include "game/base/KeyBindings.h"
#include "game/base/QVTruncate.h"
#include "game/base/QVstartMap.h"
#include "platform/CRuntime.h"
#include "platform/Clock.h"
#include "platform/Window.h"

using G = GEM::Grammar;
using Command = G::Command;

namespace {

// A text that is there but may have no characters reads as empty.
const char* TextOf(const G::Characters* text) { return text->CharP != nullptr ? text->CharP : ""; }

bool SameText(const G::Characters* a, const G::Characters* b) { return std::strcmp(TextOf(a), TextOf(b)) == 0; }
// A name without text reads as the empty name, which nothing has.
const char* NameOf(const G::Letters* name) { return name != nullptr && name->CharP != nullptr ? name->CharP : ""; }

// A plain command calls the engine's member of its name with its fields in
// order.
template <class Node, class Member>
auto Run(Node* node, Member member)
{
    return std::apply(member, node->Fields());
}

// GETKEYSTROKE in a script waits for a key and stores it.
template <class Member>
auto Run(Command::Get_Key_Stroke*, Member member)
{
    return member(false);
}

}  // namespace

int GEM::TruncateToInt(float value) { return QVTruncateToInt(value); }

// Statements

GEM::ExecutionSummary GEM::Execute(const G::Statement_Block* block)
{
    if (block == nullptr) return Error;
    if (block->Type == G::Statement_Block::Statement_Statement_Block) return ExecuteStatement(block->GetStatement());
    if (block->Type != G::Statement_Block::Statement_List_Statement_Block) return Error;
    for (const G::Statement_List* list = block->GetStatementList(); list != nullptr; list = list->Next) {
        ExecutionSummary result = ExecuteStatement(list->Contents);
        if (result != Complete) return result;
    }
    return Complete;
}

GEM::ExecutionSummary GEM::ExecuteStatement(const G::Statement* statement)
{
    if (statement == nullptr) return Error;
    if (statement->Type == G::Statement::Command_Statement) return ExecuteCommand(statement->GetCommand());
    if (statement->Type != G::Statement::Flow_Control_Statement) return Error;

    const G::Flow_Control* flow = statement->GetFlowControl();
    if (flow == nullptr) return Error;
    switch (flow->Type) {
    case G::Flow_Control::Conditional_Flow_Control: {
        const G::Conditional* conditional = flow->GetConditional();
        if (CollapseCondition(conditional->IfClause)) return Execute(conditional->IfStatements);
        if (conditional->ElseStatements != nullptr) return Execute(conditional->ElseStatements);
        return Complete;
    }
    case G::Flow_Control::Encasing_Flow_Control: return Encase(flow->GetEncasing());
    case G::Flow_Control::For_Loop_Flow_Control: return CountLoop(flow->GetForLoop());
    case G::Flow_Control::PassDown_Flow_Control: return PassDown;
    case G::Flow_Control::While_Loop_Flow_Control: {
        const G::While_Loop* loop = flow->GetWhileLoop();
        while (CollapseCondition(loop->Test)) {
            ExecutionSummary result = Execute(loop->While_Statements);
            if (result != Complete) return result;
        }
        return Complete;
    }
    }
    return Error;
}

// The first arm that matches runs. A variable that does not exist matches a
// number arm of 0 and a string arm of empty text; a number never matches a
// string arm, nor a text a number arm.
GEM::ExecutionSummary GEM::Encase(const G::Encasing* encasing)
{
    const Variable* variable = GetVariable(*encasing->VariableToTest);
    for (const G::Switch_List* list = encasing->Switches; list != nullptr; list = list->Next) {
        const G::Switch* arm = list->Contents;
        bool matches = false;
        switch (arm->Type) {
        case G::Switch::Default_Switch: matches = true; break;
        case G::Switch::Number_Switch: {
            float value = CollapseNumber(arm->GetNumber());
            if (variable == nullptr)
                matches = value == 0.0f;
            else if (variable->Type == Variable::Float_Variable)
                matches = value == variable->Float;
            break;
        }
        case G::Switch::String_Switch: {
            const G::Characters* text = CollapseString(arm->GetString());
            if (text == nullptr) break;
            if (variable == nullptr)
                matches = *TextOf(text) == '\0';
            else if (variable->Type == Variable::Characters_Variable && variable->Text != nullptr)
                matches = SameText(text, variable->Text);
            break;
        }
        }
        if (matches) return Execute(arm->SwitchStatements);
    }
    return Complete;
}

// The bounds are evaluated once and truncated; the count runs up when the
// end is above the start and down otherwise, both bounds included. The
// counter is the loop's own and wide enough that a bound at the end of the
// int range still ends the loop; the variable only reports it.
GEM::ExecutionSummary GEM::CountLoop(const G::For_Loop* loop)
{
    const long long start = TruncateToInt(CollapseNumber(loop->StartingInteger));
    const long long end = TruncateToInt(CollapseNumber(loop->EndingInteger));
    const long long step = end > start ? 1 : -1;
    for (long long counter = start; step > 0 ? counter <= end : counter >= end; counter += step) {
        SetVariable(Local, *loop->VariableToCount, static_cast<float>(counter));
        ExecutionSummary result = Execute(loop->LoopStatements);
        if (result != Complete) return result;
    }
    return Complete;
}

// Values

float GEM::CollapseNumber(const G::Number* number) const
{
    if (number == nullptr) return 0.0f;
    switch (number->Type) {
    case G::Number::Float_Number: return number->Float;
    case G::Number::Letters_Number: {
        const Variable* variable = GetVariable(*number->GetLetters());
        if (variable == nullptr || variable->Type != Variable::Float_Variable) return 0.0f;
        return variable->Float;
    }
    case G::Number::Operation_Number: {
        const G::Number::Operation* operation = number->GetOperation();
        float left = CollapseNumber(operation->Left);
        float right = CollapseNumber(operation->Right);
        switch (operation->Operator->Type) {
        case G::Op::Add_Op: return left + right;
        case G::Op::Subtract_Op: return left - right;
        case G::Op::Multiply_Op: return left * right;
        case G::Op::Divide_Op: return left / right;
        }
        return 0.0f;
    }
    case G::Number::Random_Number: {
        // A draw below the operand's magnitude; there is none below 0, so
        // RANDOM of a number whose whole part is 0 gives 0.
        int range = TruncateToInt(CollapseNumber(number->GetOperand()));
        if (range == 0) return 0.0f;
        return static_cast<float>(crt::rand() % range);
    }
    }
    return 0.0f;
}

G::Characters* GEM::CollapseString(const G::String* string) const
{
    if (string == nullptr || string->Untyped == nullptr) return nullptr;
    if (string->Type == G::String::Characters_String) return string->GetCharacters();
    const Variable* variable = GetVariable(*string->GetLetters());
    if (variable == nullptr || variable->Type != Variable::Characters_Variable) return nullptr;
    return variable->Text;
}

bool GEM::CollapseCondition(const G::Condition* condition) const
{
    if (condition == nullptr || condition->Untyped == nullptr) return false;
    if (condition->Type == G::Condition::String_Condition) {
        const G::Condition::String_Comparison* strings = condition->GetStrings();
        const G::Characters* left = CollapseString(strings->Left);
        const G::Characters* right = CollapseString(strings->Right);
        if (left == nullptr || right == nullptr) return false;
        return SameText(left, right);
    }

    const G::Condition::Number_Comparison* numbers = condition->GetNumbers();
    float left = CollapseNumber(numbers->Left);
    float right = CollapseNumber(numbers->Right);
    switch (numbers->Compare->Type) {
    case G::Test::Equality_Test: return left == right;
    case G::Test::Lesser_Than_Test: return left < right;
    case G::Test::Greater_Than_Test: return left > right;
    case G::Test::Lesser_Than_Or_Equal_Test: return left <= right;
    case G::Test::Greater_Than_Or_Equal_Test: return left >= right;
    case G::Test::Not_Equal_Test: return left != right;
    }
    return false;
}

// Commands

GEM::ExecutionSummary GEM::ExecuteCommand(const Command* command)
{
    if (command == nullptr || command->Untyped == nullptr) return Error;
    switch (command->Type) {
    case Command::Define_Command: {
        auto* node = static_cast<Command::Define*>(command->Untyped);
        switch (node->Type) {
        case Command::Define::Letters_Define: return Define(node->VariableName, node->GetLetters());
        case Command::Define::Number_Define: return Define(node->VariableName, node->GetNumber());
        case Command::Define::String_Define: return Define(node->VariableName, node->GetString());
        }
        return Error;
    }
    case Command::Temporary_Define_Command: {
        auto* node = static_cast<Command::Temporary_Define*>(command->Untyped);
        switch (node->Type) {
        case Command::Define::Letters_Define: return Temporary_Define(node->VariableName, node->GetLetters());
        case Command::Define::Number_Define: return Temporary_Define(node->VariableName, node->GetNumber());
        case Command::Define::String_Define: return Temporary_Define(node->VariableName, node->GetString());
        }
        return Error;
    }
    case Command::Say_Command: {
        auto* node = static_cast<Command::Say*>(command->Untyped);
        return Say(node->Lines);
    }
#define GEM_COMMAND_RUN(Name, Number, Keyword) \
    case Command::Name##_Command:              \
        return Run(static_cast<Command::Name*>(command->Untyped), [this](auto... fields) { return Name(fields...); });
#define GEM_COMMAND_OWN(Name, Number, Keyword)
        GEM_COMMANDS(GEM_COMMAND_RUN, GEM_COMMAND_OWN)
#undef GEM_COMMAND_RUN
#undef GEM_COMMAND_OWN
    }
    return Error;
}

// The variable commands. DEFINE writes the global scope and TEMPDEFINE the
// local one; a copy of a variable that does not exist does nothing.

void GEM::DefineInto(Scope scope, const G::Letters* name, const G::Letters* other)
{
    const Variable* variable = GetVariable(*other);
    if (variable == nullptr) return;
    if (variable->Type == Variable::Float_Variable)
        SetVariable(scope, *name, variable->Float);
    else if (variable->Text != nullptr)
        SetVariable(scope, *name, *variable->Text);
}

// A string that evaluates to no text (a variable that is undefined or holds
// a number) stores an empty text.
void GEM::DefineInto(Scope scope, const G::Letters* name, const G::String* value)
{
    const G::Characters* text = CollapseString(value);
    SetVariable(scope, *name, text != nullptr ? *text : G::Characters(""));
}

GEM::ExecutionSummary GEM::Define(G::Letters* name, G::Letters* other)
{
    DefineInto(Global, name, other);
    return Complete;
}

GEM::ExecutionSummary GEM::Define(G::Letters* name, G::Number* value)
{
    SetVariable(Global, *name, CollapseNumber(value));
    return Complete;
}

GEM::ExecutionSummary GEM::Define(G::Letters* name, G::String* value)
{
    DefineInto(Global, name, value);
    return Complete;
}

GEM::ExecutionSummary GEM::Temporary_Define(G::Letters* name, G::Letters* other)
{
    DefineInto(Local, name, other);
    return Complete;
}

GEM::ExecutionSummary GEM::Temporary_Define(G::Letters* name, G::Number* value)
{
    SetVariable(Local, *name, CollapseNumber(value));
    return Complete;
}

GEM::ExecutionSummary GEM::Temporary_Define(G::Letters* name, G::String* value)
{
    DefineInto(Local, name, value);
    return Complete;
}

GEM::ExecutionSummary GEM::Undefine(G::Letters* name)
{
    ClearVariable(*name);
    return Complete;
}

// Scripts do not reach the backpack, the game objects or the mouse pick yet: these commands do nothing.

GEM::ExecutionSummary GEM::Add_Inventory(Grammar::Letters*) { return Complete; }
GEM::ExecutionSummary GEM::Allow_Pickup(Grammar::Letters*, Grammar::Number*) { return Complete; }
GEM::ExecutionSummary GEM::Check_Inventory(Grammar::Letters*) { return Complete; }
GEM::ExecutionSummary GEM::Create_Coordinate(Grammar::Letters*, Grammar::Number*, Grammar::Number*, Grammar::Number*,
                                             Grammar::Letters*)
{
    return Complete;
}
GEM::ExecutionSummary GEM::Create_Object(Grammar::Letters*, Grammar::Number*, Grammar::Number*, Grammar::Number*)
{
    return Complete;
}
GEM::ExecutionSummary GEM::Destroy_Object(Grammar::Letters*) { return Complete; }
GEM::ExecutionSummary GEM::Get_Proximity_To(Grammar::Letters*) { return Complete; }
GEM::ExecutionSummary GEM::Pick_Object() { return Complete; }
GEM::ExecutionSummary GEM::Remove_Inventory(Grammar::Letters*) { return Complete; }

// Scripts do not reach the chat panel or the overlay pictures yet: these commands do nothing. SAY and the
// text settings are with the update's texts (GemUpdate.cpp).

GEM::ExecutionSummary GEM::Chat_On(Grammar::Number*, Grammar::Number*, Grammar::Number*, Grammar::Number*)
{
    return Complete;
}
// Closing the panel does not wake the player yet.
GEM::ExecutionSummary GEM::Chat_Off()
{
    Rorivire* panel = RorivireShell;
    if (panel == nullptr) return Complete;
    RorivireShell = nullptr;
    if (panel != UpdatingPanel && Services().panelDelete != nullptr) Services().panelDelete(panel);
    return Complete;
}
GEM::ExecutionSummary GEM::Clear_Chat() { return Complete; }
GEM::ExecutionSummary GEM::Remove_Picture(Grammar::String*, Grammar::Number*, Grammar::Number*) { return Complete; }
GEM::ExecutionSummary GEM::Show_Picture(Grammar::String*, Grammar::Number*, Grammar::Number*) { return Complete; }

// Scripts do not reach sound or CD music yet, and there is no video: these commands do nothing.

GEM::ExecutionSummary GEM::CD_Music(Grammar::Loop_Type*, Grammar::Number*) { return Complete; }
GEM::ExecutionSummary GEM::Pause_Sound(Grammar::Letters*) { return Complete; }
GEM::ExecutionSummary GEM::Play_2D_Sound(Grammar::Letters*) { return Complete; }
GEM::ExecutionSummary GEM::Play_3D_Sound(Grammar::Letters*, Grammar::Number*, Grammar::Number*, Grammar::Number*)
{
    return Complete;
}
GEM::ExecutionSummary GEM::Play_Sound(Grammar::Letters*) { return Complete; }
GEM::ExecutionSummary GEM::Play_Video(Grammar::Letters*) { return Complete; }
GEM::ExecutionSummary GEM::Resume_Sound(Grammar::Letters*) { return Complete; }
GEM::ExecutionSummary GEM::Sound_Off(Grammar::Letters*) { return Complete; }

// Level animations, devices and flip-books are not part of the game yet: these commands do nothing.

GEM::ExecutionSummary GEM::Is_Anim_Playing(Grammar::Letters*, Grammar::Letters*) { return Complete; }
GEM::ExecutionSummary GEM::Jump_To_Frame(Grammar::Letters*, Grammar::Letters*, Grammar::Number*) { return Complete; }
GEM::ExecutionSummary GEM::Pause_On_Frame(Grammar::Letters*, Grammar::Letters*, Grammar::Number*) { return Complete; }
GEM::ExecutionSummary GEM::Play_Animation(Grammar::Loop_Type*, Grammar::Letters*, Grammar::Letters*)
{
    return Complete;
}
GEM::ExecutionSummary GEM::Play_Vta(Grammar::Loop_Type*, Grammar::Letters*) { return Complete; }
GEM::ExecutionSummary GEM::Show_Animation(Grammar::Letters*, Grammar::Letters*, Grammar::Number*) { return Complete; }
GEM::ExecutionSummary GEM::Show_Vta(Grammar::Letters*, Grammar::Number*) { return Complete; }
GEM::ExecutionSummary GEM::Stop_Animation(Grammar::Letters*, Grammar::Letters*) { return Complete; }
GEM::ExecutionSummary GEM::Vta_Jump_To_Frame(Grammar::Letters*, Grammar::Number*) { return Complete; }

// BEAST hands its creature to the level's creature manager. Its four texts
// are taken as written: a quoted text gives its characters and a bare word
// the word itself, never the value of a variable of that name.

namespace {

const char* AsWritten(const G::String* string)
{
    if (string == nullptr) return "";
    const char* text = string->Type == G::String::Characters_String
                           ? (string->GetCharacters() != nullptr ? string->GetCharacters()->CharP : nullptr)
                           : (string->GetLetters() != nullptr ? string->GetLetters()->CharP : nullptr);
    return text != nullptr ? text : "";
}

}  // namespace

GEM::ExecutionSummary GEM::Beast(Grammar::Letters* BeastKind, Grammar::Letters* BeastName, Grammar::Number* XPos,
                                 Grammar::Number* YPos, Grammar::Number* ZPos, Grammar::String* AnimFile,
                                 Grammar::String* ModelFile, Grammar::String* PathName, Grammar::String* Style)
{
    const float x = CollapseNumber(XPos);
    const float y = CollapseNumber(YPos);
    const float z = CollapseNumber(ZPos);
    if (Services().spawnCreature != nullptr)
        Services().spawnCreature(NameOf(BeastKind), NameOf(BeastName), x, y, z, AsWritten(AnimFile),
                                 AsWritten(ModelFile), AsWritten(PathName), AsWritten(Style));
    return Complete;
}

// The other creature commands and the player commands do nothing yet.

GEM::ExecutionSummary GEM::Gravity_Level(Grammar::Number*) { return Complete; }
GEM::ExecutionSummary GEM::Jump_To_Coordinate(Grammar::Letters*) { return Complete; }
GEM::ExecutionSummary GEM::Pause_Beast(Grammar::Letters*, Grammar::Letters*) { return Complete; }
GEM::ExecutionSummary GEM::Resume_Beast(Grammar::Letters*, Grammar::Letters*) { return Complete; }
GEM::ExecutionSummary GEM::Set_Beast_Data(Grammar::Letters*, Grammar::String*, Grammar::Letters*, Grammar::Number*)
{
    return Complete;
}
GEM::ExecutionSummary GEM::Set_Orientation(Grammar::Number*, Grammar::Number*, Grammar::Number*, Grammar::Number*)
{
    return Complete;
}
GEM::ExecutionSummary GEM::Set_Path(Grammar::Letters*, Grammar::Letters*, Grammar::Letters*) { return Complete; }

// The level's currents: positions and directions are named coordinates; the world's flow fields keep the
// sources. Names that match nothing make these commands do nothing.

GEM::ExecutionSummary GEM::Change_Flow_Field(Grammar::Letters* FlowFieldName, Grammar::Letters* Variable,
                                             Grammar::Number* Amount)
{
    const GameServices& services = Services();
    if (services.changeFlowSource == nullptr) return Complete;
    const float amount = CollapseNumber(Amount);
    // The words are upper case, compared exactly.
    static constexpr const char* Words[] = {"STRENGTH", "LENGTH", "SIZE"};
    const char* word = Variable != nullptr ? Variable->CharP : nullptr;
    if (word == nullptr) return Complete;
    for (int which = 0; which < 3; ++which)
        if (std::strcmp(word, Words[which]) == 0) services.changeFlowSource(NameOf(FlowFieldName), which, amount);
    return Complete;
}
GEM::ExecutionSummary GEM::Change_Texture(Grammar::String*, Grammar::String*) { return Complete; }
GEM::ExecutionSummary GEM::Create_Flow_Field(Grammar::Letters* FlowFieldName, Grammar::Letters* Position,
                                             Grammar::Letters* Direction, Grammar::Number* Strength,
                                             Grammar::Number* Size, Grammar::Number* Length)
{
    const GameServices& services = Services();
    if (services.coordinatePosition == nullptr || services.addFlowSource == nullptr) return Complete;
    KrVector3 position(0.0f, 0.0f, 0.0f);
    if (!services.coordinatePosition(NameOf(Position), &position)) return Complete;
    // The second coordinate's position is the direction itself, not the
    // way from the first to it.
    KrVector3 direction(0.0f, 0.0f, 0.0f);
    if (!services.coordinatePosition(NameOf(Direction), &direction)) return Complete;
    const float size = CollapseNumber(Size);
    const float length = CollapseNumber(Length);
    const float strength = CollapseNumber(Strength);
    services.addFlowSource(NameOf(FlowFieldName), position, direction, strength, size, length);
    return Complete;
}
GEM::ExecutionSummary GEM::Create_Particle_System(Grammar::Letters*, Grammar::Letters*, Grammar::Number*,
                                                  Grammar::String*)
{
    return Complete;
}
GEM::ExecutionSummary GEM::Destroy_Flow_Field(Grammar::Letters* FlowFieldName)
{
    if (Services().removeFlowSource != nullptr) Services().removeFlowSource(NameOf(FlowFieldName));
    return Complete;
}
GEM::ExecutionSummary GEM::Destroy_Particle_System(Grammar::Number*) { return Complete; }
GEM::ExecutionSummary GEM::Make_Fog_Pulse(Grammar::Number*, Grammar::Number*, Grammar::Number*, Grammar::Number*,
                                          Grammar::Number*, Grammar::Number*, Grammar::Number*, Grammar::Number*,
                                          Grammar::Number*, Grammar::Number*, Grammar::Number*, Grammar::Number*,
                                          Grammar::Number*)
{
    return Complete;
}
GEM::ExecutionSummary GEM::Make_Texture_Pulse(Grammar::String*, Grammar::Number*, Grammar::Number*, Grammar::Number*)
{
    return Complete;
}
GEM::ExecutionSummary GEM::Turn_Flare_On_Off(Grammar::String*, Grammar::Number*) { return Complete; }

// The seconds are truncated before they become ticks: 2.9 waits 30 ticks.
GEM::ExecutionSummary GEM::Schedule(Grammar::String* ParameterString, Grammar::Number* NumberOfSeconds)
{
    int seconds = TruncateToInt(CollapseNumber(NumberOfSeconds));
    const G::Characters* text = CollapseString(ParameterString);
    SlipSchedule(text != nullptr ? text->CharP : nullptr, seconds);
    return Complete;
}

// A name that is not in the level table changes nothing and the trap goes
// on; after a level change no statement of the trap runs.
GEM::ExecutionSummary GEM::Load_Level(Grammar::Letters* LevelFileName)
{
    if (LevelFileName == nullptr || LevelFileName->CharP == nullptr) return Complete;
    int level = StartMap.GetStartupSceneMgr()->LevelNumberFromName(LevelFileName->CharP);
    if (level < 1 || !Load_Level_By_Number(level, LoadContinue)) return Complete;
    return NewLevelLoaded;
}

// The key wait holds the whole game: no scheduler pass runs and no frame is
// drawn until a key (a digit or a letter) goes down. It sleeps in short
// steps that pump the window's events, so that key state follows the
// keyboard and the window still answers, and it ends without a key on a
// quit request, which stays queued for the message loop. Keys pressed
// together with the first are dropped.
GEM::ExecutionSummary GEM::Get_Key_Stroke(bool only_wait)
{
    constexpr win32::DWORD StepMs = 10;
    int key = GetNewlyPressedKey();
    while (key < 0) {
        if (krQuitRequested()) return Complete;
        platform::WaitUntil(win32::timeGetTime() + StepMs);
        key = GetNewlyPressedKey();
    }
    while (GetNewlyPressedKey() >= 0) {}
    if (!only_wait) {
        const char text[2] = {static_cast<char>(key), '\0'};
        SetVariable(Local, "KEYSTROKE", text);
    }
    return Complete;
}

// The message loop ends at its next turn; the rest of the trap still runs.
GEM::ExecutionSummary GEM::Quit_Game()
{
    win32::PostQuitMessage(0);
    return Complete;
}

// Accepted by the parser and doing nothing; WAIT and OPENWEB do not even evaluate their argument.

GEM::ExecutionSummary GEM::Wait(Grammar::Number*) { return Complete; }
GEM::ExecutionSummary GEM::Pause_Game() { return Complete; }
GEM::ExecutionSummary GEM::Resume_Game() { return Complete; }
GEM::ExecutionSummary GEM::Open_Web(Grammar::String*) { return Complete; }
GEM::ExecutionSummary GEM::Other(Grammar::Letters*, Grammar::Number*) { return Complete; }
