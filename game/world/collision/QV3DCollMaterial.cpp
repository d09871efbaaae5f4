/*
 * Maps an identifier to a surface material by a substring search over a fixed word table. The
 * actor overload reads only the identifier, and a null actor, a null identifier or an identifier
 * with none of the words gives ground.
 */
#include "game/world/collision/QV3DCollMaterial.h"

#include <cstring>

#include "engine/objdb/VxActor.h"

namespace {

struct MaterialWord {
    const char* word;
    enMATERIAL_ID material;
};

// Tested in this order: the first word found decides, so "stone_sand" is
// stone and "metal_ice" metal.
constexpr MaterialWord kWords[] = {
    {"ladder", enMATERIAL_LADDER}, {"stone", enMATERIAL_STONE}, {"metal", enMATERIAL_METAL},
    {"water", enMATERIAL_WATER},   {"sand", enMATERIAL_SAND},   {"slide", enMATERIAL_SLIDE},
    {"ice", enMATERIAL_ICE},
};

}  // namespace

enMATERIAL_ID GetMaterialIdFromIdentifier(const char* identifier)
{
    if (identifier == nullptr) return enMATERIAL_GROUND;
    // The match can fall anywhere in the identifier, so "sandstone" finds "stone" before "sand" in
    // table order and is stone.
    for (const MaterialWord& w : kWords)
        if (std::strstr(identifier, w.word) != nullptr) return w.material;
    return enMATERIAL_GROUND;
}

enMATERIAL_ID GetMaterialIdFromName(const vx_actor* actor)
{
    return GetMaterialIdFromIdentifier(actor != nullptr ? actor->identifier : nullptr);
}
