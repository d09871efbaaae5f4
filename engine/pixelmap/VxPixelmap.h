// Driver-visible, except VxPixelmapBegin and VxPixelmapEnd, which are the engine's own.
//
// Pixelmaps: images and drawing surfaces (textures, tables, back and
// depth buffers, display surfaces). Every pixelmap carries a pointer to
// its device's method table, so the same front-end calls work on memory
// pixelmaps and on surfaces that a display driver hands out. The front end
// checks its arguments and dispatches through that table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VxTypes.h"
#include "engine/token/VxToken.h"
#include "engine/token/VxTokenValue.h"

// The tokens the pixelmap layer and its devices speak, numbered as in the
// engine's token table.
constexpr vx_token VX_TOKEN_DEVICE_PIXELMAP = 40;
constexpr vx_token VX_TOKEN_CLUT_O = 68;
constexpr vx_token VX_TOKEN_DEPTH = 84;
constexpr vx_token VX_TOKEN_USE_T = 99;
constexpr vx_token VX_TOKEN_HIDDEN = 100;
constexpr vx_token VX_TOKEN_OFFSCREEN = 101;
constexpr vx_token VX_TOKEN_CLONE = 102;
constexpr vx_token VX_TOKEN_HIDDEN_BUFFER = 278;
constexpr vx_token VX_TOKEN_NO_RENDER = 379;
constexpr vx_token VX_TOKEN_DEPTH_15 = 471;
constexpr vx_token VX_TOKEN_DEPTH_31 = 472;
constexpr vx_token VX_TOKEN_DEPTH_FP15 = 473;
constexpr vx_token VX_TOKEN_DEPTH_FP16 = 474;

// Resource classes of memory pixelmaps and their pixel blocks.
constexpr vx_uint8 VX_RES_CLASS_PIXELMAP = 2;
constexpr vx_uint8 VX_RES_CLASS_PIXELS = 3;
constexpr vx_int32 VX_PIXELS_ALIGN = 32;

// Pixel types.
enum : vx_uint8 {
    VX_PMT_INDEX_1 = 0,
    VX_PMT_INDEX_2 = 1,
    VX_PMT_INDEX_4 = 2,
    VX_PMT_INDEX_8 = 3,
    VX_PMT_RGB_555 = 4,
    VX_PMT_RGB_565 = 5,
    VX_PMT_RGB_888 = 6,
    VX_PMT_RGBX_888 = 7,
    VX_PMT_RGBA_8888 = 8,
    VX_PMT_YUYV_8888 = 9,
    VX_PMT_YUV_888 = 10,
    VX_PMT_DEPTH_16 = 11,
    VX_PMT_DEPTH_32 = 12,
    VX_PMT_ALPHA_8 = 13,
    VX_PMT_INDEXA_88 = 14,
    // 15 to 20: further index-with-alpha types.
    VX_PMT_RGB_332 = 21,
    VX_PMT_DEPTH_8 = 22,
    VX_PMT_ARGB_8888 = 23,
    VX_PMT_ALPHA_4 = 24,
    VX_PMT_INDEXA_44 = 25,
    VX_PMT_DEPTH_15 = 26,
    VX_PMT_DEPTH_31 = 27,
    VX_PMT_DEPTH_FP15 = 28,
    VX_PMT_DEPTH_FP16 = 29,
};
constexpr vx_uint8 VX_PMT_COUNT = 30;

// Channel mask bits of the type table.
constexpr vx_uint8 VX_PMCH_INDEX = 1;
constexpr vx_uint8 VX_PMCH_COLOUR = 2;
constexpr vx_uint8 VX_PMCH_DEPTH = 4;
constexpr vx_uint8 VX_PMCH_ALPHA = 8;
constexpr vx_uint8 VX_PMCH_YUV = 16;

struct vx_pixelmap_type_info {
    vx_uint8 bits;
    vx_uint8 bytes;
    vx_uint8 align;  // rows are a multiple of this many pixels
    vx_uint8 channels;
};
static_assert(sizeof(vx_pixelmap_type_info) == 4);
// The fixed per-type table, or null for a type outside it.
const vx_pixelmap_type_info* VxPixelmapTypeInfo(vx_uint8 type);

// Pixelmap flags.
constexpr vx_uint8 VX_PMF_NO_ACCESS = 0x1;  // a device surface: pixels not directly reachable
constexpr vx_uint8 VX_PMF_LINEAR = 0x2;     // rows follow each other without gaps
constexpr vx_uint8 VX_PMF_ROW_WHOLE_PIXELS = 0x4;

// Copy function bits.
constexpr vx_uint8 VX_PMCF_SOURCE_KEYED = 0x1;  // source pixels of value 0 are transparent
constexpr vx_uint8 VX_PMCF_DEST_KEYED = 0x2;

// Allocation flags.
constexpr vx_uint32 VX_PMAF_BOTTOM_UP = 0x1;
constexpr vx_uint32 VX_PMAF_NO_PIXELS = 0x2;

// Rectangles and points are relative to the pixelmap's origin.
struct vx_rectangle {
    vx_int32 x, y, w, h;
};
struct vx_point {
    vx_int32 x, y;
};
static_assert(sizeof(vx_rectangle) == 16 && offsetof(vx_rectangle, w) == 8);
static_assert(sizeof(vx_point) == 8 && offsetof(vx_point, y) == 4);

struct vx_device_pixelmap;
struct vx_font;

struct vx_pixelmap {
    const vx_device_pixelmap* dispatch;  // null means the memory device
    const char* identifier;
    void* pixels;                // row 0 (the last row in memory when bottom-up)
    vx_uint32 pixels_qualifier;  // the host's data selector; no effect in a flat space
    vx_pixelmap* map;            // palette, or null
    vx_uint32 src_key_low, src_key_high;
    vx_uint32 dst_key_low, dst_key_high;
    vx_uint32 key;
    vx_int16 row_bytes;  // negative for a bottom-up pixelmap
    vx_int16 mip_offset;
    vx_uint8 type;
    vx_uint8 flags;
    vx_uint8 copy_function;
    vx_uint16 base_x, base_y;  // of pixel (0, 0) inside the pixel memory
    vx_uint16 width, height;
    vx_int16 origin_x, origin_y;
    void* user;
    void* stored_buffer;  // the renderer's buffer for this pixelmap
};

// The record as drivers read and fill it.
static_assert(offsetof(vx_pixelmap, dispatch) == 0);
static_assert(offsetof(vx_pixelmap, identifier) == 8);
static_assert(offsetof(vx_pixelmap, pixels) == 16);
static_assert(offsetof(vx_pixelmap, pixels_qualifier) == 24);
static_assert(offsetof(vx_pixelmap, map) == 32);
static_assert(offsetof(vx_pixelmap, src_key_low) == 40);
static_assert(offsetof(vx_pixelmap, src_key_high) == 44);
static_assert(offsetof(vx_pixelmap, dst_key_low) == 48);
static_assert(offsetof(vx_pixelmap, dst_key_high) == 52);
static_assert(offsetof(vx_pixelmap, key) == 56);
static_assert(offsetof(vx_pixelmap, row_bytes) == 60);
static_assert(offsetof(vx_pixelmap, mip_offset) == 62);
static_assert(offsetof(vx_pixelmap, type) == 64);
static_assert(offsetof(vx_pixelmap, flags) == 65);
static_assert(offsetof(vx_pixelmap, copy_function) == 66);
static_assert(offsetof(vx_pixelmap, base_x) == 68);
static_assert(offsetof(vx_pixelmap, base_y) == 70);
static_assert(offsetof(vx_pixelmap, width) == 72);
static_assert(offsetof(vx_pixelmap, height) == 74);
static_assert(offsetof(vx_pixelmap, origin_x) == 76);
static_assert(offsetof(vx_pixelmap, origin_y) == 78);
static_assert(offsetof(vx_pixelmap, user) == 80);
static_assert(offsetof(vx_pixelmap, stored_buffer) == 88);
static_assert(sizeof(vx_pixelmap) == 96);

// The slots of a device pixelmap table: the object slots 0 to 16 (the
// reserved words, then free to queryAllSize, in the order of
// vx_object_slot), then the pixelmap methods.
enum vx_pixelmap_slot : int {
    VX_PIXELMAP_SLOT_FREE = 4,
    VX_PIXELMAP_SLOT_IDENTIFIER = 5,
    VX_PIXELMAP_SLOT_TYPE = 6,
    VX_PIXELMAP_SLOT_IS_TYPE = 7,
    VX_PIXELMAP_SLOT_DEVICE = 8,
    VX_PIXELMAP_SLOT_SPACE = 9,
    VX_PIXELMAP_SLOT_TEMPLATE_QUERY = 10,
    VX_PIXELMAP_SLOT_QUERY = 11,
    VX_PIXELMAP_SLOT_QUERY_BUFFER = 12,
    VX_PIXELMAP_SLOT_QUERY_MANY = 13,
    VX_PIXELMAP_SLOT_QUERY_MANY_SIZE = 14,
    VX_PIXELMAP_SLOT_QUERY_ALL = 15,
    VX_PIXELMAP_SLOT_QUERY_ALL_SIZE = 16,
    VX_PIXELMAP_SLOT_VALID_SOURCE = 17,
    VX_PIXELMAP_SLOT_RESIZE = 18,
    VX_PIXELMAP_SLOT_MATCH = 19,
    VX_PIXELMAP_SLOT_ALLOCATE_SUB = 20,
    VX_PIXELMAP_SLOT_COPY = 21,
    VX_PIXELMAP_SLOT_COPY_TO = 22,
    VX_PIXELMAP_SLOT_COPY_FROM = 23,
    VX_PIXELMAP_SLOT_FILL = 24,
    VX_PIXELMAP_SLOT_DOUBLE_BUFFER = 25,
    VX_PIXELMAP_SLOT_COPY_DIRTY = 26,
    VX_PIXELMAP_SLOT_COPY_TO_DIRTY = 27,
    VX_PIXELMAP_SLOT_COPY_FROM_DIRTY = 28,
    VX_PIXELMAP_SLOT_FILL_DIRTY = 29,
    VX_PIXELMAP_SLOT_DOUBLE_BUFFER_DIRTY = 30,
    VX_PIXELMAP_SLOT_RECTANGLE = 31,
    VX_PIXELMAP_SLOT_RECTANGLE2 = 32,
    VX_PIXELMAP_SLOT_RECTANGLE_COPY = 33,
    VX_PIXELMAP_SLOT_RECTANGLE_COPY_TO = 34,
    VX_PIXELMAP_SLOT_RECTANGLE_COPY_FROM = 35,
    VX_PIXELMAP_SLOT_RECTANGLE_STRETCH_COPY = 36,
    VX_PIXELMAP_SLOT_RECTANGLE_STRETCH_COPY_TO = 37,
    VX_PIXELMAP_SLOT_RECTANGLE_STRETCH_COPY_FROM = 38,
    VX_PIXELMAP_SLOT_RECTANGLE_FILL = 39,
    VX_PIXELMAP_SLOT_PIXEL_SET = 40,
    VX_PIXELMAP_SLOT_LINE = 41,
    VX_PIXELMAP_SLOT_COPY_BITS = 42,
    VX_PIXELMAP_SLOT_TEXT = 43,
    VX_PIXELMAP_SLOT_TEXT_BOUNDS = 44,
    VX_PIXELMAP_SLOT_ROW_SIZE = 45,
    VX_PIXELMAP_SLOT_ROW_QUERY = 46,
    VX_PIXELMAP_SLOT_ROW_SET = 47,
    VX_PIXELMAP_SLOT_PIXEL_QUERY = 48,
    VX_PIXELMAP_SLOT_PIXEL_ADDRESS_QUERY = 49,
    VX_PIXELMAP_SLOT_PIXEL_ADDRESS_SET = 50,
    VX_PIXELMAP_SLOT_ORIGIN_SET = 51,
    VX_PIXELMAP_SLOT_FLUSH = 52,
    VX_PIXELMAP_SLOT_SYNCHRONISE = 53,
    VX_PIXELMAP_SLOT_DIRECT_LOCK = 54,
    VX_PIXELMAP_SLOT_DIRECT_UNLOCK = 55,
    VX_PIXELMAP_SLOTS = 56,  // the number of slots
};

// The device pixelmap method table. Display drivers fill the same slots
// in the same order.
struct vx_device_pixelmap {
    void* reserved[4];
    vx_error (*free)(vx_pixelmap* self);
    const char* (*identifier)(vx_pixelmap* self);
    vx_token (*type)(vx_pixelmap* self);
    vx_boolean (*isType)(vx_pixelmap* self, vx_token type);
    void* (*device)(vx_pixelmap* self);
    vx_uint32 (*space)(vx_pixelmap* self);
    vx_tv_template* (*templateQuery)(vx_pixelmap* self);
    vx_error (*query)(vx_pixelmap* self, vx_value* pvalue, vx_token token);
    vx_error (*queryBuffer)(vx_pixelmap* self, vx_value* pvalue, void* buffer, std::size_t size, vx_token token);
    vx_error (*queryMany)(vx_pixelmap* self, vx_token_value* list, void* buffer, std::size_t size, vx_int32* pcount);
    vx_error (*queryManySize)(vx_pixelmap* self, std::size_t* psize, vx_token_value* list);
    vx_error (*queryAll)(vx_pixelmap* self, vx_token_value* buffer, std::size_t size);
    vx_error (*queryAllSize)(vx_pixelmap* self, std::size_t* psize);
    vx_error (*validSource)(vx_pixelmap* self, void* source);
    vx_error (*resize)(vx_pixelmap* self, vx_int32 width, vx_int32 height);
    vx_error (*match)(vx_pixelmap* self, vx_pixelmap** out, const vx_token_value* list);
    vx_error (*allocateSub)(vx_pixelmap* self, vx_pixelmap** out, const vx_rectangle* rect);
    vx_error (*copy)(vx_pixelmap* dst, vx_pixelmap* src);
    vx_error (*copyTo)(vx_pixelmap* dst, vx_pixelmap* src);
    vx_error (*copyFrom)(vx_pixelmap* src, vx_pixelmap* dst);
    vx_error (*fill)(vx_pixelmap* self, vx_uint32 colour);
    vx_error (*doubleBuffer)(vx_pixelmap* dst, vx_pixelmap* src);
    vx_error (*copyDirty)(vx_pixelmap* dst, vx_pixelmap* src, const vx_rectangle* rects, vx_int32 n);
    vx_error (*copyToDirty)(vx_pixelmap* dst, vx_pixelmap* src, const vx_rectangle* rects, vx_int32 n);
    vx_error (*copyFromDirty)(vx_pixelmap* src, vx_pixelmap* dst, const vx_rectangle* rects, vx_int32 n);
    vx_error (*fillDirty)(vx_pixelmap* self, vx_uint32 colour, const vx_rectangle* rects, vx_int32 n);
    vx_error (*doubleBufferDirty)(vx_pixelmap* dst, vx_pixelmap* src, const vx_rectangle* rects, vx_int32 n);
    vx_error (*rectangle)(vx_pixelmap* self, const vx_rectangle* rect, vx_uint32 colour);
    vx_error (*rectangle2)(vx_pixelmap* self, const vx_rectangle* rect, vx_uint32 colour_top_left,
                           vx_uint32 colour_bottom_right);
    vx_error (*rectangleCopy)(vx_pixelmap* dst, const vx_point* point, vx_pixelmap* src, const vx_rectangle* rect);
    vx_error (*rectangleCopyTo)(vx_pixelmap* dst, const vx_point* point, vx_pixelmap* src, const vx_rectangle* rect);
    vx_error (*rectangleCopyFrom)(vx_pixelmap* src, const vx_point* point, vx_pixelmap* dst, const vx_rectangle* rect);
    vx_error (*rectangleStretchCopy)(vx_pixelmap* dst, const vx_rectangle* drect, vx_pixelmap* src,
                                     const vx_rectangle* srect);
    vx_error (*rectangleStretchCopyTo)(vx_pixelmap* dst, const vx_rectangle* drect, vx_pixelmap* src,
                                       const vx_rectangle* srect);
    vx_error (*rectangleStretchCopyFrom)(vx_pixelmap* src, const vx_rectangle* drect, vx_pixelmap* dst,
                                         const vx_rectangle* srect);
    vx_error (*rectangleFill)(vx_pixelmap* self, const vx_rectangle* rect, vx_uint32 colour);
    vx_error (*pixelSet)(vx_pixelmap* self, const vx_point* point, vx_uint32 colour);
    vx_error (*line)(vx_pixelmap* self, const vx_point* start, const vx_point* end, vx_uint32 colour);
    vx_error (*copyBits)(vx_pixelmap* self, const vx_point* point, const vx_uint8* bits, vx_int32 stride,
                         const vx_rectangle* rect, vx_uint32 colour);
    vx_error (*text)(vx_pixelmap* self, const vx_point* point, const vx_font* font, const char* text, vx_uint32 colour);
    vx_error (*textBounds)(vx_pixelmap* self, vx_rectangle* out, const vx_font* font, const char* text);
    vx_error (*rowSize)(vx_pixelmap* self, vx_uint32* psize);
    vx_error (*rowQuery)(vx_pixelmap* self, void* buffer, vx_uint32 row);
    vx_error (*rowSet)(vx_pixelmap* self, const void* buffer, vx_uint32 row);
    vx_error (*pixelQuery)(vx_pixelmap* self, vx_uint32* pvalue, const vx_point* point);
    vx_error (*pixelAddressQuery)(vx_pixelmap* self, void** paddress, vx_uint32* pqualifier, const vx_point* point);
    vx_error (*pixelAddressSet)(vx_pixelmap* self, void* pixels, const vx_uint32* pqualifier);
    vx_error (*originSet)(vx_pixelmap* self, const vx_point* point);
    vx_error (*flush)(vx_pixelmap* self);
    vx_error (*synchronise)(vx_pixelmap* self);
    vx_error (*directLock)(vx_pixelmap* self, vx_boolean block);
    vx_error (*directUnlock)(vx_pixelmap* self);
};

static_assert(sizeof(vx_device_pixelmap) == VX_PIXELMAP_SLOTS * sizeof(void*));
VX_SLOT_AT(vx_device_pixelmap, free, VX_PIXELMAP_SLOT_FREE);
VX_SLOT_AT(vx_device_pixelmap, identifier, VX_PIXELMAP_SLOT_IDENTIFIER);
VX_SLOT_AT(vx_device_pixelmap, type, VX_PIXELMAP_SLOT_TYPE);
VX_SLOT_AT(vx_device_pixelmap, isType, VX_PIXELMAP_SLOT_IS_TYPE);
VX_SLOT_AT(vx_device_pixelmap, device, VX_PIXELMAP_SLOT_DEVICE);
VX_SLOT_AT(vx_device_pixelmap, space, VX_PIXELMAP_SLOT_SPACE);
VX_SLOT_AT(vx_device_pixelmap, templateQuery, VX_PIXELMAP_SLOT_TEMPLATE_QUERY);
VX_SLOT_AT(vx_device_pixelmap, query, VX_PIXELMAP_SLOT_QUERY);
VX_SLOT_AT(vx_device_pixelmap, queryBuffer, VX_PIXELMAP_SLOT_QUERY_BUFFER);
VX_SLOT_AT(vx_device_pixelmap, queryMany, VX_PIXELMAP_SLOT_QUERY_MANY);
VX_SLOT_AT(vx_device_pixelmap, queryManySize, VX_PIXELMAP_SLOT_QUERY_MANY_SIZE);
VX_SLOT_AT(vx_device_pixelmap, queryAll, VX_PIXELMAP_SLOT_QUERY_ALL);
VX_SLOT_AT(vx_device_pixelmap, queryAllSize, VX_PIXELMAP_SLOT_QUERY_ALL_SIZE);
VX_SLOT_AT(vx_device_pixelmap, validSource, VX_PIXELMAP_SLOT_VALID_SOURCE);
VX_SLOT_AT(vx_device_pixelmap, resize, VX_PIXELMAP_SLOT_RESIZE);
VX_SLOT_AT(vx_device_pixelmap, match, VX_PIXELMAP_SLOT_MATCH);
VX_SLOT_AT(vx_device_pixelmap, allocateSub, VX_PIXELMAP_SLOT_ALLOCATE_SUB);
VX_SLOT_AT(vx_device_pixelmap, copy, VX_PIXELMAP_SLOT_COPY);
VX_SLOT_AT(vx_device_pixelmap, copyTo, VX_PIXELMAP_SLOT_COPY_TO);
VX_SLOT_AT(vx_device_pixelmap, copyFrom, VX_PIXELMAP_SLOT_COPY_FROM);
VX_SLOT_AT(vx_device_pixelmap, fill, VX_PIXELMAP_SLOT_FILL);
VX_SLOT_AT(vx_device_pixelmap, doubleBuffer, VX_PIXELMAP_SLOT_DOUBLE_BUFFER);
VX_SLOT_AT(vx_device_pixelmap, copyDirty, VX_PIXELMAP_SLOT_COPY_DIRTY);
VX_SLOT_AT(vx_device_pixelmap, copyToDirty, VX_PIXELMAP_SLOT_COPY_TO_DIRTY);
VX_SLOT_AT(vx_device_pixelmap, copyFromDirty, VX_PIXELMAP_SLOT_COPY_FROM_DIRTY);
VX_SLOT_AT(vx_device_pixelmap, fillDirty, VX_PIXELMAP_SLOT_FILL_DIRTY);
VX_SLOT_AT(vx_device_pixelmap, doubleBufferDirty, VX_PIXELMAP_SLOT_DOUBLE_BUFFER_DIRTY);
VX_SLOT_AT(vx_device_pixelmap, rectangle, VX_PIXELMAP_SLOT_RECTANGLE);
VX_SLOT_AT(vx_device_pixelmap, rectangle2, VX_PIXELMAP_SLOT_RECTANGLE2);
VX_SLOT_AT(vx_device_pixelmap, rectangleCopy, VX_PIXELMAP_SLOT_RECTANGLE_COPY);
VX_SLOT_AT(vx_device_pixelmap, rectangleCopyTo, VX_PIXELMAP_SLOT_RECTANGLE_COPY_TO);
VX_SLOT_AT(vx_device_pixelmap, rectangleCopyFrom, VX_PIXELMAP_SLOT_RECTANGLE_COPY_FROM);
VX_SLOT_AT(vx_device_pixelmap, rectangleStretchCopy, VX_PIXELMAP_SLOT_RECTANGLE_STRETCH_COPY);
VX_SLOT_AT(vx_device_pixelmap, rectangleStretchCopyTo, VX_PIXELMAP_SLOT_RECTANGLE_STRETCH_COPY_TO);
VX_SLOT_AT(vx_device_pixelmap, rectangleStretchCopyFrom, VX_PIXELMAP_SLOT_RECTANGLE_STRETCH_COPY_FROM);
VX_SLOT_AT(vx_device_pixelmap, rectangleFill, VX_PIXELMAP_SLOT_RECTANGLE_FILL);
VX_SLOT_AT(vx_device_pixelmap, pixelSet, VX_PIXELMAP_SLOT_PIXEL_SET);
VX_SLOT_AT(vx_device_pixelmap, line, VX_PIXELMAP_SLOT_LINE);
VX_SLOT_AT(vx_device_pixelmap, copyBits, VX_PIXELMAP_SLOT_COPY_BITS);
VX_SLOT_AT(vx_device_pixelmap, text, VX_PIXELMAP_SLOT_TEXT);
VX_SLOT_AT(vx_device_pixelmap, textBounds, VX_PIXELMAP_SLOT_TEXT_BOUNDS);
VX_SLOT_AT(vx_device_pixelmap, rowSize, VX_PIXELMAP_SLOT_ROW_SIZE);
VX_SLOT_AT(vx_device_pixelmap, rowQuery, VX_PIXELMAP_SLOT_ROW_QUERY);
VX_SLOT_AT(vx_device_pixelmap, rowSet, VX_PIXELMAP_SLOT_ROW_SET);
VX_SLOT_AT(vx_device_pixelmap, pixelQuery, VX_PIXELMAP_SLOT_PIXEL_QUERY);
VX_SLOT_AT(vx_device_pixelmap, pixelAddressQuery, VX_PIXELMAP_SLOT_PIXEL_ADDRESS_QUERY);
VX_SLOT_AT(vx_device_pixelmap, pixelAddressSet, VX_PIXELMAP_SLOT_PIXEL_ADDRESS_SET);
VX_SLOT_AT(vx_device_pixelmap, originSet, VX_PIXELMAP_SLOT_ORIGIN_SET);
VX_SLOT_AT(vx_device_pixelmap, flush, VX_PIXELMAP_SLOT_FLUSH);
VX_SLOT_AT(vx_device_pixelmap, synchronise, VX_PIXELMAP_SLOT_SYNCHRONISE);
VX_SLOT_AT(vx_device_pixelmap, directLock, VX_PIXELMAP_SLOT_DIRECT_LOCK);
VX_SLOT_AT(vx_device_pixelmap, directUnlock, VX_PIXELMAP_SLOT_DIRECT_UNLOCK);

// Module begin and end. Begin allocates the module root, registers the
// PIXELMAP and PIXELS classes and the "VXPMAP1" export image; end removes
// the image and frees the root with every memory pixelmap under it.
vx_error VxPixelmapBegin();
vx_error VxPixelmapEnd();
// The module root (null before begin).
void* VxPixelmapRoot();

// A memory pixelmap. Null when the width, height or row does not fit the
// record's 16-bit fields, for a type outside the table, or when memory
// runs out.
vx_pixelmap* VxPixelmapAllocate(vx_uint8 type, vx_int32 width, vx_int32 height, void* pixels, vx_uint32 flags);

// The row size a memory pixelmap of this type and width gets; -1 when it
// does not fit a 16-bit row.
vx_int32 VxPixelmapRowBytes(vx_uint8 type, vx_int32 width);

vx_error VxPixelmapFree(vx_pixelmap* pm);
vx_pixelmap* VxPixelmapResize(vx_pixelmap* pm, vx_int32 width, vx_int32 height);

// Match uses.
enum : vx_int32 {
    VX_PMMATCH_OFFSCREEN = 0,
    VX_PMMATCH_DEPTH_16 = 1,
    VX_PMMATCH_DEPTH = 2,
    VX_PMMATCH_HIDDEN = 3,
    VX_PMMATCH_HIDDEN_BUFFER = 4,
    VX_PMMATCH_NO_RENDER = 5,
    VX_PMMATCH_DEPTH_8 = 6,
    VX_PMMATCH_DEPTH_32 = 7,
    VX_PMMATCH_DEPTH_15 = 8,
    VX_PMMATCH_DEPTH_31 = 9,
    VX_PMMATCH_DEPTH_FP15 = 10,
    VX_PMMATCH_DEPTH_FP16 = 11,
};
vx_pixelmap* VxPixelmapMatch(vx_pixelmap* pm, vx_int32 use);
vx_pixelmap* VxPixelmapMatchSized(vx_pixelmap* pm, vx_int32 use, vx_int32 width, vx_int32 height);

vx_error VxPixelmapFill(vx_pixelmap* pm, vx_uint32 colour);
vx_error VxPixelmapRectangle(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_int32 w, vx_int32 h, vx_uint32 colour);
vx_error VxPixelmapRectangle2(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_int32 w, vx_int32 h,
                              vx_uint32 colour_top_left, vx_uint32 colour_bottom_right);
vx_error VxPixelmapCopy(vx_pixelmap* dst, vx_pixelmap* src);
vx_error VxPixelmapRectangleCopy(vx_pixelmap* dst, vx_int32 dx, vx_int32 dy, vx_pixelmap* src, vx_int32 sx, vx_int32 sy,
                                 vx_int32 w, vx_int32 h);
vx_error VxPixelmapRectangleStretchCopy(vx_pixelmap* dst, const vx_rectangle* drect, vx_pixelmap* src,
                                        const vx_rectangle* srect);
vx_error VxPixelmapStretchCopy(vx_pixelmap* dst, vx_pixelmap* src);
vx_error VxPixelmapRectangleFill(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_int32 w, vx_int32 h, vx_uint32 colour);
vx_error VxPixelmapDirtyRectangleCopy(vx_pixelmap* dst, vx_pixelmap* src, vx_int32 x, vx_int32 y, vx_int32 w,
                                      vx_int32 h);
vx_error VxPixelmapDirtyRectangleFill(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_int32 w, vx_int32 h,
                                      vx_uint32 colour);
vx_error VxPixelmapDirtyRectangleDoubleBuffer(vx_pixelmap* dst, vx_pixelmap* src, vx_int32 x, vx_int32 y, vx_int32 w,
                                              vx_int32 h);
vx_error VxPixelmapPixelSet(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_uint32 colour);
// The pixel's value; 0 outside the pixelmap.
vx_uint32 VxPixelmapPixelQuery(vx_pixelmap* pm, vx_int32 x, vx_int32 y);
vx_error VxPixelmapLine(vx_pixelmap* pm, vx_int32 x1, vx_int32 y1, vx_int32 x2, vx_int32 y2, vx_uint32 colour);
vx_error VxPixelmapDoubleBuffer(vx_pixelmap* dst, vx_pixelmap* src);

// Text; a null font is the default font.
vx_error VxPixelmapText(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_uint32 colour, const vx_font* font,
                        const char* text);
// Formats into the scratch string, cut to its size, then as Text.
vx_error VxPixelmapTextF(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_uint32 colour, const vx_font* font,
                         const char* format, ...) __attribute__((format(printf, 6, 7)));
// Width in pixels; 0 for an empty text, the glyph width for a null text.
vx_int32 VxPixelmapTextWidth(vx_pixelmap* pm, const vx_font* font, const char* text);
vx_int32 VxPixelmapTextHeight(vx_pixelmap* pm, const vx_font* font);

vx_error VxPixelmapCopyBits(vx_pixelmap* pm, vx_int32 x, vx_int32 y, const vx_uint8* bits, vx_int32 stride,
                            vx_int32 start_bit, vx_int32 end_bit, vx_int32 rows, vx_uint32 colour);

vx_int32 VxPixelmapPixelBits(vx_pixelmap* pm);
vx_int32 VxPixelmapPixelBytes(vx_pixelmap* pm);
vx_int32 VxPixelmapChannels(vx_pixelmap* pm);

// Palette operations go through the pixelmap's CLUT object (CLUT_O).
// A CLUT is an object that adds to the 17 object slots one that sets an
// entry (index, colour) and one that sets many (index, count, colours).
enum vx_clut_slot : int {
    VX_CLUT_SLOT_ENTRY_SET = 17,
    VX_CLUT_SLOT_UNUSED = 18,  // the engine never calls it
    VX_CLUT_SLOT_ENTRY_SET_MANY = 19,
    VX_CLUT_SLOTS = 20,
};
struct vx_clut;
struct vx_clut_dispatch {
    void* object_slots[VX_CLUT_SLOT_ENTRY_SET];
    vx_error (*entrySet)(vx_clut* self, vx_int32 index, vx_uint32 colour);
    void* slot18;
    vx_error (*entrySetMany)(vx_clut* self, vx_int32 index, vx_int32 count, const vx_uint32* colours);
};
struct vx_clut {
    const vx_clut_dispatch* dispatch;
};
static_assert(sizeof(vx_clut_dispatch) == VX_CLUT_SLOTS * sizeof(void*));
VX_SLOT_AT(vx_clut_dispatch, entrySet, VX_CLUT_SLOT_ENTRY_SET);
VX_SLOT_AT(vx_clut_dispatch, slot18, VX_CLUT_SLOT_UNUSED);
VX_SLOT_AT(vx_clut_dispatch, entrySetMany, VX_CLUT_SLOT_ENTRY_SET_MANY);
vx_error VxPixelmapPaletteSet(vx_pixelmap* pm, vx_pixelmap* palette);
vx_error VxPixelmapPaletteEntrySet(vx_pixelmap* pm, vx_int32 index, vx_uint32 colour);
vx_error VxPixelmapPaletteEntrySetMany(vx_pixelmap* pm, vx_int32 index, vx_int32 count, const vx_uint32* colours);

vx_pixelmap* VxPixelmapDirectLock(vx_pixelmap* pm, vx_boolean block);
vx_pixelmap* VxPixelmapDirectUnlock(vx_pixelmap* pm);

// The method table of pm (the memory one when pm has none).
const vx_device_pixelmap* VxPixelmapDispatch(vx_pixelmap* pm);
