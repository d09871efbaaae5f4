/*
 * Checks how PDictionary owns the heap identities and definitions handed to it, by giving each Key
 * and Value a counter that its destructor bumps. Adding over an equal identity, removing and
 * clearing free both halves of an entry, while moving entries to another dictionary hands them
 * over with nothing freed. Lookups go by Key::operator==, which compares names only, and the entry
 * list keeps insertion order, with a replaced entry moved to the tail.
 */
#include "game/base/PDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// An identity that counts its own deletions, to check who frees what.
struct Key {
    // The counter is shared by pointer, so it must outlive every Key that points at it; each
    // destructor run adds exactly one.
    Key(std::string name, int* deleted) : name(std::move(name)), deleted(deleted) {}
    ~Key() { ++*deleted; }
    bool operator==(const Key& other) const { return name == other.name; }
    std::string name;
    int* deleted;
};

struct Value {
    Value(int n, int* deleted) : n(n), deleted(deleted) {}
    ~Value() { ++*deleted; }
    int n;
    int* deleted;
};

TEST(PDictionary, AddingAnEqualIdentityReplacesTheOldEntryAndMovesItToTheTail)
{
    int keysDeleted = 0, valuesDeleted = 0;
    {
        PDictionary<Key, Value> dictionary;
        EXPECT_TRUE(dictionary.AddEntry(new Key("a", &keysDeleted), new Value(1, &valuesDeleted)));
        EXPECT_TRUE(dictionary.AddEntry(new Key("b", &keysDeleted), new Value(2, &valuesDeleted)));
        // A second "a" makes AddEntry return false and free one key and one value, so a single "a"
        // stays, whose definition is now 3.
        EXPECT_FALSE(dictionary.AddEntry(new Key("a", &keysDeleted), new Value(3, &valuesDeleted)));
        EXPECT_EQ(keysDeleted, 1);
        EXPECT_EQ(valuesDeleted, 1);

        // Probes get their own counter so that the stack Keys destroyed here leave keysDeleted
        // untouched.
        int probeDeleted = 0;
        Key a("a", &probeDeleted);
        ASSERT_NE(dictionary.DefFromID(a), nullptr);
        EXPECT_EQ(dictionary.DefFromID(a)->n, 3);
        EXPECT_EQ(dictionary.DefFromID(Key("c", &probeDeleted)), nullptr);

        const auto& entries = dictionary.GetEntryList();
        ASSERT_EQ(entries.GetSize(), 2u);
        EXPECT_EQ(entries.GetHead()->GetItem()->identity->name, "b");
        EXPECT_EQ(entries.GetTail()->GetItem()->identity->name, "a");

        // RemoveID frees the stored key and value, taking both counts to 2; a second removal finds
        // nothing and frees nothing.
        EXPECT_TRUE(dictionary.RemoveID(a));
        EXPECT_FALSE(dictionary.RemoveID(a));
        EXPECT_EQ(keysDeleted, 2);
        EXPECT_EQ(valuesDeleted, 2);
    }
    // The destructor frees what is left.
    EXPECT_EQ(keysDeleted, 3);
    EXPECT_EQ(valuesDeleted, 3);
}

TEST(PDictionary, RemoveAllEntriesFreesBothHalvesAndLeavesItUsable)
{
    int keysDeleted = 0, valuesDeleted = 0;
    PDictionary<Key, Value> dictionary;
    for (int i = 0; i < 4; ++i)
        dictionary.AddEntry(new Key(std::to_string(i), &keysDeleted), new Value(i, &valuesDeleted));
    dictionary.RemoveAllEntries();
    EXPECT_EQ(keysDeleted, 4);
    EXPECT_EQ(valuesDeleted, 4);
    EXPECT_TRUE(dictionary.GetEntryList().IsEmpty());
    EXPECT_TRUE(dictionary.AddEntry(new Key("x", &keysDeleted), new Value(9, &valuesDeleted)));
}

}  // namespace

namespace {

TEST(PDictionary, MoveAllEntriesToKeepsEveryEntryAliveInTheOther)
{
    int keysDeleted = 0, valuesDeleted = 0;
    PDictionary<Key, Value> other;
    other.AddEntry(new Key("a", &keysDeleted), new Value(0, &valuesDeleted));
    {
        PDictionary<Key, Value> dictionary;
        dictionary.AddEntry(new Key("a", &keysDeleted), new Value(1, &valuesDeleted));
        dictionary.AddEntry(new Key("b", &keysDeleted), new Value(2, &valuesDeleted));
        dictionary.MoveAllEntriesTo(other);
        EXPECT_TRUE(dictionary.GetEntryList().IsEmpty());
    }
    // Moving appends without merging equal identities: other ends with a(0), a(1), b(2) and owns
    // all three, so the inner dictionary's destructor frees none of them.
    EXPECT_EQ(keysDeleted, 0);  // nothing freed, the equal "a" included
    ASSERT_EQ(other.GetEntryList().GetSize(), 3u);
    EXPECT_EQ(other.GetEntryList()[1]->GetItem()->definition->n, 1);
    EXPECT_EQ(other.GetEntryList()[2]->GetItem()->definition->n, 2);
    other.RemoveAllEntries();
    EXPECT_EQ(keysDeleted, 3);
    EXPECT_EQ(valuesDeleted, 3);
}

}  // namespace
