// A scene actor that marks a media number for preloading: its init writes
// the number into one of eight global slots. Slots outside 0 to 7 are
// ignored. Nothing in the game reads the slots yet, and no scene class
// creator makes the marker: it is a building block.
#pragma once

#include <cstdint>

#include "framework/KrActor.h"

class PreLoadMedia : public KrActor {
public:
    static constexpr std::int32_t SlotCount = 8;

    PreLoadMedia() = default;
    ~PreLoadMedia() override = default;

    // When 0 <= slot < SlotCount, the slot's media number becomes this
    // marker's.
    void init() override;

    // The media number in a slot (0 until a marker fills it; 0 for a slot
    // outside the table).
    static std::int32_t Slot(std::int32_t slot);
    // Empties every slot.
    static void ClearSlots();

    std::int32_t mediaNumber = -1;
    std::int32_t slot = -1;
};
