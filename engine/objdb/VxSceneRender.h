// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Scene render: draws an actor tree through the running renderer. Begin
// sets up the colour and depth buffers, the camera, lights, clip planes
// and environment; the walk keeps the renderer's model matrix in step with
// each actor's placement, culls subtrees by bounds and hands each model to
// the renderer in its render style; End flushes the order tables and ends
// the frame. A render-bounds callback learns the screen rectangle each
// drawn model covered.
#pragma once

#include "engine/core/VxTypes.h"
#include "engine/math/VxMatrix.h"
#include "engine/math/VxVector.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/token/VxToken.h"

struct vx_actor;
struct vx_pixelmap;

// Starts a z-buffer scene. A camera that is not below world (reported as
// "camera is not in world hierachy") or lies too deep for the camera path
// starts no scene: nothing is drawn until the next begin.
vx_error VxZbSceneRenderBegin(vx_actor* world, vx_actor* camera, vx_pixelmap* colour_buffer, vx_pixelmap* depth_buffer);
// The z-sort form: no depth buffer, every primitive goes to the order
// tables.
vx_error VxZsSceneRenderBegin(vx_actor* world, vx_actor* camera, vx_pixelmap* colour_buffer);
// Draws actor's subtree into the scene under way, inheriting model,
// material, order table, style and placement from its ancestors.
void VxZbSceneRenderAdd(vx_actor* actor);
void VxZsSceneRenderAdd(vx_actor* actor);
// Flushes the order tables and ends the frame; the frame end's result.
vx_error VxZbSceneRenderEnd();
// Begin, every child of world, End. 0 and nothing drawn without a
// renderer.
vx_error VxZbSceneRender(vx_actor* world, vx_actor* camera, vx_pixelmap* colour_buffer, vx_pixelmap* depth_buffer);

// Store the callback and return the previous one; null with a failure
// report before their front end is begun.
vx_render_bounds_cbfn VxZbSetRenderBoundsCallback(vx_render_bounds_cbfn callback);
vx_render_bounds_cbfn VxZsSetRenderBoundsCallback(vx_render_bounds_cbfn callback);
vx_primitive_insert_cbfn VxZsPrimitiveCallbackSet(vx_primitive_insert_cbfn callback);

// The renderer's test of bounds in the current model space: REJECT,
// PARTIAL or ACCEPT.
vx_token VxBoundsViewTest(const vx_bounds* bounds);
// Projects a point of the current model space. Returns the outcodes (bits
// 0 to 5 outside x+, x-, y+, y-, z+, z-; bits 16 to 21 their complements);
// screen x, y and depth are written only for a point inside.
vx_uint32 VxModelPointToScreen(vx_vector3* screen, const vx_vector3* point);
