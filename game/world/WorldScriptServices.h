// The script commands the world answers: the level's game objects and
// named coordinates (a new game's reset of the objects and the backpack,
// and the backpack's master objects among them), its currents, its animated devices and flip-books,
// its cells, particle systems, pulses, lens flares and textures.
//
// The world offers its members of the script engine's services
// (GEM::GameServices) and withdraws them again, as every level does
// (GemServiceOffer.h); the shell's wiring calls the pair for the scene
// manager's life, after the widgets' and before the levels above.
#pragma once

void OfferWorldScriptServices();
void WithdrawWorldScriptServices();
