#include "game/world/logic/PreLoadMedia.h"

namespace {

// Lifetime: the level (its markers write the slots as its scene loads).
std::int32_t preloadTable[PreLoadMedia::SlotCount] = {};

}  // namespace

void PreLoadMedia::init()
{
    if (slot >= 0 && slot < SlotCount) preloadTable[slot] = mediaNumber;
}

std::int32_t PreLoadMedia::Slot(std::int32_t slot) { return slot >= 0 && slot < SlotCount ? preloadTable[slot] : 0; }

void PreLoadMedia::ClearSlots()
{
    for (std::int32_t& entry : preloadTable)
        entry = 0;
}
