// Driver-visible: the renderer contract drivers implement; starting, ending and uploading are the engine's own.
//
// The renderer and the objects it serves. A renderer facility creates a
// renderer for a destination pixelmap; the renderer is an object
// container whose own slots set and read the token parts of its state,
// keep the model matrix, push and pop state and make stored states and
// stored buffers. Its geometry objects (found by format type) draw the
// prepared models, the order-table buckets and the vertex lighting.
//
// The engine starts one renderer at a time for the pixelmap the device
// code last opened, uploads every registered table, map, material and
// model into it, and takes it all back when the last front end ends.
#pragma once

#include <cstddef>

#include "engine/core/VxTypes.h"
#include "engine/device/VxObject.h"
#include "engine/math/VxMatrix.h"
#include "engine/math/VxVector.h"
#include "engine/token/VxToken.h"
#include "engine/token/VxTokenValue.h"

struct vx_pixelmap;

// Tokens the engine passes at start and upload (numbers shared with the
// drivers).
constexpr vx_token VX_TOKEN_DESTINATION_O = 114;
constexpr vx_token VX_TOKEN_PREFER_SHARE_B = 111;
constexpr vx_token VX_TOKEN_COLOUR_MAP_O = 165;
constexpr vx_token VX_TOKEN_UNKNOWN = 171;
constexpr vx_token VX_TOKEN_GEOMETRY_V1_MODEL = 49;
constexpr vx_token VX_TOKEN_GEOMETRY_V1_BUCKETS = 50;
constexpr vx_token VX_TOKEN_GEOMETRY_LIGHTING = 51;

// The parts of the renderer state, their tokens and the values the
// engine sets them to.
constexpr vx_token VX_TOKEN_PRIMITIVE = 124;
constexpr vx_token VX_TOKEN_SURFACE = 117;
constexpr vx_token VX_TOKEN_CULL = 116;
constexpr vx_token VX_TOKEN_MATRIX = 118;
constexpr vx_token VX_TOKEN_OUTPUT = 125;
constexpr vx_token VX_TOKEN_HIDDEN_SURFACE = 123;
constexpr vx_token VX_TOKEN_ENABLE = 119;
constexpr vx_token VX_TOKEN_BOUNDS = 122;
constexpr vx_token VX_TOKEN_LIGHT = 120;
constexpr vx_token VX_TOKEN_CLIP = 121;
constexpr vx_token VX_TOKEN_TYPE_T = 172;
constexpr vx_token VX_TOKEN_MAP_MATRIX_M23_F = 200;
constexpr vx_token VX_TOKEN_OPACITY_F = 191;
constexpr vx_token VX_TOKEN_MODULATE_B = 134;
constexpr vx_token VX_TOKEN_BLEND_B = 133;
constexpr vx_token VX_TOKEN_SMOOTH_B = 126;
constexpr vx_token VX_TOKEN_ZTRANSPARENCY_B = 451;
constexpr vx_token VX_TOKEN_PERSPECTIVE_T = 289;
constexpr vx_token VX_TOKEN_SUBDIVIDE = 381;
constexpr vx_token VX_TOKEN_SUBDIVIDE_TOLERANCE_I32 = 382;
constexpr vx_token VX_TOKEN_PERSPECTIVE_B = 127;
constexpr vx_token VX_TOKEN_DECAL_B = 128;
constexpr vx_token VX_TOKEN_DITHER_MAP_B = 130;
constexpr vx_token VX_TOKEN_DITHER_COLOUR_B = 129;
constexpr vx_token VX_TOKEN_INDEX_BASE_I32 = 139;
constexpr vx_token VX_TOKEN_INDEX_RANGE_I32 = 140;
constexpr vx_token VX_TOKEN_ANTIALIASING_T = 298;
constexpr vx_token VX_TOKEN_MAP_ANTIALIASING_T = 141;
constexpr vx_token VX_TOKEN_MAP_INTERPOLATION_T = 145;
constexpr vx_token VX_TOKEN_MIP_INTERPOLATION_T = 148;
constexpr vx_token VX_TOKEN_MAP_WIDTH_LIMIT_T = 305;
constexpr vx_token VX_TOKEN_MAP_HEIGHT_LIMIT_T = 310;
constexpr vx_token VX_TOKEN_FOG_B = 494;
constexpr vx_token VX_TOKEN_FOG_T = 149;
constexpr vx_token VX_TOKEN_FOG_MIN_F = 151;
constexpr vx_token VX_TOKEN_FOG_MAX_F = 153;
constexpr vx_token VX_TOKEN_FOG_RGB = 150;
constexpr vx_token VX_TOKEN_FOG_SCALE_U8 = 481;
constexpr vx_token VX_TOKEN_USE_CONSTANT_FOG_B = 483;
constexpr vx_token VX_TOKEN_Z_WRITE_T = 445;
constexpr vx_token VX_TOKEN_DEPTH_TEST_T = 155;
constexpr vx_token VX_TOKEN_BLEND_MODE_T = 452;
constexpr vx_token VX_TOKEN_USE_CONSTANT_ALPHA_B = 482;
constexpr vx_token VX_TOKEN_BLENDER_PROGRAM_P = 470;
constexpr vx_token VX_TOKEN_ONE_SIDED = 173;
constexpr vx_token VX_TOKEN_TWO_SIDED = 174;
constexpr vx_token VX_TOKEN_AMBIENT_F = 193;
constexpr vx_token VX_TOKEN_DIFFUSE_F = 195;
constexpr vx_token VX_TOKEN_SPECULAR_F = 197;
constexpr vx_token VX_TOKEN_SPECULAR_POWER_F = 199;
constexpr vx_token VX_TOKEN_LIGHTING_B = 178;
constexpr vx_token VX_TOKEN_FORCE_FRONT_B = 179;
constexpr vx_token VX_TOKEN_FORCE_BACK_B = 495;
constexpr vx_token VX_TOKEN_COLOUR_SOURCE_T = 180;
constexpr vx_token VX_TOKEN_GEOMETRY = 46;
constexpr vx_token VX_TOKEN_MAPPING_SOURCE_T = 182;
constexpr vx_token VX_TOKEN_GEOMETRY_MAP = 185;
constexpr vx_token VX_TOKEN_ENVIRONMENT_INFINITE = 184;
constexpr vx_token VX_TOKEN_ENVIRONMENT_LOCAL = 183;
constexpr vx_token VX_TOKEN_QUAD = 268;
constexpr vx_token VX_TOKEN_INDEX_SHADE_O = 166;
constexpr vx_token VX_TOKEN_INDEX_BLEND_O = 167;
constexpr vx_token VX_TOKEN_INDEX_FOG_O = 394;
constexpr vx_token VX_TOKEN_SCREEN_DOOR_O = 168;
constexpr vx_token VX_TOKEN_LINEAR = 147;
constexpr vx_token VX_TOKEN_WRAP = 307;
constexpr vx_token VX_TOKEN_MIRROR = 309;
constexpr vx_token VX_TOKEN_CLAMP = 308;
constexpr vx_token VX_TOKEN_DEFAULT = 138;
constexpr vx_token VX_TOKEN_INTENSITY_REDUCTION = 489;
constexpr vx_token VX_TOKEN_COMPOSITING_WITH_REDUCTION = 490;
constexpr vx_token VX_TOKEN_STANDARD_BLEND = 491;
constexpr vx_token VX_TOKEN_COMPOSITING = 492;
constexpr vx_token VX_TOKEN_COMPOSITING_WITH_INCREASE = 493;
constexpr vx_token VX_TOKEN_Z_WRITE_ALWAYS = 448;
constexpr vx_token VX_TOKEN_Z_WRITE_CONDITIONAL_NO_Z = 449;
constexpr vx_token VX_TOKEN_Z_WRITE_NEVER = 447;
constexpr vx_token VX_TOKEN_Z_WRITE_CONDITIONAL = 450;
constexpr vx_token VX_TOKEN_GREATER = 156;
constexpr vx_token VX_TOKEN_LESS_OR_EQUAL = 160;
constexpr vx_token VX_TOKEN_GREATER_OR_EQUAL = 157;
constexpr vx_token VX_TOKEN_EQUAL = 158;
constexpr vx_token VX_TOKEN_NOT_EQUAL = 159;
constexpr vx_token VX_TOKEN_LESS = 161;
constexpr vx_token VX_TOKEN_MODEL_TO_VIEW_M34_F = 234;
constexpr vx_token VX_TOKEN_VIEW_TO_SCREEN_M4_F = 238;
constexpr vx_token VX_TOKEN_VIEW_TO_SCREEN_HINT_T = 240;
constexpr vx_token VX_TOKEN_MODEL_TO_VIEW_HINT_T = 236;
constexpr vx_token VX_TOKEN_HITHER_Z_F = 437;
constexpr vx_token VX_TOKEN_YON_Z_F = 439;
constexpr vx_token VX_TOKEN_COLOUR_BUFFER_O = 249;
constexpr vx_token VX_TOKEN_DEPTH_BUFFER_O = 250;
constexpr vx_token VX_TOKEN_DIVERT_T = 496;
constexpr vx_token VX_TOKEN_V1ORDER_TABLE_P = 258;
constexpr vx_token VX_TOKEN_V1PRIMITIVE_HEAP_P = 259;
constexpr vx_token VX_TOKEN_V1INSERT_FUNCTION_P = 260;
constexpr vx_token VX_TOKEN_V1INSERT_ARG1_P = 261;
constexpr vx_token VX_TOKEN_V1INSERT_ARG2_P = 262;
constexpr vx_token VX_TOKEN_V1INSERT_ARG3_P = 263;
constexpr vx_token VX_TOKEN_BOUNDS_B = 255;
constexpr vx_token VX_TOKEN_MIN_V2_F = 230;
constexpr vx_token VX_TOKEN_MAX_V2_F = 233;
constexpr vx_token VX_TOKEN_BUCKET_SORT = 257;
constexpr vx_token VX_TOKEN_BLENDED = 498;
constexpr vx_token VX_TOKEN_ALL = 497;
constexpr vx_token VX_TOKEN_LENGTH_PRESERVING = 237;
constexpr vx_token VX_TOKEN_SPACE_T = 175;
constexpr vx_token VX_TOKEN_VIEW = 176;
constexpr vx_token VX_TOKEN_MODEL = 177;
constexpr vx_token VX_TOKEN_POINT = 209;
constexpr vx_token VX_TOKEN_LINE = 266;
constexpr vx_token VX_TOKEN_DIRECT = 208;
constexpr vx_token VX_TOKEN_SPOT = 210;
constexpr vx_token VX_TOKEN_POSITION_V3_F = 211;
constexpr vx_token VX_TOKEN_DIRECTION_V3_F = 213;
constexpr vx_token VX_TOKEN_SPOT_OUTER_F = 216;
constexpr vx_token VX_TOKEN_SPOT_INNER_F = 218;
constexpr vx_token VX_TOKEN_ATTENUATION_C_F = 222;
constexpr vx_token VX_TOKEN_ATTENUATION_L_F = 220;
constexpr vx_token VX_TOKEN_ATTENUATION_Q_F = 224;
constexpr vx_token VX_TOKEN_PLANE = 225;
constexpr vx_token VX_TOKEN_PLANE_V4_F = 226;
constexpr vx_token VX_TOKEN_VIEW_TO_ENVIRONMENT_M34_F = 243;
constexpr vx_token VX_TOKEN_VIEW_TO_ENVIRONMENT_HINT_T = 245;
constexpr vx_token VX_TOKEN_DONT_CARE = 246;
constexpr vx_token VX_TOKEN_ACCEPT = 276;
constexpr vx_token VX_TOKEN_PARTIAL = 275;
constexpr vx_token VX_TOKEN_REJECT = 277;

// The slots a renderer adds after the container slots.
enum vx_renderer_slot : int {
    VX_RENDERER_SLOT_STATE_STORED_NEW = 28,
    VX_RENDERER_SLOT_BUFFER_STORED_NEW = 30,
    VX_RENDERER_SLOT_PART_SET = 32,
    VX_RENDERER_SLOT_PART_SET_MANY = 33,
    VX_RENDERER_SLOT_PART_QUERY = 35,
    VX_RENDERER_SLOT_PART_QUERY_MANY = 36,
    VX_RENDERER_SLOT_MODEL_MUL = 41,
    VX_RENDERER_SLOT_MODEL_INVERT = 45,
    VX_RENDERER_SLOT_STATE_PUSH = 46,
    VX_RENDERER_SLOT_STATE_POP = 47,
    VX_RENDERER_SLOT_STATE_SAVE = 48,
    VX_RENDERER_SLOT_STATE_LOAD = 49,
    VX_RENDERER_SLOT_STATE_DEFAULT = 51,
    VX_RENDERER_SLOT_BOUNDS_TEST = 52,
    VX_RENDERER_SLOT_FRAME_END = 63,
    VX_RENDERER_SLOTS = 64,
};

using vx_reserved_slot = void (*)();

// A renderer's table: the container slots, then its own. Matrix and
// pointer values travel in the value's pointer member.
struct vx_renderer_dispatch : vx_object_container_dispatch {
    vx_reserved_slot reserved27;
    vx_error (*stateStoredNew)(vx_object* self, vx_object** pstate, vx_uint32 mask, vx_token_value* tvl);
    vx_reserved_slot reserved29;
    vx_error (*bufferStoredNew)(vx_object* self, vx_object** pbuffer, vx_token use, vx_pixelmap* pixelmap,
                                vx_token_value* tvl);
    vx_reserved_slot reserved31;
    vx_error (*partSet)(vx_object* self, vx_token part, vx_int32 index, vx_token token, vx_value value);
    vx_error (*partSetMany)(vx_object* self, vx_token part, vx_int32 index, vx_token_value* tvl, vx_int32* pcount);
    vx_reserved_slot reserved34;
    vx_error (*partQuery)(vx_object* self, vx_token part, vx_int32 index, vx_value* pvalue, void* buffer,
                          std::size_t size, vx_token token);
    vx_error (*partQueryMany)(vx_object* self, vx_token part, vx_int32 index, vx_token_value* tvl, void* buffer,
                              std::size_t size, vx_int32* pcount);
    vx_reserved_slot reserved37[4];
    vx_error (*modelMul)(vx_object* self, const vx_matrix34* matrix);
    vx_reserved_slot reserved42[3];
    vx_error (*modelInvert)(vx_object* self);
    vx_error (*statePush)(vx_object* self, vx_uint32 mask);
    vx_error (*statePop)(vx_object* self, vx_uint32 mask);
    vx_error (*stateSave)(vx_object* self, vx_object* state, vx_uint32 mask);
    vx_error (*stateLoad)(vx_object* self, vx_object* state, vx_uint32 mask);
    vx_reserved_slot reserved50;
    vx_error (*stateDefault)(vx_object* self, vx_uint32 mask);
    vx_error (*boundsTest)(vx_object* self, vx_token* presult, const vx_bounds* bounds);
    vx_reserved_slot reserved53[10];
    vx_error (*frameEnd)(vx_object* self, vx_uint32 flags);
};

// The slots of the geometry objects and of the stored objects. Stored
// states have only the object slots.
enum vx_geometry_slot : int {
    VX_GEOMETRY_SLOT_RENDER = 17,
    VX_GEOMETRY_SLOT_RENDER_ON_SCREEN = 18,
    VX_GEOMETRY_SLOT_RENDER_ON_SCREEN_PREPARED = 19,
    VX_GEOMETRY_SLOT_STORE = 21,
    VX_MODEL_GEOMETRY_SLOTS = 22,
    VX_STORED_GEOMETRY_SLOTS = 19,
    VX_BUCKET_GEOMETRY_SLOTS = 18,
    VX_LIGHTING_GEOMETRY_SLOTS = 18,
};
enum vx_stored_buffer_slot : int {
    VX_STORED_BUFFER_SLOT_UPDATE = 17,
    VX_STORED_BUFFER_SLOTS = 18,
};

// The model geometry draws prepared data (slot 17, slot 19 when known to
// be on screen) with a material's state as the given primitive type, and
// makes stored copies of prepared data (slot 21).
struct vx_model_geometry_dispatch : vx_object_dispatch {
    vx_error (*render)(vx_object* self, vx_object* renderer, void* prepared, vx_object* state, vx_token type);
    vx_reserved_slot reserved18;
    vx_error (*renderOnScreen)(vx_object* self, vx_object* renderer, void* prepared, vx_object* state, vx_token type);
    vx_reserved_slot reserved20;
    vx_error (*store)(vx_object* self, vx_object* renderer, vx_object** pstored, void* prepared, vx_token type,
                      vx_token_value* tvl);
};

// A stored copy of prepared data draws itself.
struct vx_stored_geometry_dispatch : vx_object_dispatch {
    vx_error (*render)(vx_object* self, vx_object* renderer);
    vx_error (*renderOnScreen)(vx_object* self, vx_object* renderer);
};

// The bucket geometry draws count buckets of primitive chains.
struct vx_bucket_geometry_dispatch : vx_object_dispatch {
    vx_error (*render)(vx_object* self, vx_object* renderer, void** buckets, vx_uint32 count);
};

// The lighting geometry lights count vertices: prepared positions and
// normals, the colours it writes, the model vertices' colour bytes and
// the model vertex of each prepared vertex, with the byte strides of the
// four arrays.
struct vx_lighting_geometry_dispatch : vx_object_dispatch {
    vx_error (*render)(vx_object* self, vx_object* renderer, const void* positions, const void* normals,
                       vx_uint32* colours, const void* model_colours, const vx_uint16* numbers,
                       vx_int32 position_stride, vx_int32 normal_stride, vx_int32 colour_stride, vx_int32 model_stride,
                       vx_int32 count);
};

// A stored buffer refreshes itself from its pixelmap.
struct vx_stored_buffer_dispatch : vx_object_dispatch {
    vx_error (*update)(vx_object* self, vx_pixelmap* pixelmap, vx_token_value* tvl);
};

static_assert(sizeof(vx_renderer_dispatch) == VX_RENDERER_SLOTS * sizeof(void*));
static_assert(sizeof(vx_model_geometry_dispatch) == VX_MODEL_GEOMETRY_SLOTS * sizeof(void*));
static_assert(sizeof(vx_stored_geometry_dispatch) == VX_STORED_GEOMETRY_SLOTS * sizeof(void*));
static_assert(sizeof(vx_bucket_geometry_dispatch) == VX_BUCKET_GEOMETRY_SLOTS * sizeof(void*));
static_assert(sizeof(vx_lighting_geometry_dispatch) == VX_LIGHTING_GEOMETRY_SLOTS * sizeof(void*));
static_assert(sizeof(vx_stored_buffer_dispatch) == VX_STORED_BUFFER_SLOTS * sizeof(void*));
VX_SLOT_CHECKS_BEGIN
VX_SLOT_AT(vx_renderer_dispatch, stateStoredNew, VX_RENDERER_SLOT_STATE_STORED_NEW);
VX_SLOT_AT(vx_renderer_dispatch, bufferStoredNew, VX_RENDERER_SLOT_BUFFER_STORED_NEW);
VX_SLOT_AT(vx_renderer_dispatch, partSet, VX_RENDERER_SLOT_PART_SET);
VX_SLOT_AT(vx_renderer_dispatch, partSetMany, VX_RENDERER_SLOT_PART_SET_MANY);
VX_SLOT_AT(vx_renderer_dispatch, partQuery, VX_RENDERER_SLOT_PART_QUERY);
VX_SLOT_AT(vx_renderer_dispatch, partQueryMany, VX_RENDERER_SLOT_PART_QUERY_MANY);
VX_SLOT_AT(vx_renderer_dispatch, modelMul, VX_RENDERER_SLOT_MODEL_MUL);
VX_SLOT_AT(vx_renderer_dispatch, modelInvert, VX_RENDERER_SLOT_MODEL_INVERT);
VX_SLOT_AT(vx_renderer_dispatch, statePush, VX_RENDERER_SLOT_STATE_PUSH);
VX_SLOT_AT(vx_renderer_dispatch, statePop, VX_RENDERER_SLOT_STATE_POP);
VX_SLOT_AT(vx_renderer_dispatch, stateSave, VX_RENDERER_SLOT_STATE_SAVE);
VX_SLOT_AT(vx_renderer_dispatch, stateLoad, VX_RENDERER_SLOT_STATE_LOAD);
VX_SLOT_AT(vx_renderer_dispatch, stateDefault, VX_RENDERER_SLOT_STATE_DEFAULT);
VX_SLOT_AT(vx_renderer_dispatch, boundsTest, VX_RENDERER_SLOT_BOUNDS_TEST);
VX_SLOT_AT(vx_renderer_dispatch, frameEnd, VX_RENDERER_SLOT_FRAME_END);
VX_SLOT_AT(vx_model_geometry_dispatch, render, VX_GEOMETRY_SLOT_RENDER);
VX_SLOT_AT(vx_model_geometry_dispatch, renderOnScreen, VX_GEOMETRY_SLOT_RENDER_ON_SCREEN_PREPARED);
VX_SLOT_AT(vx_model_geometry_dispatch, store, VX_GEOMETRY_SLOT_STORE);
VX_SLOT_AT(vx_stored_geometry_dispatch, render, VX_GEOMETRY_SLOT_RENDER);
VX_SLOT_AT(vx_stored_geometry_dispatch, renderOnScreen, VX_GEOMETRY_SLOT_RENDER_ON_SCREEN);
VX_SLOT_AT(vx_bucket_geometry_dispatch, render, VX_GEOMETRY_SLOT_RENDER);
VX_SLOT_AT(vx_lighting_geometry_dispatch, render, VX_GEOMETRY_SLOT_RENDER);
VX_SLOT_AT(vx_stored_buffer_dispatch, update, VX_STORED_BUFFER_SLOT_UPDATE);
VX_SLOT_CHECKS_END

// The typed tables of objects known to be of each kind.
inline const vx_renderer_dispatch* VxRendererDispatch(vx_object* renderer)
{
    return static_cast<const vx_renderer_dispatch*>(renderer->dispatch);
}

// ---- the engine's side ----

// Starts the renderer for the pixelmap the device code last opened unless
// a front end is already active ("Failed to load renderer\n" on failure),
// and marks the z-buffer front end active. VX_OK or the start's error.
vx_error VxZbBegin();
// The same start; the primitive heap of heap_size bytes is kept for the
// z-sort scenes. The primitive type is not used.
vx_error VxZsBegin(vx_token primitive_type, void* heap, vx_uint32 heap_size);
// Clear their front end's flag; the renderer ends with the last one.
void VxZbEnd();
void VxZsEnd();
// Starts a renderer for destination, from the facility or primitive
// library when one is given, and marks both front ends active; 1 when
// started. With a front end already active, reports "Renderer already
// started\n" and returns 0, leaving the running renderer alone.
vx_int32 VxRendererBegin(vx_pixelmap* destination, vx_object* facility, vx_object* library, void* heap,
                         vx_uint32 heap_size);
// Clears both flags and ends the renderer; VX_ERROR_FAILED when none ran.
vx_error VxRendererEnd();
// The running renderer, or null.
vx_object* VxV1dbRendererQuery();

// Pixelmaps as renderer buffers: created on first update, refreshed
// after. Flag 0x8000 asks the renderer to share the pixels. Nothing
// happens without a renderer.
void VxMapUpdate(vx_pixelmap* map, vx_uint32 flags);
void VxTableUpdate(vx_pixelmap* table, vx_uint32 flags);
void VxBufferUpdate(vx_pixelmap* pixelmap, vx_token use, vx_uint32 flags);
// Frees the pixelmap's renderer buffer.
void VxBufferClear(vx_pixelmap* pixelmap);
