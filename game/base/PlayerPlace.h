// Where the player stands: the one record of it that the parts below the
// player read (the world's portal renderer, game objects, power-ups and
// snow, the script engine's range polls and sounds). It keeps no copy: it
// points at the player's own position, so that it is always where the
// player is. The player's collision body (QV3DCollMover.h), which watches
// that position, points it there while it lives; without a player there
// is none.
#pragma once

#include "framework/math/KrVector.h"

class PlayerPlace {
public:
    // The player's own position (not copied); null: there is no player.
    static void Track(const KrVector3* position);
    // The position tracked, or null.
    static const KrVector3* Tracked();
    // Where the player stands; false (out unchanged) without a player.
    static bool Get(KrVector3& out);
};
