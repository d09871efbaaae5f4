// The world's services to the framework's 3D forum and scene loaders
// (Kr3dWorldServices): the cell-and-portal renderer's current cell and its
// render, the lens flares' render, the fixed element's engine actor (which
// the forum draws when no cell is current) and the set-up of each material
// the scene loaders create from its name (ColourTables.h). The world's
// script commands are offered apart (WorldScriptServices.h).
//
// The table is replaced whole, so this is its one installer: the shell's
// wiring installs it when the game starts and withdraws it, putting the
// framework's defaults back, when the game ends. Only tests install a
// table of their own.
#pragma once

void InstallWorldServices();
void WithdrawWorldServices();
