// The built-in tokens, sorted by identifier (byte order), and the type
// suffixes in the order they are tried. This file is the table's source:
// a new token is a new row in its sorted place, with the number that
// drivers know it by. The compiler checks below that the rows stay sorted
// and that every token number the engine's headers name agrees with its
// row here.
#include <iterator>

#include "engine/device/VxDevice.h"
#include "engine/device/VxHost.h"
#include "engine/device/VxObject.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/token/VxToken.h"

namespace vx_token_table {

constexpr vx_token_row kBuiltinTokens[] = {
    {"ABGR_1_5_5_5", 1, 319, 12},
    {"ABGR_4_4_4_4", 1, 335, 12},
    {"ABGR_8_8_8_8", 1, 331, 12},
    {"ACCEPT", 1, 276, 6},
    {"AINDEX_4_4", 1, 345, 10},
    {"AINDEX_8_8", 1, 344, 10},
    {"ALL", 1, 497, 3},
    {"ALPHA", 1, 85, 5},
    {"ALTERNATIVE_TO_DEFAULT_B", 2, 434, 22},
    {"ALWAYS", 1, 163, 6},
    {"AMBIENT_F", 12, 193, 7},
    {"AMBIENT_X", 11, 192, 7},
    {"ANGLE", 1, 13, 5},
    {"ANTIALIASING_T", 4, 298, 12},
    {"ANTIALIASING_TL", 34, 299, 12},
    {"ARGB_1_5_5_5", 1, 318, 12},
    {"ARGB_4_4_4_4", 1, 334, 12},
    {"ARGB_8_8_8_8", 1, 330, 12},
    {"ATTENUATION_C_F", 12, 222, 13},
    {"ATTENUATION_C_X", 11, 221, 13},
    {"ATTENUATION_L_F", 12, 220, 13},
    {"ATTENUATION_L_X", 11, 219, 13},
    {"ATTENUATION_Q_F", 12, 224, 13},
    {"ATTENUATION_Q_X", 11, 223, 13},
    {"A_4", 1, 462, 3},
    {"A_8", 1, 341, 3},
    {"BEST_QUALITY", 1, 380, 12},
    {"BEST_SPEED", 1, 291, 10},
    {"BGRA_4_4_4_4", 1, 336, 12},
    {"BGRA_8_8_8_8", 1, 332, 12},
    {"BGRX_8_8_8_8", 1, 328, 12},
    {"BGR_2_3_2", 1, 323, 9},
    {"BGR_5_6_5", 1, 321, 9},
    {"BGR_8_8_8", 1, 325, 9},
    {"BLENDED", 1, 498, 7},
    {"BLENDER_PROGRAM_P", 3, 470, 15},
    {"BLEND_B", 2, 133, 5},
    {"BLEND_CONSTANT", 1, 457, 14},
    {"BLEND_DIMMED", 1, 456, 12},
    {"BLEND_MODE_T", 4, 452, 10},
    {"BLEND_MODE_TL", 34, 453, 10},
    {"BLEND_STANDARD", 1, 454, 14},
    {"BLEND_SUMMED", 1, 455, 12},
    {"BLUE", 1, 83, 4},
    {"BOOLEAN", 1, 2, 7},
    {"BOTTOM_TOP", 1, 67, 10},
    {"BOUNDS", 1, 122, 6},
    {"BOUNDS_B", 2, 255, 6},
    {"BUCKET_SORT", 1, 257, 11},
    {"BUFFER", 1, 433, 6},
    {"BUFFER_STORED", 1, 45, 13},
    {"BUMP_O", 15, 170, 4},
    {"BUMP_TVL", 355, 401, 4},
    {"CACHED_B", 2, 286, 6},
    {"CACHED_SIZE_U32", 10, 287, 11},
    {"CACHED_TOTAL_U32", 10, 288, 12},
    {"CAN_SHARE_B", 2, 110, 9},
    {"CLAMP", 1, 308, 5},
    {"CLIP", 1, 121, 4},
    {"CLIPPING_B", 2, 254, 8},
    {"CLIP_MAX_I32", 9, 105, 8},
    {"CLONE", 1, 102, 5},
    {"CLUT_MAX_I32", 9, 90, 8},
    {"CLUT_O", 15, 68, 4},
    {"COLOUR_B", 2, 135, 6},
    {"COLOUR_BUFFER_O", 15, 249, 13},
    {"COLOUR_I32", 9, 189, 6},
    {"COLOUR_MAP_1_O", 15, 478, 12},
    {"COLOUR_MAP_O", 15, 165, 10},
    {"COLOUR_MAP_TVL", 355, 396, 10},
    {"COLOUR_RGB", 1, 14, 10},
    {"COLOUR_SOURCE_T", 4, 180, 13},
    {"COLOUR_T", 4, 136, 6},
    {"COLOUR_TL", 34, 297, 6},
    {"COLOUR_WRITE_B", 2, 132, 12},
    {"COMPOSITING", 1, 492, 11},
    {"COMPOSITING_WITH_INCREASE", 1, 493, 25},
    {"COMPOSITING_WITH_REDUCTION", 1, 490, 26},
    {"CONSTANT_STRING", 1, 32, 15},
    {"COPY_BITS_F", 12, 371, 9},
    {"COPY_BITS_X", 11, 370, 9},
    {"COPY_DESTINATION_TVL", 355, 361, 16},
    {"COPY_F", 12, 363, 4},
    {"COPY_SOURCE_TVL", 355, 360, 11},
    {"COPY_X", 11, 362, 4},
    {"CREATOR_CSTR", 32, 56, 7},
    {"CULL", 1, 116, 4},
    {"CULL_B", 2, 251, 4},
    {"DDI_VERSION_U32", 10, 357, 11},
    {"DECAL_B", 2, 128, 5},
    {"DEFAULT", 1, 138, 7},
    {"DEFAULT_BASE_I32", 9, 282, 12},
    {"DEFAULT_DEVICE_STR", 31, 421, 14},
    {"DEFAULT_RANGE_I32", 9, 283, 13},
    {"DEPTH", 1, 84, 5},
    {"DEPTH_15", 1, 471, 8},
    {"DEPTH_31", 1, 472, 8},
    {"DEPTH_BUFFER_O", 15, 250, 12},
    {"DEPTH_FP15", 1, 473, 10},
    {"DEPTH_FP16", 1, 474, 10},
    {"DEPTH_TEST_T", 4, 155, 10},
    {"DEPTH_TEST_TL", 34, 304, 10},
    {"DEPTH_WRITE_B", 2, 131, 11},
    {"DESTINATION_O", 15, 114, 11},
    {"DEVICE", 1, 37, 6},
    {"DEVICE_CLUT", 1, 41, 11},
    {"DEVICE_PIXELMAP", 1, 40, 15},
    {"DIBSECTION", 1, 410, 10},
    {"DIFFUSE_F", 12, 195, 7},
    {"DIFFUSE_X", 11, 194, 7},
    {"DIRECT", 1, 208, 6},
    {"DIRECT3D_HAL", 1, 416, 12},
    {"DIRECT3D_RAMP", 1, 414, 13},
    {"DIRECT3D_RENDER_METHOD_T", 4, 413, 22},
    {"DIRECT3D_RGB", 1, 415, 12},
    {"DIRECTDRAW", 1, 411, 10},
    {"DIRECTDRAW_DEVICENAME_CSTR", 32, 412, 21},
    {"DIRECTION_V3_F", 23, 213, 9},
    {"DIRECTION_V3_X", 20, 214, 9},
    {"DIRECT_F", 12, 378, 6},
    {"DIRECT_X", 11, 377, 6},
    {"DITHER", 1, 436, 6},
    {"DITHER_B", 2, 469, 6},
    {"DITHER_COLOUR_B", 2, 129, 13},
    {"DITHER_COLOUR_T", 4, 293, 13},
    {"DITHER_COLOUR_TL", 34, 294, 13},
    {"DITHER_MAP_B", 2, 130, 10},
    {"DITHER_MAP_T", 4, 295, 10},
    {"DITHER_MAP_TL", 34, 296, 10},
    {"DIVERT_T", 4, 496, 6},
    {"DONT_CARE", 1, 246, 9},
    {"DOUBLE_TEXTURE_B", 2, 480, 14},
    {"D_15", 1, 458, 4},
    {"D_16", 1, 338, 4},
    {"D_24", 1, 339, 4},
    {"D_31", 1, 459, 4},
    {"D_32", 1, 340, 4},
    {"D_FP15", 1, 460, 6},
    {"D_FP16", 1, 461, 6},
    {"ENABLE", 1, 119, 6},
    {"ENVIRONMENT_INFINITE", 1, 184, 20},
    {"ENVIRONMENT_LOCAL", 1, 183, 17},
    {"EQUAL", 1, 158, 5},
    {"EVEN_ODD", 1, 63, 8},
    {"FACILITY", 1, 38, 8},
    {"FACILITY_O", 15, 281, 8},
    {"FIXED", 1, 11, 5},
    {"FLOAT", 1, 12, 5},
    {"FOG_B", 2, 494, 3},
    {"FOG_MAX_F", 12, 153, 7},
    {"FOG_MAX_X", 11, 154, 7},
    {"FOG_MIN_F", 12, 151, 7},
    {"FOG_MIN_X", 11, 152, 7},
    {"FOG_RGB", 14, 150, 3},
    {"FOG_SCALE_U8", 6, 481, 9},
    {"FOG_T", 4, 149, 3},
    {"FOG_TL", 34, 303, 3},
    {"FONT_NORMAL_O", 15, 98, 11},
    {"FONT_NORMAL_P", 3, 97, 11},
    {"FORCE_BACK_B", 2, 495, 10},
    {"FORCE_FRONT_B", 2, 179, 11},
    {"FORMAT_T", 4, 113, 6},
    {"GEOMETRY", 1, 46, 8},
    {"GEOMETRY_LIGHTING", 1, 51, 17},
    {"GEOMETRY_MAP", 1, 185, 12},
    {"GEOMETRY_PRIMITIVES", 1, 48, 19},
    {"GEOMETRY_STORED", 1, 47, 15},
    {"GEOMETRY_V1_BUCKETS", 1, 50, 19},
    {"GEOMETRY_V1_MODEL", 1, 49, 17},
    {"GEOMETRY_X", 1, 186, 10},
    {"GEOMETRY_Y", 1, 187, 10},
    {"GEOMETRY_Z", 1, 188, 10},
    {"GREATER", 1, 156, 7},
    {"GREATER_OR_EQUAL", 1, 157, 16},
    {"GREEN", 1, 82, 5},
    {"HANDLE", 1, 354, 6},
    {"HEIGHT_I32", 9, 72, 6},
    {"HEIGHT_MAX_I32", 9, 74, 10},
    {"HEIGHT_MIN_I32", 9, 73, 10},
    {"HEIGHT_OPTIMUM_I32", 9, 392, 14},
    {"HEIGHT_T", 4, 389, 6},
    {"HEIGHT_TL", 34, 390, 6},
    {"HIDDEN", 1, 100, 6},
    {"HIDDEN_BUFFER", 1, 278, 13},
    {"HIDDEN_SURFACE", 1, 123, 14},
    {"HITHER_Z_F", 12, 437, 8},
    {"HITHER_Z_X", 11, 438, 8},
    {"HOST_MEMORY_U32", 10, 93, 11},
    {"IDENTIFIER_CSTR", 32, 54, 10},
    {"INDEX", 1, 80, 5},
    {"INDEXA_4_4", 1, 343, 10},
    {"INDEXA_8_8", 1, 342, 10},
    {"INDEXED_B", 2, 86, 7},
    {"INDEX_1", 1, 312, 7},
    {"INDEX_2", 1, 313, 7},
    {"INDEX_4", 1, 314, 7},
    {"INDEX_8", 1, 315, 7},
    {"INDEX_BASE_I32", 9, 139, 10},
    {"INDEX_BLEND_O", 15, 167, 11},
    {"INDEX_BLEND_TVL", 355, 398, 11},
    {"INDEX_FOG_O", 15, 394, 9},
    {"INDEX_FOG_TVL", 355, 402, 9},
    {"INDEX_LIGHT_O", 15, 169, 11},
    {"INDEX_LIGHT_TVL", 355, 400, 11},
    {"INDEX_RANGE_I32", 9, 140, 11},
    {"INDEX_SHADE_O", 15, 166, 11},
    {"INDEX_SHADE_TVL", 355, 397, 11},
    {"INI_STR", 31, 418, 3},
    {"INTEL", 1, 423, 5},
    {"INTEL_386", 1, 427, 9},
    {"INTEL_486", 1, 428, 9},
    {"INTEL_PENTIUM", 1, 429, 13},
    {"INTEL_PENTIUM_PRO", 1, 430, 17},
    {"INTENSITY_REDUCTION", 1, 489, 19},
    {"INTERLACE_B", 2, 468, 9},
    {"INT_16", 1, 7, 6},
    {"INT_32", 1, 9, 6},
    {"INT_8", 1, 5, 5},
    {"KEY_IS_TRANSPARENT", 1, 353, 18},
    {"LEFT_RIGHT", 1, 64, 10},
    {"LENGTH_PRESERVING", 1, 237, 17},
    {"LESS", 1, 161, 4},
    {"LESS_OR_EQUAL", 1, 160, 13},
    {"LIGHT", 1, 120, 5},
    {"LIGHTING_B", 2, 178, 8},
    {"LIGHT_MAX_I32", 9, 104, 9},
    {"LIGHT_VERTICES", 1, 273, 14},
    {"LINE", 1, 266, 4},
    {"LINEAR", 1, 147, 6},
    {"LPDIRECTDRAWSURFACE_P", 3, 441, 19},
    {"MAPPING_SOURCE_T", 4, 182, 14},
    {"MAP_ANTIALIASING_T", 4, 141, 16},
    {"MAP_ANTIALIASING_TL", 34, 300, 16},
    {"MAP_HEIGHT_LIMIT_1_T", 4, 476, 18},
    {"MAP_HEIGHT_LIMIT_T", 4, 310, 16},
    {"MAP_HEIGHT_LIMIT_TL", 34, 311, 16},
    {"MAP_INTERPOLATION_MAG_T", 4, 383, 21},
    {"MAP_INTERPOLATION_MAG_TL", 34, 384, 21},
    {"MAP_INTERPOLATION_MIN_T", 4, 385, 21},
    {"MAP_INTERPOLATION_MIN_TL", 34, 386, 21},
    {"MAP_INTERPOLATION_T", 4, 145, 17},
    {"MAP_INTERPOLATION_TL", 34, 301, 17},
    {"MAP_MATRIX_M23_F", 28, 200, 10},
    {"MAP_MATRIX_M23_X", 25, 201, 10},
    {"MAP_WIDTH_LIMIT_1_T", 4, 477, 17},
    {"MAP_WIDTH_LIMIT_T", 4, 305, 15},
    {"MAP_WIDTH_LIMIT_TL", 34, 306, 15},
    {"MATCH_TVL", 355, 359, 5},
    {"MATRIX", 1, 118, 6},
    {"MATRIX23_FIXED", 1, 25, 14},
    {"MATRIX23_FLOAT", 1, 28, 14},
    {"MATRIX34_FIXED", 1, 26, 14},
    {"MATRIX34_FLOAT", 1, 29, 14},
    {"MATRIX4_FIXED", 1, 27, 13},
    {"MATRIX4_FLOAT", 1, 30, 13},
    {"MAX_V2_F", 22, 233, 3},
    {"MAX_V2_I", 16, 231, 3},
    {"MAX_V2_X", 19, 232, 3},
    {"MEMORY_MAPPED_B", 2, 87, 13},
    {"MIN_V2_F", 22, 230, 3},
    {"MIN_V2_I", 16, 228, 3},
    {"MIN_V2_X", 19, 229, 3},
    {"MIP", 1, 142, 3},
    {"MIPS", 1, 425, 4},
    {"MIP_INTERPOLATION_T", 4, 148, 17},
    {"MIP_INTERPOLATION_TL", 34, 302, 17},
    {"MIP_MAX_U8", 6, 487, 7},
    {"MIP_MIN_U8", 6, 486, 7},
    {"MIP_MODIFIER_I8", 5, 485, 12},
    {"MIP_MOD_ABSOLUTE_B", 2, 488, 16},
    {"MIP_PER_PIXEL", 1, 143, 13},
    {"MIP_PER_PRIMITIVE", 1, 144, 17},
    {"MIRROR", 1, 309, 6},
    {"MODEL", 1, 177, 5},
    {"MODEL_TO_SCREEN_M4_F", 30, 247, 15},
    {"MODEL_TO_SCREEN_M4_X", 27, 248, 15},
    {"MODEL_TO_VIEW_HINT_T", 4, 236, 18},
    {"MODEL_TO_VIEW_M34_F", 29, 234, 13},
    {"MODEL_TO_VIEW_M34_X", 26, 235, 13},
    {"MODE_U32", 10, 94, 4},
    {"MODULATE_B", 2, 134, 8},
    {"MOTOROLA", 1, 426, 8},
    {"NEAREST", 1, 146, 7},
    {"NEVER", 1, 162, 5},
    {"NONE", 1, 1, 4},
    {"NOT_EQUAL", 1, 159, 9},
    {"NO_RENDER", 1, 379, 9},
    {"OBJECT", 1, 15, 6},
    {"OBJECT_CONTAINER", 1, 36, 16},
    {"OBJECT_LIST", 1, 33, 11},
    {"ODD_EVEN", 1, 62, 8},
    {"OFFSCREEN", 1, 101, 9},
    {"ONE_SIDED", 1, 173, 9},
    {"OPACITY_F", 12, 191, 7},
    {"OPACITY_SOURCE_T", 4, 181, 14},
    {"OPACITY_X", 11, 190, 7},
    {"ORIGIN_V2_I", 16, 96, 6},
    {"OUTPUT", 1, 125, 6},
    {"OUTPUT_FACILITY", 1, 39, 15},
    {"OUTPUT_FACILITY_O", 15, 95, 15},
    {"PARALLEL", 1, 242, 8},
    {"PARTIAL", 1, 275, 7},
    {"PARTS_TL", 34, 107, 5},
    {"PARTS_U32", 10, 112, 5},
    {"PERSPECTIVE", 1, 241, 11},
    {"PERSPECTIVE_B", 2, 127, 11},
    {"PERSPECTIVE_T", 4, 289, 11},
    {"PERSPECTIVE_TL", 34, 290, 11},
    {"PIXELMAP_MAX_I32", 9, 89, 12},
    {"PIXEL_BITS_I32", 9, 76, 10},
    {"PIXEL_CHANNELS_I32", 9, 78, 14},
    {"PIXEL_CHANNELS_TL", 34, 79, 14},
    {"PIXEL_GET_F", 12, 374, 9},
    {"PIXEL_GET_X", 11, 373, 9},
    {"PIXEL_SET_F", 12, 376, 9},
    {"PIXEL_SET_X", 11, 375, 9},
    {"PIXEL_TYPE_U8", 6, 75, 10},
    {"PLANE", 1, 225, 5},
    {"PLANE_V4_F", 24, 226, 5},
    {"PLANE_V4_X", 21, 227, 5},
    {"POINT", 1, 209, 5},
    {"POINTER", 1, 3, 7},
    {"POINTER_LIST", 1, 35, 12},
    {"POSITION_V3_F", 23, 211, 8},
    {"POSITION_V3_X", 20, 212, 8},
    {"POWERPC", 1, 424, 7},
    {"POWER_OF_2", 1, 351, 10},
    {"PREFER_SHARE_B", 2, 111, 12},
    {"PRIMITIVE", 1, 124, 9},
    {"PRIMITIVES", 1, 270, 10},
    {"PRIMITIVE_BLOCK_P", 3, 393, 15},
    {"PRIMITIVE_CUSTOM_P", 3, 206, 16},
    {"PRIMITIVE_FILTER_P", 3, 207, 16},
    {"PRIMITIVE_LIBRARY", 1, 52, 17},
    {"PRIMITIVE_LIBRARY_O", 15, 88, 17},
    {"PRIMITIVE_LIBRARY_OL", 33, 431, 17},
    {"PRIMITIVE_LIBRARY_P", 3, 115, 17},
    {"PRIMITIVE_STATE", 1, 53, 15},
    {"PRIVATE", 1, 349, 7},
    {"PRODUCT_CSTR", 32, 57, 7},
    {"PRODUCT_VERSION_CSTR", 32, 58, 15},
    {"QUAD", 1, 268, 4},
    {"QUAD_STRIP", 1, 467, 10},
    {"RED", 1, 81, 3},
    {"REGISTRY_STR", 31, 417, 8},
    {"REJECT", 1, 277, 6},
    {"RENDERER", 1, 43, 8},
    {"RENDERER_FACILITY", 1, 42, 17},
    {"RENDERER_FACILITY_O", 15, 108, 17},
    {"RENDERER_FACILITY_OL", 33, 432, 17},
    {"RENDERER_MAX_I32", 9, 106, 12},
    {"RENDERER_O", 15, 103, 8},
    {"RENDERER_STATE_STORED", 1, 44, 21},
    {"RENDER_B", 2, 256, 6},
    {"RGB", 1, 137, 3},
    {"RGBA_4_4_4_4", 1, 337, 12},
    {"RGBA_8_8_8_8", 1, 333, 12},
    {"RGBX_8_8_8_8", 1, 329, 12},
    {"RGB_2_3_2", 1, 322, 9},
    {"RGB_5_6_5", 1, 320, 9},
    {"RGB_8_8_8", 1, 324, 9},
    {"RIGHT_LEFT", 1, 65, 10},
    {"SCREEN_DOOR_O", 15, 168, 11},
    {"SCREEN_DOOR_TVL", 355, 399, 11},
    {"SHARED_B", 2, 109, 6},
    {"SMOOTH_1_B", 2, 475, 8},
    {"SMOOTH_B", 2, 126, 6},
    {"SPACE_T", 4, 175, 5},
    {"SPECULAR_F", 12, 197, 8},
    {"SPECULAR_POWER_F", 12, 199, 14},
    {"SPECULAR_POWER_X", 11, 198, 14},
    {"SPECULAR_X", 11, 196, 8},
    {"SPOT", 1, 210, 4},
    {"SPOT_INNER_F", 12, 218, 10},
    {"SPOT_INNER_X", 11, 217, 10},
    {"SPOT_OUTER_F", 12, 216, 10},
    {"SPOT_OUTER_X", 11, 215, 10},
    {"SPRITE", 1, 265, 6},
    {"SQUARE", 1, 350, 6},
    {"STANDARD_BLEND", 1, 491, 14},
    {"STATE_RESTORE", 1, 269, 13},
    {"STEREO_B", 2, 59, 6},
    {"STEREO_T", 4, 60, 6},
    {"STEREO_TL", 34, 61, 6},
    {"STORED_STATE_O", 15, 264, 12},
    {"STRETCHDIBITS", 1, 409, 13},
    {"STRETCH_COPY_DESTINATION_TVL", 355, 365, 24},
    {"STRETCH_COPY_F", 12, 369, 12},
    {"STRETCH_COPY_SOURCE_TVL", 355, 364, 19},
    {"STRETCH_COPY_T", 4, 366, 12},
    {"STRETCH_COPY_TL", 34, 367, 12},
    {"STRETCH_COPY_X", 11, 368, 12},
    {"STRING", 1, 31, 6},
    {"SUBDIVIDE", 1, 381, 9},
    {"SUBDIVIDE_TOLERANCE_I32", 9, 382, 19},
    {"SURFACE", 1, 117, 7},
    {"SURFACE_B", 2, 253, 7},
    {"SURFACE_C_CUSTOM_P", 3, 202, 16},
    {"SURFACE_C_FILTER_P", 3, 203, 16},
    {"SURFACE_V_CUSTOM_P", 3, 204, 16},
    {"SURFACE_V_FILTER_P", 3, 205, 16},
    {"SYCHRONISE_I32", 9, 372, 10},
    {"TEXTURE_1_O", 15, 479, 9},
    {"TEXTURE_MEMORY_U32", 10, 92, 14},
    {"TEXTURE_O", 15, 164, 7},
    {"TEXTURE_TVL", 355, 395, 7},
    {"TITLE_CSTR", 32, 358, 5},
    {"TOKEN", 1, 4, 5},
    {"TOKEN_LIST", 1, 34, 10},
    {"TOKEN_VALUE_LIST", 1, 355, 16},
    {"TOP_BOTTOM", 1, 66, 10},
    {"TRANSFORM_B", 2, 252, 9},
    {"TRIANGLE", 1, 267, 8},
    {"TRI_FAN", 1, 466, 7},
    {"TRI_STRIP", 1, 465, 9},
    {"TWO_SIDED", 1, 174, 9},
    {"TYPE_T", 4, 172, 4},
    {"UINT_16", 1, 8, 7},
    {"UINT_32", 1, 10, 7},
    {"UINT_8", 1, 6, 6},
    {"UNKNOWN", 1, 171, 7},
    {"USES_PRIMITIVE_LIBRARY_B", 2, 435, 22},
    {"USE_BACKGROUND_ALPHA_B", 2, 484, 20},
    {"USE_CONSTANT_ALPHA_B", 2, 482, 18},
    {"USE_CONSTANT_FOG_B", 2, 483, 16},
    {"USE_NO_3D_B", 2, 279, 9},
    {"USE_NO_DEPTH_B", 2, 280, 12},
    {"USE_T", 4, 99, 3},
    {"V1BUCKETS", 1, 272, 9},
    {"V1INSERT_ARG1_P", 3, 261, 13},
    {"V1INSERT_ARG2_P", 3, 262, 13},
    {"V1INSERT_ARG3_P", 3, 263, 13},
    {"V1INSERT_FUNCTION_P", 3, 260, 17},
    {"V1MODEL", 1, 271, 7},
    {"V1ORDER_TABLE_P", 3, 258, 13},
    {"V1PRIMITIVE_HEAP_P", 3, 259, 16},
    {"VECTOR2_FIXED", 1, 19, 13},
    {"VECTOR2_FLOAT", 1, 22, 13},
    {"VECTOR2_INTEGER", 1, 16, 15},
    {"VECTOR3_FIXED", 1, 20, 13},
    {"VECTOR3_FLOAT", 1, 23, 13},
    {"VECTOR3_INTEGER", 1, 17, 15},
    {"VECTOR4_FIXED", 1, 21, 13},
    {"VECTOR4_FLOAT", 1, 24, 13},
    {"VECTOR4_INTEGER", 1, 18, 15},
    {"VERSION_U32", 10, 55, 7},
    {"VERTEX_DBL", 1, 464, 10},
    {"VERTEX_SGL", 1, 463, 10},
    {"VERTICAL_BLANK", 1, 274, 14},
    {"VIDEO_MEMORY_U32", 10, 91, 12},
    {"VIEW", 1, 176, 4},
    {"VIEW_TO_ENVIRONMENT_HINT_T", 4, 245, 24},
    {"VIEW_TO_ENVIRONMENT_M34_F", 29, 243, 19},
    {"VIEW_TO_ENVIRONMENT_M34_X", 26, 244, 19},
    {"VIEW_TO_SCREEN_HINT_T", 4, 240, 19},
    {"VIEW_TO_SCREEN_M4_F", 30, 238, 14},
    {"VIEW_TO_SCREEN_M4_X", 27, 239, 14},
    {"VXENGINE_DEVELOPER_B", 2, 442, 18},
    {"VXENGINE_DEVICES_STR", 31, 422, 16},
    {"VXENGINE_DRIVERS_STR", 31, 420, 16},
    {"VXENGINE_PATH_STR", 31, 419, 13},
    {"VXENGINE_USE_CMOV_B", 2, 444, 17},
    {"VXENGINE_USE_MMX_B", 2, 443, 16},
    {"VXENGINE_VERSION_U32", 10, 356, 16},
    {"WIDTH_I32", 9, 69, 5},
    {"WIDTH_MAX_I32", 9, 71, 9},
    {"WIDTH_MIN_I32", 9, 70, 9},
    {"WIDTH_OPTIMUM_I32", 9, 391, 13},
    {"WIDTH_T", 4, 387, 5},
    {"WIDTH_TL", 34, 388, 5},
    {"WINDOW_BUFFER_METHOD_T", 4, 407, 20},
    {"WINDOW_FULLSCREEN_B", 2, 406, 17},
    {"WINDOW_HANDLE_H", 354, 405, 13},
    {"WINDOW_NAME_CSTR", 32, 403, 11},
    {"WINDOW_PROCEDURE_P", 3, 404, 16},
    {"WING", 1, 408, 4},
    {"WORD_BYTES_I32", 9, 77, 10},
    {"WRAP", 1, 307, 4},
    {"WRITABLE_BASE_I32", 9, 284, 13},
    {"WRITABLE_RANGE_I32", 9, 285, 14},
    {"XBGR_1_5_5_5", 1, 317, 12},
    {"XBGR_8_8_8_8", 1, 327, 12},
    {"XRGB_1_5_5_5", 1, 316, 12},
    {"XRGB_8_8_8_8", 1, 326, 12},
    {"XYZ_16_16_16", 1, 347, 12},
    {"XYZ_8_8_8", 1, 346, 9},
    {"YON_Z_F", 12, 439, 5},
    {"YON_Z_X", 11, 440, 5},
    {"YUV_16", 1, 348, 6},
    {"ZERO_IS_TRANSPARENT", 1, 352, 19},
    {"ZTRANSPARENCY_B", 2, 451, 13},
    {"Z_WRITE_ALWAYS", 1, 448, 14},
    {"Z_WRITE_CONDITIONAL", 1, 450, 19},
    {"Z_WRITE_CONDITIONAL_NO_Z", 1, 449, 24},
    {"Z_WRITE_NEVER", 1, 447, 13},
    {"Z_WRITE_T", 4, 445, 7},
    {"Z_WRITE_TL", 34, 446, 7},
};

// clang-format off
constexpr vx_token_suffix kTypeSuffixes[] = {
    {"_M34_X", 26},
    {"_M23_F", 28},
    {"_M23_X", 25},
    {"_M34_F", 29},
    {"_V3_X", 20},
    {"_V4_X", 21},
    {"_M4_F", 30},
    {"_M4_X", 27},
    {"_V3_I", 17},
    {"_V4_F", 24},
    {"_V2_X", 19},
    {"_V2_I", 16},
    {"_CSTR", 32},
    {"_V4_I", 18},
    {"_V2_F", 22},
    {"_V3_F", 23},
    {"_STR", 31},
    {"_U32", 10},
    {"_RGB", 14},
    {"_I16", 7},
    {"_U16", 8},
    {"_TVL", 355},
    {"_I32", 9},
    {"_OL", 33},
    {"_I8", 5},
    {"_PL", 35},
    {"_TL", 34},
    {"_U8", 6},
    {"_H", 354},
    {"_P", 3},
    {"_X", 11},
    {"_T", 4},
    {"_A", 13},
    {"_O", 15},
    {"_F", 12},
    {"_B", 2},
    {"", 1},
};
// clang-format on

constexpr int kBuiltinTokenCount = 497;
constexpr int kTypeSuffixCount = 37;

static_assert(std::size(kBuiltinTokens) == kBuiltinTokenCount);
static_assert(std::size(kTypeSuffixes) == kTypeSuffixCount);

namespace {

// Byte-order comparison of two texts.
constexpr int Compare(const char* a, const char* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

constexpr bool Sorted()
{
    for (int i = 1; i < kBuiltinTokenCount; ++i)
        if (Compare(kBuiltinTokens[i - 1].identifier, kBuiltinTokens[i].identifier) >= 0) return false;
    return true;
}
static_assert(Sorted(), "the built-in tokens must stay sorted by identifier");

// The number of the row with this identifier; 0 when there is none.
constexpr vx_token Numbered(const char* identifier)
{
    for (const vx_token_row& row : kBuiltinTokens)
        if (Compare(row.identifier, identifier) == 0) return row.token;
    return 0;
}

#define VX_TOKEN_AGREES(constant, identifier) \
    static_assert(Numbered(identifier) == (constant), #constant " differs from the row of " identifier)

VX_TOKEN_AGREES(VX_TOKEN_NONE, "NONE");
VX_TOKEN_AGREES(VX_TOKEN_BOOLEAN, "BOOLEAN");
VX_TOKEN_AGREES(VX_TOKEN_POINTER, "POINTER");
VX_TOKEN_AGREES(VX_TOKEN_TOKEN, "TOKEN");
VX_TOKEN_AGREES(VX_TOKEN_INT_8, "INT_8");
VX_TOKEN_AGREES(VX_TOKEN_UINT_8, "UINT_8");
VX_TOKEN_AGREES(VX_TOKEN_INT_16, "INT_16");
VX_TOKEN_AGREES(VX_TOKEN_UINT_16, "UINT_16");
VX_TOKEN_AGREES(VX_TOKEN_INT_32, "INT_32");
VX_TOKEN_AGREES(VX_TOKEN_UINT_32, "UINT_32");
VX_TOKEN_AGREES(VX_TOKEN_FIXED, "FIXED");
VX_TOKEN_AGREES(VX_TOKEN_FLOAT, "FLOAT");
VX_TOKEN_AGREES(VX_TOKEN_ANGLE, "ANGLE");
VX_TOKEN_AGREES(VX_TOKEN_COLOUR_RGB, "COLOUR_RGB");
VX_TOKEN_AGREES(VX_TOKEN_OBJECT, "OBJECT");
VX_TOKEN_AGREES(VX_TOKEN_VECTOR2_INTEGER, "VECTOR2_INTEGER");
VX_TOKEN_AGREES(VX_TOKEN_VECTOR3_INTEGER, "VECTOR3_INTEGER");
VX_TOKEN_AGREES(VX_TOKEN_VECTOR4_INTEGER, "VECTOR4_INTEGER");
VX_TOKEN_AGREES(VX_TOKEN_VECTOR2_FIXED, "VECTOR2_FIXED");
VX_TOKEN_AGREES(VX_TOKEN_VECTOR3_FIXED, "VECTOR3_FIXED");
VX_TOKEN_AGREES(VX_TOKEN_VECTOR4_FIXED, "VECTOR4_FIXED");
VX_TOKEN_AGREES(VX_TOKEN_VECTOR2_FLOAT, "VECTOR2_FLOAT");
VX_TOKEN_AGREES(VX_TOKEN_VECTOR3_FLOAT, "VECTOR3_FLOAT");
VX_TOKEN_AGREES(VX_TOKEN_VECTOR4_FLOAT, "VECTOR4_FLOAT");
VX_TOKEN_AGREES(VX_TOKEN_MATRIX23_FIXED, "MATRIX23_FIXED");
VX_TOKEN_AGREES(VX_TOKEN_MATRIX34_FIXED, "MATRIX34_FIXED");
VX_TOKEN_AGREES(VX_TOKEN_MATRIX4_FIXED, "MATRIX4_FIXED");
VX_TOKEN_AGREES(VX_TOKEN_MATRIX23_FLOAT, "MATRIX23_FLOAT");
VX_TOKEN_AGREES(VX_TOKEN_MATRIX34_FLOAT, "MATRIX34_FLOAT");
VX_TOKEN_AGREES(VX_TOKEN_MATRIX4_FLOAT, "MATRIX4_FLOAT");
VX_TOKEN_AGREES(VX_TOKEN_STRING, "STRING");
VX_TOKEN_AGREES(VX_TOKEN_CONSTANT_STRING, "CONSTANT_STRING");
VX_TOKEN_AGREES(VX_TOKEN_OBJECT_LIST, "OBJECT_LIST");
VX_TOKEN_AGREES(VX_TOKEN_TOKEN_LIST, "TOKEN_LIST");
VX_TOKEN_AGREES(VX_TOKEN_POINTER_LIST, "POINTER_LIST");
VX_TOKEN_AGREES(VX_TOKEN_OBJECT_CONTAINER, "OBJECT_CONTAINER");
VX_TOKEN_AGREES(VX_TOKEN_WIDTH_I32, "WIDTH_I32");
VX_TOKEN_AGREES(VX_TOKEN_HEIGHT_I32, "HEIGHT_I32");
VX_TOKEN_AGREES(VX_TOKEN_PIXEL_BITS_I32, "PIXEL_BITS_I32");
VX_TOKEN_AGREES(VX_TOKEN_MODE_U32, "MODE_U32");
VX_TOKEN_AGREES(VX_TOKEN_HANDLE, "HANDLE");
VX_TOKEN_AGREES(VX_TOKEN_TOKEN_VALUE_LIST, "TOKEN_VALUE_LIST");
VX_TOKEN_AGREES(VX_TOKEN_REGISTRY_STR, "REGISTRY_STR");
VX_TOKEN_AGREES(VX_TOKEN_INI_STR, "INI_STR");
VX_TOKEN_AGREES(VX_TOKEN_VXENGINE_PATH_STR, "VXENGINE_PATH_STR");
VX_TOKEN_AGREES(VX_TOKEN_VXENGINE_DRIVERS_STR, "VXENGINE_DRIVERS_STR");
VX_TOKEN_AGREES(VX_TOKEN_DEFAULT_DEVICE_STR, "DEFAULT_DEVICE_STR");
VX_TOKEN_AGREES(VX_TOKEN_VXENGINE_DEVICES_STR, "VXENGINE_DEVICES_STR");
VX_TOKEN_AGREES(VX_TOKEN_VXENGINE_DEVELOPER_B, "VXENGINE_DEVELOPER_B");
VX_TOKEN_AGREES(VX_TOKEN_VXENGINE_USE_MMX_B, "VXENGINE_USE_MMX_B");
VX_TOKEN_AGREES(VX_TOKEN_VXENGINE_USE_CMOV_B, "VXENGINE_USE_CMOV_B");
VX_TOKEN_AGREES(VX_TOKEN_DEVICE, "DEVICE");
VX_TOKEN_AGREES(VX_TOKEN_FACILITY, "FACILITY");
VX_TOKEN_AGREES(VX_TOKEN_OUTPUT_FACILITY, "OUTPUT_FACILITY");
VX_TOKEN_AGREES(VX_TOKEN_RENDERER_FACILITY, "RENDERER_FACILITY");
VX_TOKEN_AGREES(VX_TOKEN_RENDERER, "RENDERER");
VX_TOKEN_AGREES(VX_TOKEN_PRIMITIVE_LIBRARY, "PRIMITIVE_LIBRARY");
VX_TOKEN_AGREES(VX_TOKEN_IDENTIFIER_CSTR, "IDENTIFIER_CSTR");
VX_TOKEN_AGREES(VX_TOKEN_VERSION_U32, "VERSION_U32");
VX_TOKEN_AGREES(VX_TOKEN_CREATOR_CSTR, "CREATOR_CSTR");
VX_TOKEN_AGREES(VX_TOKEN_PRODUCT_CSTR, "PRODUCT_CSTR");
VX_TOKEN_AGREES(VX_TOKEN_PRODUCT_VERSION_CSTR, "PRODUCT_VERSION_CSTR");
VX_TOKEN_AGREES(VX_TOKEN_WIDTH_MIN_I32, "WIDTH_MIN_I32");
VX_TOKEN_AGREES(VX_TOKEN_WIDTH_MAX_I32, "WIDTH_MAX_I32");
VX_TOKEN_AGREES(VX_TOKEN_HEIGHT_MIN_I32, "HEIGHT_MIN_I32");
VX_TOKEN_AGREES(VX_TOKEN_HEIGHT_MAX_I32, "HEIGHT_MAX_I32");
VX_TOKEN_AGREES(VX_TOKEN_PIXEL_TYPE_U8, "PIXEL_TYPE_U8");
VX_TOKEN_AGREES(VX_TOKEN_INDEXED_B, "INDEXED_B");
VX_TOKEN_AGREES(VX_TOKEN_PRIMITIVE_LIBRARY_O, "PRIMITIVE_LIBRARY_O");
VX_TOKEN_AGREES(VX_TOKEN_OUTPUT_FACILITY_O, "OUTPUT_FACILITY_O");
VX_TOKEN_AGREES(VX_TOKEN_RENDERER_FACILITY_O, "RENDERER_FACILITY_O");
VX_TOKEN_AGREES(VX_TOKEN_TITLE_CSTR, "TITLE_CSTR");
VX_TOKEN_AGREES(VX_TOKEN_WINDOW_HANDLE_H, "WINDOW_HANDLE_H");
VX_TOKEN_AGREES(VX_TOKEN_WINDOW_FULLSCREEN_B, "WINDOW_FULLSCREEN_B");
VX_TOKEN_AGREES(VX_TOKEN_ALTERNATIVE_TO_DEFAULT_B, "ALTERNATIVE_TO_DEFAULT_B");
VX_TOKEN_AGREES(VX_TOKEN_DEVICE_PIXELMAP, "DEVICE_PIXELMAP");
VX_TOKEN_AGREES(VX_TOKEN_CLUT_O, "CLUT_O");
VX_TOKEN_AGREES(VX_TOKEN_DEPTH, "DEPTH");
VX_TOKEN_AGREES(VX_TOKEN_USE_T, "USE_T");
VX_TOKEN_AGREES(VX_TOKEN_HIDDEN, "HIDDEN");
VX_TOKEN_AGREES(VX_TOKEN_OFFSCREEN, "OFFSCREEN");
VX_TOKEN_AGREES(VX_TOKEN_CLONE, "CLONE");
VX_TOKEN_AGREES(VX_TOKEN_HIDDEN_BUFFER, "HIDDEN_BUFFER");
VX_TOKEN_AGREES(VX_TOKEN_NO_RENDER, "NO_RENDER");
VX_TOKEN_AGREES(VX_TOKEN_DEPTH_15, "DEPTH_15");
VX_TOKEN_AGREES(VX_TOKEN_DEPTH_31, "DEPTH_31");
VX_TOKEN_AGREES(VX_TOKEN_DEPTH_FP15, "DEPTH_FP15");
VX_TOKEN_AGREES(VX_TOKEN_DEPTH_FP16, "DEPTH_FP16");
VX_TOKEN_AGREES(VX_TOKEN_TRIANGLE, "TRIANGLE");
VX_TOKEN_AGREES(VX_TOKEN_CAN_SHARE_B, "CAN_SHARE_B");
VX_TOKEN_AGREES(VX_TOKEN_SHARED_B, "SHARED_B");
VX_TOKEN_AGREES(VX_HOST_PROCESSOR_INTEL, "INTEL");
VX_TOKEN_AGREES(VX_HOST_PROCESSOR_INTEL_386, "INTEL_386");
VX_TOKEN_AGREES(VX_HOST_PROCESSOR_INTEL_486, "INTEL_486");
VX_TOKEN_AGREES(VX_HOST_PROCESSOR_INTEL_PENTIUM, "INTEL_PENTIUM");
VX_TOKEN_AGREES(VX_HOST_PROCESSOR_INTEL_PENTIUM_PRO, "INTEL_PENTIUM_PRO");
VX_TOKEN_AGREES(VX_CAMERA_TOKEN_PERSPECTIVE, "PERSPECTIVE");
VX_TOKEN_AGREES(VX_CAMERA_TOKEN_PARALLEL, "PARALLEL");
#undef VX_TOKEN_AGREES

}  // namespace

}  // namespace vx_token_table
