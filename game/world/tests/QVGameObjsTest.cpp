// The game objects' save-game lines, the master lookups and the journal of
// the world's level calls.
#include "game/world/QVGameObjs.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/base/KrCallJournal.h"
#include "game/world/QVPortalRenderer.h"

namespace {

class QVGameObjsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Destroy runs before the journal is cleared, so each test body starts with no objects and
        // an empty journal, whatever Destroy records.
        objs_.Destroy();
        krClearCallJournal();
    }
    void TearDown() override { objs_.Destroy(); }
    QVGameObjs objs_;
};

// Each object is written as "O", a type field (1 for enOBJ_OBJECT and 0 for enOBJ_COORD, as the
// expected text shows), the level, X Y Z in shortest form (1.5, -2), the quoted name and the
// quoted cell. A null cell is written as "<NULL>", and a lone "X" ends the list.
TEST_F(QVGameObjsTest, WritesOneLinePerObjectAndTheTerminator)
{
    objs_.AddGameObject(enOBJ_OBJECT, 2, 1.5f, -2.0f, 3.0f, "Key", "Hall");
    objs_.AddGameObject(enOBJ_COORD, 3, 0.0f, 0.0f, 0.0f, "Mark", nullptr);
    std::ostringstream out;
    objs_.SerializeTo(out);
    EXPECT_EQ(out.str(), "O 1 2 1.5 -2 3 \"Key\" \"Hall\" O 0 3 0 0 0 \"Mark\" \"<NULL>\" X");
}

TEST_F(QVGameObjsTest, ReadsBackWhatItWroteAndStopsAtTheTerminator)
{
    objs_.AddGameObject(enOBJ_OBJECT, 2, 1.5f, -2.0f, 3.0f, "Old Key", "Hall");
    objs_.AddGameObject(enOBJ_COORD, 3, 4.0f, 5.0f, 6.0f, "Mark", nullptr);
    std::stringstream stream;
    objs_.SerializeTo(stream);
    // The trailing word checks that reading stops right after the "X" and leaves the rest of the
    // stream unread.
    stream << " after";

    QVGameObjs loaded;
    // With this entry present beforehand, a count of 2 rather than 3 shows that SerializeFrom
    // replaces the list instead of appending to it.
    loaded.AddGameObject(enOBJ_OBJECT, 9, 0, 0, 0, "Stale", nullptr);
    loaded.SerializeFrom(stream);
    ASSERT_EQ(loaded.GameObjectCount(), 2);
    EXPECT_STREQ(loaded.GameObjectAt(0)->Name, "Old Key");
    EXPECT_STREQ(loaded.GameObjectAt(0)->CellName, "Hall");
    EXPECT_EQ(loaded.GameObjectAt(0)->level, 2);
    EXPECT_FLOAT_EQ(loaded.GameObjectAt(0)->X, 1.5f);
    EXPECT_EQ(loaded.GameObjectAt(1)->type, enOBJ_COORD);
    EXPECT_EQ(loaded.GameObjectAt(1)->CellName, nullptr);
    std::string rest;
    stream >> rest;
    EXPECT_EQ(rest, "after");
    const auto journal = krCallJournal();
    // Only the last three entries are checked; entries journalled earlier in the test are not.
    ASSERT_GE(journal.size(), 4u);
    EXPECT_EQ(journal[journal.size() - 3], "QVGameObjs::SerializeFrom");
    EXPECT_EQ(journal[journal.size() - 2], "QVGameObjs::ClosingLevel");
    EXPECT_EQ(journal[journal.size() - 1], "QVGameObjs::LoadingLevel");
}

// A save that ends early or holds rubbish ends the reading without a hang
// and fails the stream; complete entries before it are kept.
TEST_F(QVGameObjsTest, StopsAtTheEndOfATruncatedOrBrokenSave)
{
    // objs_ is not reset between cases. A case expecting 0 after one that kept 1 therefore shows
    // that a failed read still replaces the earlier list. A type field of 7 rejects its entry, and
    // an unclosed quote ends the read with nothing kept.
    const struct {
        const char* text;
        int objects;
    } cases[] = {
        {"", 0},
        {"O 1 2 1 2 3 \"A\" \"B\" ", 1},
        {"O 1 2 1 2 3 \"A\" \"B\" O 1 2", 1},
        {"O 1 2 1 2 3 \"A\" \"B\" O x y", 1},
        {"O 7 2 1 2 3 \"A\" \"B\" X", 0},
        {"O 1 2 1 2 3 \"Unclosed", 0},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        objs_.SerializeFrom(in);
        EXPECT_TRUE(in.fail()) << c.text;
        EXPECT_EQ(objs_.GameObjectCount(), c.objects) << c.text;
    }
    // A bare name with a quote in it is the form such a name is written
    // in: these saves are whole.
    for (const char* text : {"O 1 2 1.5 -2 3 \"Old Key\"*\"Hall\" O 0 3 4 5 6 \"Mark\" \"<NULL>\" X",
                             "O 1 2 1 2 3 \"A\" \"B\" O 1 2 1 2 3 a\"b \"B\" X"}) {
        // Both texts must be read through to their "X" without failing the stream, leaving exactly
        // two objects.
        std::istringstream in(text);
        objs_.SerializeFrom(in);
        EXPECT_FALSE(in.fail()) << text;
        EXPECT_EQ(objs_.GameObjectCount(), 2) << text;
    }
}

// The save game's two steps: reading touches no object and journals
// nothing; taking the objects read closes and loads the level and puts
// them in place.
TEST_F(QVGameObjsTest, ReadObjectsTouchesNothingUntilTheyAreTaken)
{
    // This entry must survive ReadObjects untouched and disappear only when TakeObjects runs.
    objs_.AddGameObject(enOBJ_OBJECT, 9, 0, 0, 0, "Stale", nullptr);
    QVGameObjs::ObjectList read;
    std::istringstream damaged("O 1 2 1 2 3 \"A\" \"B\" O 7 2 1 2 3 \"C\" \"D\" X");
    // The second entry's type of 7 makes the read fail. `read` is then reused, and its size of 2
    // after the whole read shows that nothing from the failed read remains in it.
    EXPECT_FALSE(QVGameObjs::ReadObjects(damaged, &read));
    EXPECT_TRUE(damaged.fail());
    std::istringstream whole("O 1 2 1 2 3 \"A\" \"B\" O 0 3 4 5 6 \"C\" \"<NULL>\" X after");
    ASSERT_TRUE(QVGameObjs::ReadObjects(whole, &read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_STREQ(read[1]->Name, "C");
    EXPECT_EQ(read[1]->CellName, nullptr);
    ASSERT_EQ(objs_.GameObjectCount(), 1);
    EXPECT_STREQ(objs_.GameObjectAt(0)->Name, "Stale");
    EXPECT_TRUE(krCallJournal().empty());

    // Here, unlike during ReadObjects, the journal records the take and then the level closing and
    // loading, in exactly that order.
    objs_.TakeObjects(std::move(read));
    ASSERT_EQ(objs_.GameObjectCount(), 2);
    EXPECT_STREQ(objs_.GameObjectAt(0)->Name, "A");
    EXPECT_EQ(objs_.GameObjectAt(1)->level, 3);
    const std::vector<std::string> journal = {"QVGameObjs::TakeObjects", "QVGameObjs::ClosingLevel",
                                              "QVGameObjs::LoadingLevel"};
    EXPECT_EQ(krCallJournal(), journal);
}

TEST_F(QVGameObjsTest, FindsMastersByExactNameAndTheirInventoryPictures)
{
    // Masters live in the global GameObjs, not in objs_, so that list is emptied before and after
    // the test to keep them from reaching other tests.
    GameObjs.Destroy();
    GameObjs.AddMasterObj("Lantern", "lantern.pix", enOBJ_PROCEDURE_USE);
    GameObjs.AddMasterObj("Rope", nullptr, enOBJ_PROCEDURE_DROP);
    ASSERT_NE(GameObjs.FindMasterObj("Rope"), nullptr);
    EXPECT_EQ(GameObjs.FindMasterObj("Rope")->procedure, enOBJ_PROCEDURE_DROP);
    // The lookup is case-sensitive, and a null name finds nothing.
    EXPECT_EQ(GameObjs.FindMasterObj("rope"), nullptr);
    EXPECT_EQ(GameObjs.FindMasterObj(nullptr), nullptr);
    EXPECT_STREQ(InventoryFileNameFromGameObjectName("Lantern"), "lantern.pix");
    // A master added without a picture gives null, just as a name with no master does.
    EXPECT_EQ(InventoryFileNameFromGameObjectName("Rope"), nullptr);
    EXPECT_EQ(InventoryFileNameFromGameObjectName("Anvil"), nullptr);
    EXPECT_EQ(enOBJ_PROCEDURE_NONE, 3);
    GameObjs.Destroy();
}

}  // namespace
