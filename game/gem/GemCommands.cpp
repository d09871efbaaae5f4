#include "game/gem/GemCommands.h"

#include <cstring>
#include <memory>
#include <tuple>

using G = GEM::Grammar;
using Command = G::Command;

namespace {

// Deletes every argument node of a command and sets its field null.
template <class Fields>
void ReleaseFields(Fields fields)
{
    std::apply([](auto&... slot) { ((delete slot, slot = nullptr), ...); }, fields);
}

template <class Node>
bool ParseInto(Node** slot, const char** cursor)
{
    auto node = std::make_unique<Node>();
    if (!node->Parse(cursor)) return false;
    *slot = node.release();
    return true;
}

// The keyword, then white space and an argument for every field in order.
// On failure every argument read so far is deleted and the cursor stays.
template <class Fields>
bool ParseCommand(const char* keyword, const char** cursor, Fields fields)
{
    ReleaseFields(fields);
    const char* p = *cursor;
    if (!G::ParseOut(keyword, &p)) return false;
    bool ok = std::apply([&p](auto&... slot) { return ((G::WS::Parse(&p) && ParseInto(&slot, &p)) && ...); }, fields);
    if (!ok) {
        ReleaseFields(fields);
        return false;
    }
    *cursor = p;
    return true;
}

template <class Node>
void* Attempt(const char** cursor)
{
    auto node = std::make_unique<Node>();
    if (!node->Parse(cursor)) return nullptr;
    return node.release();
}

struct Trial {
    Command::Command_Type type;
    void* (*parse)(const char** cursor);
};

// In the list's order, which is the order the commands are tried in.
const Trial Trials[] = {
#define GEM_COMMAND_TRIAL(Name, Number, Keyword) {Command::Name##_Command, &Attempt<Command::Name>},
    GEM_COMMANDS(GEM_COMMAND_TRIAL, GEM_COMMAND_TRIAL)
#undef GEM_COMMAND_TRIAL
};

}  // namespace

// Command

Command::~Command() { Clear(); }

void Command::Clear()
{
    switch (Type) {
#define GEM_COMMAND_DELETE(Name, Number, Keyword) \
    case Name##_Command: delete static_cast<Name*>(Untyped); break;
        GEM_COMMANDS(GEM_COMMAND_DELETE, GEM_COMMAND_DELETE)
#undef GEM_COMMAND_DELETE
    }
    Untyped = nullptr;
}

bool Command::Parse(const char** cursor)
{
    Clear();
    for (const Trial& trial : Trials) {
        if (void* node = trial.parse(cursor)) {
            Type = trial.type;
            Untyped = node;
            return true;
        }
    }
    return false;
}

// Loop_Type

bool Command::Loop_Type::Parse(const char** cursor)
{
    static const struct {
        const char* keyword;
        Loop_Types type;
    } Keywords[] = {
        {"LOOP", Loop},          {"PLAY", Play},         {"PINGPONGONCE", Ping_Pong_Once},
        {"PINGPONG", Ping_Pong}, {"PING", Ping},         {"PONG", Pong},
        {"PAUSE", Pause},        {"RESUME", Resume},     {"STOP", Stop},
        {"FORWARD", Forward},    {"BACKWARD", Backward},
    };
    for (const auto& keyword : Keywords) {
        if (ParseOut(keyword.keyword, cursor)) {
            Type = keyword.type;
            return true;
        }
    }
    return false;
}

// Define and Temporary_Define

Command::Define::~Define() { Clear(); }

void Command::Define::Clear()
{
    delete VariableName;
    VariableName = nullptr;
    switch (Type) {
    case Letters_Define: delete GetLetters(); break;
    case Number_Define: delete GetNumber(); break;
    case String_Define: delete GetString(); break;
    }
    Type = Letters_Define;
    Untyped = nullptr;
}

bool Command::Define::Parse(const char** cursor) { return ParseDefinition("DEFINE", cursor); }

bool Command::Temporary_Define::Parse(const char** cursor) { return ParseDefinition("TEMPDEFINE", cursor); }

bool Command::Define::ParseDefinition(const char* keyword, const char** cursor)
{
    Clear();
    const char* p = *cursor;
    auto name = std::make_unique<G::Letters>();
    if (!ParseOut(keyword, &p) || !G::WS::Parse(&p) || !name->Parse(&p) || !G::WS::Parse(&p)) return false;
    const char* value = p;

    // A bare name copies that variable, unless an operator follows it (after
    // optional white space, which includes comments): then it starts a
    // number. The cursor stays directly after the name.
    auto other = std::make_unique<G::Letters>();
    if (other->Parse(&p)) {
        const char* afterName = p;
        G::WS::Parse(&p);
        G::Op op;
        if (!op.Parse(&p)) {
            Type = Letters_Define;
            VariableName = name.release();
            Untyped = other.release();
            *cursor = afterName;
            return true;
        }
    }

    p = value;
    auto number = std::make_unique<G::Number>();
    if (number->Parse(&p)) {
        Type = Number_Define;
        VariableName = name.release();
        Untyped = number.release();
        *cursor = p;
        return true;
    }

    p = value;
    auto text = std::make_unique<G::String>();
    if (text->Parse(&p)) {
        Type = String_Define;
        VariableName = name.release();
        Untyped = text.release();
        *cursor = p;
        return true;
    }
    return false;
}

// Say

Command::Say::~Say() { delete[] Lines; }

bool Command::Say::Parse(const char** cursor)
{
    delete[] Lines;
    Lines = nullptr;

    const char* p = *cursor;
    if (!ParseOut("SAY", &p) || !G::WS::Parse(&p) || !G::Begin_Block::Parse(&p)) return false;

    // Whatever stands on the BEGIN line is ignored. A script that ends on
    // that line has no text and no END.
    while (*p != '\n') {
        if (*p == '\0') return false;
        ++p;
    }
    const char* first = ++p;

    // The first E, N, D in a row, even inside a word. After an E (or EN)
    // that is not continued, the scan resumes after the character that
    // broke the run. It stops at the end of the text.
    const char* d = nullptr;
    for (const char* s = first; *s != '\0' && d == nullptr;) {
        if (*s != 'E') {
            ++s;
        } else if (s[1] != 'N') {
            s += s[1] == '\0' ? 1 : 2;
        } else if (s[2] != 'D') {
            s += s[2] == '\0' ? 2 : 3;
        } else {
            d = s + 2;
        }
    }
    if (d == nullptr) return false;

    // The text ends with the LF before that line; the BEGIN line's own LF
    // stops the walk at the latest, giving no text.
    const char* lineEnd = d;
    while (*lineEnd != '\n')
        --lineEnd;
    const char* endOfText = lineEnd + 1;

    const char* q = lineEnd;
    if (!G::WS::Parse(&q) || !G::End_Block::Parse(&q)) return false;

    std::size_t length = static_cast<std::size_t>(endOfText - first);
    Lines = new char[length + 1];
    std::memcpy(Lines, first, length);
    Lines[length] = '\0';
    *cursor = q;
    return true;
}

// The plain commands: keyword and arguments.

#define GEM_COMMAND_PLAIN(Name, Number, Keyword)        \
    Command::Name::~Name() { ReleaseFields(Fields()); } \
    bool Command::Name::Parse(const char** cursor) { return ParseCommand(Keyword, cursor, Fields()); }
#define GEM_COMMAND_OWN(Name, Number, Keyword)
GEM_COMMANDS(GEM_COMMAND_PLAIN, GEM_COMMAND_OWN)
#undef GEM_COMMAND_PLAIN
#undef GEM_COMMAND_OWN
