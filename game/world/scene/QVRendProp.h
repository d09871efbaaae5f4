// A render prop: switches named parts of the level on and off. It holds
// two lists of actors, those to show and those to hide, resolved once from
// lists of names, and applies both lists each time it is updated. The
// render power-up owns one.
#pragma once

#include <cstdint>

#include "engine/core/VxTypes.h"

struct vx_actor;

// Thirty-two bits wide, so that any value a caller passes is a state;
// every one but ON hides.
enum enON_OFF : std::int32_t { OFF = 0, ON = 1 };

class QVRendProp {
public:
    // Both lists empty; the root is the 3D forum's root actor as it is
    // now, or null when there is no 3D forum (every name then resolves to
    // null).
    QVRendProp();
    // Frees both lists; the actors themselves are left alone.
    virtual ~QVRendProp();
    QVRendProp(const QVRendProp&) = delete;
    QVRendProp& operator=(const QVRendProp&) = delete;

    // Resolve a list of names separated by commas and blanks (empty names
    // are skipped) into the actors to show, or to hide. Each name is looked
    // up below the root first, then below the root's first "Transform*"
    // group; a name found in neither keeps a null entry. A list set again
    // replaces the earlier one. A null string empties the list.
    void SetOnActors(const char* names);
    void SetOffActors(const char* names);

    // Shows the actors of the on list, then hides those of the off list,
    // so an actor named in both ends hidden.
    void Update();
    // ON draws the actor's faces; any other state hides it. Only the actor
    // itself changes: its children keep their own styles. A null actor is
    // ignored.
    void TurnOnOff(vx_actor* actor, enON_OFF state);

    // Sets style on the actor and, depth first, on everything below it;
    // an actor that is neither a plain group nor a model actor keeps its
    // style, and so does everything below it.
    static void SetRenderStyleRecursive(vx_actor* actor, vx_uint8 style);

    vx_actor** pListOnActors;
    vx_actor** pListOffActors;
    std::int32_t numOnActors;
    std::int32_t numOffActors;
    vx_actor* root;

private:
    // A new list holding one entry per name (null when there are none).
    vx_actor** BuildList(const char* names, std::int32_t& count) const;
    // The list and its count built anew from the names, the old list freed.
    void ReplaceList(vx_actor**& list, std::int32_t& count, const char* names) const;
};
