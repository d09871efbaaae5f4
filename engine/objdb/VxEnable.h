// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// The actors that take part in every scene: enabled lights, clip planes
// and horizon planes, and the environment actor; and the steps that send
// them to the renderer when a scene begins.
#pragma once

#include "engine/core/VxTypes.h"
#include "engine/math/VxMatrix.h"
#include "engine/token/VxToken.h"

struct vx_actor;

// Put actor into the list once; a full list reports "too many enabled
// %ss" with the list's name and adds nothing.
void VxLightEnable(vx_actor* actor);
void VxClipPlaneEnable(vx_actor* actor);
void VxHorizonPlaneEnable(vx_actor* actor);
// Take actor out of the list; an actor not in it is ignored.
void VxLightDisable(vx_actor* actor);
void VxClipPlaneDisable(vx_actor* actor);
void VxHorizonPlaneDisable(vx_actor* actor);
// Sets the environment actor (null for none); returns the previous one.
vx_actor* VxEnvironmentSet(vx_actor* actor);
// For an actor about to be freed: drops it as environment actor and from
// the list of its type.
void VxActorEnableCheck(vx_actor* actor);

// Scene begin steps, with the world, the world-to-view matrix and the
// kind of the camera path. The environment step's result is the result of
// setting the renderer's environment hint.
void VxLightsSceneBegin(vx_actor* world, const vx_matrix34* world_to_view, vx_uint16 kind);
void VxClipPlanesSceneBegin(vx_actor* world, const vx_matrix34* world_to_view, vx_uint16 kind,
                            const vx_matrix4* view_to_screen);
vx_error VxEnvironmentSceneBegin(vx_actor* world, const vx_matrix34* world_to_view, vx_uint16 kind);
