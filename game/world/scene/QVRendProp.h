// A render prop: switches named parts of the level on and off. It keeps
// two lists of names, the actors to show and those to hide, and looks the
// names up again each time it is updated, so that an actor freed since (a
// game object taken or destroyed, say) is simply not found, and one made
// since under such a name is. The render power-up owns one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/VxTypes.h"
#include "game/base/QVActorHold.h"

struct vx_actor;

// Thirty-two bits wide, so that any value a caller passes is a state;
// every one but ON hides.
enum enON_OFF : std::int32_t { OFF = 0, ON = 1 };

class QVRendProp {
public:
    // Both lists empty; the root is the 3D forum's root actor as it is
    // now, or null when there is no 3D forum (every name then resolves to
    // null). The root is searched only while it is still the 3D forum's
    // root: once that forum is gone every name resolves to null.
    QVRendProp();
    // Lets go of both lists' actors.
    virtual ~QVRendProp();
    QVRendProp(const QVRendProp&) = delete;
    QVRendProp& operator=(const QVRendProp&) = delete;

    // Take a list of names separated by commas and blanks (empty names are
    // skipped) for the actors to show, or to hide, and look them up at
    // once. Each name is looked up below the root first, then below the
    // root's first "Transform*" group; a name found in neither gives a
    // null entry. A list set again replaces the earlier one. A null string
    // empties the list.
    void SetOnActors(const char* names);
    void SetOffActors(const char* names);

    // Looks both lists' names up again, then shows the actors of the on
    // list and hides those of the off list, so an actor named in both ends
    // hidden.
    void Update();
    // ON draws the actor's faces; any other state hides it. Only the actor
    // itself changes: its children keep their own styles. A null actor is
    // ignored.
    void TurnOnOff(vx_actor* actor, enON_OFF state);

    // Sets style on the actor and, depth first, on everything below it;
    // an actor that is neither a plain group nor a model actor keeps its
    // style, and so does everything below it.
    static void SetRenderStyleRecursive(vx_actor* actor, vx_uint8 style);

    // One entry per name: the actor the last look-up found (at the list's
    // setting or the last update), held, or null; an entry whose actor went
    // since reads null. Only a look-up of its name is used.
    std::vector<QVActorHold> pListOnActors;
    std::vector<QVActorHold> pListOffActors;
    std::int32_t numOnActors;
    std::int32_t numOffActors;
    vx_actor* root;  // forum: the 3D forum's root when the prop was made

private:
    // The root while it is still the 3D forum's, else null.
    vx_actor* LiveRoot() const;
    // Each name's actor into the list's entries.
    void LookUp(std::vector<QVActorHold>& list, const std::vector<std::string>& names) const;
    // The names, the list and its count made anew from the text, and the
    // names looked up.
    void ReplaceList(std::vector<QVActorHold>& list, std::int32_t& count, std::vector<std::string>& kept,
                     const char* names) const;

    std::vector<std::string> onNames;
    std::vector<std::string> offNames;
};
