/*
 * Tests the GEM engine's variable store and its bindings to game floats. Variables live in a local
 * and a global scope, a local name hides the global one, lookup is case sensitive, and a float or
 * text stored under a name replaces whatever kind was there. A binding ties a name to a float
 * pointer or a getter/setter pair. TransferVariablesToGEM copies the bound game values into global
 * variables, and TransferVariablesFromGEM copies the visible values back. Engine exposes both
 * transfer calls and adds two readers.
 */
#include "game/gem/GemVariables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Letters = GEM::Grammar::Letters;
using Characters = GEM::Grammar::Characters;

// The engine with its two copies reachable, as the event entry points make
// them around each trap run.
class Engine : public GEM {
public:
    using GEM::TransferVariablesFromGEM;
    using GEM::TransferVariablesToGEM;

    // Returns the float under a name and records a test failure when the name is missing or holds
    // text; -12345 keeps a missing name from crashing the test and matches no expected value.
    float Number(const char* name)
    {
        Variable* variable = GetVariable(Letters(name));
        EXPECT_NE(variable, nullptr) << name;
        if (variable == nullptr) return -12345.0f;
        EXPECT_EQ(variable->Type, Variable::Float_Variable) << name;
        return variable->Float;
    }

    std::string Text(const char* name)
    {
        Variable* variable = GetVariable(Letters(name));
        if (variable == nullptr || variable->Type != Variable::Characters_Variable) return "<none>";
        return variable->Text->CharP;
    }
};

// Shared by every test through the bound getter/setter pair, so a test that binds it sets it
// first.
float health = 100.0f;
float GetHealth() { return health; }
void SetHealth(float value) { health = value; }

TEST(GemVariables, LocalHidesGlobalAndClearVariableRemovesBoth)
{
    Engine engine;
    engine.SetVariable(GEM::Global, Letters("X"), 2.0f);
    EXPECT_EQ(engine.Number("X"), 2.0f);
    engine.SetVariable(GEM::Local, Letters("X"), 1.0f);
    EXPECT_EQ(engine.Number("X"), 1.0f);

    // Only the local X goes, so the global 2 becomes visible again.
    engine.ClearVariables(GEM::Local);
    EXPECT_EQ(engine.Number("X"), 2.0f);

    engine.SetVariable(GEM::Local, Letters("X"), 1.0f);
    // ClearVariable takes no scope: with X in both scopes, lookup is null afterwards.
    engine.ClearVariable(Letters("X"));
    EXPECT_EQ(engine.GetVariable(Letters("X")), nullptr);
}

TEST(GemVariables, NamesAreCaseSensitiveAndUnknownNamesAreNull)
{
    Engine engine;
    engine.SetVariable(GEM::Global, Letters("Money"), 5.0f);
    EXPECT_EQ(engine.GetVariable(Letters("money")), nullptr);
    EXPECT_EQ(engine.GetVariable(Letters("Mone")), nullptr);
    EXPECT_NE(engine.GetVariable(Letters("Money")), nullptr);
}

TEST(GemVariables, SettingReplacesTheVariableOfEitherKind)
{
    Engine engine;
    engine.SetVariable(GEM::Global, Letters("SCREENTYPE"), Characters("VGA"));
    EXPECT_EQ(engine.Text("SCREENTYPE"), "VGA");
    engine.SetVariable(GEM::Global, Letters("SCREENTYPE"), 3.0f);
    EXPECT_EQ(engine.Number("SCREENTYPE"), 3.0f);
    engine.SetVariable(GEM::Global, Letters("SCREENTYPE"), Characters("SVGA"));
    EXPECT_EQ(engine.Text("SCREENTYPE"), "SVGA");
}

TEST(GemVariables, TextsAndNamesAreCopied)
{
    Engine engine;
    Letters name("NAME");
    Characters text("first");
    engine.SetVariable(GEM::Local, name, text);
    // Changing the caller's buffers after the call leaves the stored text "first", and the name is
    // still found as "NAME".
    text.CharP[0] = 'X';
    name.CharP[0] = 'X';
    EXPECT_EQ(engine.Text("NAME"), "first");
}

TEST(GemVariables, AnUnknownScopeDoesNothing)
{
    Engine engine;
    // 2, -1 and 7 are neither Local nor Global; none of these calls may store or clear anything.
    engine.SetVariable(static_cast<GEM::Scope>(2), Letters("X"), 1.0f);
    engine.SetVariable(static_cast<GEM::Scope>(-1), Letters("X"), Characters("t"));
    engine.ClearVariables(static_cast<GEM::Scope>(7));
    EXPECT_EQ(engine.GetVariable(Letters("X")), nullptr);
}

TEST(GemVariables, VariableEquality)
{
    GEM::Variable one(1.0f), alsoOne(1.0f), two(2.0f);
    GEM::Variable a(new Characters("A")), alsoA(new Characters("A")), lowerA(new Characters("a"));
    GEM::Variable zero, emptyText(new Characters(""));
    EXPECT_TRUE(one == alsoOne);
    EXPECT_FALSE(one == two);
    EXPECT_TRUE(a == alsoA);
    EXPECT_FALSE(a == lowerA);
    // A default Variable is the float 0, and it differs in kind from an empty text, so they
    // compare unequal.
    EXPECT_FALSE(zero == emptyText);
    EXPECT_EQ(zero.Float, 0.0f);
}

TEST(GemVariables, BindingsAreCopiedInAndBack)
{
    Engine engine;
    float money = 12.0f;
    health = 80.0f;
    engine.TransferAdd("Money", &money);
    engine.TransferAdd("HEALTH", &GetHealth, &SetHealth);

    // A text of a bound name becomes the game's number on the copy in.
    engine.SetVariable(GEM::Global, Letters("Money"), Characters("lots"));
    // The text "lots" is replaced by the bound float 12, and HEALTH is created from GetHealth.
    engine.TransferVariablesToGEM();
    EXPECT_EQ(engine.Number("Money"), 12.0f);
    EXPECT_EQ(engine.Number("HEALTH"), 80.0f);

    // What the trap does to the variables goes back to the game.
    engine.SetVariable(GEM::Global, Letters("Money"), 20.0f);
    engine.SetVariable(GEM::Global, Letters("HEALTH"), 55.0f);
    // Money goes back through the pointer and HEALTH through SetHealth.
    engine.TransferVariablesFromGEM();
    EXPECT_EQ(money, 20.0f);
    EXPECT_EQ(health, 55.0f);
}

TEST(GemVariables, TheCopyBackReadsALocalVariableFirst)
{
    Engine engine;
    float money = 12.0f;
    engine.TransferAdd("Money", &money);
    engine.TransferVariablesToGEM();
    engine.SetVariable(GEM::Local, Letters("Money"), 99.0f);
    // The local 99 hides the global value, so it is the one copied back.
    engine.TransferVariablesFromGEM();
    EXPECT_EQ(money, 99.0f);

    // The copy in always writes the global one; the local still hides it.
    money = 5.0f;
    // This writes 5 into the global Money, but the local 99 still answers the lookup.
    engine.TransferVariablesToGEM();
    EXPECT_EQ(engine.Number("Money"), 99.0f);
}

TEST(GemVariables, ATextInABoundVariableWritesZero)
{
    Engine engine;
    float social = 7.0f;
    engine.TransferAdd("SOCIAL", &social);
    engine.TransferVariablesToGEM();
    engine.SetVariable(GEM::Global, Letters("SOCIAL"), Characters("high"));
    engine.TransferVariablesFromGEM();
    // A bound name holding text gives the game 0 instead of its old 7.
    EXPECT_EQ(social, 0.0f);
}

TEST(GemVariables, ABoundVariableRemovedByATrapLeavesTheGameValueAlone)
{
    Engine engine;
    float flee = 3.5f;
    engine.TransferAdd("FLEE", &flee);
    engine.TransferVariablesToGEM();
    engine.ClearVariable(Letters("FLEE"));  // what UNDEFINE FLEE does
    // With the variable gone, no value is copied, so flee keeps 3.5.
    engine.TransferVariablesFromGEM();
    EXPECT_EQ(flee, 3.5f);
}

TEST(GemVariables, BindingsOfOneNameStayUntilRemovedTogether)
{
    Engine engine;
    float first = 1.0f, second = 2.0f, other = 3.0f;
    engine.TransferAdd("Money", &first);
    engine.TransferAdd("Money", &second);
    engine.TransferAdd("money", &other);

    // Newest first: the older binding's value is copied in last and wins.
    engine.TransferVariablesToGEM();
    EXPECT_EQ(engine.Number("Money"), 1.0f);
    engine.SetVariable(GEM::Global, Letters("Money"), 8.0f);
    engine.TransferVariablesFromGEM();
    // Both "Money" bindings receive 8, while the "money" binding is a different name and keeps 3.
    EXPECT_EQ(first, 8.0f);
    EXPECT_EQ(second, 8.0f);
    EXPECT_EQ(other, 3.0f);

    // This removes both "Money" bindings at once, so the 9 reaches neither.
    engine.TransferRemove("Money");
    engine.SetVariable(GEM::Global, Letters("Money"), 9.0f);
    engine.TransferVariablesFromGEM();
    EXPECT_EQ(first, 8.0f);
    EXPECT_EQ(second, 8.0f);

    // This drops the remaining "money" binding as well.
    engine.TransferClearAll();
    engine.SetVariable(GEM::Global, Letters("money"), 9.0f);
    engine.TransferVariablesFromGEM();
    EXPECT_EQ(other, 3.0f);
}

TEST(GemVariables, BindingNamesAreCutToTheirLeadingName)
{
    Engine engine;
    float value = 4.0f;
    engine.TransferAdd("door-2", &value);
    engine.TransferVariablesToGEM();
    // The bound variable is "door", the name cut before the '-'.
    EXPECT_EQ(engine.Number("door"), 4.0f);
    // Removal compares the whole given text with the bound name.
    engine.TransferRemove("door-2");
    engine.SetVariable(GEM::Global, Letters("door"), 6.0f);
    engine.TransferVariablesFromGEM();
    // The stored name is "door", so removing "door-2" matched nothing and the binding still copies
    // 6 back.
    EXPECT_EQ(value, 6.0f);
    engine.TransferRemove("door");
    engine.SetVariable(GEM::Global, Letters("door"), 7.0f);
    engine.TransferVariablesFromGEM();
    // Removing "door" did drop the binding, so 7 is not copied.
    EXPECT_EQ(value, 6.0f);
}

}  // namespace
