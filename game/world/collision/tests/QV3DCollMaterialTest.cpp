// Surface materials from actor identifiers.
#include "game/world/collision/QV3DCollMaterial.h"

#include <gtest/gtest.h>

#include "engine/objdb/VxActor.h"

namespace {

// Each case runs through both lookups, by bare identifier and by an actor holding that identifier,
// so the two must give the same material for every row, null included.
TEST(QV3DCollMaterialTest, TheFirstListedWordDecides)
{
    const struct {
        const char* identifier;
        enMATERIAL_ID material;
    } kCases[] = {
        {"stone_room_a", enMATERIAL_STONE},
        {"metal_room_b", enMATERIAL_METAL},
        {"ladder01", enMATERIAL_LADDER},
        {"waterfall", enMATERIAL_WATER},
        {"beach_sand", enMATERIAL_SAND},
        {"slide_2", enMATERIAL_SLIDE},
        {"icefloor", enMATERIAL_ICE},
        {"floor", enMATERIAL_GROUND},
        {"", enMATERIAL_GROUND},
        // Stone is tested before sand, metal before ice, ladder first.
        {"sand_stone", enMATERIAL_STONE},
        {"ice_metal", enMATERIAL_METAL},
        {"stone_ladder", enMATERIAL_LADDER},
        // Case matters.
        {"Ladder", enMATERIAL_GROUND},
        {"STONE", enMATERIAL_GROUND},
        {nullptr, enMATERIAL_GROUND},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(GetMaterialIdFromIdentifier(c.identifier), c.material) << (c.identifier ? c.identifier : "null");
        // Value-initialised, so every field but the identifier is zeroed.
        vx_actor actor{};
        // The cast only fits the literal to the field's non-const type.
        actor.identifier = const_cast<char*>(c.identifier);
        EXPECT_EQ(GetMaterialIdFromName(&actor), c.material) << (c.identifier ? c.identifier : "null");
    }
    // A null actor also falls back to ground, like a null identifier.
    EXPECT_EQ(GetMaterialIdFromName(nullptr), enMATERIAL_GROUND);
}

// Pins each material's numeric value, so reordering or inserting enumerators fails here.
TEST(QV3DCollMaterialTest, MaterialsKeepTheirNumbers)
{
    EXPECT_EQ(enMATERIAL_UNKNOWN, 0);
    EXPECT_EQ(enMATERIAL_LADDER, 1);
    EXPECT_EQ(enMATERIAL_AIR, 2);
    EXPECT_EQ(enMATERIAL_GROUND, 3);
    EXPECT_EQ(enMATERIAL_ICE, 4);
    EXPECT_EQ(enMATERIAL_SAND, 5);
    EXPECT_EQ(enMATERIAL_WATER, 6);
    EXPECT_EQ(enMATERIAL_SLIDE, 7);
    EXPECT_EQ(enMATERIAL_STONE, 8);
    EXPECT_EQ(enMATERIAL_METAL, 9);
}

}  // namespace
