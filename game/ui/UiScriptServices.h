// The script commands the widgets answer: the backpack, the chat and
// object-selection panels, the selectable objects of the mouse traps and
// the overlay pictures; and those that only base and media below could
// answer, which the widgets answer for them because they are the lowest
// level that sees the script engine (base knows none, and media stands
// beside it): the level's sounds, the CD music, whether a level's map file
// loads, and emptying the devices' per-level store.
//
// The widgets offer their members of the script engine's services
// (GEM::GameServices) and withdraw them again, as every level does
// (GemServiceOffer.h); the shell's wiring calls the pair for the scene
// manager's life, first of the levels.
#pragma once

void OfferUiScriptServices();
void WithdrawUiScriptServices();
