// Preload markers: which slots an init fills.
#include "game/world/logic/PreLoadMedia.h"

#include <gtest/gtest.h>

namespace {

// Only slots 0 to 7 take a marker's number: 8 and -1 leave every slot 0, while a media number of
// -1 is still stored in slot 3.
TEST(PreLoadMediaTest, AMarkerFillsItsSlotAndOnlySlotsZeroToSeven)
{
    struct Case {
        std::int32_t slot, media;
        bool kept;
    };
    const Case cases[] = {{0, 11, true}, {7, 12, true}, {3, -1, true}, {8, 13, false}, {-1, 14, false}};
    for (const Case& c : cases) {
        // The slots are static and shared by every marker, so each case and each test starts from
        // ClearSlots and ends with it.
        PreLoadMedia::ClearSlots();
        PreLoadMedia marker;
        EXPECT_EQ(marker.mediaNumber, -1);
        EXPECT_EQ(marker.slot, -1);
        marker.slot = c.slot;
        marker.mediaNumber = c.media;
        marker.init();
        for (std::int32_t i = 0; i < PreLoadMedia::SlotCount; ++i)
            EXPECT_EQ(PreLoadMedia::Slot(i), c.kept && i == c.slot ? c.media : 0) << c.slot << " slot " << i;
    }
    PreLoadMedia::ClearSlots();
}

TEST(PreLoadMediaTest, ALaterMarkerReplacesTheSlotsNumber)
{
    PreLoadMedia::ClearSlots();
    PreLoadMedia first, second;
    first.slot = second.slot = 2;
    first.mediaNumber = 40;
    second.mediaNumber = 41;
    first.init();
    second.init();
    // A slot holds the number of the last init, not the first.
    EXPECT_EQ(PreLoadMedia::Slot(2), 41);
    PreLoadMedia::ClearSlots();
}

}  // namespace
