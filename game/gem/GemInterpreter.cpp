#include "game/gem/GemInterpreter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "framework/KrKeyboardPoll.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/base/KeyBindings.h"
#include "game/base/PlayerPlace.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QVTruncate.h"
#include "game/base/QVstartMap.h"
#include "platform/CRuntime.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "platform/mm/MciVideo.h"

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

bool GEM::Finite(const char* command, std::initializer_list<float> numbers)
{
    bool finite = true;
    for (float number : numbers)
        finite = finite && std::isfinite(number);
    if (finite) return true;
    std::string written;
    for (float number : numbers) {
        char text[32];
        std::snprintf(text, sizeof text, " %g", static_cast<double>(number));
        written += text;
    }
    krTrace("Warning: %s%s holds a number that is not finite; the command is refused.\n", command, written.c_str());
    return false;
}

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

// The backpack, the game objects and the mouse pick. Names that match
// nothing are no error: the command does nothing.

GEM::ExecutionSummary GEM::Add_Inventory(Grammar::Letters* ObjectName)
{
    if (Services().addInventory != nullptr) Services().addInventory(NameOf(ObjectName));
    return Complete;
}

// Only an exact 0 clears the flag; any other number sets it.
GEM::ExecutionSummary GEM::Allow_Pickup(Grammar::Letters* ObjectName, Grammar::Number* BoolNum)
{
    const float flag = CollapseNumber(BoolNum);
    if (Services().allowPickup != nullptr) Services().allowPickup(NameOf(ObjectName), flag != 0.0f);
    return Complete;
}

GEM::ExecutionSummary GEM::Check_Inventory(Grammar::Letters* ObjectName)
{
    const bool held = Services().hasInventoryItem != nullptr && Services().hasInventoryItem(NameOf(ObjectName));
    SetVariable(Local, "HASITEM", held ? 1.0f : 0.0f);
    return Complete;
}

GEM::ExecutionSummary GEM::Create_Coordinate(Grammar::Letters* CoordName, Grammar::Number* LocationX,
                                             Grammar::Number* LocationY, Grammar::Number* LocationZ,
                                             Grammar::Letters* CellName)
{
    const float x = CollapseNumber(LocationX);
    const float y = CollapseNumber(LocationY);
    const float z = CollapseNumber(LocationZ);
    if (!Finite("CREATECOORD", {x, y, z})) return Complete;
    if (Services().createCoordinate != nullptr)
        Services().createCoordinate(NameOf(CoordName), x, y, z, NameOf(CellName));
    return Complete;
}

GEM::ExecutionSummary GEM::Create_Object(Grammar::Letters* ObjectName, Grammar::Number* LocationX,
                                         Grammar::Number* LocationY, Grammar::Number* LocationZ)
{
    const float x = CollapseNumber(LocationX);
    const float y = CollapseNumber(LocationY);
    const float z = CollapseNumber(LocationZ);
    if (!Finite("CREATEOBJ", {x, y, z})) return Complete;
    if (Services().createObject != nullptr) Services().createObject(NameOf(ObjectName), x, y, z);
    return Complete;
}

GEM::ExecutionSummary GEM::Destroy_Object(Grammar::Letters* ObjectName)
{
    if (Services().destroyObject != nullptr) Services().destroyObject(NameOf(ObjectName));
    return Complete;
}

// The nearest of the objects of that name, of any type; 10000 when none has
// it. A level without game objects leaves PROXIMITY as it was.
GEM::ExecutionSummary GEM::Get_Proximity_To(Grammar::Letters* ObjectName)
{
    if (Services().gameObjectDistance == nullptr) return Complete;
    const char* wanted = NameOf(ObjectName);
    float nearest = 10000.0f;
    int index = 0;
    for (;; ++index) {
        const char* name = nullptr;
        float distance = 0.0f;
        if (!Services().gameObjectDistance(index, &name, &distance)) break;
        if (name != nullptr && std::strcmp(name, wanted) == 0 && distance < nearest) nearest = distance;
    }
    if (index == 0) return Complete;
    SetVariable(Local, "PROXIMITY", nearest);
    return Complete;
}

GEM::ExecutionSummary GEM::Pick_Object()
{
    if (ObjectSelectionRorivire != nullptr || Services().panelCreate == nullptr) return Complete;
    ObjectSelectionRorivire = Services().panelCreate(0.75f, 0.1f, 0.9f, 0.9f, GameServices::ObjectSelectionPanel);
    if (ObjectSelectionRorivire == nullptr) return Complete;
    ++ObjectSelectionPanelsOpened;
    if (Services().panelAddText != nullptr) {
        Services().panelAddText(ObjectSelectionRorivire, "Inventory:\n\n");
        const std::string menu = Services().inventoryMenu != nullptr ? Services().inventoryMenu() : std::string();
        Services().panelAddText(ObjectSelectionRorivire, menu.c_str());
    }
    SetVariable(Local, "OBJECTPICKED", "<selecting>");
    return Complete;
}

GEM::ExecutionSummary GEM::Remove_Inventory(Grammar::Letters* ObjectName)
{
    if (Services().removeInventory != nullptr) Services().removeInventory(NameOf(ObjectName));
    return Complete;
}

// The chat panel and overlay pictures. SAY and the text settings are with
// the update's texts (GemUpdate.cpp).

// The player waits while a chat panel is open. A second CHATON closes the
// first panel before it opens its own; the player stays suspended.
GEM::ExecutionSummary GEM::Chat_On(Grammar::Number* X1, Grammar::Number* Y1, Grammar::Number* X2, Grammar::Number* Y2)
{
    const float left = CollapseNumber(X1);
    const float top = CollapseNumber(Y1);
    const float right = CollapseNumber(X2);
    const float bottom = CollapseNumber(Y2);
    if (Services().panelCreate == nullptr || !Finite("CHATON", {left, top, right, bottom})) return Complete;
    if (Rorivire* first = RorivireShell; first != nullptr) {
        RorivireShell = nullptr;
        if (first != UpdatingPanel && Services().panelDelete != nullptr) Services().panelDelete(first);
    }
    RorivireShell = Services().panelCreate(left, top, right, bottom, GameServices::ChatPanel);
    if (RorivireShell == nullptr) return Complete;
    if (Services().hibernatePlayer != nullptr) Services().hibernatePlayer();
    return Complete;
}

// Closing the panel wakes the player; without a panel nothing happens.
GEM::ExecutionSummary GEM::Chat_Off()
{
    Rorivire* panel = RorivireShell;
    if (panel == nullptr) return Complete;
    RorivireShell = nullptr;
    if (panel != UpdatingPanel && Services().panelDelete != nullptr) Services().panelDelete(panel);
    if (Services().wakePlayer != nullptr) Services().wakePlayer();
    return Complete;
}

GEM::ExecutionSummary GEM::Clear_Chat()
{
    if (RorivireShell != nullptr && Services().panelClearItems != nullptr) Services().panelClearItems(RorivireShell);
    return Complete;
}

GEM::XYCoord::XYCoord(int x, int y, const char* fileName) : X(x), Y(y)
{
    const char* name = fileName != nullptr ? fileName : "";
    ImageFileName = new char[std::strlen(name) + 1];
    std::strcpy(ImageFileName, name);
}

GEM::XYCoord::~XYCoord() { delete[] ImageFileName; }

bool GEM::XYCoord::operator==(const XYCoord& other) const
{
    return X == other.X && Y == other.Y && std::strcmp(ImageFileName, other.ImageFileName) == 0;
}

GEM::ImageTicketWrapper::~ImageTicketWrapper()
{
    if (TheTicket != nullptr && Services().deletePicture != nullptr) Services().deletePicture(TheTicket);
}

void GEM::Remove_All_Pictures() { ImagesSustaining.RemoveAllEntries(); }

namespace {

// The picture's file type from the text after the name's first '.' up to a
// blank or a line feed, with case: "bmp" 0, "gif" 1, "iff" 2, "tga" 3, "pix"
// 4; any other extension, or none, 0.
int PictureType(const char* fileName)
{
    const char* dot = std::strchr(fileName, '.');
    if (dot == nullptr) return 0;
    const std::string extension(dot + 1, std::strcspn(dot + 1, " \n"));
    static constexpr const char* Types[] = {"bmp", "gif", "iff", "tga", "pix"};
    for (int type = 0; type < 5; ++type)
        if (extension == Types[type]) return type;
    return 0;
}

}  // namespace

// A picture at the fractions' pixels; the same name at the same pixels
// replaces the one shown there.
GEM::ExecutionSummary GEM::Show_Picture(Grammar::String* FileName, Grammar::Number* LocationX,
                                        Grammar::Number* LocationY)
{
    const float fractionX = CollapseNumber(LocationX);
    const float fractionY = CollapseNumber(LocationY);
    if (!Finite("SHOWPICT", {fractionX, fractionY})) return Complete;
    const float x = fractionX * static_cast<float>(processScreenSpec.GetWidth());
    const float y = fractionY * static_cast<float>(processScreenSpec.GetHeight());
    const G::Characters* text = CollapseString(FileName);
    ShowPictureAt(text != nullptr ? TextOf(text) : "", TruncateToInt(x), TruncateToInt(y));
    return Complete;
}

void GEM::ShowPictureAt(const char* fileName, int x, int y)
{
    const std::string path = std::string("..\\media\\") + fileName;
    QVImageTicket* ticket = Services().createPicture != nullptr
                                ? Services().createPicture(PictureType(fileName), path.c_str(), x, y)
                                : nullptr;
    ImagesSustaining.AddEntry(new XYCoord(x, y, fileName), new ImageTicketWrapper(ticket));
}

GEM::ExecutionSummary GEM::Remove_Picture(Grammar::String* FileName, Grammar::Number* LocationX,
                                          Grammar::Number* LocationY)
{
    const G::Characters* text = CollapseString(FileName);
    const char* name = text != nullptr ? TextOf(text) : "";
    const int px = TruncateToInt(processScreenSpec.FractionToPixelX(CollapseNumber(LocationX)));
    const int py = TruncateToInt(processScreenSpec.FractionToPixelY(CollapseNumber(LocationY)));
    ImagesSustaining.RemoveID(XYCoord(px, py, name));
    return Complete;
}

// Sound, CD music and video.

namespace {

// A name starting with 'l' or 'L' asks for a loop and names the sound
// without that letter: command 2, else 1.
int SoundCommand(const char** name)
{
    if (**name != 'l' && **name != 'L') return 1;
    ++*name;
    return 2;
}

// Plays the video full-window and waits for its end (MciVideo.h: a quit
// request or a key ends the wait early). A video that will not open says
// why in a box over the active window, naming the clip after the reason
// as a failure names the file being read.
void PlayVideoFile(const char* path)
{
    using namespace win32;
    MCI_OPEN_PARMSA open;
    open.lpstrElementName = path;
    const MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, DWORD_PTR(&open));
    if (error != 0) {
        char reason[301] = {};
        mciGetErrorStringA(error, reason, sizeof reason);
        const std::string text = std::string(reason) + " (reading " + path + ")";
        MessageBoxA(GetActiveWindow(), text.c_str(), "Kono Bakayaro!", MB_ICONEXCLAMATION);
        return;
    }
    MCI_DGV_WINDOW_PARMSA window;
    window.nCmdShow = 3;  // maximised
    mciSendCommandA(open.wDeviceID, MCI_WINDOW, MCI_DGV_WINDOW_STATE, DWORD_PTR(&window));
    MCI_DGV_RECT_PARMS destination;
    mciSendCommandA(open.wDeviceID, MCI_PUT, MCI_DGV_PUT_DESTINATION, DWORD_PTR(&destination));
    MCI_PLAY_PARMS play;
    mciSendCommandA(open.wDeviceID, MCI_PLAY, MCI_WAIT, DWORD_PTR(&play));
    mciSendCommandA(open.wDeviceID, MCI_CLOSE, MCI_WAIT, 0);
}

}  // namespace

GEM::ExecutionSummary GEM::Play_Sound(Grammar::Letters* FileName)
{
    const char* name = NameOf(FileName);
    const int command = SoundCommand(&name);
    KrVector3 at(0.0f, 0.0f, 0.0f);
    PlayerPlace::Get(at);
    if (Services().playSoundAtPos != nullptr) Services().playSoundAtPos(name, at.x, at.y, at.z, command);
    return Complete;
}

GEM::ExecutionSummary GEM::Play_2D_Sound(Grammar::Letters* FileName)
{
    const char* name = NameOf(FileName);
    const int command = SoundCommand(&name);
    if (Services().play2DSound != nullptr) Services().play2DSound(name, command);
    return Complete;
}

GEM::ExecutionSummary GEM::Play_3D_Sound(Grammar::Letters* FileName, Grammar::Number* X, Grammar::Number* Y,
                                         Grammar::Number* Z)
{
    const float x = CollapseNumber(X);
    const float y = CollapseNumber(Y);
    const float z = CollapseNumber(Z);
    if (!Finite("PLAY3DSOUND", {x, y, z})) return Complete;
    const char* name = NameOf(FileName);
    const int command = SoundCommand(&name);
    if (Services().playSoundAtPos != nullptr) Services().playSoundAtPos(name, x, y, z, command);
    return Complete;
}

// Pausing and resuming take the name as written.
GEM::ExecutionSummary GEM::Pause_Sound(Grammar::Letters* Snd_Name)
{
    if (Services().pauseSound != nullptr) Services().pauseSound(NameOf(Snd_Name));
    return Complete;
}

GEM::ExecutionSummary GEM::Resume_Sound(Grammar::Letters* Snd_Name)
{
    if (Services().resumeSound != nullptr) Services().resumeSound(NameOf(Snd_Name));
    return Complete;
}

GEM::ExecutionSummary GEM::Sound_Off(Grammar::Letters* FileName)
{
    const char* name = NameOf(FileName);
    SoundCommand(&name);
    if (Services().stopSound != nullptr) Services().stopSound(name);
    return Complete;
}

// Only while the start-up map switches CD music on, and then the script's
// track 0 is the disc's track 1, kept to 8 bits.
GEM::ExecutionSummary GEM::CD_Music(Grammar::Loop_Type* LoopType, Grammar::Number* TrackNum)
{
    if (!StartMap.CDMusicSwitch()) return Complete;
    const unsigned track = static_cast<unsigned>(TruncateToInt(CollapseNumber(TrackNum))) + 1u;
    const auto disc = static_cast<unsigned char>(track & 0xFFu);
    const GameServices& services = Services();
    switch (LoopType != nullptr ? LoopType->Type : G::Loop_Type::Ping_Pong) {
    case G::Loop_Type::Loop:
        if (services.cdMusicPlay != nullptr) services.cdMusicPlay(disc, true);
        break;
    case G::Loop_Type::Play:
        if (services.cdMusicPlay != nullptr) services.cdMusicPlay(disc, false);
        break;
    case G::Loop_Type::Pause:
        if (services.cdMusicPause != nullptr) services.cdMusicPause();
        break;
    case G::Loop_Type::Resume:
        if (services.cdMusicResume != nullptr) services.cdMusicResume();
        break;
    case G::Loop_Type::Stop:
        if (services.cdMusicStop != nullptr) services.cdMusicStop();
        break;
    default: break;
    }
    return Complete;
}

// The display is released while the video plays and taken back after it,
// also when the video cannot be opened (the error is shown first).
GEM::ExecutionSummary GEM::Play_Video(Grammar::Letters* FileName)
{
    const std::string path = std::string("..\\Media\\AVI\\") + NameOf(FileName);
    krHostSetLeftButton(0);
    if (Services().releaseDisplay != nullptr) Services().releaseDisplay();
    PlayVideoFile(path.c_str());
    // The keys pressed on the clip (one of them ended it), taken from the
    // queue as the loop takes them; a fresh press is one whose key was up.
    std::vector<int> pressedOnTheClip;
    win32::MSG message{};
    while (win32::PeekMessageA(&message, nullptr, win32::WM_KEYDOWN, win32::WM_SYSCHAR, win32::PM_REMOVE))
        if ((message.message == win32::WM_KEYDOWN || message.message == win32::WM_SYSKEYDOWN) &&
            (message.lParam & (win32::LPARAM(1) << 30)) == 0)
            pressedOnTheClip.push_back(static_cast<int>(message.wParam));
    // A click or key made on the clip is no click or key in the game; a key
    // still held as the clip ends stays the clip's until it is let go.
    krTitleForgetInput();
    for (int key : pressedOnTheClip)
        if ((win32::GetAsyncKeyState(key) & 0x8000) != 0) krIgnoreUntilReleased(key);
    if (Services().takeBackDisplay != nullptr) Services().takeBackDisplay();
    return Complete;
}

// Level animations, devices and flip-books. Devices and flip-books are found
// by name; a device, action or flip-book that does not exist makes the
// command do nothing. The device commands look the device up before they
// evaluate their numbers (a RANDOM in them draws nothing then).

namespace {

using LoopType = G::Loop_Type::Loop_Types;

// The action code a device is given for each loop keyword; 0 only makes
// the action the device's current one, as it plays.
int DeviceCode(LoopType type)
{
    switch (type) {
    case G::Loop_Type::Loop: return 2;
    case G::Loop_Type::Ping: return 5;
    case G::Loop_Type::Pong: return 6;
    case G::Loop_Type::Ping_Pong: return 3;
    case G::Loop_Type::Pause: return 8;
    case G::Loop_Type::Resume: return 9;
    case G::Loop_Type::Stop: return 7;
    case G::Loop_Type::Play:
    case G::Loop_Type::Ping_Pong_Once:
    case G::Loop_Type::Forward:
    case G::Loop_Type::Backward: return 0;
    }
    return 0;
}

// What a flip-book is told for each loop keyword: an action code, a
// direction, or nothing (PLAY).
struct MeshCall {
    enum { None, Action, Direction } kind;
    int value;
};

MeshCall FlipBookCall(LoopType type)
{
    switch (type) {
    case G::Loop_Type::Loop: return {MeshCall::Action, 2};
    case G::Loop_Type::Play: return {MeshCall::None, 0};
    case G::Loop_Type::Ping: return {MeshCall::Action, 5};
    case G::Loop_Type::Pong: return {MeshCall::Action, 6};
    case G::Loop_Type::Ping_Pong: return {MeshCall::Action, 3};
    case G::Loop_Type::Ping_Pong_Once: return {MeshCall::Action, 4};
    case G::Loop_Type::Pause: return {MeshCall::Action, 8};
    case G::Loop_Type::Resume: return {MeshCall::Action, 9};
    case G::Loop_Type::Stop: return {MeshCall::Action, 7};
    case G::Loop_Type::Forward: return {MeshCall::Direction, 0};
    case G::Loop_Type::Backward: return {MeshCall::Direction, 1};
    }
    return {MeshCall::None, 0};
}

bool DeviceThere(const G::Letters* device)
{
    const GEM::GameServices& services = GEM::Services();
    return services.deviceExists != nullptr && services.deviceExists(NameOf(device));
}

bool FlipBookThere(const G::Letters* mesh)
{
    const GEM::GameServices& services = GEM::Services();
    return services.animMeshExists != nullptr && services.animMeshExists(NameOf(mesh));
}

// The device's answer for an action it does not have.
constexpr int NoSuchAction = -1;

}  // namespace

GEM::ExecutionSummary GEM::Hide_Anim(Grammar::Letters* DeviceName, Grammar::Letters* ActionName)
{
    if (DeviceThere(DeviceName) && Services().showDeviceAction != nullptr)
        Services().showDeviceAction(NameOf(DeviceName), NameOf(ActionName), false);
    return Complete;
}

GEM::ExecutionSummary GEM::Reveal_Anim(Grammar::Letters* DeviceName, Grammar::Letters* ActionName)
{
    if (DeviceThere(DeviceName) && Services().showDeviceAction != nullptr)
        Services().showDeviceAction(NameOf(DeviceName), NameOf(ActionName), true);
    return Complete;
}

// An unknown device leaves ANIMSTATUS as it was; an unknown action of a
// known device sets it to -1.
GEM::ExecutionSummary GEM::Is_Anim_Playing(Grammar::Letters* DeviceName, Grammar::Letters* ActionName)
{
    if (!DeviceThere(DeviceName) || Services().isDeviceActionPlaying == nullptr) return Complete;
    const int status = Services().isDeviceActionPlaying(NameOf(DeviceName), NameOf(ActionName));
    SetVariable(Local, "ANIMSTATUS", static_cast<float>(status));
    return Complete;
}

GEM::ExecutionSummary GEM::Jump_To_Frame(Grammar::Letters* Device, Grammar::Letters* Action, Grammar::Number* Frame_Num)
{
    const GameServices& services = Services();
    if (!DeviceThere(Device) || services.jumpDeviceToFrame == nullptr) return Complete;
    // The action too is found before the frame is evaluated.
    if (services.isDeviceActionPlaying == nullptr ||
        services.isDeviceActionPlaying(NameOf(Device), NameOf(Action)) == NoSuchAction)
        return Complete;
    services.jumpDeviceToFrame(NameOf(Device), NameOf(Action), TruncateToInt(CollapseNumber(Frame_Num)));
    return Complete;
}

GEM::ExecutionSummary GEM::Pause_On_Frame(Grammar::Letters* DeviceName, Grammar::Letters* ActionName,
                                          Grammar::Number* Frame)
{
    if (!DeviceThere(DeviceName) || Services().setDevicePauseFrame == nullptr) return Complete;
    Services().setDevicePauseFrame(NameOf(DeviceName), NameOf(ActionName), TruncateToInt(CollapseNumber(Frame)));
    return Complete;
}

GEM::ExecutionSummary GEM::Play_Animation(Grammar::Loop_Type* LoopType, Grammar::Letters* DeviceName,
                                          Grammar::Letters* ActionName)
{
    if (LoopType == nullptr || !DeviceThere(DeviceName) || Services().setDeviceActionState == nullptr) return Complete;
    Services().setDeviceActionState(NameOf(DeviceName), NameOf(ActionName), DeviceCode(LoopType->Type));
    return Complete;
}

GEM::ExecutionSummary GEM::Play_Vta(Grammar::Loop_Type* LoopType, Grammar::Letters* VtaName)
{
    if (LoopType == nullptr || !FlipBookThere(VtaName)) return Complete;
    const GameServices& services = Services();
    const MeshCall call = FlipBookCall(LoopType->Type);
    if (call.kind == MeshCall::Action && services.setAnimMeshAction != nullptr)
        services.setAnimMeshAction(NameOf(VtaName), call.value);
    else if (call.kind == MeshCall::Direction && services.setAnimMeshDirection != nullptr)
        services.setAnimMeshDirection(NameOf(VtaName), call.value);
    return Complete;
}

// The number is evaluated before the device is looked up, and tested as a
// float: 0.5 reveals, -0.5 hides.
GEM::ExecutionSummary GEM::Show_Animation(Grammar::Letters* DeviceName, Grammar::Letters* ActionName,
                                          Grammar::Number* BoolNum)
{
    if (CollapseNumber(BoolNum) <= 0.0f) return Hide_Anim(DeviceName, ActionName);
    return Reveal_Anim(DeviceName, ActionName);
}

GEM::ExecutionSummary GEM::Show_Vta(Grammar::Letters* VtaName, Grammar::Number* BoolNum)
{
    if (!FlipBookThere(VtaName) || Services().showAnimMesh == nullptr) return Complete;
    Services().showAnimMesh(NameOf(VtaName), CollapseNumber(BoolNum) > 0.0f);
    return Complete;
}

// Rewinds the action to its first frame and stops it.
GEM::ExecutionSummary GEM::Stop_Animation(Grammar::Letters* DeviceName, Grammar::Letters* ActionName)
{
    if (!DeviceThere(DeviceName) || Services().setDeviceActionState == nullptr) return Complete;
    Services().setDeviceActionState(NameOf(DeviceName), NameOf(ActionName), DeviceCode(G::Loop_Type::Stop));
    return Complete;
}

GEM::ExecutionSummary GEM::Vta_Jump_To_Frame(Grammar::Letters* VtaName, Grammar::Number* Frame_Num)
{
    if (!FlipBookThere(VtaName) || Services().jumpAnimMeshToFrame == nullptr) return Complete;
    Services().jumpAnimMeshToFrame(NameOf(VtaName), TruncateToInt(CollapseNumber(Frame_Num)));
    return Complete;
}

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
    if (!Finite("BEAST", {x, y, z})) return Complete;
    if (Services().spawnCreature != nullptr)
        Services().spawnCreature(NameOf(BeastKind), NameOf(BeastName), x, y, z, AsWritten(AnimFile),
                                 AsWritten(ModelFile), AsWritten(PathName), AsWritten(Style));
    return Complete;
}

// The creature commands hand their words to the level's creature manager,
// which ignores kinds, names and paths that match nothing.

GEM::ExecutionSummary GEM::Pause_Beast(Grammar::Letters* BeastKind, Grammar::Letters* BeastName)
{
    if (Services().setBeastDisabled != nullptr) Services().setBeastDisabled(NameOf(BeastKind), NameOf(BeastName), 1);
    return Complete;
}

GEM::ExecutionSummary GEM::Resume_Beast(Grammar::Letters* BeastKind, Grammar::Letters* BeastName)
{
    if (Services().setBeastDisabled != nullptr) Services().setBeastDisabled(NameOf(BeastKind), NameOf(BeastName), 3);
    return Complete;
}

// The name is taken as written, like BEAST's texts; "*" names every
// creature of the kind.
GEM::ExecutionSummary GEM::Set_Beast_Data(Grammar::Letters* BeastKind, Grammar::String* BeastName,
                                          Grammar::Letters* DataItem, Grammar::Number* Value)
{
    const float value = CollapseNumber(Value);
    if (!Finite("SETBEASTDATA", {value})) return Complete;
    if (Services().setBeastData != nullptr)
        Services().setBeastData(NameOf(BeastKind), AsWritten(BeastName), NameOf(DataItem), value);
    return Complete;
}

GEM::ExecutionSummary GEM::Set_Path(Grammar::Letters* Type, Grammar::Letters* IDName, Grammar::Letters* PathName)
{
    if (Services().setBeastPath != nullptr) Services().setBeastPath(NameOf(Type), NameOf(IDName), NameOf(PathName));
    return Complete;
}

// The player commands.

GEM::ExecutionSummary GEM::Gravity_Level(Grammar::Number* Strength)
{
    const float strength = CollapseNumber(Strength);
    if (!Finite("GRAVITYLEVEL", {strength})) return Complete;
    if (Services().setPlayerGravity != nullptr) Services().setPlayerGravity(strength);
    return Complete;
}

// The player keeps its facing. A coordinate that names a cell makes that
// cell current, so that the render starts where the player now stands; one
// without a cell leaves the current cell alone.
GEM::ExecutionSummary GEM::Jump_To_Coordinate(Grammar::Letters* CoordName)
{
    const GameServices& services = Services();
    if (services.coordinatePosition == nullptr || services.placePlayer == nullptr) return Complete;
    KrVector3 position(0.0f, 0.0f, 0.0f);
    if (!services.coordinatePosition(NameOf(CoordName), &position)) return Complete;
    if (!Finite("JUMPTOCOORD", {position.x, position.y, position.z})) return Complete;
    services.placePlayer(position);
    const char* cell = services.coordinateCell != nullptr ? services.coordinateCell(NameOf(CoordName)) : nullptr;
    if (cell != nullptr && *cell != '\0' && services.setCurrentCell != nullptr) services.setCurrentCell(cell);
    return Complete;
}

// The four numbers are the rotation as given, not normalised. Four zeros
// (or a number that is not finite) are no rotation: the player would face
// NaN ever after, so the command is refused with a warning and the player
// keeps his orientation.
GEM::ExecutionSummary GEM::Set_Orientation(Grammar::Number* X, Grammar::Number* Y, Grammar::Number* Z,
                                           Grammar::Number* W)
{
    const float x = CollapseNumber(X);
    const float y = CollapseNumber(Y);
    const float z = CollapseNumber(Z);
    const float w = CollapseNumber(W);
    KrRotation checked;
    if (!krRotationFromOutside(x, y, z, w, checked)) {
        krTrace("Warning: SETORIENTATION %g %g %g %g is no rotation; the player keeps his orientation.\n",
                static_cast<double>(x), static_cast<double>(y), static_cast<double>(z), static_cast<double>(w));
        return Complete;
    }
    if (Services().setPlayerOrientation != nullptr) Services().setPlayerOrientation(x, y, z, w);
    return Complete;
}

// The level's currents: positions and directions are named coordinates; the world's flow fields keep the
// sources. Names that match nothing make these commands do nothing.

GEM::ExecutionSummary GEM::Change_Flow_Field(Grammar::Letters* FlowFieldName, Grammar::Letters* Variable,
                                             Grammar::Number* Amount)
{
    const GameServices& services = Services();
    if (services.changeFlowSource == nullptr) return Complete;
    const float amount = CollapseNumber(Amount);
    if (!Finite("CHANGEFLOWFIELD", {amount})) return Complete;
    // The words are upper case, compared exactly.
    static constexpr const char* Words[] = {"STRENGTH", "LENGTH", "SIZE"};
    const char* word = Variable != nullptr ? Variable->CharP : nullptr;
    if (word == nullptr) return Complete;
    for (int which = 0; which < 3; ++which)
        if (std::strcmp(word, Words[which]) == 0) services.changeFlowSource(NameOf(FlowFieldName), which, amount);
    return Complete;
}
GEM::ExecutionSummary GEM::Change_Texture(Grammar::String* MaterialName, Grammar::String* TextureName)
{
    const G::Characters* material = CollapseString(MaterialName);
    const G::Characters* texture = CollapseString(TextureName);
    if (material == nullptr || texture == nullptr || Services().changeTexture == nullptr) return Complete;
    Services().changeTexture(TextOf(material), TextOf(texture));
    return Complete;
}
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
    if (!Finite("CREATEFLOWFIELD",
                {position.x, position.y, position.z, direction.x, direction.y, direction.z, strength, size, length}))
        return Complete;
    services.addFlowSource(NameOf(FlowFieldName), position, direction, strength, size, length);
    return Complete;
}
// The word "NULL" (exactly) stands for no effect file and for no geometry.
// A coordinate that does not exist leaves the system where it was made.
GEM::ExecutionSummary GEM::Create_Particle_System(Grammar::Letters* FileName, Grammar::Letters* Coord,
                                                  Grammar::Number* ID, Grammar::String* GeometryName)
{
    const GameServices& services = Services();
    const int id = TruncateToInt(CollapseNumber(ID));
    QVParticleSystem* system = services.createParticleSystem != nullptr ? services.createParticleSystem(id) : nullptr;
    if (system == nullptr) return Complete;
    const char* file = NameOf(FileName);
    if (std::strcmp(file, "NULL") != 0 && services.loadParticleSystem != nullptr)
        services.loadParticleSystem(system, file);
    const G::Characters* geometry = CollapseString(GeometryName);
    if (geometry != nullptr && std::strcmp(TextOf(geometry), "NULL") != 0 && services.attachParticleSystem != nullptr)
        services.attachParticleSystem(system, TextOf(geometry));
    KrVector3 position(0.0f, 0.0f, 0.0f);
    if (services.coordinatePosition != nullptr && services.coordinatePosition(NameOf(Coord), &position) &&
        Finite("CREATEPARTICLESYS", {position.x, position.y, position.z}) && services.moveParticleSystem != nullptr)
        services.moveParticleSystem(system, position);
    return Complete;
}
GEM::ExecutionSummary GEM::Destroy_Flow_Field(Grammar::Letters* FlowFieldName)
{
    if (Services().removeFlowSource != nullptr) Services().removeFlowSource(NameOf(FlowFieldName));
    return Complete;
}
// The id is truncated: 7.9 stops system 7.
GEM::ExecutionSummary GEM::Destroy_Particle_System(Grammar::Number* ID)
{
    const int id = TruncateToInt(CollapseNumber(ID));
    if (Services().destroyParticleSystem != nullptr) Services().destroyParticleSystem(id);
    return Complete;
}
// The thirteen numbers, truncated toward zero, in their order: start and
// peak colours, the fog minimum and maximum at the start and the peak, the
// peak and end frames and the period.
GEM::ExecutionSummary GEM::Make_Fog_Pulse(Grammar::Number* R1, Grammar::Number* G1, Grammar::Number* B1,
                                          Grammar::Number* R2, Grammar::Number* G2, Grammar::Number* B2,
                                          Grammar::Number* Min1, Grammar::Number* Max1, Grammar::Number* Min2,
                                          Grammar::Number* Max2, Grammar::Number* Peak, Grammar::Number* End,
                                          Grammar::Number* How_Often)
{
    const Grammar::Number* fields[13] = {R1, G1, B1, R2, G2, B2, Min1, Max1, Min2, Max2, Peak, End, How_Often};
    int numbers[13];
    for (int i = 0; i < 13; ++i)
        numbers[i] = TruncateToInt(CollapseNumber(fields[i]));
    if (Services().makeFogPulse != nullptr) Services().makeFogPulse(numbers);
    return Complete;
}
GEM::ExecutionSummary GEM::Make_Texture_Pulse(Grammar::String* materialName, Grammar::Number* startFrame,
                                              Grammar::Number* endFrame, Grammar::Number* howOften)
{
    const G::Characters* material = CollapseString(materialName);
    const int start = TruncateToInt(CollapseNumber(startFrame));
    const int end = TruncateToInt(CollapseNumber(endFrame));
    const int period = TruncateToInt(CollapseNumber(howOften));
    if (Services().makeTexturePulse != nullptr)
        Services().makeTexturePulse(material != nullptr ? TextOf(material) : "", start, end, period);
    return Complete;
}
// The switch is truncated first: 0.5 switches the flare off.
GEM::ExecutionSummary GEM::Turn_Flare_On_Off(Grammar::String* GeometryName, Grammar::Number* Switch)
{
    const G::Characters* geometry = CollapseString(GeometryName);
    const bool on = TruncateToInt(CollapseNumber(Switch)) != 0;
    if (geometry != nullptr && Services().turnFlareOnOff != nullptr) Services().turnFlareOnOff(TextOf(geometry), on);
    return Complete;
}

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
// together with the first are dropped, and so is a key already held as
// the wait begins (the one a player walks with, say): only a key that goes
// down during the wait answers it. What else was pressed or clicked while
// it waited belonged to the screen it held (krTitleForgetInput): none of it
// acts on what comes after (a click on "You won" is no choice on the menu
// that the answering key opens).
GEM::ExecutionSummary GEM::Get_Key_Stroke(bool only_wait)
{
    constexpr win32::DWORD StepMs = 10;
    while (GetNewlyPressedKey() >= 0) {}
    int key = GetNewlyPressedKey();
    while (key < 0) {
        if (krQuitRequested()) return Complete;
        platform::WaitUntil(win32::timeGetTime() + StepMs);
        key = GetNewlyPressedKey();
    }
    while (GetNewlyPressedKey() >= 0) {}
    krTitleForgetInput();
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
