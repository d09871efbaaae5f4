// The script commands the shell answers: the scene manager's levels (which
// one plays, and starting one), the shell's own script variables of a new
// game, and the game's suspension around a video, which releases the
// display and the sounds.
//
// The shell offers its members of the script engine's services
// (GEM::GameServices) and withdraws them again, as every level does
// (GemServiceOffer.h); its wiring calls the pair for the scene manager's
// life, last of the levels.
#pragma once

void OfferShellScriptServices();
void WithdrawShellScriptServices();
