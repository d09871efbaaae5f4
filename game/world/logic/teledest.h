// A weighted teleport destination: a scene actor that shows its scene graph
// like any geom and, once its init has run, stands in the global list of
// destinations. A pick for a group chooses one of the group's destinations
// at random, each as likely as its weight.
//
// A destination leaves the list when it is destroyed, so the list never
// holds one that is gone. No scene class creator makes destinations and
// nothing in the game picks one yet: they are building blocks.
#pragma once

#include <cstdint>

#include "game/media/geom.h"

class teledest : public geom {
public:
    teledest() = default;
    // Leaves the list.
    ~teledest() override;

    // The geom's init, then the destination goes in at the head of the
    // list (a destination already in it is moved there).
    void init() override;

    // Takes the destination out of the list: its neighbours are joined,
    // the head moves on when it was the head, and its links are cleared.
    // Nothing happens to a destination not in the list.
    void Unlink();
    bool IsListed() const;

    // A destination of group g, each as likely as its weight: with
    // r = rand() / 32767 times the sum S of the group's weights, the list is
    // walked from the head subtracting each of the group's weights from r,
    // and the first one after which r is below 0 is the pick. Null when
    // there is none: no destination of the group, or a draw of 32767.
    static teledest* Pick(std::int32_t group);
    // The head of the list (the destination listed last), or null.
    static teledest* Head();

    std::int32_t group = 0;
    float weight = 1.0f;
    teledest* next = nullptr;
    teledest* previous = nullptr;
};
