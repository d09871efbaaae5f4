// The one place where the game's production services are installed: the
// tables through which lower levels reach higher ones get the shell's
// functions here. The player reaches the menu, the crosshair and the cursor
// clip, and its statistics the image manager (their heads-up displays),
// the render tick's frame clock and the scene manager's pause (the help
// screen); the framework's 3D forum the world's portal renderer and lens
// flares; the sound layer the current level and the camera; the input
// reader and the debug position box the player; the backpack the game
// objects' inventory pictures; the menu the save game's loader; the
// inventory carousel the scene manager's pause; the level state store the
// scene manager's current level.
//
// GlobalProps' constructor wires, its destructor withdraws. Wiring fills
// only the members a table does not have yet, so a test that installs its
// own member before the game's entry keeps it; withdrawing clears only the
// members that still hold the shell's functions. The script engine's
// services (GEM::GameServices) are the scene manager's, the entry's
// (MainServices) the program's.
#pragma once

void WireGameServices();
void WithdrawGameServices();
