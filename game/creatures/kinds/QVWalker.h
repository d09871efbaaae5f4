// The base of the walking creature kinds (rats, dogs, guards): the steered
// creature over a ground motion model. The kinds set the home radius; a
// clip list's actor is first placed by MoveModel.
#pragma once

#include "game/creatures/kinds/SteeredCreature.h"

class QVWalker : public SteeredCreature<WheeledCritter> {
public:
    // The walkers' defaults (see the .cpp), then the kind's numbers.
    explicit QVWalker(CreatureManager::Kind kind = CreatureManager::NoKind);

    // Going to the player and stopping there (slowing within
    // ApproachSlowing), in the vehicle's own frame; out is left alone
    // while there is no player.
    void ApproachPlayer(KrVector3& out);

    static constexpr float ApproachSlowing = 2.0f;
};
