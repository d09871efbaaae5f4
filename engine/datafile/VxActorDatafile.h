// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Actor trees in datafiles. An actor is an ACTOR record followed by its
// transform (a transform chunk, then ACTOR_TRANSFORM), the names of its
// material and model (looked up in the registries as the file is read),
// its light, camera, bounds or clip plane record (the record's chunk,
// then the ACTOR_* chunk that attaches it), and its children, each
// written whole and then attached with ACTOR_ADD_CHILD, last child first.
// Files are written with the file type FILE_TYPE_ACTORS and the float
// scalar type.
#pragma once

#include "engine/core/VxTypes.h"

struct vx_actor;

// The first actor tree of the file, or null.
vx_actor* VxActorLoad(const char* name);
// Up to max root actors into the array; returns how many were stored.
// Loaded trees are not linked into any scene.
vx_uint32 VxActorLoadMany(const char* name, vx_actor** actors, vx_uint16 max);
// 1 when written, 0 when the file could not be opened.
vx_uint32 VxActorSave(const char* name, vx_actor* actor);

// Frees what actor chunks left on the datafile stack above the top
// datafile record (actors, transforms and type records a file did not
// finish).
void VxActorDatafileUnwind();
