// The bird: a creature with a model of its own that circles 20 units above
// the player, every so often dives at him and climbs back.
//
// Modes: 0 circles in level flight around the player (wandering round him
// at CircleHeight above his feet) at CircleSpeed; more than DivePause
// frames after the last dive began it dives (1), steering straight at the
// player at DiveSpeed. Within DiveDepth of the player's height the dive
// turns into the climb (2), level flight again at the dive's speed, until
// the bird is within ClimbReach of the circling height and circles again.
// A dive also ends, straight back to circling, when the player is farther
// than the visual distance. No BEAST record names the bird.
#pragma once

#include <cstdint>

#include "game/creatures/CritterBehaviour.h"
#include "game/creatures/CritterMotion.h"
#include "game/creatures/kinds/OwnModel.h"

class Bird : public OwnModelCreature {
public:
    Bird();

    // Builds the model, places the bird at (x, y, z) (the actor there),
    // starts it, circling, and schedules the model task.
    void Init(float x, float y, float z);
    // At the bird's fixed spot.
    void Init();
    void Think() override;
    void OnDeactivate() override {}
    void OnActivate() override {}

    enum Mode : std::int32_t { Circling = 0, Diving = 1, Climbing = 2 };

    static constexpr const char* ModelFile = "..\\media\\bird.dat";
    static constexpr const char* Identifier = "Dird";
    static constexpr const char* MaterialName = "blueMaterial";
    static constexpr std::uint32_t MaterialColour = 150;
    static constexpr float FixedX = 8.9f, FixedY = 5.7f, FixedZ = -9.5f;
    static constexpr float CircleHeight = 20.0f;
    static constexpr float CircleSpeed = 0.5f;
    static constexpr float DiveSpeed = 0.7f;
    static constexpr std::int32_t DivePause = 200;  // frames
    static constexpr float DiveDepth = 1.0f;
    static constexpr float ClimbReach = 3.0f;
    static constexpr float WanderScale = 120.0f;

    LevelFlightCritter levelMotion;
    FlyingCritter diveMotion;
    CritterBehaviour seek;      // over the dive motion
    CritterBehaviour circling;  // over the level motion
    float wanderScale = WanderScale;
    std::int32_t mode = Circling;
    std::int32_t lastModeSwitch = 0;  // the frame the last dive began

private:
    // The mode, with the speed that goes with it (the climb keeps the
    // dive's).
    void SetMode(std::int32_t newMode);
};
