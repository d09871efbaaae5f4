// The script commands the shell answers: the scene manager's levels (which
// one plays, starting one, whether one can load), a new game's reset and
// the shell's own script variables, the game's suspension around a video,
// and, until the widgets stand below the world, the panels, the selector,
// the backpack, the overlay pictures, the sounds and the CD music.
//
// The shell offers its members of the script engine's services
// (GEM::GameServices) and withdraws them again, as every level does
// (GemServiceOffer.h); its wiring calls the pair for the scene manager's
// life, last of the levels.
#pragma once

void OfferShellScriptServices();
void WithdrawShellScriptServices();
