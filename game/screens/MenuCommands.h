// The main window's menu commands: every WM_COMMAND comes here with a
// copy of the display host's state. User options (400 to 430) call their
// callbacks, mode ids (700 to 1199) switch the display, and the items of
// menu resource 103 quit, size the window, toggle material flags and
// texturing, set the render style of the 3D world and show the help box.
// The same module sets the render options' check marks from the loaded
// materials and shows the player's position for the debug key.
#pragma once

struct KrHostState;

// The help box's texts.
constexpr char MenuHelpText[] = "Sorry you're on your own.";
constexpr char MenuHelpTitle[] = "Velmorrow Help";
constexpr char MenuUserFieldBusy[] = "Cannot perform operation, app uses material 'user' field";

void HandleMenuCommand(KrHostState* state, int id);

// Sets the check mark of each material-flag item whose flag a registered
// material has, and clears the others (after a level start).
void UpdateMaterialFlagChecks();

// The texture toggle's flag: 1 at start, 0 while texturing is off.
int MenuTexturingIsOn();
// Back to the start: texturing on, no material remembered.
void ResetMenuTexturing();

// A message box titled "Position" with the player's position and
// orientation (theHero's; the origin and no turn without a player) and the
// current portal cell's name.
void DebugPositionBox();
