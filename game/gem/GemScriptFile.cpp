#include "game/gem/GemScriptFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "game/base/QVStatus.h"
#include "game/gem/GemInterpreter.h"
#include "platform/CRuntime.h"
#include "platform/FileSystem.h"

using G = GEM::Grammar;
using Message = G::Message;

namespace {

// Nodes equal when both are there and equal, or both are missing.
template <class Node>
bool SameNode(const Node* a, const Node* b)
{
    if (a == nullptr || b == nullptr) return a == b;
    return *a == *b;
}

template <class Node>
bool ParseNode(Node** slot, const char** cursor)
{
    auto node = std::make_unique<Node>();
    if (!node->Parse(cursor)) return false;
    *slot = node.release();
    return true;
}

// A message that ends its kind's node (of class Kind) with the message.
template <class Kind>
bool TryKind(Message& message, Message::Message_Type type, const char** cursor)
{
    auto node = std::make_unique<Kind>();
    if (!node->Parse(cursor)) return false;
    message.Type = type;
    message.Untyped = node.release();
    return true;
}

const char* NameText(const G::Letters* name) { return name != nullptr && name->CharP != nullptr ? name->CharP : ""; }

// The object a mouse trap is about, for the game's selector.
void RegisterSelectable(const G::Letters* name)
{
    if (GEM::Services().registerSelectable != nullptr) GEM::Services().registerSelectable(NameText(name));
}

}  // namespace

// Message

Message::~Message() { Clear(); }

void Message::Clear()
{
    switch (Type) {
    case Collide_Message: delete static_cast<Collide*>(Untyped); break;
    case Drop_Message: delete static_cast<Drop*>(Untyped); break;
    case Enter_Range_Message: delete static_cast<Enter_Range*>(Untyped); break;
    case Exit_Range_Message: delete static_cast<Exit_Range*>(Untyped); break;
    case Mouse_Apply_Message: delete static_cast<Mouse_Apply*>(Untyped); break;
    case Mouse_Click_Message: delete static_cast<Mouse_Click*>(Untyped); break;
    case Other_Message: delete static_cast<Other*>(Untyped); break;
    case Pickup_Message: delete static_cast<Pickup*>(Untyped); break;
    case Scheduled_Message: delete static_cast<Scheduled*>(Untyped); break;
    case Use_Message: delete static_cast<Use*>(Untyped); break;
    case Five_Second_Message:
    case Loading_Message:
    case Object_Picked_Message: break;
    }
    Type = Other_Message;
    Untyped = nullptr;
}

bool Message::Parse(const char** cursor)
{
    Clear();
    if (TryKind<Collide>(*this, Collide_Message, cursor) || TryKind<Drop>(*this, Drop_Message, cursor) ||
        TryKind<Enter_Range>(*this, Enter_Range_Message, cursor) ||
        TryKind<Exit_Range>(*this, Exit_Range_Message, cursor))
        return true;
    if (Five_Second::Parse(cursor)) {
        Type = Five_Second_Message;
        return true;
    }
    if (Loading::Parse(cursor)) {
        Type = Loading_Message;
        return true;
    }
    if (TryKind<Mouse_Apply>(*this, Mouse_Apply_Message, cursor) ||
        TryKind<Mouse_Click>(*this, Mouse_Click_Message, cursor))
        return true;
    if (Object_Picked::Parse(cursor)) {
        Type = Object_Picked_Message;
        return true;
    }
    if (TryKind<Other>(*this, Other_Message, cursor) || TryKind<Pickup>(*this, Pickup_Message, cursor) ||
        TryKind<Scheduled>(*this, Scheduled_Message, cursor) || TryKind<Use>(*this, Use_Message, cursor))
        return true;
    // Said as a whole rather than as the last of the thirteen keywords.
    G::NoteExpected(*cursor, "an event");
    return false;
}

Message::Object_Message* Message::GetObjectMessage() const
{
    switch (Type) {
    case Collide_Message: return static_cast<Collide*>(Untyped);
    case Drop_Message: return static_cast<Drop*>(Untyped);
    case Mouse_Click_Message: return static_cast<Mouse_Click*>(Untyped);
    case Pickup_Message: return static_cast<Pickup*>(Untyped);
    case Use_Message: return static_cast<Use*>(Untyped);
    default: return nullptr;
    }
}

Message::Range_Message* Message::GetRangeMessage() const
{
    switch (Type) {
    case Enter_Range_Message: return static_cast<Enter_Range*>(Untyped);
    case Exit_Range_Message: return static_cast<Exit_Range*>(Untyped);
    default: return nullptr;
    }
}

bool Message::operator==(const Message& other) const
{
    if (Type != other.Type) return false;
    switch (Type) {
    case Collide_Message:
    case Drop_Message:
    case Mouse_Click_Message:
    case Pickup_Message:
    case Use_Message: return SameNode(GetObjectMessage(), other.GetObjectMessage());
    case Enter_Range_Message:
    case Exit_Range_Message: return SameNode(GetRangeMessage(), other.GetRangeMessage());
    case Mouse_Apply_Message:
        return SameNode(static_cast<const Mouse_Apply*>(Untyped), static_cast<const Mouse_Apply*>(other.Untyped));
    case Other_Message: return SameNode(static_cast<const Other*>(Untyped), static_cast<const Other*>(other.Untyped));
    case Scheduled_Message:
        return SameNode(static_cast<const Scheduled*>(Untyped), static_cast<const Scheduled*>(other.Untyped));
    case Five_Second_Message:
    case Loading_Message:
    case Object_Picked_Message: return true;
    }
    return false;
}

// The message kinds

Message::Object_Message::~Object_Message() { delete ObjectName; }

bool Message::Object_Message::ParseNamed(const char* keyword, const char** cursor)
{
    delete ObjectName;
    ObjectName = nullptr;
    const char* p = *cursor;
    if (!ParseOut(keyword, &p) || !WS::Parse(&p) || !ParseNode(&ObjectName, &p)) return false;
    *cursor = p;
    return true;
}

bool Message::Object_Message::operator==(const Object_Message& other) const
{
    return SameNode(ObjectName, other.ObjectName);
}

bool Message::Mouse_Click::Parse(const char** cursor)
{
    if (!ParseNamed("MOUSECLICK", cursor)) return false;
    RegisterSelectable(ObjectName);
    return true;
}

Message::Range_Message::~Range_Message()
{
    delete ObjectName;
    delete DistanceValue;
}

bool Message::Range_Message::ParseRange(const char* keyword, const char** cursor)
{
    delete ObjectName;
    delete DistanceValue;
    ObjectName = nullptr;
    DistanceValue = nullptr;
    const char* p = *cursor;
    if (ParseOut(keyword, &p) && WS::Parse(&p) && ParseNode(&ObjectName, &p) && WS::Parse(&p) &&
        ParseNode(&DistanceValue, &p)) {
        *cursor = p;
        return true;
    }
    delete ObjectName;
    ObjectName = nullptr;
    return false;
}

bool Message::Range_Message::operator==(const Range_Message& other) const
{
    return SameNode(ObjectName, other.ObjectName) && SameNode(DistanceValue, other.DistanceValue);
}

Message::Mouse_Apply::~Mouse_Apply()
{
    delete InventoryObject;
    delete EnvironmentObject;
}

bool Message::Mouse_Apply::Parse(const char** cursor)
{
    delete InventoryObject;
    delete EnvironmentObject;
    InventoryObject = nullptr;
    EnvironmentObject = nullptr;
    const char* p = *cursor;
    if (ParseOut("MOUSEAPPLY", &p) && WS::Parse(&p) && ParseNode(&InventoryObject, &p) && WS::Parse(&p) &&
        ParseNode(&EnvironmentObject, &p)) {
        *cursor = p;
        RegisterSelectable(EnvironmentObject);
        return true;
    }
    delete InventoryObject;
    InventoryObject = nullptr;
    return false;
}

bool Message::Mouse_Apply::operator==(const Mouse_Apply& other) const
{
    return SameNode(InventoryObject, other.InventoryObject) && SameNode(EnvironmentObject, other.EnvironmentObject);
}

Message::Other::~Other()
{
    delete WordParameter;
    delete ValueParameter;
}

bool Message::Other::Parse(const char** cursor)
{
    delete WordParameter;
    delete ValueParameter;
    WordParameter = nullptr;
    ValueParameter = nullptr;
    const char* p = *cursor;
    if (ParseOut("OTHER", &p) && WS::Parse(&p) && ParseNode(&WordParameter, &p) && WS::Parse(&p) &&
        ParseNode(&ValueParameter, &p)) {
        *cursor = p;
        return true;
    }
    delete WordParameter;
    WordParameter = nullptr;
    return false;
}

bool Message::Other::operator==(const Other& other) const
{
    return SameNode(WordParameter, other.WordParameter) && SameNode(ValueParameter, other.ValueParameter);
}

Message::Scheduled::~Scheduled() { delete ParameterString; }

bool Message::Scheduled::Parse(const char** cursor)
{
    delete ParameterString;
    ParameterString = nullptr;
    const char* p = *cursor;
    if (!ParseOut("SCHEDULED", &p) || !WS::Parse(&p) || !ParseNode(&ParameterString, &p)) return false;
    *cursor = p;
    return true;
}

bool Message::Scheduled::operator==(const Scheduled& other) const
{
    return SameNode(ParameterString, other.ParameterString);
}

// Traps

bool GEM::ParseTrapDataInto(const char** cursor, Message** message, G::Statement_Block** block)
{
    *message = nullptr;
    *block = nullptr;
    const char* p = *cursor;
    auto trapMessage = std::make_unique<Message>();
    auto statements = std::make_unique<G::Statement_Block>();
    if (!G::ParseOut("WHEN", &p) || !G::WS::Parse(&p) || !trapMessage->Parse(&p)) return false;
    // An event run into what follows it ("LOADINGDEFINE").
    if (!G::WS::Parse(&p)) {
        if (*p != '\0') G::NoteExpected(p, "white space");
        return false;
    }
    if (!statements->Parse(&p)) return false;
    *message = trapMessage.release();
    *block = statements.release();
    *cursor = p;
    return true;
}

// The file reader

namespace {

// Includes nest at most this deep; deeper is taken for a cycle through
// names that do not look alike (links).
constexpr std::size_t MaxIncludeDepth = 32;
// No script comes near this; a larger "file" (a device, a folder) is not
// read.
constexpr long MaxScriptSize = 64L * 1024 * 1024;

struct PendingFile {
    std::string name;
    std::string path;    // the name as the file system resolves it
    std::size_t offset;  // where reading goes on in its text
};

// The second placeholder of the OTHER report: the trap's number as written.
std::string NumberText(const G::Number* number)
{
    if (number == nullptr) return "";
    if (number->Type == G::Number::Float_Number) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(number->Float));
        return buffer;
    }
    if (number->Type == G::Number::Letters_Number) return NameText(number->GetLetters());
    return "(expression)";
}

// What the last trap read was, as the report names it: the message's
// keyword and its fields.
std::string LastReadText(const Message& message)
{
    const Message::Object_Message* named = message.GetObjectMessage();
    const Message::Range_Message* range = message.GetRangeMessage();
    switch (message.Type) {
    case Message::Collide_Message: return std::string("COLLIDEWITH ") + NameText(named->ObjectName);
    case Message::Drop_Message: return std::string("DROP ") + NameText(named->ObjectName);
    case Message::Enter_Range_Message: return std::string("ENTERRANGE ") + NameText(range->ObjectName);
    case Message::Exit_Range_Message: return std::string("EXITRANGE ") + NameText(range->ObjectName);
    case Message::Five_Second_Message: return "FIVESECOND";
    case Message::Loading_Message: return "LOADING";
    case Message::Mouse_Apply_Message: {
        const auto* apply = static_cast<const Message::Mouse_Apply*>(message.Untyped);
        return std::string("MOUSEAPPLY ") + NameText(apply->InventoryObject) + " " + NameText(apply->EnvironmentObject);
    }
    case Message::Mouse_Click_Message: return std::string("MOUSECLICK ") + NameText(named->ObjectName);
    case Message::Object_Picked_Message: return "OBJECTPICKED";
    case Message::Other_Message: {
        const auto* other = static_cast<const Message::Other*>(message.Untyped);
        return std::string("OTHER ") + NameText(other->WordParameter) + " " + NumberText(other->ValueParameter);
    }
    case Message::Pickup_Message: return std::string("PICKUP ") + NameText(named->ObjectName);
    case Message::Scheduled_Message: {
        const G::String* text = static_cast<const Message::Scheduled*>(message.Untyped)->ParameterString;
        const char* shown = "";
        if (text->Type == G::String::Characters_String && text->GetCharacters()->CharP != nullptr)
            shown = text->GetCharacters()->CharP;
        else if (text->Type == G::String::Variable_String)
            shown = NameText(text->GetLetters());
        return std::string("SCHEDULED ") + shown;
    }
    case Message::Use_Message: return std::string("USE ") + NameText(named->ObjectName);
    }
    return "";
}

// After a trap that does not parse: the last trap that did, by its message,
// on the status line, where the player sees it while the level loads, and
// as a warning.
// Where the read of a trap stopped: its line in the file's text and what
// was expected there. Short, since the engine's reporter keeps a message
// to a line or two.
std::string WhereTheReadStopped(const char* text, const char* fileName)
{
    const GEM::Grammar::Furthest& furthest = GEM::Grammar::FurthestFailure();
    const char* at = furthest.at;
    if (at == nullptr || at < text || at > text + std::strlen(text) || furthest.expected == nullptr) return "";
    int line = 1;
    for (const char* p = text; p < at; ++p)
        line += *p == '\n';
    return "Line " + std::to_string(line) + " of " + fileName + ": " +
           (furthest.endExpected ? "END" : furthest.expected) + " expected.\n";
}

// The report of a trap that does not parse: the last trap read (or that
// none was), then the place where the read stopped.
void ReportLastRead(const GEM::TrapDictionary& traps, const char* fileName, const char* text)
{
    const LCell<GEM::TrapDictionary::Entry*>* last = traps.GetEntryList().GetTail();
    std::string report =
        last == nullptr
            ? std::string("Unsuccesful GEM read.\nNo GEM trap was read from ") + fileName + ".\n"
            : "Unsuccesful GEM read.\nLast succesful GEM read was: " + LastReadText(*last->GetItem()->identity) + ".\n";
    report += WhereTheReadStopped(text, fileName);
    // The line first: it stays on screen while the warning's box is up.
    if (last != nullptr) Status.Print("%s", report.c_str());
    VxWarning("%s", report.c_str());
}

}  // namespace

char* GEM::ReadFileIntoChar(const char* fileName)
{
    if (fileName == nullptr) return nullptr;
    std::FILE* file = crt::fopen(fileName, "r");
    if (file == nullptr) return nullptr;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || length > MaxScriptSize || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    // The file's length in bytes is room enough: text mode only drops CRs.
    char* text = new char[static_cast<std::size_t>(length) + 1];
    std::size_t read = std::fread(text, 1, static_cast<std::size_t>(length), file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        delete[] text;
        return nullptr;
    }
    text[read] = '\0';
    return text;
}

bool GEM::ParseStream(const char* fileName, TrapDictionary* traps, LList<RangePollEntry*>* rangePolls,
                      const GEM& engine)
{
    std::unique_ptr<char[]> text(ReadFileIntoChar(fileName));
    if (!text) {
        // The reporter puts "Warning: " before it.
        VxWarning("No Gem File for this level.");
        return false;
    }
    std::string currentName = fileName;
    std::string currentPath = platform::ResolvePath(currentName);
    std::vector<PendingFile> pending;
    const char* cursor = text.get();

    // At the end of the current text, reading goes on in the file that
    // included it, read again from disk, after the include's name. 1 when
    // reading goes on, 0 at the end of the outermost file, -1 when an
    // including file can no longer be read as far as it was.
    auto resume = [&]() -> int {
        while (*cursor == '\0') {
            text.reset();
            if (pending.empty()) return 0;
            PendingFile back = std::move(pending.back());
            pending.pop_back();
            text.reset(ReadFileIntoChar(back.name.c_str()));
            if (!text || std::strlen(text.get()) < back.offset) {
                VxWarning("Unsuccesful GEM read.\nCould not read %s again.\n", back.name.c_str());
                return -1;
            }
            currentName = std::move(back.name);
            currentPath = std::move(back.path);
            cursor = text.get() + back.offset;
            G::WS::Parse(&cursor);
        }
        return 1;
    };

    for (;;) {
        G::WS::Parse(&cursor);
        while (G::ParseOut("INCLUDE", &cursor)) {
            G::WS::Parse(&cursor);
            G::Letters name;
            if (!name.Parse(&cursor)) {
                VxWarning("Unsuccesful GEM read.\nINCLUDE w/o valid file name attached.\n");
                return false;
            }
            // A file that is being read already would include itself again
            // and again: it is refused like a file that cannot be read.
            std::string path = platform::ResolvePath(name.CharP);
            bool reading = path == currentPath;
            for (const PendingFile& file : pending)
                reading = reading || file.path == path;
            if (reading || pending.size() >= MaxIncludeDepth) {
                VxWarning("Could not read INCLUDE file %s.", name.CharP);
                return false;
            }
            pending.push_back({currentName, currentPath, static_cast<std::size_t>(cursor - text.get())});
            text.reset(ReadFileIntoChar(name.CharP));
            if (!text) {
                VxWarning("Could not read INCLUDE file %s.", name.CharP);
                return false;
            }
            currentName = name.CharP;
            currentPath = std::move(path);
            cursor = text.get();
            G::WS::Parse(&cursor);
        }

        int state = resume();
        if (state <= 0) return state == 0;

        // Traps, as long as white space separates them. Reading resumed in
        // an including file goes on here as well: an INCLUDE right after
        // another file's end is not one.
        for (;;) {
            Message* message = nullptr;
            G::Statement_Block* block = nullptr;
            G::ClearFurthest();
            if (!ParseTrapDataInto(&cursor, &message, &block)) {
                ReportLastRead(*traps, currentName.c_str(), text.get());
                return false;
            }
            // A range trap's distance is evaluated now, once, whether it is
            // written as a literal, a variable, RANDOM or an operation; the
            // message takes the value as its literal, so that the events of
            // its poll find the trap. A distance that is no number (0/0)
            // is 0, which equals itself.
            Message::Range_Message* ranged = message->GetRangeMessage();
            float range = 0.0f;
            if (ranged != nullptr) {
                range = engine.CollapseNumber(ranged->DistanceValue);
                if (std::isnan(range)) range = 0.0f;
                if (ranged->DistanceValue->Type != G::Number::Float_Number) {
                    delete ranged->DistanceValue;
                    ranged->DistanceValue = new G::Number(range);
                }
            }
            if (!traps->AddEntry(message, block))
                VxWarning("Uncritical Error: Duplicate Message has overwritten prior Message.\n");
            if (ranged != nullptr) rangePolls->AddAtHead(new RangePollEntry(*ranged->ObjectName, range));

            if (G::WS::Parse(&cursor)) break;
            // A trap that something other than white space follows.
            if (*cursor != '\0') {
                G::ClearFurthest();
                G::NoteExpected(cursor, "white space");
                ReportLastRead(*traps, currentName.c_str(), text.get());
                return false;
            }
            state = resume();
            if (state <= 0) return state == 0;
        }
    }
}
