// What the selector lights for a script's MOUSECLICK or MOUSEAPPLY trap:
// the actor of the name below the scene's root, a game object in play
// (its copy) or a piece of the level's scene (ActorBinding.h) wherever it
// hangs (a mesh its flip-book animates, under "/Globals/Anims"), never a
// particle, a master object or another actor the game made for itself.
// The shell installs it as the selector's finder.
#pragma once

struct vx_actor;

// The first such actor of that name, depth first from root (root first,
// children in list order); null when none.
vx_actor* FindSelectableActor(vx_actor* root, const char* name);
