/*
 * Holds slot arrays of enabled lights, clip planes and horizon planes in the object database
 * state, plus one environment actor. Lights, clip planes and the environment are fed to the
 * renderer at scene start. Disabling leaves a hole that a later Enable reuses. Each scene-begin
 * call numbers the parts it sends from 0 in slot order, skipping holes, and sets to none any part
 * left from the previous scene's higher count.
 */
#include "engine/objdb/VxEnable.h"

#include <cmath>
#include <initializer_list>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/math/VxAngle.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxRenderer.h"

namespace {

// The slot array is allocated on first use with list->capacity entries. An actor already present
// is not added twice, and a full list is reported and the actor left out.
void Enable(vx_enable_list* list, vx_actor* actor)
{
    if (!actor || !VxObjDbRoot()) return;
    if (!list->slots) {
        list->slots = static_cast<vx_actor**>(VxResAllocate(
            VxObjDbRoot(), static_cast<vx_uint32>(list->capacity * sizeof(vx_actor*)), VX_RES_CLASS_ENABLED_ACTORS));
        if (!list->slots) return;
    }
    vx_actor** free_slot = nullptr;
    for (int i = 0; i < list->capacity; ++i) {
        if (list->slots[i] == actor) return;
        if (!list->slots[i] && !free_slot) free_slot = &list->slots[i];
    }
    if (!free_slot) {
        VxFailure("too many enabled %ss", list->name);
        return;
    }
    *free_slot = actor;
    ++list->count;
}

void Disable(vx_enable_list* list, vx_actor* actor)
{
    if (!actor || !list->slots) return;
    // Clears every slot holding actor and lowers count once per cleared slot.
    for (int i = 0; i < list->capacity; ++i)
        if (list->slots[i] == actor) {
            list->slots[i] = nullptr;
            --list->count;
        }
}

// The matrix from actor's frame into the view and its inverse; false when
// actor is not below world.
bool ToView(vx_actor* actor, vx_actor* world, const vx_matrix34* world_to_view, vx_uint16 kind, vx_matrix34* to_view,
            vx_matrix34* from_view)
{
    vx_matrix34 to_world;
    vx_uint16 actor_kind = 0;
    if (!VxActorToRootTyped(actor, world, &to_world, &actor_kind)) return false;
    VxMatrix34Mul(to_view, &to_world, world_to_view);
    // The general inverse is used only when the combined kind is a full matrix.
    if (VxTransformKindCombine(actor_kind, kind) != VX_TRANSFORM_MATRIX34) {
        VxMatrix34LPInverse(from_view, to_view);
    } else {
        VxMatrix34Inverse(from_view, to_view);
    }
    return true;
}

// Setting a part's type to none turns off a renderer slot that is no longer used.
void SetNone(vx_object* r, vx_token part, vx_int32 index)
{
    vx_value v{};
    v.t = VX_TOKEN_NONE;
    VxRendererDispatch(r)->partSet(r, part, index, VX_TOKEN_TYPE_T, v);
}

}  // namespace

void VxLightEnable(vx_actor* actor) { Enable(&VxObjDbState()->lights, actor); }
void VxClipPlaneEnable(vx_actor* actor) { Enable(&VxObjDbState()->clip_planes, actor); }
void VxHorizonPlaneEnable(vx_actor* actor) { Enable(&VxObjDbState()->horizon_planes, actor); }
void VxLightDisable(vx_actor* actor) { Disable(&VxObjDbState()->lights, actor); }
void VxClipPlaneDisable(vx_actor* actor) { Disable(&VxObjDbState()->clip_planes, actor); }
void VxHorizonPlaneDisable(vx_actor* actor) { Disable(&VxObjDbState()->horizon_planes, actor); }

vx_actor* VxEnvironmentSet(vx_actor* actor)
{
    vx_objdb_state* st = VxObjDbState();
    vx_actor* previous = st->environment;
    st->environment = actor;
    return previous;
}

void VxActorEnableCheck(vx_actor* actor)
{
    vx_objdb_state* st = VxObjDbState();
    // Nothing is done while the database is not active. Only lists whose type equals the actor's
    // are searched.
    if (!actor || !st->active) return;
    if (st->environment == actor) st->environment = nullptr;
    for (vx_enable_list* list : {&st->lights, &st->clip_planes, &st->horizon_planes})
        if (list->type == actor->type) Disable(list, actor);
}

void VxLightsSceneBegin(vx_actor* world, const vx_matrix34* world_to_view, vx_uint16 kind)
{
    vx_objdb_state* st = VxObjDbState();
    vx_object* r = st->renderer;
    if (!r) return;
    vx_int32 n = 0;
    // n is both the count and the next part index, so lights are packed even when the slots have
    // holes.
    for (int i = 0; st->lights.slots && i < st->lights.capacity; ++i) {
        vx_actor* a = st->lights.slots[i];
        if (!a || !a->type_data) continue;
        vx_matrix34 to_view, from_view;
        if (!ToView(a, world, world_to_view, kind, &to_view, &from_view)) continue;
        const auto* light = static_cast<const vx_light*>(a->type_data);
        // The low two bits pick point, direct or spot, and 3 has no token so it is skipped. The
        // VX_LIGHT_VIEW bit only chooses view space.
        const int type = light->type & 3;
        if (type == 3) continue;
        // Six entries are always filled, one more each for position and direction, and two more
        // for a spot light: at most ten of the twelve.
        vx_token_value tvl[12] = {};
        int k = 0;
        auto put = [&](vx_token t, vx_value v) {
            tvl[k].t = t;
            tvl[k++].v = v;
        };
        vx_value v{};
        v.u32 = light->colour;
        put(VX_TOKEN_COLOUR_RGB, v);
        v.f = light->attenuation_c;
        put(VX_TOKEN_ATTENUATION_C_F, v);
        v.f = light->attenuation_l;
        put(VX_TOKEN_ATTENUATION_L_F, v);
        v.f = light->attenuation_q;
        put(VX_TOKEN_ATTENUATION_Q_F, v);
        v.t = (light->type & VX_LIGHT_VIEW) ? VX_TOKEN_VIEW : VX_TOKEN_MODEL;
        put(VX_TOKEN_SPACE_T, v);
        static const vx_token kTypes[] = {VX_TOKEN_POINT, VX_TOKEN_DIRECT, VX_TOKEN_SPOT};
        v.t = kTypes[type];
        put(VX_TOKEN_TYPE_T, v);
        // Position is the translation row of to_view and direction is the third column of
        // from_view. Both are locals reached through v.p, so they only need to live until
        // partSetMany returns.
        vx_vector3 position = {{to_view.m[3][0], to_view.m[3][1], to_view.m[3][2]}};
        vx_vector3 direction = {{from_view.m[0][2], from_view.m[1][2], from_view.m[2][2]}};
        if (type != VX_LIGHT_DIRECT) {
            v.p = &position;
            put(VX_TOKEN_POSITION_V3_F, v);
        }
        if (type != VX_LIGHT_POINT) {
            v.p = &direction;
            put(VX_TOKEN_DIRECTION_V3_F, v);
        }
        if (type == VX_LIGHT_SPOT) {
            v.f = static_cast<vx_scalar>(VxAngleCos(light->cone_outer));
            put(VX_TOKEN_SPOT_OUTER_F, v);
            v.f = static_cast<vx_scalar>(VxAngleCos(light->cone_inner));
            put(VX_TOKEN_SPOT_INNER_F, v);
        }
        vx_int32 count = 0;
        VxRendererDispatch(r)->partSetMany(r, VX_TOKEN_LIGHT, n, tvl, &count);
        ++n;
    }
    // For example, with three lights sent last scene and one now, parts 1 and 2 are set to none.
    for (vx_int32 i = n; i < st->lights_sent; ++i)
        SetNone(r, VX_TOKEN_LIGHT, i);
    st->lights_sent = n;
}

void VxClipPlanesSceneBegin(vx_actor* world, const vx_matrix34* world_to_view, vx_uint16 kind,
                            const vx_matrix4* view_to_screen)
{
    vx_objdb_state* st = VxObjDbState();
    vx_object* r = st->renderer;
    if (!r) return;
    vx_int32 n = 0;
    // The screen-to-view inverse is computed only when some clip plane is enabled.
    if (st->clip_planes.count > 0) {
        vx_matrix4 screen_to_view;
        VxMatrix4Inverse(&screen_to_view, view_to_screen);
        for (int i = 0; st->clip_planes.slots && i < st->clip_planes.capacity; ++i) {
            vx_actor* a = st->clip_planes.slots[i];
            if (!a || !a->type_data) continue;
            vx_matrix34 to_view, from_view;
            if (!ToView(a, world, world_to_view, kind, &to_view, &from_view)) continue;
            vx_matrix4 view_to_plane, screen_to_plane;
            VxMatrix4Copy34(&view_to_plane, &from_view);
            // screen_to_plane takes screen coordinates into the plane actor's frame, so applying
            // its transpose to the plane's (n, d) gives the plane in screen space.
            VxMatrix4Mul(&screen_to_plane, &screen_to_view, &view_to_plane);
            // A plane transforms by the transpose of the point transform.
            const auto* plane = static_cast<const vx_vector4*>(a->type_data);
            vx_vector4 p;
            VxMatrix4TApply(&p, plane, &screen_to_plane);
            vx_token_value tvl[3] = {};
            tvl[0].t = VX_TOKEN_TYPE_T;
            tvl[0].v.t = VX_TOKEN_PLANE;
            tvl[1].t = VX_TOKEN_PLANE_V4_F;
            tvl[1].v.p = &p;
            vx_int32 count = 0;
            VxRendererDispatch(r)->partSetMany(r, VX_TOKEN_CLIP, n, tvl, &count);
            ++n;
        }
    }
    for (vx_int32 i = n; i < st->clip_planes_sent; ++i)
        SetNone(r, VX_TOKEN_CLIP, i);
    st->clip_planes_sent = n;
}

vx_error VxEnvironmentSceneBegin(vx_actor* world, const vx_matrix34* world_to_view, vx_uint16 kind)
{
    vx_objdb_state* st = VxObjDbState();
    vx_object* r = st->renderer;
    if (!r) return VX_ERROR_FAILED;
    const vx_renderer_dispatch* d = VxRendererDispatch(r);
    vx_value hint{};
    hint.t = VX_TOKEN_DONT_CARE;
    vx_matrix34 view_to_env, to_view;
    bool have = false;
    // When the environment is the world itself, view_to_env is the plain inverse of world_to_view.
    if (st->environment && st->environment == world) {
        VxMatrix34Inverse(&view_to_env, world_to_view);
        have = true;
    } else if (st->environment) {
        // Otherwise the from_view output of ToView is the view-to-environment matrix. An
        // environment outside world sends no matrix.
        have = ToView(st->environment, world, world_to_view, kind, &to_view, &view_to_env);
    }
    if (have) {
        vx_value m{};
        m.p = &view_to_env;
        d->partSet(r, VX_TOKEN_MATRIX, 0, VX_TOKEN_VIEW_TO_ENVIRONMENT_M34_F, m);
        // Once a matrix is sent, the hint drops from don't-care to none. The return value is the
        // renderer's answer to the hint.
        hint.t = VX_TOKEN_NONE;
    }
    return d->partSet(r, VX_TOKEN_MATRIX, 0, VX_TOKEN_VIEW_TO_ENVIRONMENT_HINT_T, hint);
}
