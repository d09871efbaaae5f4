// Where the player stands, for the parts below the player (the world's
// portal renderer, game objects, power-ups and snow, the script engine's
// range polls and sounds). The player's place is one thing, the player's
// own position (theHero->position, game/creatures/FollowCam.h); this is a
// view of it for the levels that cannot see the player, as posOfHero is
// the creatures' view. It keeps no copy: it points at that position, so
// that it is always where the player is. The player's collision body (QV3DCollMover.h), which watches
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
