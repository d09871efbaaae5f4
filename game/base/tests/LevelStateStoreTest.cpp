// The per-level text store: one text per level, replaced by a later put,
// and its save form read back, also when it is cut short.
#include "game/base/LevelStateStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "game/base/GameLevel.h"

namespace {

class LevelStates : public ::testing::Test {
protected:
    void SetUp() override { GameLevel::Set(1); }
    void TearDown() override { GameLevel::Set(GameLevel::First); }

    static std::string Written(const LevelStateStore& store)
    {
        std::ostringstream out;
        store.Write(out);
        return out.str();
    }
    static std::string Text(const LevelStateStore& store)
    {
        std::unique_ptr<Word> text(store.Get());
        if (text == nullptr) return "(none)";
        return text->IsNull() ? "(null)" : static_cast<const char*>(*text);
    }
    LevelStateStore store;
};

TEST_F(LevelStates, AnEmptyStoreIsTheSingleX)
{
    EXPECT_EQ(Written(store), "X");
    EXPECT_EQ(Text(store), "(none)");
}

TEST_F(LevelStates, KeysTextsByTheCurrentLevelAndKeepsOnlyTheLastPut)
{
    store.Put("door open");
    GameLevel::Set(3);
    store.Put("gate shut");
    GameLevel::Set(1);
    store.Put("door closed");
    // The replacement goes to the end.
    EXPECT_EQ(Written(store), "O 3 'gate shut' O 1 'door closed' X");
    EXPECT_EQ(store.Count(), 2u);
    EXPECT_EQ(Text(store), "door closed");
    GameLevel::Set(3);
    EXPECT_EQ(Text(store), "gate shut");
    GameLevel::Set(2);
    EXPECT_EQ(Text(store), "(none)");
}

TEST_F(LevelStates, GetHandsOutACopy)
{
    store.Put("lever up");
    std::unique_ptr<Word> text(store.Get());
    ASSERT_NE(text, nullptr);
    text->ChangeDataInto(nullptr);
    EXPECT_EQ(Text(store), "lever up");
}

TEST_F(LevelStates, TheTextsAreKeptForTheGamesCurrentLevelTheFirstToBeginWith)
{
    GameLevel::Set(GameLevel::First);
    EXPECT_EQ(GameLevel::First, 1);
    EXPECT_EQ(LevelStateStore::CurrentLevel(), 1);
    store.Put("a");
    EXPECT_EQ(Written(store), "O 1 'a' X");
}

TEST_F(LevelStates, ReadsItsFormBackInOrderReplacingWhatItHeld)
{
    store.Put("old");
    std::istringstream in("O 7 'rat 2 sleeping' O -1 '' O 2 '<NULL>' O 7 'rat 3' X and more");
    EXPECT_TRUE(store.Read(in));
    // A level read twice keeps its later text, at the end.
    EXPECT_EQ(Written(store), "O -1 '' O 2 '<NULL>' O 7 'rat 3' X");
    GameLevel::Set(2);
    EXPECT_EQ(Text(store), "(null)");
    GameLevel::Set(1);
    EXPECT_EQ(Text(store), "(none)");
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "and");
}

// A save's stores are read into stores of their own and taken over once
// the whole save has read: the taker's old entries go, the read ones come
// in their order, and the store read from is left empty.
TEST_F(LevelStates, TakesOverTheEntriesOfAnotherStore)
{
    store.Put("old");
    LevelStateStore read;
    std::istringstream in("O 7 'rat 2' O 2 'gate' X");
    ASSERT_TRUE(read.Read(in));
    EXPECT_EQ(Written(store), "O 1 'old' X");
    store.TakeFrom(read);
    EXPECT_EQ(Written(store), "O 7 'rat 2' O 2 'gate' X");
    EXPECT_EQ(Written(read), "X");
    store.TakeFrom(store);
    EXPECT_EQ(store.Count(), 2u);
    GameLevel::Set(7);
    store.Put("rat 3");
    EXPECT_EQ(Written(store), "O 2 'gate' O 7 'rat 3' X");
}

TEST_F(LevelStates, AWrittenStoreReadsBackTheSame)
{
    for (const char* text : {"one", "two words", "", "tab\there"}) {
        GameLevel::Set(GameLevel::Current() + 1);
        store.Put(text);
    }
    const std::string first = Written(store);
    LevelStateStore back;
    std::istringstream in(first);
    EXPECT_TRUE(back.Read(in));
    EXPECT_EQ(Written(back), first);
}

// A cut save never reaches its "X": every cut ends the reading as a failure,
// keeping the entries read whole.
TEST_F(LevelStates, ACutFormFailsAtEveryByte)
{
    const std::string whole = "O 1 'door open' O 22 'gate' X";
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::istringstream in(whole.substr(0, cut));
        LevelStateStore cutStore;
        EXPECT_FALSE(cutStore.Read(in));
        EXPECT_TRUE(in.fail());
        // Each entry is whole once its closing apostrophe is in.
        EXPECT_EQ(cutStore.Count(), cut <= whole.find("n'") + 1 ? 0u : cut <= whole.find("e'") + 1 ? 1u : 2u);
    }
}

TEST_F(LevelStates, DamagedFormsFail)
{
    for (const char* text : {"O x 'a' X", "O 1", "O 99999999999 'a' X", "O 1 'unclosed X"}) {
        SCOPED_TRACE(text);
        std::istringstream in(text);
        EXPECT_FALSE(store.Read(in));
    }
}

// With a check, a text it refuses damages the form: the reading fails there
// with the stream failed. An empty text ('') is a text; none ('<NULL>') is
// handed to the check as null.
TEST_F(LevelStates, ATextTheCheckRefusesDamagesTheForm)
{
    const auto check = [](const char* text) { return text != nullptr && std::string(text) != "bad"; };
    struct Case {
        const char* form;
        bool read;
        std::size_t kept;
    };
    const Case cases[] = {
        {"O 1 'good' O 2 '' X", true, 2},
        {"O 1 'good' O 2 'bad' X", false, 1},
        {"O 1 'bad' O 2 'good' X", false, 0},
        {"O 1 '<NULL>' X", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        std::istringstream in(c.form);
        EXPECT_EQ(store.Read(in, check), c.read);
        EXPECT_EQ(static_cast<bool>(in), c.read);
        EXPECT_EQ(store.Count(), c.kept);
    }
}

}  // namespace
