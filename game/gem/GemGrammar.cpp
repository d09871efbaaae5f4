/*
 * Turns script text into a tree of heap-allocated nodes by recursive descent. Each node's Parse
 * clears what the node held, reads from a cursor into NUL-terminated text, and on success advances
 * the cursor and takes ownership of its children. The Parse methods shown here mostly work on a
 * copy of the cursor, so a failed alternative leaves the caller's position where it was and the
 * next alternative can start from the same place. Every failed match reports what it wanted
 * through NoteExpected into one shared record, which keeps only the furthest position reached;
 * ClearFurthest resets it and FurthestFailure reads it back. Union-like nodes pair a Type tag with
 * an Untyped pointer, and their Clear deletes the pointer according to that tag.
 */
#include "game/gem/GemGrammar.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "game/gem/GemCommands.h"

using G = GEM::Grammar;

namespace {

// Deeply nested statements and long operation chains recurse; past this
// depth the script is refused instead of running the stack out. Hand-written
// scripts nest a handful of levels.
constexpr int MaxNesting = 256;
// Lifetime: one parse (back to 0 as it returns).
thread_local int nesting = 0;

// Counts how deep the live guards nest. Number::Parse and Statement::Parse each create one on
// entry, and the destructor undoes the count on every return path, so the counter is back at zero
// when the outermost call ends. TooDeep turns true at the 257th nested guard.
class NestingGuard {
public:
    NestingGuard() { ++nesting; }
    ~NestingGuard() { --nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool TooDeep() const { return nesting > MaxNesting; }
};

// Plain ASCII ranges, so the result does not depend on the locale.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns a NUL-terminated heap copy of [begin, end), which the caller frees with delete[]. An
// empty range gives an empty string, not null.
char* CopyRange(const char* begin, const char* end)
{
    std::size_t length = static_cast<std::size_t>(end - begin);
    char* copy = new char[length + 1];
    std::memcpy(copy, begin, length);
    copy[length] = '\0';
    return copy;
}

// Null stays null, so copying an empty name or text gives another empty one.
char* CopyText(const char* text) { return text == nullptr ? nullptr : CopyRange(text, text + std::strlen(text)); }

// The end of the name that starts at text, or text itself when none does.
const char* ScanName(const char* text)
{
    if (!IsLetter(*text)) return text;
    const char* p = text + 1;
    while (IsLetter(*p) || IsDigit(*p) || *p == '.' || *p == '_')
        ++p;
    return p;
}

bool SameText(const char* a, const char* b)
{
    // Two nulls compare equal; a null and a string never do.
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

}  // namespace

namespace {
// The parse's furthest failure; the reader runs on the main thread only.
// Lifetime: one parse.
G::Furthest g_furthest;
}  // namespace

// Call this before each parse, so that pointers into an earlier text are never compared with
// pointers into the new one.
void G::ClearFurthest() { g_furthest = Furthest{}; }

const G::Furthest& G::FurthestFailure() { return g_furthest; }

// Only the furthest position counts. A later position replaces the record, an earlier one is
// ignored, and at the same position the expectation tried last wins. For example, after "a name"
// is noted at offset 10, a "a number" at offset 8 changes nothing.
void G::NoteExpected(const char* at, const char* expected)
{
    if (g_furthest.at == nullptr || at > g_furthest.at) g_furthest = Furthest{at, nullptr, false};
    if (at != g_furthest.at) return;
    // A block is a command or BEGIN, whichever was tried last.
    const bool either = (std::strcmp(expected, "BEGIN") == 0 && g_furthest.expected != nullptr &&
                         std::strcmp(g_furthest.expected, "a command") == 0) ||
                        (std::strcmp(expected, "a command") == 0 && g_furthest.expected != nullptr &&
                         std::strcmp(g_furthest.expected, "BEGIN") == 0);
    // This keeps a block's two possible starts together, whichever order they were tried in,
    // instead of letting the last one hide the other.
    g_furthest.expected = either ? "a command or BEGIN" : expected;
    // Once set, this stays true until a further position resets the record.
    if (std::strcmp(expected, "END") == 0) g_furthest.endExpected = true;
}

// Matches the keyword character by character and is case-sensitive. It checks only a prefix, so IF
// also matches the start of IFFY and leaves FY for whatever is parsed next. On failure the cursor
// is unmoved and the expectation is noted at the keyword's start.
bool G::ParseOut(const char* keyword, const char** cursor)
{
    const char* p = *cursor;
    for (const char* k = keyword; *k != '\0'; ++k, ++p)
        if (*p != *k) {  // also stops at the end of the text
            NoteExpected(*cursor, keyword);
            return false;
        }
    *cursor = p;
    return true;
}

// Skips blanks, tabs, newlines and // comments up to and including their newline. It returns true
// only if something was skipped, which is why callers use it as a required separator and sometimes
// call it while ignoring the result, to make blanks optional.
bool G::WS::Parse(const char** cursor)
{
    const char* p = *cursor;
    for (;;) {
        if (*p == ' ' || *p == '\t' || *p == '\n') {
            ++p;
        } else if (p[0] == '/' && p[1] == '/') {
            p += 2;
            while (*p != '\0' && *p != '\n')
                ++p;
            if (*p == '\n') ++p;
        } else {
            break;
        }
    }
    // A carriage return is not skipped, so a "\r\n" line end leaves the '\r' in place and this
    // returns false.
    bool skipped = p != *cursor;
    // A text that ends where white space had to come ends inside a trap.
    if (!skipped && *p == '\0') NoteExpected(p, "the rest of the trap");
    *cursor = p;
    return skipped;
}

// Each keyword is recognised only in exactly this upper-case spelling.
bool G::PassDown::Parse(const char** cursor) { return ParseOut("PASSDOWN", cursor); }

bool G::Begin_Block::Parse(const char** cursor) { return ParseOut("BEGIN", cursor); }

bool G::End_Block::Parse(const char** cursor) { return ParseOut("END", cursor); }

// Letters

G::Letters::Letters(const char* text)
{
    // Keeps just the leading name, so "abc def" stores "abc". A null text, or one that does not
    // start with a letter, leaves CharP as it was.
    if (text != nullptr) {
        const char* end = ScanName(text);
        if (end != text) CharP = CopyRange(text, end);
    }
}

// A deep copy: each Letters owns and frees its own buffer.
G::Letters::Letters(const Letters& other) : CharP(CopyText(other.CharP)) {}

G::Letters::~Letters() { delete[] CharP; }

// On failure the old text and the cursor are left as they were. On success the previous buffer is
// freed before the new one is stored.
bool G::Letters::Parse(const char** cursor)
{
    const char* end = ScanName(*cursor);
    if (end == *cursor) {
        NoteExpected(*cursor, "a name");
        return false;
    }
    delete[] CharP;
    CharP = CopyRange(*cursor, end);
    *cursor = end;
    return true;
}

bool G::Letters::operator==(const Letters& other) const { return SameText(CharP, other.CharP); }

// Characters

G::Characters::Characters(const char* text) : CharP(CopyText(text)) {}

G::Characters::Characters(const Characters& other) : CharP(CopyText(other.CharP)) {}

G::Characters::~Characters() { delete[] CharP; }

// Takes everything up to the next '"' but does not consume the quote; String::Parse does that.
// There are no escapes. With no closing quote it fails without noting an expectation.
bool G::Characters::Parse(const char** cursor)
{
    const char* end = std::strchr(*cursor, '"');
    if (end == nullptr) return false;
    delete[] CharP;
    CharP = CopyRange(*cursor, end);
    *cursor = end;
    return true;
}

bool G::Characters::operator==(const Characters& other) const { return SameText(CharP, other.CharP); }

// Digits, Op, Test

bool G::Digits::Parse(const char** cursor)
{
    // Needs at least one digit. The value builds left to right: "407" goes 4, 40, 407.
    const char* p = *cursor;
    if (!IsDigit(*p)) {
        NoteExpected(*cursor, "a number");
        return false;
    }
    unsigned long value = 0;
    for (; IsDigit(*p); ++p)
        value = value * 10 + static_cast<unsigned long>(*p - '0');
    Number = value;
    *cursor = p;
    return true;
}

// Reads a single character with no blanks around it. Any other character fails without noting an
// expectation, and the cursor stays put.
bool G::Op::Parse(const char** cursor)
{
    switch (**cursor) {
    case '+': Type = Add_Op; break;
    case '-': Type = Subtract_Op; break;
    case '*': Type = Multiply_Op; break;
    case '/': Type = Divide_Op; break;
    default: return false;
    }
    ++*cursor;
    return true;
}

// Takes the longest operator: "<>5" is Not_Equal and leaves the cursor on 5, while "<5" is
// Lesser_Than. "=<" reads only the '=' and leaves '<' behind.
bool G::Test::Parse(const char** cursor)
{
    const char* p = *cursor;
    if (*p == '=') {
        Type = Equality_Test;
        ++p;
    } else if (*p == '<') {
        ++p;
        if (*p == '=') {
            Type = Lesser_Than_Or_Equal_Test;
            ++p;
        } else if (*p == '>') {
            Type = Not_Equal_Test;
            ++p;
        } else {
            Type = Lesser_Than_Test;
        }
    } else if (*p == '>') {
        ++p;
        if (*p == '=') {
            Type = Greater_Than_Or_Equal_Test;
            ++p;
        } else {
            Type = Greater_Than_Test;
        }
    } else {
        return false;
    }
    *cursor = p;
    return true;
}

// Number

G::Number::Operation::~Operation()
{
    // An Operation owns all three of its children.
    delete Left;
    delete Operator;
    delete Right;
}

G::Number::~Number() { Clear(); }

// Frees the payload named by Type, then resets the node to a zero float. This makes the node
// reusable and its destructor harmless; every Number::Parse starts here.
void G::Number::Clear()
{
    switch (Type) {
    case Letters_Number: delete GetLetters(); break;
    case Operation_Number: delete GetOperation(); break;
    case Random_Number: delete GetOperand(); break;
    case Float_Number: break;
    }
    Type = Float_Number;
    Float = 0.0f;
}

// A literal is an optional '-', digits, and optionally a '.' with further
// digits, and nothing else: no leading blanks or '+', no exponent, and no
// "inf", "nan" or hex forms, so that names such as Info and nanny stay
// names. The value is that of the characters consumed.
bool G::Number::ParseLiteral(const char** cursor)
{
    // Worked example: for "-12.5x" the '-' is skipped, the whole part is 12, the fraction is 5,
    // and from_chars reads "-12.5", so the cursor ends on x. For "3." the fraction fails, so the
    // value stops after 3, yet p has passed the '.', so the dot is consumed and the value is 3.
    const char* begin = *cursor;
    const char* p = begin;
    if (*p == '-') ++p;
    Digits whole;
    // If this fails, Digits records "a number" just after any '-'.
    if (!whole.Parse(&p)) return false;
    const char* valueEnd = p;
    if (*p == '.') {
        ++p;
        Digits fraction;
        if (fraction.Parse(&p)) valueEnd = p;
    }

    float value = 0.0f;
    // The fixed format accepts exactly the shape checked above, including the leading '-'.
    auto [end, error] = std::from_chars(begin, valueEnd, value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // Too many digits for a float: what the C runtime's scanner gives,
        // infinity for a large number and zero for a tiny one.
        bool large = false;
        // Only digits before the '.' decide the result. A 60-digit whole part counts as large and
        // gives infinity, while "0." followed by 60 zeros and a 1 gives zero.
        for (const char* d = begin; d != valueEnd && *d != '.'; ++d)
            large = large || (*d >= '1' && *d <= '9');
        value = large ? HUGE_VALF : 0.0f;
        if (*begin == '-') value = -value;
    } else if (error != std::errc() || end != valueEnd) {
        return false;
    }
    Float = value;
    *cursor = p;
    return true;
}

// RANDOM is tried before a plain name so that "RANDOM 6" is not read as the variable RANDOM.
// "RANDOMX", or RANDOM without a valid operand after its blank, falls through and is read as a
// name.
bool G::Number::ParseSingle(const char** cursor)
{
    if (ParseLiteral(cursor)) {
        Type = Float_Number;
        return true;
    }

    const char* p = *cursor;
    if (ParseOut("RANDOM", &p) && WS::Parse(&p)) {
        auto operand = std::make_unique<Number>();
        // The operand is a full Number, so "RANDOM 6+1" draws from the operation 6+1.
        if (operand->Parse(&p)) {
            Type = Random_Number;
            Untyped = operand.release();
            *cursor = p;
            return true;
        }
    }

    auto name = std::make_unique<Letters>();
    if (name->Parse(cursor)) {
        Type = Letters_Number;
        Untyped = name.release();
        return true;
    }
    return false;
}

bool G::Number::Parse(const char** cursor)
{
    Clear();
    // The guard comes after Clear, so a refused parse still leaves an empty node.
    NestingGuard guard;
    if (guard.TooDeep()) return false;

    if (!ParseSingle(cursor)) return false;

    // An operation follows with no blank on either side of the operator,
    // and takes the whole rest as its right operand.
    const char* p = *cursor;
    auto op = std::make_unique<Op>();
    auto right = std::make_unique<Number>();
    // The right side is itself a full Number, which makes chains group to the right: "10-2-3"
    // becomes 10-(2-3), that is 11. If the operator matches but the right side does not, as in
    // "5+", the cursor stays after 5 and the '+' is left for the caller.
    if (op->Parse(&p) && right->Parse(&p)) {
        auto left = std::make_unique<Number>();
        // The single value moves into the left child, and this node's Untyped is then overwritten
        // by the operation. This way the payload has exactly one owner.
        left->Type = Type;
        if (Type == Float_Number)
            left->Float = Float;
        else
            left->Untyped = Untyped;
        auto operation = std::make_unique<Operation>();
        operation->Left = left.release();
        operation->Operator = op.release();
        operation->Right = right.release();
        Type = Operation_Number;
        Untyped = operation.release();
        *cursor = p;
    }
    return true;
}

// Compares structure, not value: "1+2" and "3" differ because their Types differ.
bool G::Number::operator==(const Number& other) const
{
    if (Type != other.Type) return false;
    switch (Type) {
    case Float_Number: return Float == other.Float;
    case Letters_Number: return *GetLetters() == *other.GetLetters();
    case Operation_Number: {
        const Operation& a = *GetOperation();
        const Operation& b = *other.GetOperation();
        return *a.Left == *b.Left && *a.Operator == *b.Operator && *a.Right == *b.Right;
    }
    case Random_Number: return *GetOperand() == *other.GetOperand();
    }
    return false;
}

// String

G::String::~String() { Clear(); }

void G::String::Clear()
{
    // Frees the Characters or Letters that the tag names, then leaves an empty quoted-text node
    // with a null pointer.
    if (Type == Characters_String)
        delete GetCharacters();
    else
        delete GetLetters();
    Type = Characters_String;
    Untyped = nullptr;
}

// A quoted text is a quote, the characters up to the next quote, and that quote. For example `""`
// gives an empty Characters. Any other input must be a name, which is stored as a variable.
bool G::String::Parse(const char** cursor)
{
    Clear();
    const char* p = *cursor;
    if (*p == '"') {
        ++p;
        auto text = std::make_unique<Characters>();
        if (text->Parse(&p) && *p == '"') {
            Type = Characters_String;
            Untyped = text.release();
            *cursor = p + 1;
            return true;
        }
        return false;
    }
    auto name = std::make_unique<Letters>();
    if (name->Parse(&p)) {
        Type = Variable_String;
        Untyped = name.release();
        *cursor = p;
        return true;
    }
    return false;
}

bool G::String::operator==(const String& other) const
{
    if (Type != other.Type) return false;
    // A node whose Parse failed or that was just cleared has a null Untyped; two such nodes
    // compare equal.
    if (Untyped == nullptr || other.Untyped == nullptr) return Untyped == other.Untyped;
    if (Type == Characters_String) return *GetCharacters() == *other.GetCharacters();
    return *GetLetters() == *other.GetLetters();
}

// Condition

G::Condition::Number_Comparison::~Number_Comparison()
{
    delete Left;
    delete Compare;
    delete Right;
}

G::Condition::String_Comparison::~String_Comparison()
{
    delete Left;
    delete Right;
}

G::Condition::~Condition() { Clear(); }

void G::Condition::Clear()
{
    if (Type == Number_Condition)
        delete GetNumbers();
    else
        delete GetStrings();
    Type = Number_Condition;
    Untyped = nullptr;
}

// The number comparison is tried first, with optional blanks around the test. `a = b` therefore
// compares numbers, because names are numbers too. `Name = "Bob"` fails on the quote in the right
// Number and restarts from the cursor as a string comparison, which accepts only '='.
bool G::Condition::Parse(const char** cursor)
{
    Clear();

    const char* p = *cursor;
    auto numbers = std::make_unique<Number_Comparison>();
    // Stored in the owned comparison straight away, so its destructor frees them whether or not
    // the parse succeeds.
    numbers->Left = new Number;
    numbers->Compare = new Test;
    numbers->Right = new Number;
    if (numbers->Left->Parse(&p)) {
        WS::Parse(&p);
        if (numbers->Compare->Parse(&p)) {
            WS::Parse(&p);
            if (numbers->Right->Parse(&p)) {
                Type = Number_Condition;
                Untyped = numbers.release();
                *cursor = p;
                return true;
            }
        }
    }

    p = *cursor;
    auto strings = std::make_unique<String_Comparison>();
    strings->Left = new String;
    strings->Right = new String;
    // On each failure the unique_ptr frees the partial comparison, and the cursor is left unmoved.
    if (!strings->Left->Parse(&p)) return false;
    WS::Parse(&p);
    if (!ParseOut("=", &p)) return false;
    WS::Parse(&p);
    if (!strings->Right->Parse(&p)) return false;
    Type = String_Condition;
    Untyped = strings.release();
    *cursor = p;
    return true;
}

// Statement, Statement_Block, Statement_List

G::Statement::~Statement() { Clear(); }

void G::Statement::Clear()
{
    // Frees the command or flow-control payload by tag, then resets to an empty command node.
    if (Type == Command_Statement)
        delete GetCommand();
    else
        delete GetFlowControl();
    Type = Command_Statement;
    Untyped = nullptr;
}

// A command is tried before flow control, so text that reads as a command is taken as one.
bool G::Statement::Parse(const char** cursor)
{
    Clear();
    NestingGuard guard;
    if (guard.TooDeep()) return false;

    auto command = std::make_unique<Command>();
    if (command->Parse(cursor)) {
        Type = Command_Statement;
        Untyped = command.release();
        return true;
    }
    auto flow = std::make_unique<Flow_Control>();
    if (flow->Parse(cursor)) {
        Type = Flow_Control_Statement;
        Untyped = flow.release();
        return true;
    }
    // Said as a whole rather than as the last command keyword tried.
    NoteExpected(*cursor, "a command");
    return false;
}

G::Statement_Block::~Statement_Block() { Clear(); }

void G::Statement_Block::Clear()
{
    if (Type == Statement_Statement_Block)
        delete GetStatement();
    else
        delete GetStatementList();
    Type = Statement_Statement_Block;
    Untyped = nullptr;
}

// A block is either one statement, or BEGIN, a list, and END, with blanks required after BEGIN and
// before END.
bool G::Statement_Block::Parse(const char** cursor)
{
    Clear();
    auto statement = std::make_unique<Statement>();
    if (statement->Parse(cursor)) {
        Type = Statement_Statement_Block;
        Untyped = statement.release();
        return true;
    }

    const char* p = *cursor;
    auto list = std::make_unique<Statement_List>();
    if (Begin_Block::Parse(&p) && WS::Parse(&p) && list->Parse(&p) && WS::Parse(&p) && End_Block::Parse(&p)) {
        Type = Statement_List_Statement_Block;
        Untyped = list.release();
        *cursor = p;
        return true;
    }
    return false;
}

G::Statement_List::~Statement_List() { Clear(); }

// The chain is walked in a loop rather than by recursion: a trap may hold
// many statements.
void G::Statement_List::Clear()
{
    delete Contents;
    Contents = nullptr;
    Statement_List* next = Next;
    Next = nullptr;
    while (next != nullptr) {
        Statement_List* after = next->Next;
        // Detaching the node before deleting it stops its own Clear from walking, and freeing
        // through recursion, the rest of the chain.
        next->Next = nullptr;
        delete next;
        next = after;
    }
}

// A list holds at least one statement, and statements are separated by required blanks. When an
// attempt after a blank fails, p goes back to just after the last statement. That leaves the
// blanks before END for the enclosing block's WS::Parse, which would otherwise find none and fail.
bool G::Statement_List::Parse(const char** cursor)
{
    Clear();
    const char* p = *cursor;
    auto first = std::make_unique<Statement>();
    if (!first->Parse(&p)) return false;
    Contents = first.release();

    Statement_List* last = this;
    for (;;) {
        const char* afterStatement = p;
        auto statement = std::make_unique<Statement>();
        if (!WS::Parse(&p) || !statement->Parse(&p)) {
            p = afterStatement;
            break;
        }
        last->Next = new Statement_List;
        last = last->Next;
        last->Contents = statement.release();
    }
    *cursor = p;
    return true;
}

// Flow_Control

G::Flow_Control::~Flow_Control() { Clear(); }

void G::Flow_Control::Clear()
{
    // PASSDOWN has no payload, so there is nothing to free.
    switch (Type) {
    case Conditional_Flow_Control: delete GetConditional(); break;
    case Encasing_Flow_Control: delete GetEncasing(); break;
    case For_Loop_Flow_Control: delete GetForLoop(); break;
    case While_Loop_Flow_Control: delete GetWhileLoop(); break;
    case PassDown_Flow_Control: break;
    }
    Type = Conditional_Flow_Control;
    Untyped = nullptr;
}

namespace {

// Builds a node of the given rule. On success it stores that node under the tag; on failure the
// unique_ptr frees it, and the cursor has moved only as far as the rule's own Parse moved it.
template <class Rule>
bool TryAlternative(const char** cursor, G::Flow_Control::Flow_Control_Type type, G::Flow_Control& node)
{
    auto rule = std::make_unique<Rule>();
    if (!rule->Parse(cursor)) return false;
    node.Type = type;
    node.Untyped = rule.release();
    return true;
}

}  // namespace

// IF, CASE, COUNT, PASSDOWN and WHILE are never prefixes of one another, so at most one can match
// at a position. The order only decides which expectation is noted last there, and
// Statement::Parse then replaces it with "a command".
bool G::Flow_Control::Parse(const char** cursor)
{
    Clear();
    if (TryAlternative<Conditional>(cursor, Conditional_Flow_Control, *this) ||
        TryAlternative<Encasing>(cursor, Encasing_Flow_Control, *this) ||
        TryAlternative<For_Loop>(cursor, For_Loop_Flow_Control, *this))
        return true;
    if (PassDown::Parse(cursor)) {
        Type = PassDown_Flow_Control;
        return true;
    }
    return TryAlternative<While_Loop>(cursor, While_Loop_Flow_Control, *this);
}

// Conditional

G::Conditional::~Conditional() { Clear(); }

void G::Conditional::Clear()
{
    delete IfClause;
    delete IfStatements;
    delete ElseStatements;
    IfClause = nullptr;
    IfStatements = nullptr;
    ElseStatements = nullptr;
}

// The inner Conditional tries ELSE first, so an ELSE goes with the nearest IF: in "IF a=1 IF b=2 x
// ELSE y" the ELSE belongs to the IF on b.
bool G::Conditional::Parse(const char** cursor)
{
    Clear();
    const char* p = *cursor;
    auto condition = std::make_unique<Condition>();
    auto block = std::make_unique<Statement_Block>();
    if (!ParseOut("IF", &p) || !WS::Parse(&p) || !condition->Parse(&p) || !WS::Parse(&p) || !block->Parse(&p))
        return false;

    const char* afterBlock = p;
    auto elseBlock = std::make_unique<Statement_Block>();
    // Without a complete ELSE part, p returns to just after the block, so the blanks that follow
    // stay with the caller.
    if (WS::Parse(&p) && ParseOut("ELSE", &p) && WS::Parse(&p) && elseBlock->Parse(&p))
        ElseStatements = elseBlock.release();
    else
        p = afterBlock;

    IfClause = condition.release();
    IfStatements = block.release();
    *cursor = p;
    return true;
}

// Encasing, Switch, Switch_List

G::Encasing::~Encasing() { Clear(); }

void G::Encasing::Clear()
{
    // Deletes the tested name and the arm list and sets both to null, so a second Clear or the
    // destructor frees nothing twice.
    delete VariableToTest;
    delete Switches;
    VariableToTest = nullptr;
    Switches = nullptr;
}

// Takes CASE, a name, BEGIN, the arms and END, with blanks required between each. Any failure
// leaves the cursor and the node empty.
bool G::Encasing::Parse(const char** cursor)
{
    Clear();
    const char* p = *cursor;
    auto name = std::make_unique<Letters>();
    auto switches = std::make_unique<Switch_List>();
    if (!ParseOut("CASE", &p) || !WS::Parse(&p) || !name->Parse(&p) || !WS::Parse(&p) || !Begin_Block::Parse(&p) ||
        !WS::Parse(&p) || !switches->Parse(&p) || !WS::Parse(&p) || !End_Block::Parse(&p))
        return false;
    VariableToTest = name.release();
    Switches = switches.release();
    *cursor = p;
    return true;
}

G::Switch::~Switch() { Clear(); }

void G::Switch::Clear()
{
    // A DEFAULT arm has no value, so for it only the statements are freed.
    if (Type == Number_Switch)
        delete GetNumber();
    else if (Type == String_Switch)
        delete GetString();
    delete SwitchStatements;
    Type = Number_Switch;
    Untyped = nullptr;
    SwitchStatements = nullptr;
}

bool G::Switch::Parse(const char** cursor)
{
    Clear();
    const char* start = *cursor;
    if (!ParseOut("SWITCH", &start) || !WS::Parse(&start)) return false;

    // Once an arm's value and the blank after it have matched, a block that
    // fails there fails for every alternative: another reading of the same
    // name would stop at the same place (or on an operator). Not trying them
    // keeps nested failing arms from being parsed over and over.
    const char* p = start;
    // One block serves every alternative; Statement_Block::Parse clears what an earlier attempt
    // left in it.
    auto block = std::make_unique<Statement_Block>();
    if (ParseOut("DEFAULT", &p) && WS::Parse(&p)) {
        if (!block->Parse(&p)) return false;
        Type = Default_Switch;
        SwitchStatements = block.release();
        *cursor = p;
        return true;
    }

    p = start;
    auto number = std::make_unique<Number>();
    // A name also parses as a Number, so an arm such as "SWITCH hp x" becomes a number arm. It
    // fails here, without reaching the string alternative, when no block follows.
    if (number->Parse(&p) && WS::Parse(&p)) {
        if (block->Parse(&p)) {
            Type = Number_Switch;
            Untyped = number.release();
            SwitchStatements = block.release();
            *cursor = p;
            return true;
        }
        // RANDOM followed by a name reads differently as a string arm
        // (the variable RANDOM, then a statement), so only that case goes on.
        if (number->Type != Number::Random_Number) return false;
    }

    // Only quoted text, or the RANDOM case above, gets this far.
    p = start;
    auto text = std::make_unique<String>();
    if (text->Parse(&p) && WS::Parse(&p) && block->Parse(&p)) {
        Type = String_Switch;
        Untyped = text.release();
        SwitchStatements = block.release();
        *cursor = p;
        return true;
    }
    return false;
}

G::Switch_List::~Switch_List() { Clear(); }

void G::Switch_List::Clear()
{
    delete Contents;
    Contents = nullptr;
    Switch_List* next = Next;
    Next = nullptr;
    while (next != nullptr) {
        Switch_List* after = next->Next;
        next->Next = nullptr;
        delete next;
        next = after;
    }
}

// A DEFAULT arm ends the list. Whatever follows it must be the END of the CASE block, so DEFAULT
// can only be the last arm.
bool G::Switch_List::Parse(const char** cursor)
{
    Clear();
    const char* p = *cursor;
    auto first = std::make_unique<Switch>();
    if (!first->Parse(&p)) return false;
    Contents = first.release();

    Switch_List* last = this;
    while (last->Contents->Type != Switch::Default_Switch) {
        const char* afterSwitch = p;
        auto arm = std::make_unique<Switch>();
        if (!WS::Parse(&p) || !arm->Parse(&p)) {
            // As in Statement_List, rewinding keeps the blanks before END for the caller.
            p = afterSwitch;
            break;
        }
        last->Next = new Switch_List;
        last = last->Next;
        last->Contents = arm.release();
    }
    *cursor = p;
    return true;
}

// For_Loop, While_Loop

G::For_Loop::~For_Loop() { Clear(); }

void G::For_Loop::Clear()
{
    delete VariableToCount;
    delete StartingInteger;
    delete EndingInteger;
    delete LoopStatements;
    VariableToCount = nullptr;
    StartingInteger = nullptr;
    EndingInteger = nullptr;
    LoopStatements = nullptr;
}

// Reads COUNT name FROM number TO number block, with blanks required between every part. Bounds
// may be operations without inner blanks, for example "COUNT i FROM 1 TO n+1 x".
bool G::For_Loop::Parse(const char** cursor)
{
    Clear();
    const char* p = *cursor;
    auto name = std::make_unique<Letters>();
    auto from = std::make_unique<Number>();
    auto to = std::make_unique<Number>();
    auto block = std::make_unique<Statement_Block>();
    if (!ParseOut("COUNT", &p) || !WS::Parse(&p) || !name->Parse(&p) || !WS::Parse(&p) || !ParseOut("FROM", &p) ||
        !WS::Parse(&p) || !from->Parse(&p) || !WS::Parse(&p) || !ParseOut("TO", &p) || !WS::Parse(&p) ||
        !to->Parse(&p) || !WS::Parse(&p) || !block->Parse(&p))
        return false;
    VariableToCount = name.release();
    StartingInteger = from.release();
    EndingInteger = to.release();
    LoopStatements = block.release();
    *cursor = p;
    return true;
}

G::While_Loop::~While_Loop() { Clear(); }

void G::While_Loop::Clear()
{
    // Test is this loop's condition member, not the Test operator type.
    delete Test;
    delete While_Statements;
    Test = nullptr;
    While_Statements = nullptr;
}

// Reads WHILE, a condition and a block, with required blanks between them. Nothing is kept unless
// every part matches.
bool G::While_Loop::Parse(const char** cursor)
{
    Clear();
    const char* p = *cursor;
    auto condition = std::make_unique<Condition>();
    auto block = std::make_unique<Statement_Block>();
    if (!ParseOut("WHILE", &p) || !WS::Parse(&p) || !condition->Parse(&p) || !WS::Parse(&p) || !block->Parse(&p))
        return false;
    Test = condition.release();
    While_Statements = block.release();
    *cursor = p;
    return true;
}
