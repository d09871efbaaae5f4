// The script commands the world answers: the level's game objects and
// named coordinates, its currents, its animated devices and flip-books,
// its cells, particle systems, pulses, lens flares and textures.
//
// The world offers its members of the script engine's services
// (GEM::GameServices) and withdraws them again, as every level does
// (GemServiceOffer.h); the shell's wiring calls the pair for the scene
// manager's life, the world's before the levels above it.
#pragma once

void OfferWorldScriptServices();
void WithdrawWorldScriptServices();
