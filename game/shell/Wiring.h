// The one place where the game's production services are installed: the
// tables through which lower levels reach higher ones (the player reaches
// the menu and the cursor clip) get the shell's functions here. GlobalProps'
// constructor calls it; it installs once per process, so a test that wants
// to replace a service calls it first and then replaces the service.
#pragma once

void WireGameServices();
