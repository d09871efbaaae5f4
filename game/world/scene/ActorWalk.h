// The walk the world's collectors share (lens-flare sources, lights, wave
// models, the animation cache): every actor below a root, children before
// their parent, siblings in list order. It does not recurse, so a deep
// tree cannot exhaust the stack; the visitor must not relink the tree.
#pragma once

#include <functional>

struct vx_actor;

// Visits the actors below root (not root itself); nothing for a null root.
void VisitBelowChildrenFirst(vx_actor* root, const std::function<void(vx_actor*)>& visit);

// Whether actor is root or lies below it (by its parents); false for a
// null actor or root. What frees root frees such an actor with it.
bool IsAtOrBelow(const vx_actor* actor, const vx_actor* root);

// The first actor of exactly that name at or below root that take accepts,
// depth first (root first, children in list order) and without recursion;
// null when none (or for a null root or name).
vx_actor* FirstActorNamed(vx_actor* root, const char* name, const std::function<bool(vx_actor*)>& take);
