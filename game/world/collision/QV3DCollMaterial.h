// Surface materials, read from the identifiers of the level's actors: the
// player's footing (ice, sand, water, a ladder) follows the material of
// the latest ground contact.
#pragma once

#include <cstdint>

struct vx_actor;

enum enMATERIAL_ID : std::int32_t {
    enMATERIAL_UNKNOWN = 0,
    enMATERIAL_LADDER = 1,
    enMATERIAL_AIR = 2,
    enMATERIAL_GROUND = 3,
    enMATERIAL_ICE = 4,
    enMATERIAL_SAND = 5,
    enMATERIAL_WATER = 6,
    enMATERIAL_SLIDE = 7,
    enMATERIAL_STONE = 8,
    enMATERIAL_METAL = 9,
};

// The first of "ladder", "stone", "metal", "water", "sand", "slide" and
// "ice" that the identifier contains (case-sensitive, in that order);
// ground for any other identifier and for none.
enMATERIAL_ID GetMaterialIdFromIdentifier(const char* identifier);
// The material of the actor's identifier; ground for a null actor.
enMATERIAL_ID GetMaterialIdFromName(const vx_actor* actor);
