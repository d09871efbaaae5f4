// The world's services to the framework's 3D forum and scene loaders
// (Kr3dWorldServices): the cell-and-portal renderer's current cell and its
// render, the lens flares' render, the fixed element's engine actor (which
// the forum draws when no cell is current) and the set-up of each material
// the scene loaders create from its name (ColourTables.h). It also has the
// world's slots of the script engine's services, for the named coordinates
// and the flow fields (CREATEFLOWFIELD and its kin), which the scene
// manager sets in its copy of the script table when it offers the game's
// services and clears when it withdraws them.
//
// The table is replaced whole, so this is its one installer: the shell's
// wiring installs it when the game starts and withdraws it, putting the
// framework's defaults back, when the game ends. Only tests install a
// table of their own.
#pragma once

#include "game/gem/Gem.h"

void InstallWorldServices();
void WithdrawWorldServices();

// Sets the world's script slots in the table; withdrawing clears them
// when they are still the world's.
void OfferWorldScriptServices(GEM::GameServices& script);
void WithdrawWorldScriptServices(GEM::GameServices& script);
