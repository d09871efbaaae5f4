// The blue rat (BEAST records whose kind name begins "bluerat"): a ground
// creature with a model of its own that wanders round its home while it
// hardly notices the player (awareness up to 1) and chases him beyond
// that. It flees while the frame counter is below its spare word, which
// nothing sets (so never, as things are).
#pragma once

#include <cstdint>

#include "game/creatures/CritterBehaviour.h"
#include "game/creatures/CritterMotion.h"
#include "game/creatures/kinds/OwnModel.h"

class Rat : public OwnModelCreature {
public:
    Rat();

    // Builds the model, places the rat at (x, y, z) (the actor there),
    // starts it with its home there, and schedules the model task.
    void Init(float x, float y, float z);
    // At the rat's fixed spot.
    void Init();
    void Think() override;
    void OnDeactivate() override {}
    void OnActivate() override {}

    static constexpr const char* ModelFile = "..\\media\\rat.dat";
    static constexpr const char* Identifier = "rat";
    static constexpr const char* MaterialName = "grayMaterial";
    static constexpr std::uint32_t MaterialColour = 50;
    static constexpr float FixedX = 30.9f, FixedY = -64.7f, FixedZ = -20.5f;
    static constexpr float WanderScale = 120.0f;
    // Awareness above this chases the player.
    static constexpr float ChaseAwareness = 1.0f;

    WheeledCritter motion;
    CritterBehaviour seek;
    CritterBehaviour roaming;
    float wanderScale = WanderScale;
};
