// The base of the flying creature kinds (robot TV, Mac, pigeon, bat): the
// steered creature over a flying motion model. Loading the model gives a
// flyer its home radius of HomeRadius and places a clip list's actor at
// the creature's pose at once.
#pragma once

#include "game/creatures/kinds/SteeredCreature.h"

class QVFlyer : public SteeredCreature<FlyingCritter> {
public:
    // The flyers' defaults (see the .cpp).
    QVFlyer();

    // The steered creature's model, then the home radius and the clip
    // list's actor placed.
    void LoadModel(const char* model, const char* animation, const char* defaultModel, const char* defaultAnimation,
                   const char* identifier);

    // The target lies more than angle (radians) off the vehicle's -z axis.
    bool IsOutsideCone(const KrVector3& target, float angle) const;
    // The static pursuit of the player in the vehicle's own frame; out is
    // left alone while there is no player.
    void PursuePlayer(KrVector3& out);
};
