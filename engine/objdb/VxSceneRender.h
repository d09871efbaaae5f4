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
struct vx_camera;
struct vx_material;
struct vx_model;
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
// The renderer's test of the actor's own model bounds where the actor
// stands as camera sees it, outside any scene: REJECT, PARTIAL or ACCEPT.
// The renderer's state is left as it was. REJECT without a renderer, for
// an actor without a model or a camera that is not one.
vx_token VxActorViewTest(vx_actor* actor, vx_actor* camera);
// Projects a point of the current model space. Returns the outcodes (bits
// 0 to 5 outside x+, x-, y+, y-, z+, z-; bits 16 to 21 their complements);
// screen x, y and depth are written only for a point inside.
vx_uint32 VxModelPointToScreen(vx_vector3* screen, const vx_vector3* point);
// Screen x and y of a point of the current model space, without clipping;
// 1 when the point lies in front of the eye (projected w above 0), else 0.
// Nothing is written for a point in the eye's plane.
int VxPointToScreenXY(vx_vector2* screen, const vx_vector3* point);
// VxModelPointToScreen for count points: every point gets its outcodes,
// the inside ones their screen values.
void VxPointToScreenXYZOMany(vx_vector3* screens, vx_uint32* outcodes, const vx_vector3* points, int count);

// The view-space z (negative in front) of a screen depth of the camera:
// -hither_z at or below -32768, -yon_z at or above 32768; 0 for a camera
// that is neither parallel nor perspective.
vx_scalar VxScreenZToDepth(vx_actor* camera_actor, vx_scalar screen_z);
// The distance in front of the camera of a screen depth, linear between
// hither_z and yon_z.
vx_scalar VxScreenZToCameraZ(vx_scalar screen_z, const vx_camera* camera);
// The camera-space point under the pixel (x, y), counted from viewport's
// origin (x right, y down), at the given screen depth. The zero point for
// a camera that is neither parallel nor perspective.
vx_vector3* VxScreenXYZToCamera(vx_vector3* point, vx_actor* camera_actor, const vx_pixelmap* viewport, vx_scalar x,
                                vx_scalar y, vx_scalar screen_z);

// An order-preserving key: 16.16 fixed point with the sign bit flipped; 0
// at or below -32768, 0xFFFFFFFF at or above 32768.
vx_uint32 VxFloatToFixedKey(vx_scalar value);
vx_scalar VxFixedKeyToFloat(vx_uint32 key);

// Lights the prepared vertices of model as placed at actor below world
// (the current model matrix when either is null), group by group with the
// group's material or, for a group without one, material.
void VxModelLightVertices(vx_model* model, vx_material* material, vx_actor* world, vx_actor* actor);
