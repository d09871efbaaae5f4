// The one place where the game's production services are installed: the
// tables through which lower levels reach higher ones get the shell's
// functions here. The player reaches the menu, the crosshair and the
// cursor clip; the framework's 3D forum reaches the world's portal renderer
// and lens flares. GlobalProps' constructor calls it; it installs once per
// process, so a test that wants to replace a service calls it first and
// then replaces the service.
#pragma once

void WireGameServices();
