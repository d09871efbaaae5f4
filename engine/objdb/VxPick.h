// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Picking: what lies under a screen point, and what overlaps a box.
//
// The scene pick turns a pixel of a viewport into a ray through the
// camera and walks the actor tree, calling back for every model actor
// whose bounding box the ray meets; the model pick then tests one model's
// faces against that ray and calls back for every face hit. The box pick
// reports the model actors whose bounds overlap a box.
//
// The walk keeps the pick matrix: it maps the frame of the actor being
// visited into pick space, where the pick ray is the z axis through the
// origin. A model's ray is the pick-space origin and the pick-space -z
// axis taken back into the model's frame: points of the ray are
// position + t direction, t = 0 at the ray's start (the eye of a
// perspective camera, the hither plane of a parallel one) and t = 1 at
// the yon plane.
//
// Every callback's non-zero result stops the pick and becomes its result.
#pragma once

#include "engine/core/VxTypes.h"
#include "engine/math/VxMatrix.h"
#include "engine/math/VxVector.h"

struct vx_actor;
struct vx_material;
struct vx_model;
struct vx_pixelmap;

// A model actor whose bounding box the ray meets between t near and t far;
// model and material are the ones it is drawn with (inherited when it has
// none of its own, finally the defaults). The ray is in the model's frame.
using vx_pick2d_cbfn = vx_int32 (*)(vx_actor* actor, vx_model* model, vx_material* material,
                                    const vx_vector3* ray_position, const vx_vector3* ray_direction, vx_scalar t_near,
                                    vx_scalar t_far, void* arg);

// A face hit at distance t along the ray. near_vertex is the corner
// (0 to 2) nearest the hit point, near_edge the nearest edge (edge k runs
// from corner k to corner k + 1, as the face's edge flags count them). The
// hit point is in the model's frame; map is the texture coordinate there,
// interpolated from the corners.
using vx_modelpick2d_cbfn = vx_int32 (*)(vx_model* model, vx_material* material, const vx_vector3* ray_position,
                                         const vx_vector3* ray_direction, vx_scalar t, vx_int32 face,
                                         vx_int32 near_vertex, vx_int32 near_edge, const vx_vector3* hit_point,
                                         const vx_vector2* map, void* arg);

// A model actor whose bounds overlap the box. matrix maps the frame of the
// actor's parent into the box's frame (the actor's own placement is not in
// it); box is the box the pick was given.
using vx_pick3d_cbfn = vx_int32 (*)(vx_actor* actor, vx_model* model, vx_material* material, const vx_matrix34* matrix,
                                    const vx_bounds* box, void* arg);

// Picks the pixel (x, y) of viewport, counted from the viewport's origin
// (x right, y down), as camera (below world) shows it. Walks world and its
// subtree depth first, children in list order (the most recently added
// first), all in world's own frame (world's placement in its parent is
// not applied, as the scene render does not draw with it); a model actor is reported when the ray meets its model's bounds,
// and a bounds actor's children are visited only when the ray meets its
// box. Returns the first non-zero callback result, else 0 (also for a
// camera whose projection is degenerate or of an unknown type).
vx_int32 VxScenePick2D(vx_actor* world, vx_actor* camera, const vx_pixelmap* viewport, vx_int32 x, vx_int32 y,
                       vx_pick2d_cbfn callback, void* arg);

// Tests every face of model, in array order, against the ray between
// t near and t far (widened by 0.001 at both ends). material stands in for
// faces without their own (the default material when null). A face is hit
// from its front side; from behind only when its material is two-sided or
// always visible. Faces that refer past the model's vertices are skipped.
// The faces' planes are the ones preparation computed. Returns the first
// non-zero callback result, else 0.
vx_int32 VxModelPick2D(vx_model* model, vx_material* material, const vx_vector3* ray_position,
                       const vx_vector3* ray_direction, vx_scalar t_near, vx_scalar t_far, vx_modelpick2d_cbfn callback,
                       void* arg);

// Reports the model actors below world (world itself included) whose
// model bounds overlap box, given in reference's frame (world's own frame
// when reference is null). Bounds actors
// prune their subtree the same way. Returns the first non-zero callback
// result, else 0.
vx_int32 VxScenePick3D(vx_actor* world, vx_actor* reference, const vx_bounds* box, vx_pick3d_cbfn callback, void* arg);

// The slab test of a ray against a box: narrows [*t_near, *t_far] to the
// part of the ray inside the box and returns 1 when some of it is left,
// else 0 (the range is then unspecified). A direction component of
// magnitude up to 2.3841858e-7 counts as parallel to that axis.
int VxBoundsRayTest(const vx_bounds* box, const vx_vector3* position, const vx_vector3* direction, vx_scalar* t_near,
                    vx_scalar* t_far);
