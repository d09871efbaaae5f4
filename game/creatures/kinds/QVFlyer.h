// The base of the flying creature kinds (robot TV, Mac, pigeon, bat): the
// steered creature over a flying motion model.
#pragma once

#include "game/creatures/kinds/SteeredCreature.h"

class QVFlyer : public SteeredCreature<FlyingCritter> {
public:
    // The flyers' defaults (see the .cpp), then the kind's numbers.
    explicit QVFlyer(CreatureManager::Kind kind = CreatureManager::NoKind);

    // The target lies more than angle (radians) off the vehicle's -z axis.
    bool IsOutsideCone(const KrVector3& target, float angle) const;
    // The static pursuit of the player in the vehicle's own frame; out is
    // left alone while there is no player.
    void PursuePlayer(KrVector3& out);
};
