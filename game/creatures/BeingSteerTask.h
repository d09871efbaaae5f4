// The steering task of a being vehicle: turns the vehicle's owner after
// each motion step. The vehicle runs it once per Update; it can also be
// scheduled as a task of its own.
//
// Modes: 0 (projectiles) faces the velocity with an up direction that
// banks into the steering force and is pulled back toward world up; 3 (the
// player) and 4 (the creatures) look along the forward axis turned by the
// angular velocity (and pulled by the spring offset when the spring is on)
// and keep the being's up; 1 and 2 have no user and leave the orientation
// as it is.
#pragma once

#include <cstdint>

#include "framework/math/KrVector.h"

class HobbVehicle;

class BeingSteerTask {
public:
    // A nonzero schedule inserts Tick into the game-logic phase with the
    // task as data and tag; the vehicle builds its task unscheduled.
    BeingSteerTask(const KrVector3* up, HobbVehicle* vehicle, int schedule);
    ~BeingSteerTask();
    BeingSteerTask(const BeingSteerTask&) = delete;
    BeingSteerTask& operator=(const BeingSteerTask&) = delete;

    // One turn of the owner by the mode.
    void Run();
    // The scheduler's callback (data: the task).
    static void Tick(void* task);

    // Weights of the look direction in modes 3 and 4: the forward axis and
    // the angular velocity. Their ratio is about 1 / gain, so a turn rate r
    // turns the owner by about atan2(r, gain) in one pass.
    static constexpr float ForwardWeight = 5.0f;
    static constexpr float TurnWeight = 0.3f;
    // Mode 0: the bank into the steering force and the pull toward world up.
    static constexpr float BankGain = 0.0006f;
    static constexpr float UprightGain = 0.03f;

    const KrVector3* upDirection;
    float gain = 17.0f;
    std::int32_t mode = 0;
    HobbVehicle* vehicle;

private:
    void FaceVelocity();
    void LookAlongTurn();
};
