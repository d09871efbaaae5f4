// Pixelmaps: images and drawing surfaces (textures, tables, back and
// depth buffers, display surfaces). Every pixelmap carries a pointer to
// its device's method table, so the same front-end calls work on memory
// pixelmaps and on surfaces that a display driver hands out. The front end
// checks its arguments and dispatches through that table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/token/VxToken.h"
#include "engine/token/VxTokenValue.h"
#include "engine/core/VxTypes.h"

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
// The fixed per-type table, or null for a type outside it.
const vx_pixelmap_type_info* VxPixelmapTypeInfo(vx_uint8 type);

// Pixelmap flags.
constexpr vx_uint8 VX_PMF_NO_ACCESS = 0x1;     // a device surface: pixels not directly reachable
constexpr vx_uint8 VX_PMF_LINEAR = 0x2;        // rows follow each other without gaps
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

struct vx_device_pixelmap;
struct vx_font;

struct vx_pixelmap {
    const vx_device_pixelmap* dispatch;  // null means the memory device
    const char* identifier;
    void* pixels;                 // row 0 (the last row in memory when bottom-up)
    vx_uint32 pixels_qualifier;   // the host's data selector; no effect in a flat space
    vx_pixelmap* map;             // palette, or null
    vx_uint32 src_key_low, src_key_high;
    vx_uint32 dst_key_low, dst_key_high;
    vx_uint32 key;
    vx_int16 row_bytes;           // negative for a bottom-up pixelmap
    vx_int16 mip_offset;
    vx_uint8 type;
    vx_uint8 flags;
    vx_uint8 copy_function;
    vx_uint16 base_x, base_y;     // of pixel (0, 0) inside the pixel memory
    vx_uint16 width, height;
    vx_int16 origin_x, origin_y;
    void* user;
    void* stored_buffer;          // the renderer's buffer for this pixelmap
};

// The device pixelmap method table. Slots 0 to 16 are those of every
// object; display drivers fill the same slots in the same order.
struct vx_device_pixelmap {
    void* reserved[4];
    vx_error (*free)(vx_pixelmap* self);                                                      // 4
    const char* (*identifier)(vx_pixelmap* self);                                             // 5
    vx_token (*type)(vx_pixelmap* self);                                                      // 6
    vx_boolean (*isType)(vx_pixelmap* self, vx_token type);                                   // 7
    void* (*device)(vx_pixelmap* self);                                                       // 8
    vx_uint32 (*space)(vx_pixelmap* self);                                                    // 9
    vx_tv_template* (*templateQuery)(vx_pixelmap* self);                                      // 10
    vx_error (*query)(vx_pixelmap* self, vx_value* pvalue, vx_token token);                   // 11
    vx_error (*queryBuffer)(vx_pixelmap* self, vx_value* pvalue, void* buffer, std::size_t size,
                            vx_token token);                                                  // 12
    vx_error (*queryMany)(vx_pixelmap* self, vx_token_value* list, void* buffer, std::size_t size,
                          vx_int32* pcount);                                                  // 13
    vx_error (*queryManySize)(vx_pixelmap* self, std::size_t* psize, vx_token_value* list);   // 14
    vx_error (*queryAll)(vx_pixelmap* self, vx_token_value* buffer, std::size_t size);        // 15
    vx_error (*queryAllSize)(vx_pixelmap* self, std::size_t* psize);                          // 16
    vx_error (*validSource)(vx_pixelmap* self, void* source);                                 // 17
    vx_error (*resize)(vx_pixelmap* self, vx_int32 width, vx_int32 height);                   // 18
    vx_error (*match)(vx_pixelmap* self, vx_pixelmap** out, const vx_token_value* list);      // 19
    vx_error (*allocateSub)(vx_pixelmap* self, vx_pixelmap** out, const vx_rectangle* rect);  // 20
    vx_error (*copy)(vx_pixelmap* dst, vx_pixelmap* src);                                     // 21
    vx_error (*copyTo)(vx_pixelmap* dst, vx_pixelmap* src);                                   // 22
    vx_error (*copyFrom)(vx_pixelmap* src, vx_pixelmap* dst);                                 // 23
    vx_error (*fill)(vx_pixelmap* self, vx_uint32 colour);                                    // 24
    vx_error (*doubleBuffer)(vx_pixelmap* dst, vx_pixelmap* src);                             // 25
    vx_error (*copyDirty)(vx_pixelmap* dst, vx_pixelmap* src, const vx_rectangle* rects, vx_int32 n);      // 26
    vx_error (*copyToDirty)(vx_pixelmap* dst, vx_pixelmap* src, const vx_rectangle* rects, vx_int32 n);    // 27
    vx_error (*copyFromDirty)(vx_pixelmap* src, vx_pixelmap* dst, const vx_rectangle* rects, vx_int32 n);  // 28
    vx_error (*fillDirty)(vx_pixelmap* self, vx_uint32 colour, const vx_rectangle* rects, vx_int32 n);     // 29
    vx_error (*doubleBufferDirty)(vx_pixelmap* dst, vx_pixelmap* src, const vx_rectangle* rects,
                                  vx_int32 n);                                                             // 30
    vx_error (*rectangle)(vx_pixelmap* self, const vx_rectangle* rect, vx_uint32 colour);                  // 31
    vx_error (*rectangle2)(vx_pixelmap* self, const vx_rectangle* rect, vx_uint32 colour_top_left,
                           vx_uint32 colour_bottom_right);                                                 // 32
    vx_error (*rectangleCopy)(vx_pixelmap* dst, const vx_point* point, vx_pixelmap* src,
                              const vx_rectangle* rect);                                                   // 33
    vx_error (*rectangleCopyTo)(vx_pixelmap* dst, const vx_point* point, vx_pixelmap* src,
                                const vx_rectangle* rect);                                                 // 34
    vx_error (*rectangleCopyFrom)(vx_pixelmap* src, const vx_point* point, vx_pixelmap* dst,
                                  const vx_rectangle* rect);                                               // 35
    vx_error (*rectangleStretchCopy)(vx_pixelmap* dst, const vx_rectangle* drect, vx_pixelmap* src,
                                     const vx_rectangle* srect);                                           // 36
    vx_error (*rectangleStretchCopyTo)(vx_pixelmap* dst, const vx_rectangle* drect, vx_pixelmap* src,
                                       const vx_rectangle* srect);                                         // 37
    vx_error (*rectangleStretchCopyFrom)(vx_pixelmap* src, const vx_rectangle* drect, vx_pixelmap* dst,
                                         const vx_rectangle* srect);                                       // 38
    vx_error (*rectangleFill)(vx_pixelmap* self, const vx_rectangle* rect, vx_uint32 colour);              // 39
    vx_error (*pixelSet)(vx_pixelmap* self, const vx_point* point, vx_uint32 colour);                      // 40
    vx_error (*line)(vx_pixelmap* self, const vx_point* start, const vx_point* end, vx_uint32 colour);     // 41
    vx_error (*copyBits)(vx_pixelmap* self, const vx_point* point, const vx_uint8* bits, vx_int32 stride,
                         const vx_rectangle* rect, vx_uint32 colour);                                      // 42
    vx_error (*text)(vx_pixelmap* self, const vx_point* point, const vx_font* font, const char* text,
                     vx_uint32 colour);                                                                    // 43
    vx_error (*textBounds)(vx_pixelmap* self, vx_rectangle* out, const vx_font* font, const char* text);   // 44
    vx_error (*rowSize)(vx_pixelmap* self, vx_uint32* psize);                                              // 45
    vx_error (*rowQuery)(vx_pixelmap* self, void* buffer, vx_uint32 row);                                  // 46
    vx_error (*rowSet)(vx_pixelmap* self, const void* buffer, vx_uint32 row);                              // 47
    vx_error (*pixelQuery)(vx_pixelmap* self, vx_uint32* pvalue, const vx_point* point);                   // 48
    vx_error (*pixelAddressQuery)(vx_pixelmap* self, void** paddress, vx_uint32* pqualifier,
                                  const vx_point* point);                                                  // 49
    vx_error (*pixelAddressSet)(vx_pixelmap* self, void* pixels, const vx_uint32* pqualifier);             // 50
    vx_error (*originSet)(vx_pixelmap* self, const vx_point* point);                                       // 51
    vx_error (*flush)(vx_pixelmap* self);                                                                  // 52
    vx_error (*synchronise)(vx_pixelmap* self);                                                            // 53
    vx_error (*directLock)(vx_pixelmap* self, vx_boolean block);                                           // 54
    vx_error (*directUnlock)(vx_pixelmap* self);                                                           // 55
};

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
vx_error VxPixelmapRectangleCopy(vx_pixelmap* dst, vx_int32 dx, vx_int32 dy, vx_pixelmap* src, vx_int32 sx,
                                 vx_int32 sy, vx_int32 w, vx_int32 h);
vx_error VxPixelmapRectangleStretchCopy(vx_pixelmap* dst, const vx_rectangle* drect, vx_pixelmap* src,
                                        const vx_rectangle* srect);
vx_error VxPixelmapStretchCopy(vx_pixelmap* dst, vx_pixelmap* src);
vx_error VxPixelmapRectangleFill(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_int32 w, vx_int32 h,
                                 vx_uint32 colour);
vx_error VxPixelmapDirtyRectangleCopy(vx_pixelmap* dst, vx_pixelmap* src, vx_int32 x, vx_int32 y, vx_int32 w,
                                      vx_int32 h);
vx_error VxPixelmapDirtyRectangleFill(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_int32 w, vx_int32 h,
                                      vx_uint32 colour);
vx_error VxPixelmapDirtyRectangleDoubleBuffer(vx_pixelmap* dst, vx_pixelmap* src, vx_int32 x, vx_int32 y,
                                              vx_int32 w, vx_int32 h);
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
// A CLUT is an object whose slot 17 sets one entry (index, colour) and
// slot 19 sets many (index, count, colours).
struct vx_clut;
struct vx_clut_dispatch {
    void* object_slots[17];
    vx_error (*entrySet)(vx_clut* self, vx_int32 index, vx_uint32 colour);                            // 17
    void* slot18;
    vx_error (*entrySetMany)(vx_clut* self, vx_int32 index, vx_int32 count, const vx_uint32* colours);  // 19
};
struct vx_clut {
    const vx_clut_dispatch* dispatch;
};
vx_error VxPixelmapPaletteSet(vx_pixelmap* pm, vx_pixelmap* palette);
vx_error VxPixelmapPaletteEntrySet(vx_pixelmap* pm, vx_int32 index, vx_uint32 colour);
vx_error VxPixelmapPaletteEntrySetMany(vx_pixelmap* pm, vx_int32 index, vx_int32 count, const vx_uint32* colours);

vx_pixelmap* VxPixelmapDirectLock(vx_pixelmap* pm, vx_boolean block);
vx_pixelmap* VxPixelmapDirectUnlock(vx_pixelmap* pm);

// The method table of pm (the memory one when pm has none).
const vx_device_pixelmap* VxPixelmapDispatch(vx_pixelmap* pm);
