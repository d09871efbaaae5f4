// GEM script files: traps, the 13 event messages, and the file reader.
//
// A script file is a sequence of traps, "WHEN", an event message and the
// statement block to run when the game raises that message, with "INCLUDE"
// directives that read further files where they stand. A raised event finds
// its trap by Message::operator==.
#pragma once

#include "game/gem/Gem.h"
#include "game/gem/GemGrammar.h"

// The event message of a trap: a tagged union of the 13 kinds. Kinds without
// fields (FIVESECOND, LOADING, OBJECTPICKED) have no node.
class GEM::Grammar::Message {
public:
    enum Message_Type {
        Collide_Message = 1,
        Drop_Message = 2,
        Enter_Range_Message = 3,
        Exit_Range_Message = 4,
        Five_Second_Message = 5,
        Loading_Message = 6,
        Mouse_Apply_Message = 7,
        Mouse_Click_Message = 8,
        Object_Picked_Message = 9,
        Other_Message = 10,
        Pickup_Message = 11,
        Scheduled_Message = 12,
        Use_Message = 13
    };

    class Object_Message;
    class Range_Message;
    class Collide;
    class Drop;
    class Enter_Range;
    class Exit_Range;
    class Five_Second;
    class Loading;
    class Mouse_Apply;
    class Mouse_Click;
    class Object_Picked;
    class Other;
    class Pickup;
    class Scheduled;
    class Use;

    // An OTHER message without a node.
    Message() = default;
    // A message of that kind; takes ownership of the node, which must be of
    // the kind's class (null for the kinds without fields).
    Message(Message_Type type, void* node) : Type(type), Untyped(node) {}
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    ~Message();

    // Tries the 13 kinds in the order of their Type.
    bool Parse(const char** cursor);
    // Same Type and equal fields: names byte-exact, numbers and strings by
    // their own equality (a variable distance never equals a literal one).
    bool operator==(const Message& other) const;

    // The node as the part the kinds share: the named object of COLLIDEWITH,
    // DROP, MOUSECLICK, PICKUP and USE, and the object and distance of
    // ENTERRANGE and EXITRANGE; null for the other kinds.
    Object_Message* GetObjectMessage() const;
    Range_Message* GetRangeMessage() const;

    Message_Type Type = Other_Message;
    void* Untyped = nullptr;

private:
    void Clear();
};

// The kinds that name one object: the keyword, white space and the name.
class GEM::Grammar::Message::Object_Message {
public:
    Object_Message() = default;
    // The leading name of the text.
    explicit Object_Message(const char* name) : ObjectName(new Letters(name)) {}
    Object_Message(const Object_Message&) = delete;
    Object_Message& operator=(const Object_Message&) = delete;
    ~Object_Message();

    bool operator==(const Object_Message& other) const;

    Letters* ObjectName = nullptr;

protected:
    bool ParseNamed(const char* keyword, const char** cursor);
};

class GEM::Grammar::Message::Collide : public Object_Message {
public:
    using Object_Message::Object_Message;
    bool Parse(const char** cursor) { return ParseNamed("COLLIDEWITH", cursor); }
};

class GEM::Grammar::Message::Drop : public Object_Message {
public:
    using Object_Message::Object_Message;
    bool Parse(const char** cursor) { return ParseNamed("DROP", cursor); }
};

// Its object becomes selectable as soon as the message is read, whether
// or not the rest of the trap is.
class GEM::Grammar::Message::Mouse_Click : public Object_Message {
public:
    using Object_Message::Object_Message;
    bool Parse(const char** cursor);
};

class GEM::Grammar::Message::Pickup : public Object_Message {
public:
    using Object_Message::Object_Message;
    bool Parse(const char** cursor) { return ParseNamed("PICKUP", cursor); }
};

class GEM::Grammar::Message::Use : public Object_Message {
public:
    using Object_Message::Object_Message;
    bool Parse(const char** cursor) { return ParseNamed("USE", cursor); }
};

// ENTERRANGE and EXITRANGE: the keyword, an object name and a distance.
class GEM::Grammar::Message::Range_Message {
public:
    Range_Message() = default;
    Range_Message(const char* name, float distance) : ObjectName(new Letters(name)), DistanceValue(new Number(distance))
    {}
    Range_Message(const Range_Message&) = delete;
    Range_Message& operator=(const Range_Message&) = delete;
    ~Range_Message();

    bool operator==(const Range_Message& other) const;

    Letters* ObjectName = nullptr;
    Number* DistanceValue = nullptr;

protected:
    bool ParseRange(const char* keyword, const char** cursor);
};

class GEM::Grammar::Message::Enter_Range : public Range_Message {
public:
    using Range_Message::Range_Message;
    bool Parse(const char** cursor) { return ParseRange("ENTERRANGE", cursor); }
};

class GEM::Grammar::Message::Exit_Range : public Range_Message {
public:
    using Range_Message::Range_Message;
    bool Parse(const char** cursor) { return ParseRange("EXITRANGE", cursor); }
};

class GEM::Grammar::Message::Five_Second {
public:
    static bool Parse(const char** cursor) { return ParseOut("FIVESECOND", cursor); }
};

class GEM::Grammar::Message::Loading {
public:
    static bool Parse(const char** cursor) { return ParseOut("LOADING", cursor); }
};

class GEM::Grammar::Message::Object_Picked {
public:
    static bool Parse(const char** cursor) { return ParseOut("OBJECTPICKED", cursor); }
};

// MOUSEAPPLY inventory-object environment-object. The environment object
// becomes selectable as soon as the message is read.
class GEM::Grammar::Message::Mouse_Apply {
public:
    Mouse_Apply() = default;
    Mouse_Apply(const char* inventoryObject, const char* environmentObject)
        : InventoryObject(new Letters(inventoryObject)), EnvironmentObject(new Letters(environmentObject))
    {}
    Mouse_Apply(const Mouse_Apply&) = delete;
    Mouse_Apply& operator=(const Mouse_Apply&) = delete;
    ~Mouse_Apply();

    bool Parse(const char** cursor);
    bool operator==(const Mouse_Apply& other) const;

    Letters* InventoryObject = nullptr;
    Letters* EnvironmentObject = nullptr;
};

// OTHER word number
class GEM::Grammar::Message::Other {
public:
    Other() = default;
    Other(const char* word, float value) : WordParameter(new Letters(word)), ValueParameter(new Number(value)) {}
    Other(const Other&) = delete;
    Other& operator=(const Other&) = delete;
    ~Other();

    bool Parse(const char** cursor);
    bool operator==(const Other& other) const;

    Letters* WordParameter = nullptr;
    Number* ValueParameter = nullptr;
};

// SCHEDULED string
class GEM::Grammar::Message::Scheduled {
public:
    Scheduled() = default;
    // A quoted text of the whole text.
    explicit Scheduled(const char* text) : ParameterString(new String(new Characters(text))) {}
    Scheduled(const Scheduled&) = delete;
    Scheduled& operator=(const Scheduled&) = delete;
    ~Scheduled();

    bool Parse(const char** cursor);
    bool operator==(const Scheduled& other) const;

    String* ParameterString = nullptr;
};

// One object that the per-tick update watches for the player coming within
// (or going beyond) a distance. The entry keeps its own copy of the name, so
// that it outlives the trap it was made for.
class GEM::RangePollEntry {
public:
    RangePollEntry(const Grammar::Letters& name, float range) : ObjectName(name), Range(range) {}

    Grammar::Letters ObjectName;
    float Range;
    bool Inside = false;
};
