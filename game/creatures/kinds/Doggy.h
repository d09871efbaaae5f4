// A lighter dog that is no creature at all: a framework model actor with
// its own vehicle (which moves it in its own task), its look from a
// scene-media list as Dog01's. Each pass it steers around the registered
// obstacles; with none ahead, it keeps apart from the other vehicles on a
// random half of the passes, else pursues the player. It counts animation
// frames through its table, though nothing shows them. Nothing in the game
// makes one.
#pragma once

#include <cstdint>

#include "framework/forum3d/Kr3dModelActor.h"
#include "framework/steer/KrGVehicle.h"
#include "framework/steer/KrObstacleAvoidance.h"
#include "framework/steer/KrPursueEvade.h"
#include "framework/steer/KrSeparation.h"

class QVMediaLoader;
struct vx_actor;

class Doggy : public Kr3dModelActor {
public:
    Doggy();
    // Takes its task out and deletes the media loader (and the look with
    // it).
    ~Doggy() override;

    // As Dog01's Init, without the collision height (not read, as the
    // fourth argument).
    virtual void Init(float x, float y, float z, float unused, const char* name, float separationDistance,
                      float collisionHeight);
    // The pursuit of the player's position in the dog's own frame; out is
    // left alone while there is no player.
    virtual void PursueHero(KrVector3& out);

    // The per-pass task (data: the dog).
    static void Task(void* doggy);

    struct Animation {
        std::int32_t firstFrame;
        std::int32_t frameCount;
        float speed;
    };
    static constexpr int AnimationCount = 4;
    // How much of the separation's away direction the dog steers by.
    static constexpr float SeparationReach = 5.0f;
    // The part of the avoidance's length that the dog keeps going forward
    // while it turns away from an obstacle.
    static constexpr float AvoidForward = 0.5f;
    static constexpr float WanderScale = 120.0f;

    KrVector3 start{0.0f, 0.0f, 0.0f};
    GVehicle vehicle;
    KrVector3 steeringOffset{0.0f, 0.0f, -0.2f};  // read by nothing here
    PursueEvade pursuit;
    ObstacleAvoidance obstacleAvoidance;
    Separation separation;
    QVMediaLoader* mediaLoader;  // owned
    vx_actor* actor = nullptr;   // own: its loader's, freed with it
    float wanderScale = WanderScale;
    std::int32_t frameCounter = 0;
    std::int32_t animationIndex = 0;
    Animation animations[AnimationCount] = {{0, 2, 0.2f}, {0, 1, 1.2f}, {2, 2, 0.4f}, {0, 1, 1.0f}};

    // The steering of one pass, in the dog's own frame (it draws for the
    // separation when no obstacle is ahead).
    KrVector3 Steering();

private:
    // The frame counter one on, back to the first frame of the current
    // animation at its end.
    void AdvanceFrame();
};
