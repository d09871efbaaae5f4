/*
 * Dispatches game events to script traps and owns the tables those scripts fill. Each event method
 * wraps its arguments in a heap Message, Raise takes ownership of it, and Bind looks for a trap
 * first in the Local dictionary and then in the Global one. The bound game variables are copied in
 * before each trap runs and copied back out after it. A count of running events, shared with
 * CleanOutTraps through RunningEvent, holds back the freeing of a scope's trap trees until the
 * outermost event returns. The services are kept in a file-scope copy.
 */
#include "game/gem/Gem.h"

#include <cstring>
#include <memory>

#include "engine/core/VxDiag.h"
#include "game/base/QVCallJournal.h"
#include "game/gem/GemInterpreter.h"
#include "game/gem/GemScriptFile.h"
#include "game/gem/GemUpdate.h"

using G = GEM::Grammar;
using Message = G::Message;

GEM GameEngine;

namespace {

GEM::GameServices g_services;

}  // namespace

// A null pointer resets the services to a default-constructed set. Otherwise the struct is copied,
// so the caller's object need not outlive the call.
void GEM::SetGameServices(const GameServices* services) { g_services = services ? *services : GameServices{}; }

const GEM::GameServices& GEM::Services() { return g_services; }

GEM::GEM() = default;

GEM::~GEM()
{
    // The destructor clears only transfers, range polls, scheduled entries and text entries.
    // Destroy also removes pictures, chat, the selection, both variable scopes and both trap
    // scopes.
    TransferClearAll();
    Remove_All_Range_Polls();
    Remove_All_Scheduled_Entries();
    Remove_All_Text_Entries();
}

void GEM::Destroy()
{
    TransferClearAll();
    Remove_All_Range_Polls();
    Remove_All_Scheduled_Entries();
    Remove_All_Text_Entries();
    Remove_All_Pictures();
    Chat_Off();
    Force_Off_ObjectSelectionRorivire();
    ClearVariables(Local);
    ClearVariables(Global);
    CleanOutTraps(Local);
    CleanOutTraps(Global);
}

void GEM::Remove_All_Range_Polls()
{
    // The counter rises on every clear, even of an empty list.
    ++RangePollResets;
    LCell<RangePollEntry*>* cell = RangePollList.GetHead();
    // Remove returns the cell after the removed one, so the loop advances through its result. Each
    // entry is deleted before its cell goes.
    while (cell != nullptr) {
        delete cell->GetItem();
        cell = RangePollList.Remove(cell);
    }
}

// Traps

GEM::TrapDictionary* GEM::Traps(Scope scope)
{
    switch (scope) {
    case Local: return &LocalTraps;
    case Global: return &GlobalTraps;
    }
    // Reached only for a scope value other than Local or Global. Every caller treats null as
    // having no dictionary and returns early.
    return nullptr;
}

bool GEM::AddEntriesFromFile(Scope scope, const char* fileName)
{
    TrapDictionary* traps = Traps(scope);
    if (traps == nullptr) return false;
    // The scope's old traps are cleared, or set aside, before parsing, so a file replaces the
    // scope's traps rather than adding to them.
    CleanOutTraps(scope);
    const VxDiagFileScope reading(fileName);
    return ParseStream(fileName, traps, &RangePollList, *this);
}

// While an event runs, a trap of the scope may be running too: its tree is
// kept until the outermost event returns.
void GEM::CleanOutTraps(Scope scope)
{
    TrapDictionary* traps = Traps(scope);
    if (traps == nullptr) return;
    // A positive count means Bind is on the stack and may be running one of these trees. Moving
    // the trees to CleanedOutTraps keeps them alive until RunningEvent frees them.
    if (RunningEvents > 0)
        traps->MoveAllEntriesTo(CleanedOutTraps);
    else
        traps->RemoveAllEntries();
}

G::Statement_Block* GEM::LookupTrap(Scope scope, const Message& message)
{
    TrapDictionary* traps = Traps(scope);
    // Null when the scope has no dictionary or no trap for this message.
    return traps != nullptr ? traps->DefFromID(message) : nullptr;
}

// Events

namespace {

// Counts the events under way; the outermost one, as it returns, frees the
// traps cleaned out meanwhile.
class RunningEvent {
public:
    RunningEvent(int& running, GEM::TrapDictionary& cleanedOut) : running(running), cleanedOut(cleanedOut)
    {
        ++running;
    }
    ~RunningEvent()
    {
        // Only the call that brings the count back to zero frees the set-aside traps, so a nested
        // event leaves them alone.
        if (--running == 0) cleanedOut.RemoveAllEntries();
    }
    RunningEvent(const RunningEvent&) = delete;
    RunningEvent& operator=(const RunningEvent&) = delete;

private:
    int& running;
    GEM::TrapDictionary& cleanedOut;
};

}  // namespace

// The level's trap runs first and hides the global one unless it passes the
// event down; the bound game values are copied in and out around each run.
GEM::ExecutionSummary GEM::Bind(const Message& message)
{
    RunningEvent running(RunningEvents, CleanedOutTraps);
    for (Scope scope : {Local, Global}) {
        const G::Statement_Block* block = LookupTrap(scope, message);
        if (block == nullptr) continue;
        TransferVariablesToGEM();
        ExecutionSummary result = Execute(block);
        TransferVariablesFromGEM();
        // A Local trap that returns PassDown lets the Global trap run, and any other result
        // returns at once. If neither scope has a trap, or both pass the event down, GoWild runs
        // and Complete is returned.
        if (result != PassDown) return result;
    }
    GoWild(message);
    return Complete;
}

// What no trap handled. A SCHEDULED text "WILDDESTTEXT" and a character is
// the expiry of the newest script text with that identifier.
GEM::ExecutionSummary GEM::GoWild(const Message& message)
{
    if (message.Type != Message::Scheduled_Message) return Complete;
    const G::Characters* text =
        CollapseString(static_cast<const Message::Scheduled*>(message.Untyped)->ParameterString);
    if (text == nullptr || text->CharP == nullptr) return Complete;
    static const char prefix[] = "WILDDESTTEXT";
    // sizeof counts the terminator, so 1 is taken off and only the 12 prefix characters are
    // compared. For "WILDDESTTEXT7", the text with identifier '7' is removed.
    if (std::strncmp(text->CharP, prefix, sizeof prefix - 1) != 0) return Complete;
    RemoveText(text->CharP[sizeof prefix - 1]);
    return Complete;
}

GEM::ExecutionSummary GEM::Raise(Message* message)
{
    // The message is deleted when Bind returns, so each event method hands over a fresh heap
    // object.
    std::unique_ptr<Message> owned(message);
    return Bind(*owned);
}

void GEM::Collide(const char* name) { Raise(new Message(Message::Collide_Message, new Message::Collide(name))); }

void GEM::Drop(const char* name) { Raise(new Message(Message::Drop_Message, new Message::Drop(name))); }

GEM::ExecutionSummary GEM::Enter_Range(const char* name, float range)
{
    return Raise(new Message(Message::Enter_Range_Message, new Message::Enter_Range(name, range)));
}

GEM::ExecutionSummary GEM::Exit_Range(const char* name, float range)
{
    return Raise(new Message(Message::Exit_Range_Message, new Message::Exit_Range(name, range)));
}

void GEM::Five_Second() { Raise(new Message(Message::Five_Second_Message, nullptr)); }

void GEM::Loading()
{
    QVCallJournal::Write("GEM::Loading");
    Raise(new Message(Message::Loading_Message, nullptr));
}

void GEM::Mouse_Apply(const char* inventoryObject, const char* environmentObject)
{
    Raise(new Message(Message::Mouse_Apply_Message, new Message::Mouse_Apply(inventoryObject, environmentObject)));
}

void GEM::Mouse_Click(const char* name, float proximity)
{
    // PROXIMITY is set in the Local variables before the event is raised, so a click trap can read
    // it.
    SetVariable(Local, G::Letters("PROXIMITY"), proximity);
    Raise(new Message(Message::Mouse_Click_Message, new Message::Mouse_Click(name)));
}

void GEM::Object_Picked() { Raise(new Message(Message::Object_Picked_Message, nullptr)); }

void GEM::Other(const char* word, float number)
{
    Raise(new Message(Message::Other_Message, new Message::Other(word, number)));
}

void GEM::Pickup(const char* name) { Raise(new Message(Message::Pickup_Message, new Message::Pickup(name))); }

void GEM::Scheduled(const char* text) { Raise(new Message(Message::Scheduled_Message, new Message::Scheduled(text))); }

void GEM::Use(const char* name) { Raise(new Message(Message::Use_Message, new Message::Use(name))); }
