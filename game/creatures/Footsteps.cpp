/*
 * Plays the player's footstep sounds through one Footsteps object that lives for the whole
 * process. PlayFootsteps forwards each movement step to it, and Play decides from the millisecond
 * clock whether a step is due and which foot and surface sound to play.
 */
#include "game/creatures/Footsteps.h"

#include "game/media/QVSoundManager.h"
#include "platform/Clock.h"

Footsteps processPlayerFootsteps;

void Footsteps::Play(float speed, float walkSpeed, bool onMetal)
{
    if (speed < MinSpeed) return;
    // A pace above 2, faster than twice the walk speed, makes the spacing negative, so every call
    // plays a step.
    const float pace = walkSpeed > 0.0f ? speed / walkSpeed : 1.0f;
    const float spacing = (2.0f - pace) * StepMilliseconds;
    const win32::DWORD now = win32::timeGetTime();
    // Unsigned difference: the clock's wrap after 49 days changes nothing.
    if (stepped && static_cast<float>(now - lastStep) < spacing) return;
    stepped = true;
    lastStep = now;
    const char* name = onMetal ? (leftFootNext ? "SND_footLMetal" : "SND_footRMetal")
                               : (leftFootNext ? "SND_footLStone" : "SND_footRStone");
    // The foot switches only when a step actually plays, so skipped calls never break the left and
    // right order.
    leftFootNext = !leftFootNext;
    if (playSound != nullptr)
        playSound(name);
    else
        SoundManager.PlaySoundA(name, QV_SND_CMD_PLAY_ONCE, QV_SND_MODE_2D);
}

void PlayFootsteps(float speed, float walkSpeed, bool onMetal)
{
    processPlayerFootsteps.Play(speed, walkSpeed, onMetal);
}
