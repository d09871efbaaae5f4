// What the three guards share: the opening of their Think, the manager's
// flee value and the player's social value they read, their home radius
// from a record's mode, holding and facing, and a path walk that holds
// the guard's place when it has no path.
#pragma once

class QVWalker;

namespace guards {

// The paused and health tests every guard's Think opens with: false when
// the pass's AI ends there (paused, or dead: Die(1, 0, 0) is called).
bool Alive(QVWalker& guard);
// The current level's FLEE: 0 without a creature manager.
float FleeValue();
// The player's social value; the full 100 without a player.
float PlayerSocial();
// The home radius a record's mode gives: its number when the mode begins
// with a finite one, else fallback (an empty mode too).
float HomeRadiusOf(const char* mode, float fallback);
// Holds position, stops climbing or falling, turns to the player.
void HoldAndFace(QVWalker& guard);
// The path point lookAhead beyond the nearest; without a path the guard
// holds its place.
void FollowPathOrHold(QVWalker& guard, float lookAhead);

constexpr float FullSocial = 100.0f;

}  // namespace guards
