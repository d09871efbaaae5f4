// The walk the world's collectors share (lens-flare sources, lights, wave
// models, the animation cache): every actor below a root, children before
// their parent, siblings in list order. It does not recurse, so a deep
// tree cannot exhaust the stack; the visitor must not relink the tree.
#pragma once

#include <functional>

struct vx_actor;

// Visits the actors below root (not root itself); nothing for a null root.
void VisitBelowChildrenFirst(vx_actor* root, const std::function<void(vx_actor*)>& visit);
