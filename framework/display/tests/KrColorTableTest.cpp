/*
 * Checks how KrColorTable keeps its base and range inside a table of at most 256 entries, how
 * update and the constructor resize and copy entries, how makeRamp fills the range, and how the
 * nearest-colour search picks an entry. Each test builds its own tables, so no state is shared
 * between them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/display/KrColorTable.h"

namespace {

struct WindowCase {
    int base, range;
    int wantBase, wantRange;
};

TEST(KrColorTable, BaseAndRangeStayInsideTheTable)
{
    // {250, 10} moves the base down to 246 so that base plus range is 256. {0, 300} caps the range
    // at 256, {300, 1} clamps the base to 255, and a zero range keeps the base as given.
    const WindowCase cases[] = {
        {250, 10, 246, 10}, {0, 300, 0, 256}, {300, 1, 255, 1}, {10, 0, 10, 0}, {5, 20, 5, 20},
    };
    for (const WindowCase& c : cases) {
        KrColorTable t;
        t.setBaseAndRange(c.base, c.range);
        EXPECT_EQ(t.getBase(), c.wantBase) << c.base << "," << c.range;
        EXPECT_EQ(t.getRange(), c.wantRange) << c.base << "," << c.range;
    }
    // A negative range changes nothing.
    KrColorTable t(nullptr, 0, 3, 4);
    t.setBaseAndRange(100, -1);
    EXPECT_EQ(t.getBase(), 3);
    EXPECT_EQ(t.getRange(), 4);
}

TEST(KrColorTable, UpdateResizesCopiesAndFrees)
{
    KrColorTable t;
    // A null source with a count allocates that many zeroed entries. Entry 15 reading red 0 shows
    // the new storage is cleared.
    EXPECT_EQ(t.update(nullptr, 16), 0);  // allocates without copying
    EXPECT_EQ(t.getEntryCount(), 16);
    ASSERT_NE(t.getData(), nullptr);
    EXPECT_EQ(t.getData()[15].red, 0);

    KrColorData two[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    EXPECT_EQ(t.update(two, 2), 0);
    EXPECT_EQ(t.getEntryCount(), 2);
    EXPECT_EQ(t.getData()[1].blue, 7);
    // A negative count returns 1 and keeps the previous two entries.
    EXPECT_EQ(t.update(two, -1), 1);
    EXPECT_EQ(t.getEntryCount(), 2);
    // A count above 256 is capped at 256. A count of 0 frees the storage, and getData then returns
    // null.
    EXPECT_EQ(t.update(nullptr, 1000), 0);
    EXPECT_EQ(t.getEntryCount(), 256);
    EXPECT_EQ(t.update(nullptr, 0), 0);
    EXPECT_EQ(t.getEntryCount(), 0);
    EXPECT_EQ(t.getData(), nullptr);

    // The constructor caps the count and copies what it is given.
    KrColorData many[300] = {};
    many[255] = {9, 9, 9, 0};
    KrColorTable big(many, 300, 0, 256);
    EXPECT_EQ(big.getEntryCount(), 256);
    EXPECT_EQ(big.getData()[255].red, 9);
}

TEST(KrColorTable, RampRunsFromBlackThroughTheColourToWhite)
{
    KrColorTable t(nullptr, 0, 0, 4);
    KrColorData mid = {200, 100, 0, 0};
    ASSERT_EQ(t.makeRamp(&mid), 0);
    ASSERT_EQ(t.getEntryCount(), 4);
    // The colour is spread over the range with truncation. Entry 1 gets 200 * 1/3 = 66 and entry 2
    // gets 200 * 2/3 = 133, so the last entry is the colour itself.
    const KrColorData want[4] = {{0, 0, 0, 0}, {66, 33, 0, 0}, {133, 66, 0, 0}, {200, 100, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.getData()[i].red, want[i].red) << i;
        EXPECT_EQ(t.getData()[i].green, want[i].green) << i;
        EXPECT_EQ(t.getData()[i].blue, want[i].blue) << i;
    }
    // Above the threshold the ramp goes on to white.
    KrColorTable eight(nullptr, 0, 0, 8);
    ASSERT_EQ(eight.makeRamp(&mid), 0);
    // With eight entries the upper part blends toward white. Red is 200 + 0.5 * 55 = 227.5 and
    // blue is 0.5 * 255 = 127.5, both truncated.
    EXPECT_EQ(eight.getData()[7].red, 227);  // u = 0.5 between 200 and 255
    EXPECT_EQ(eight.getData()[7].blue, 127);

    // The argumentless form takes entry 0 as the colour.
    KrColorData first = {200, 100, 0, 0};
    KrColorTable own(&first, 1, 0, 4);
    ASSERT_EQ(own.makeRamp(), 0);
    EXPECT_EQ(own.getEntryCount(), 4);
    EXPECT_EQ(own.getData()[3].red, 200);
    EXPECT_EQ(own.getData()[0].red, 0);

    // Refusals.
    KrColorTable empty;
    EXPECT_EQ(empty.makeRamp(&mid), 1);  // range 0
    EXPECT_EQ(empty.makeRamp(), 1);
    // A null first pointer or a zero last argument makes makeRamp return 1 without building a
    // ramp.
    EXPECT_EQ(t.makeRamp(nullptr, &mid, &mid, 0.5f), 1);
    EXPECT_EQ(t.makeRamp(&mid, &mid, &mid, 0.0f), 1);
}

TEST(KrColorTable, NearestIndexStopsEarlyWhenCloseEnough)
{
    KrColorData colours[3] = {{100, 100, 100, 0}, {12, 10, 10, 0}, {10, 10, 10, 0}};
    KrColorTable t(colours, 3, 0, 3);
    KrColorData want = {10, 10, 10, 0};
    // Entry 1 is within distance 9 (4), so it wins though entry 2 matches.
    EXPECT_EQ(t.findNearestIndex(&want), 1);
    // The static search stops only below 2, so it finds the exact entry.
    EXPECT_EQ(KrColorTable::findNearestIndex(colours, 3, &want), 2);
    KrColorData far = {90, 90, 90, 0};
    EXPECT_EQ(t.findNearestIndex(&far), 0);
    KrColorTable none;
    // An empty table and a null array both answer index 0 instead of failing.
    EXPECT_EQ(none.findNearestIndex(&want), 0);
    EXPECT_EQ(KrColorTable::findNearestIndex(nullptr, 3, &want), 0);

    std::unique_ptr<KrColorData> c(KrColorTable::rgbToColorData(1, 2, 3));
    EXPECT_EQ(c->alpha, 0);
    EXPECT_EQ(c->blue, 3);
}

}  // namespace
