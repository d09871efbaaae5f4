// The one place where the game's production services are installed: the
// tables through which lower levels reach higher ones get the shell's
// functions here. The player reaches the menu, the crosshair and the cursor
// clip, and its statistics the image manager (their heads-up displays)
// and the scene manager's pause (the help screen); the creatures the
// render tick's frame clock; the sound layer the current level and the
// camera; the input
// reader and the debug position box the player; the backpack the game
// objects' inventory pictures; the menu the save game's loader; the
// inventory carousel the scene manager's pause; the level state store and
// the colour tables the scene manager's current level. The framework's 3D
// forum and scene loaders reach the world through the world's own
// installer (game/world/WorldServices.h), which wiring calls.
//
// GlobalProps' constructor wires, its destructor withdraws. Wiring fills
// only the members a table does not have yet, so a test that installs its
// own member before the game's entry keeps it; withdrawing clears only the
// members that still hold the shell's functions. The world's table is the
// exception: it is installed whole and withdrawn to the framework's
// defaults.
//
// The script engine's services (GEM::GameServices) are offered here too,
// level by level: each level that answers script commands has its own pair
// (UiScriptServices.h, WorldScriptServices.h, CreatureScriptServices.h,
// ShellScriptServices.h; the screens answer none) that sets and clears only
// its own members (GemServiceOffer.h). OfferScriptServices calls them
// lowest level first, WithdrawScriptServices the other way round. They
// come and go with the scene manager, whose constructor offers and whose
// destructor withdraws them, since the scripts' level commands need one.
//
// The framework's stop hook (KrTrace.h) is the game's too, from the entry's
// start to its end (WireStopHook, WithdrawStopHook): a failed check ends
// the game as an engine failure does, the check named in a "Failure: ..."
// box and the program's status 3 (KrExitFailure), never an abort. As with
// the tables, a hook set before the entry (a test's) is kept, and
// withdrawing puts back the default only where the shell's hook was set.
#pragma once

void WireGameServices();
void WithdrawGameServices();

void OfferScriptServices();
void WithdrawScriptServices();

void WireStopHook();
void WithdrawStopHook();
