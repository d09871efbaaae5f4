// The script commands the creatures and the player answer: the creature
// commands (BEAST, SETBEASTDATA, PAUSEBEAST, RESUMEBEAST, SETPATH), the
// player's place, turn, gravity, suspension and bound variables, where the
// player stands for the range polls, and the per-level stores of the
// devices and the creatures, which a level stores and restores together.
//
// The creatures offer their members of the script engine's services
// (GEM::GameServices) and withdraw them again, as every level does
// (GemServiceOffer.h); the shell's wiring calls the pair for the scene
// manager's life, after the levels below.
#pragma once

void OfferCreatureScriptServices();
void WithdrawCreatureScriptServices();
