// The rule classes of the GEM grammar. Every rule has the same contract:
// Parse takes the address of the text cursor; on success the node holds what
// was read and the cursor stands after the last character consumed; on
// failure the cursor is where it was and the node owns nothing. Rules with
// alternatives are tagged unions: Type says which alternative matched and
// Untyped points at its node. Nodes own their children.
//
// The text must end in a NUL; no rule reads past it. CR is not white space:
// script files are read in text mode, so lines end in LF alone.
#pragma once

#include "game/gem/Gem.h"

// A name: a letter, then letters, digits, '.' and '_'.
class GEM::Grammar::Letters {
public:
    Letters() = default;
    // The leading name of text; a text that does not start with a letter (or
    // a null text) gives a name with no text.
    explicit Letters(const char* text);
    Letters(const Letters& other);
    Letters& operator=(const Letters&) = delete;
    ~Letters();

    bool Parse(const char** cursor);
    // Byte-exact; two names without text are equal, and one without text
    // equals nothing else.
    bool operator==(const Letters& other) const;

    char* CharP = nullptr;
};

// The text between two double quotes (no escapes; line ends included).
class GEM::Grammar::Characters {
public:
    Characters() = default;
    // A copy of the whole text.
    explicit Characters(const char* text);
    Characters(const Characters& other);
    Characters& operator=(const Characters&) = delete;
    ~Characters();

    // Reads up to (not over) the next double quote; fails when the text ends
    // first.
    bool Parse(const char** cursor);
    bool operator==(const Characters& other) const;

    char* CharP = nullptr;
};

// A run of decimal digits.
class GEM::Grammar::Digits {
public:
    bool Parse(const char** cursor);

    unsigned long Number = 0;  // wraps on overflow; the literal's value is scanned apart
};

class GEM::Grammar::Op {
public:
    enum Op_Type { Add_Op = 1, Subtract_Op = 2, Multiply_Op = 3, Divide_Op = 4 };

    bool Parse(const char** cursor);
    bool operator==(const Op& other) const { return Type == other.Type; }

    Op_Type Type = Add_Op;
};

class GEM::Grammar::Test {
public:
    enum Test_Type {
        Equality_Test = 1,
        Lesser_Than_Test = 2,
        Greater_Than_Test = 3,
        Lesser_Than_Or_Equal_Test = 4,
        Greater_Than_Or_Equal_Test = 5,
        Not_Equal_Test = 6
    };

    bool Parse(const char** cursor);

    Test_Type Type = Equality_Test;
};

// A literal, a variable, RANDOM of a number, or an operation. Operations are
// written without blanks, have no precedence and group to the right:
// 10-2-3 is 10-(2-3).
class GEM::Grammar::Number {
public:
    enum Number_Type { Float_Number = 1, Letters_Number = 2, Operation_Number = 3, Random_Number = 4 };

    struct Operation {
        ~Operation();
        Number* Left = nullptr;
        Op* Operator = nullptr;
        Number* Right = nullptr;
    };

    Number() = default;
    explicit Number(float value) : Float(value) {}
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
    ~Number();

    bool Parse(const char** cursor);
    // Same Type and equal parts: literals by value, variables by name.
    bool operator==(const Number& other) const;

    Letters* GetLetters() const { return static_cast<Letters*>(Untyped); }
    Operation* GetOperation() const { return static_cast<Operation*>(Untyped); }
    Number* GetOperand() const { return static_cast<Number*>(Untyped); }

    Number_Type Type = Float_Number;
    union {
        void* Untyped;
        float Float = 0.0f;  // the literal's value, for Float_Number
    };

private:
    bool ParseLiteral(const char** cursor);
    bool ParseSingle(const char** cursor);
    void Clear();
};

// A quoted text or a variable name.
class GEM::Grammar::String {
public:
    enum String_Type { Characters_String = 1, Variable_String = 2 };

    String() = default;
    // A quoted text node that owns text.
    explicit String(Characters* text) : Type(Characters_String), Untyped(text) {}
    String(const String&) = delete;
    String& operator=(const String&) = delete;
    ~String();

    bool Parse(const char** cursor);
    bool operator==(const String& other) const;

    Characters* GetCharacters() const { return static_cast<Characters*>(Untyped); }
    Letters* GetLetters() const { return static_cast<Letters*>(Untyped); }

    String_Type Type = Characters_String;
    void* Untyped = nullptr;

private:
    void Clear();
};

class GEM::Grammar::Condition {
public:
    enum Condition_Type { Number_Condition = 1, String_Condition = 2 };

    struct Number_Comparison {
        ~Number_Comparison();
        Number* Left = nullptr;
        Test* Compare = nullptr;
        Number* Right = nullptr;
    };
    // Strings compare for equality only.
    struct String_Comparison {
        ~String_Comparison();
        String* Left = nullptr;
        String* Right = nullptr;
    };

    Condition() = default;
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;
    ~Condition();

    bool Parse(const char** cursor);

    Number_Comparison* GetNumbers() const { return static_cast<Number_Comparison*>(Untyped); }
    String_Comparison* GetStrings() const { return static_cast<String_Comparison*>(Untyped); }

    Condition_Type Type = Number_Condition;
    void* Untyped = nullptr;

private:
    void Clear();
};

// A command (tried first) or a flow-control construct.
class GEM::Grammar::Statement {
public:
    enum Statement_Type { Command_Statement = 1, Flow_Control_Statement = 2 };

    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    bool Parse(const char** cursor);

    Command* GetCommand() const { return static_cast<Command*>(Untyped); }
    Flow_Control* GetFlowControl() const { return static_cast<Flow_Control*>(Untyped); }

    Statement_Type Type = Command_Statement;
    void* Untyped = nullptr;

private:
    void Clear();
};

// One statement, or BEGIN, a statement list and END.
class GEM::Grammar::Statement_Block {
public:
    enum Statement_Block_Type { Statement_Statement_Block = 1, Statement_List_Statement_Block = 2 };

    Statement_Block() = default;
    Statement_Block(const Statement_Block&) = delete;
    Statement_Block& operator=(const Statement_Block&) = delete;
    ~Statement_Block();

    bool Parse(const char** cursor);

    Statement* GetStatement() const { return static_cast<Statement*>(Untyped); }
    Statement_List* GetStatementList() const { return static_cast<Statement_List*>(Untyped); }

    Statement_Block_Type Type = Statement_Statement_Block;
    void* Untyped = nullptr;

private:
    void Clear();
};

// Statements separated by white space. The list ends before the white space
// that does not lead to a further statement, so that the enclosing block
// can match its END.
class GEM::Grammar::Statement_List {
public:
    Statement_List() = default;
    Statement_List(const Statement_List&) = delete;
    Statement_List& operator=(const Statement_List&) = delete;
    ~Statement_List();

    bool Parse(const char** cursor);

    Statement* Contents = nullptr;
    Statement_List* Next = nullptr;

private:
    void Clear();
};

class GEM::Grammar::Flow_Control {
public:
    enum Flow_Control_Type {
        Conditional_Flow_Control = 1,
        Encasing_Flow_Control = 2,
        For_Loop_Flow_Control = 3,
        PassDown_Flow_Control = 4,  // no node
        While_Loop_Flow_Control = 5
    };

    Flow_Control() = default;
    Flow_Control(const Flow_Control&) = delete;
    Flow_Control& operator=(const Flow_Control&) = delete;
    ~Flow_Control();

    bool Parse(const char** cursor);

    Conditional* GetConditional() const { return static_cast<Conditional*>(Untyped); }
    Encasing* GetEncasing() const { return static_cast<Encasing*>(Untyped); }
    For_Loop* GetForLoop() const { return static_cast<For_Loop*>(Untyped); }
    While_Loop* GetWhileLoop() const { return static_cast<While_Loop*>(Untyped); }

    Flow_Control_Type Type = Conditional_Flow_Control;
    void* Untyped = nullptr;

private:
    void Clear();
};

// IF condition block [ELSE block]
class GEM::Grammar::Conditional {
public:
    Conditional() = default;
    Conditional(const Conditional&) = delete;
    Conditional& operator=(const Conditional&) = delete;
    ~Conditional();

    bool Parse(const char** cursor);

    Condition* IfClause = nullptr;
    Statement_Block* IfStatements = nullptr;
    Statement_Block* ElseStatements = nullptr;

private:
    void Clear();
};

// CASE name BEGIN switches END
class GEM::Grammar::Encasing {
public:
    Encasing() = default;
    Encasing(const Encasing&) = delete;
    Encasing& operator=(const Encasing&) = delete;
    ~Encasing();

    bool Parse(const char** cursor);

    Letters* VariableToTest = nullptr;
    Switch_List* Switches = nullptr;

private:
    void Clear();
};

// SWITCH DEFAULT block, SWITCH number block or SWITCH string block.
class GEM::Grammar::Switch {
public:
    enum Switch_Type { Number_Switch = 1, String_Switch = 2, Default_Switch = 3 };

    Switch() = default;
    Switch(const Switch&) = delete;
    Switch& operator=(const Switch&) = delete;
    ~Switch();

    bool Parse(const char** cursor);

    Number* GetNumber() const { return static_cast<Number*>(Untyped); }
    String* GetString() const { return static_cast<String*>(Untyped); }

    Switch_Type Type = Number_Switch;
    void* Untyped = nullptr;  // null for the default arm
    Statement_Block* SwitchStatements = nullptr;

private:
    void Clear();
};

// Switches separated by white space; a default switch ends the list.
class GEM::Grammar::Switch_List {
public:
    Switch_List() = default;
    Switch_List(const Switch_List&) = delete;
    Switch_List& operator=(const Switch_List&) = delete;
    ~Switch_List();

    bool Parse(const char** cursor);

    Switch* Contents = nullptr;
    Switch_List* Next = nullptr;

private:
    void Clear();
};

// COUNT name FROM number TO number block
class GEM::Grammar::For_Loop {
public:
    For_Loop() = default;
    For_Loop(const For_Loop&) = delete;
    For_Loop& operator=(const For_Loop&) = delete;
    ~For_Loop();

    bool Parse(const char** cursor);

    Letters* VariableToCount = nullptr;
    Number* StartingInteger = nullptr;
    Number* EndingInteger = nullptr;
    Statement_Block* LoopStatements = nullptr;

private:
    void Clear();
};

// WHILE condition block
class GEM::Grammar::While_Loop {
public:
    While_Loop() = default;
    While_Loop(const While_Loop&) = delete;
    While_Loop& operator=(const While_Loop&) = delete;
    ~While_Loop();

    bool Parse(const char** cursor);

    Condition* Test = nullptr;
    Statement_Block* While_Statements = nullptr;

private:
    void Clear();
};

class GEM::Grammar::PassDown {
public:
    static bool Parse(const char** cursor);
};

class GEM::Grammar::Begin_Block {
public:
    static bool Parse(const char** cursor);
};

class GEM::Grammar::End_Block {
public:
    static bool Parse(const char** cursor);
};

// Blanks, TABs, LFs and "//" comments (up to and including their LF, or to
// the end of the text). True when at least one character was skipped.
class GEM::Grammar::WS {
public:
    static bool Parse(const char** cursor);
};
