#include "game/ui/QVBackpack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "game/base/Word.h"

namespace {

struct Item {
    std::string name;
    std::int32_t size;
    std::int32_t count;
    bool operator==(const Item&) const = default;
};

// The entries head first, as the save form lists them.
std::vector<Item> Contents(const QVBackpack& pack)
{
    std::ostringstream out;
    pack.SerializeTo(out);
    std::istringstream in(out.str());
    std::int32_t capacity, free, count;
    in >> capacity >> free >> count;
    std::vector<Item> items;
    char mark;
    while (in >> mark && mark == 'O') {
        Item item;
        Word name;
        in >> name >> item.size >> item.count;
        item.name = name.IsNull() ? "<null>" : static_cast<const char*>(name);
        items.push_back(item);
    }
    return items;
}

struct Step {
    char op;  // 'a' add, 'r' remove
    const char* name;
    std::int32_t size;
    bool result;
};

struct EdgeCase {
    const char* label;
    std::vector<Step> steps;
    std::int32_t free;
    std::int32_t itemCount;
    std::vector<Item> items;  // head first
};

const EdgeCase kEdgeCases[] = {
    {"a size of 50 fills it and then nothing fits",
     {{'a', "anvil", 50, true}, {'a', "feather", 1, false}, {'a', "anvil", 1, false}},
     0,
     1,
     {{"anvil", 50, 1}}},
    {"the same name three times is one entry",
     {{'a', "key", 2, true}, {'a', "key", 2, true}, {'a', "key", 2, true}},
     44,
     1,
     {{"key", 2, 3}}},
    {"removing one of three gives back its size",
     {{'a', "key", 2, true}, {'a', "key", 2, true}, {'a', "key", 2, true}, {'r', "key", 0, true}},
     46,
     1,
     {{"key", 2, 2}}},
    {"removing the last unit removes the entry",
     {{'a', "key", 2, true}, {'a', "gem", 1, true}, {'r', "key", 0, true}},
     49,
     1,
     {{"gem", 1, 1}}},
    {"removing what is not carried changes nothing",
     {{'a', "key", 2, true}, {'r', "gem", 0, false}, {'r', "Key", 0, false}},
     48,
     1,
     {{"key", 2, 1}}},
    {"the newest item is at the head",
     {{'a', "key", 2, true}, {'a', "gem", 1, true}, {'a', "rope", 3, true}, {'a', "key", 2, true}},
     42,
     3,
     {{"rope", 3, 1}, {"gem", 1, 1}, {"key", 2, 2}}},
    {"a refused new item adds nothing",
     {{'a', "anvil", 45, true}, {'a', "rope", 6, false}, {'a', "gem", 5, true}},
     0,
     2,
     {{"gem", 5, 1}, {"anvil", 45, 1}}},
    {"a negative size is refused and makes no room",
     {{'a', "ghost", -5, false}, {'a', "anvil", 50, true}, {'a', "ghost", -1, false}},
     0,
     1,
     {{"anvil", 50, 1}}},
    // The entry keeps its first size, which is what a removal gives back,
    // while each unit added takes the size it was added with.
    {"a further unit of another size takes that size",
     {{'a', "key", 2, true}, {'a', "key", 7, true}, {'r', "key", 0, true}},
     43,
     1,
     {{"key", 2, 1}}},
};

TEST(QVBackpack, EdgeCases)
{
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.label);
        QVBackpack pack;
        for (const Step& s : c.steps)
            EXPECT_EQ(s.op == 'a' ? pack.AddItem(s.name, s.size) : pack.RemoveItem(s.name), s.result) << s.name;
        EXPECT_EQ(pack.GetFreeSpace(), c.free);
        EXPECT_EQ(pack.GetItemCount(), c.itemCount);
        EXPECT_EQ(Contents(pack), c.items);
    }
}

TEST(QVBackpack, QueriesByName)
{
    QVBackpack pack;
    EXPECT_EQ(pack.GetNewestName(), nullptr);
    EXPECT_EQ(pack.GetOldestName(), nullptr);
    pack.AddItem("key", 1);
    pack.AddItem("gem", 1);
    pack.AddItem("gem", 1);
    EXPECT_TRUE(pack.HasItem("key"));
    EXPECT_FALSE(pack.HasItem("rope"));
    EXPECT_FALSE(pack.HasItem(nullptr));
    EXPECT_EQ(pack.GetCount("gem"), 2);
    EXPECT_EQ(pack.GetCount("rope"), 0);
    EXPECT_EQ(pack.GetPosition("gem"), 0);
    EXPECT_EQ(pack.GetPosition("key"), 1);
    EXPECT_EQ(pack.GetPosition("rope"), -1);
    EXPECT_STREQ(pack.GetNewestName(), "gem");
    EXPECT_STREQ(pack.GetOldestName(), "key");
    const char* names[3] = {};
    EXPECT_EQ(pack.GetNames(names, 1), 1);
    EXPECT_STREQ(names[0], "gem");
    EXPECT_EQ(names[1], nullptr);
    EXPECT_EQ(pack.GetNames(names, 3), 2);
    EXPECT_STREQ(names[1], "key");
    // A null name is an item of its own, told apart from the empty name.
    EXPECT_TRUE(pack.AddItem(nullptr, 1));
    EXPECT_TRUE(pack.HasItem(nullptr));
    EXPECT_FALSE(pack.HasItem(""));
    EXPECT_TRUE(pack.RemoveItem(nullptr));
    pack.Reset();
    EXPECT_EQ(pack.GetFreeSpace(), 50);
    EXPECT_EQ(pack.GetItemCount(), 0);
    EXPECT_FALSE(pack.HasItem("key"));
}

const char* Pictures(const char* name)
{
    if (std::strcmp(name, "key") == 0) return "key.pix";
    if (std::strcmp(name, "gem") == 0) return "NULL";
    return nullptr;
}

class BackpackMenu : public ::testing::Test {
protected:
    void TearDown() override { QVBackpack::SetServices(nullptr); }
};

TEST_F(BackpackMenu, TheMarkUpLinesAreExact)
{
    static const QVBackpackServices pictures{&Pictures};
    QVBackpack::SetServices(&pictures);
    QVBackpack pack;
    pack.AddItem("key", 1);
    pack.AddItem("gem", 1);
    pack.AddItem("gem", 1);
    pack.AddItem("old rope", 1);
    char* menu = pack.BuildInventoryMenu();
    EXPECT_STREQ(menu,
                 "&optiona&centerold rope\n"
                 "\n"
                 "&optionb&centergem\n"
                 "&centerx2\n"
                 "&optionc&center &pict ..\\Media\\Objects\\Inventory\\key.pix\n"
                 "\n"
                 "&center&optionz<none>\n");
    delete[] menu;
    QVBackpack empty;
    menu = empty.BuildInventoryMenu();
    EXPECT_STREQ(menu, "&center&optionz<none>\n");
    delete[] menu;
}

TEST_F(BackpackMenu, TwentySixItemsOfferTheNewestTwentyFiveAndKeepZForNone)
{
    QVBackpack pack;
    for (int i = 0; i < 26; ++i)
        ASSERT_TRUE(pack.AddItem(("item" + std::to_string(i)).c_str(), 1));
    char* text = pack.BuildInventoryMenu();
    const std::string menu = text;
    delete[] text;
    std::vector<std::string> options;
    for (std::size_t at = menu.find("&option"); at != std::string::npos; at = menu.find("&option", at + 1))
        options.push_back(menu.substr(at + 7, 1));
    ASSERT_EQ(options.size(), 26u);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(options[static_cast<std::size_t>(i)], std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(options.back(), "z");
    EXPECT_NE(menu.find("&optiona&centeritem25\n"), std::string::npos);
    EXPECT_NE(menu.find("&optiony&centeritem1\n"), std::string::npos);
    // The oldest item is not offered.
    EXPECT_EQ(menu.find("item0\n"), std::string::npos);
    // Letters and names agree: "y" is the 25th item, "z" is none.
    char* name = pack.GetItemNameForOption('y');
    EXPECT_STREQ(name, "item1");
    delete[] name;
    name = pack.GetItemNameForOption('z');
    EXPECT_STREQ(name, "<none>");
    delete[] name;
}

TEST_F(BackpackMenu, OptionLettersNameItemsFromTheHead)
{
    QVBackpack pack;
    pack.AddItem("key", 1);
    pack.AddItem("gem", 1);
    struct {
        char letter;
        const char* name;
    } cases[] = {{'a', "gem"}, {'b', "key"}, {'c', ""}, {'z', "<none>"}, {'A', ""}, {'\0', ""}};
    for (const auto& c : cases) {
        char* name = pack.GetItemNameForOption(c.letter);
        EXPECT_STREQ(name, c.name) << c.letter;
        delete[] name;
    }
}

struct Panel {
    std::vector<std::string> calls;
    void ClearItems() { calls.push_back("clear"); }
    void AddText(const char* text) { calls.push_back(text); }
};

TEST_F(BackpackMenu, FillPanelClearsThenAddsTheMenu)
{
    QVBackpack pack;
    pack.AddItem("key", 1);
    Panel panel;
    pack.FillPanel(&panel);
    const std::vector<std::string> wanted = {"clear", "&optiona&centerkey\n\n&center&optionz<none>\n"};
    EXPECT_EQ(panel.calls, wanted);
}

TEST(QVBackpackSave, TheSaveFormReadsBackInOrder)
{
    QVBackpack pack;
    pack.AddItem("key", 5);
    pack.AddItem("gem", 2);
    pack.AddItem("gem", 2);
    pack.AddItem("old rope", 1);
    std::ostringstream out;
    pack.SerializeTo(out);
    EXPECT_EQ(out.str(), "50 40 3 O \"old rope\" 1 1 O \"gem\" 2 2 O \"key\" 5 1 X");
    QVBackpack back;
    back.AddItem("stale", 1);
    std::istringstream in(out.str());
    EXPECT_TRUE(back.SerializeFrom(in));
    EXPECT_EQ(back.GetFreeSpace(), 40);
    EXPECT_EQ(back.GetItemCount(), 3);
    EXPECT_EQ(Contents(back), Contents(pack));
    EXPECT_FALSE(back.HasItem("stale"));

    QVBackpack empty;
    std::ostringstream none;
    empty.SerializeTo(none);
    EXPECT_EQ(none.str(), "50 50 0 X");
    std::istringstream again(none.str());
    EXPECT_TRUE(back.SerializeFrom(again));
    EXPECT_EQ(back.GetItemCount(), 0);
    EXPECT_EQ(back.GetFreeSpace(), 50);
}

// Names holding quotes, alone or with blanks, come back as they went: the
// word form of each, and the whole list in order.
TEST(QVBackpackSave, NamesHoldingQuotesReadBack)
{
    QVBackpack pack;
    pack.AddItem("\"odd\" key", 1);
    pack.AddItem("a\"b", 1);
    pack.AddItem("\"", 1);
    std::ostringstream out;
    pack.SerializeTo(out);
    EXPECT_EQ(out.str(), "50 47 3 O \"\"1:\" 1 1 O a\"b 1 1 O \"\"9:\"odd\" key 1 1 X");
    QVBackpack back;
    std::istringstream in(out.str());
    EXPECT_TRUE(back.SerializeFrom(in));
    EXPECT_EQ(Contents(back), Contents(pack));
    // A bare name with a quote is how such a name is written.
    QVBackpack bare;
    std::istringstream written("50 2 1 O $\"0+2X 0 2 X");
    EXPECT_TRUE(bare.SerializeFrom(written));
    EXPECT_EQ(Contents(bare), (std::vector<Item>{{"$\"0+2X", 0, 2}}));
}

// What the backpack held before a form that fails must be what it holds
// after.
std::string Written(const QVBackpack& pack)
{
    std::ostringstream out;
    pack.SerializeTo(out);
    return out.str();
}

TEST(QVBackpackSave, ACutSaveFailsAtEveryByteAndChangesNothing)
{
    const std::string full = "50 40 3 O \"old rope\" 1 1 O \"gem\" 2 2 O \"key\" 5 1 X";
    for (std::size_t length = 0; length < full.size(); ++length) {
        QVBackpack pack;
        pack.AddItem("lamp", 3);
        std::istringstream in(full.substr(0, length));
        EXPECT_FALSE(pack.SerializeFrom(in)) << length;
        EXPECT_EQ(Written(pack), "50 47 1 O \"lamp\" 3 1 X") << length;
    }
}

TEST(QVBackpackSave, DamagedFormsFailAndChangeNothing)
{
    const char* damaged[] = {
        "fifty 50 0 X",               // not a number
        "50 50 0 O \"key\" two 1 X",  // size not a number
        "50 50 0 O \"key 1 1 X",      // name never closed
        "50 50 0 O",                  // entry without its fields
        // Numbers no backpack could hold.
        "50 -2000000000 1 O \"key\" 2 1 X",                           // negative free space
        "50 -1 0 X",                                                  // the same, with nothing carried
        "49 49 0 X",                                                  // another capacity
        "0 0 0 X",                                                    // the same
        "50 52 1 O \"ghost\" -2 1 X",                                 // a negative size
        "50 50 1 O \"key\" 2 0 X",                                    // an item without a unit
        "50 50 1 O \"key\" 2 -3 X",                                   // a negative count
        "50 0 1 O \"gem\" 2 2000000000 X",                            // more space than 32 bits hold
        "50 2147483647 1 O \"key\" 1 1 X",                            // its removal would pass them
        "50 2000000000 2 O \"a\" 100000000 1 O \"b\" 100000000 2 X",  // so would theirs together
    };
    for (const char* text : damaged) {
        QVBackpack pack;
        pack.AddItem("lamp", 3);
        std::istringstream in(text);
        EXPECT_FALSE(pack.SerializeFrom(in)) << text;
        EXPECT_TRUE(in.fail()) << text;
        EXPECT_EQ(Written(pack), "50 47 1 O \"lamp\" 3 1 X") << text;
    }
    // A written count that disagrees with the entries is not believed.
    QVBackpack pack;
    std::istringstream in("50 48 7 O \"key\" 2 1 X");
    EXPECT_TRUE(pack.SerializeFrom(in));
    EXPECT_EQ(pack.GetItemCount(), 1);
    const char* names[7] = {};
    EXPECT_EQ(pack.GetNames(names, pack.GetItemCount()), 1);
}

// Free space is not always what the units leave of the capacity: a unit
// added with another size than its item's first takes its own, and its
// removal gives back the first. Such a backpack saves and loads, and so do
// sizes and free space up to the limits.
TEST(QVBackpackSave, EveryBackpackThatCanBeHeldReadsBack)
{
    QVBackpack drifted;
    drifted.AddItem("key", 7);
    drifted.AddItem("key", 1);
    drifted.RemoveItem("key");
    EXPECT_EQ(drifted.GetFreeSpace(), 49);
    drifted.RemoveItem("key");
    EXPECT_EQ(drifted.GetFreeSpace(), 56);
    drifted.AddItem("gem", 0);
    const std::string forms[] = {
        Written(drifted),
        "50 0 1 O \"gem\" 0 2000000000 X",
        "50 2147483646 1 O \"key\" 1 1 X",
        "50 0 1 O \"anvil\" 2147483647 1 X",
    };
    EXPECT_EQ(forms[0], "50 56 1 O \"gem\" 0 1 X");
    for (const std::string& text : forms) {
        QVBackpack pack;
        std::istringstream in(text);
        EXPECT_TRUE(pack.SerializeFrom(in)) << text;
        EXPECT_EQ(Written(pack), text);
    }
}

}  // namespace
