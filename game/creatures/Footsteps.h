// The player's footsteps: left and right steps in turn, on stone or on
// metal, closer together the faster the player goes. Timed by the
// platform's millisecond clock, not by frames.
#pragma once

#include "platform/Win32Types.h"

class Footsteps {
public:
    // The next step when it is due: silent below MinSpeed; the steps are
    // (2 - speed / walkSpeed) x StepMilliseconds apart (a walk 250 ms, a
    // run at twice the walk speed every call). A walk speed of 0 or less
    // counts every speed as walking.
    void Play(float speed, float walkSpeed, bool onMetal);

    static constexpr float MinSpeed = 0.001f;
    static constexpr float StepMilliseconds = 250.0f;

    // Plays the named sound. Null: the sound manager, once, in 2D.
    void (*playSound)(const char* name) = nullptr;
    bool leftFootNext = true;
    bool stepped = false;
    win32::DWORD lastStep = 0;
};

// The player's footsteps (its movement step calls PlayFootsteps).
// Lifetime: the process.
extern Footsteps processPlayerFootsteps;
void PlayFootsteps(float speed, float walkSpeed, bool onMetal);
