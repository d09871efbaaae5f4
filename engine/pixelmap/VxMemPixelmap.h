// Driver-visible: the table (a base for drivers whose surfaces are plain memory), the method
// bodies and the layout helpers, which work on any pixelmap whose pixels are reachable.
// The template, VxMemPixelmapCreate and the state clear are the engine's own.
//
// The memory pixelmap device: the method table of every pixelmap held in
// ordinary memory (textures, tables, back and depth buffers, loaded
// images), with the per-type pixel loops behind it.
#pragma once

#include "engine/pixelmap/VxPixelmap.h"

// The memory device's method table.
const vx_device_pixelmap* VxMemPixelmapDispatch();

// The memory object template (identifier, WIDTH_I32, HEIGHT_I32,
// PIXEL_TYPE_U8), built on first use under the module root; forgotten by
// VxMemPixelmapStateClear when the root goes.
vx_tv_template* VxMemPixelmapTemplate();
void VxMemPixelmapStateClear();

// Memory pixelmaps: the address of the absolute pixel (x, y) (the origin
// already added, the base not), without any bounds check.
vx_uint8* VxMemPixelmapAddress(const vx_pixelmap* pm, vx_int32 x, vx_int32 y);

// Layout helpers shared with allocation and resize: the row size of a
// type and width (-1 when it does not fit 16 bits) and the flags it gives.
vx_int32 VxMemPixelmapRowBytes(vx_uint8 type, vx_int32 width);
vx_uint8 VxMemPixelmapLayoutFlags(vx_uint8 type, vx_int32 row_bytes);

// A memory pixelmap under the module root with the given row size (0:
// computed from the type and width). Null when a size does not fit the
// record's 16-bit fields or memory runs out.
vx_pixelmap* VxMemPixelmapCreate(vx_uint8 type, vx_int32 width, vx_int32 height, void* pixels, vx_uint32 flags,
                                 vx_int32 row_bytes);

vx_error _M_vx_device_pixelmap_mem_free(vx_pixelmap* pm);
vx_error _M_vx_device_pixelmap_mem_resize(vx_pixelmap* pm, vx_int32 width, vx_int32 height);
vx_error _M_vx_device_pixelmap_mem_match(vx_pixelmap* pm, vx_pixelmap** out, const vx_token_value* list);
vx_error _M_vx_device_pixelmap_mem_allocateSub(vx_pixelmap* pm, vx_pixelmap** out, const vx_rectangle* rect);
vx_error _M_vx_device_pixelmap_mem_copyTo(vx_pixelmap* dst, vx_pixelmap* src);
vx_error _M_vx_device_pixelmap_mem_copyFrom(vx_pixelmap* src, vx_pixelmap* dst);
vx_error _M_vx_device_pixelmap_mem_fill(vx_pixelmap* pm, vx_uint32 colour);
vx_error _M_vx_device_pixelmap_mem_doubleBuffer(vx_pixelmap* dst, vx_pixelmap* src);
vx_error _M_vx_device_pixelmap_mem_rectangleCopyTo(vx_pixelmap* dst, const vx_point* point, vx_pixelmap* src,
                                                   const vx_rectangle* rect);
vx_error _M_vx_device_pixelmap_mem_rectangleCopyFrom(vx_pixelmap* src, const vx_point* point, vx_pixelmap* dst,
                                                     const vx_rectangle* rect);
vx_error _M_vx_device_pixelmap_mem_rectangleFill(vx_pixelmap* pm, const vx_rectangle* rect, vx_uint32 colour);
vx_error _M_vx_device_pixelmap_mem_pixelSet(vx_pixelmap* pm, const vx_point* point, vx_uint32 colour);
vx_error _M_vx_device_pixelmap_mem_line(vx_pixelmap* pm, const vx_point* start, const vx_point* end, vx_uint32 colour);
vx_error _M_vx_device_pixelmap_mem_copyBits(vx_pixelmap* pm, const vx_point* point, const vx_uint8* bits,
                                            vx_int32 stride, const vx_rectangle* rect, vx_uint32 colour);
vx_error _M_vx_device_pixelmap_mem_pixelQuery(vx_pixelmap* pm, vx_uint32* pvalue, const vx_point* point);
vx_error _M_vx_device_pixelmap_mem_pixelAddressQuery(vx_pixelmap* pm, void** paddress, vx_uint32* pqualifier,
                                                     const vx_point* point);
vx_error _M_vx_device_pixelmap_mem_pixelAddressSet(vx_pixelmap* pm, void* pixels, const vx_uint32* pqualifier);
vx_error _M_vx_device_pixelmap_mem_originSet(vx_pixelmap* pm, const vx_point* point);

// The null method set, for devices that have nothing to do: each does
// nothing and returns 0.
vx_error _M_vx_device_pixelmap_null_resize(vx_pixelmap* pm, vx_int32 width, vx_int32 height);
vx_error _M_vx_device_pixelmap_null_copy(vx_pixelmap* a, vx_pixelmap* b);
vx_error _M_vx_device_pixelmap_null_fill(vx_pixelmap* pm, vx_uint32 colour);
vx_error _M_vx_device_pixelmap_null_dirty(vx_pixelmap* a, vx_pixelmap* b, const vx_rectangle* rects, vx_int32 n);
vx_error _M_vx_device_pixelmap_null_fillDirty(vx_pixelmap* pm, vx_uint32 colour, const vx_rectangle* rects, vx_int32 n);
vx_error _M_vx_device_pixelmap_null_rectangleCopy(vx_pixelmap* a, const vx_point* point, vx_pixelmap* b,
                                                  const vx_rectangle* rect);
vx_error _M_vx_device_pixelmap_null_rectangleStretchCopy(vx_pixelmap* a, const vx_rectangle* ra, vx_pixelmap* b,
                                                         const vx_rectangle* rb);
vx_error _M_vx_device_pixelmap_null_rectangleFill(vx_pixelmap* pm, const vx_rectangle* rect, vx_uint32 colour);
vx_error _M_vx_device_pixelmap_null_pixelSet(vx_pixelmap* pm, const vx_point* point, vx_uint32 colour);
vx_error _M_vx_device_pixelmap_null_copyBits(vx_pixelmap* pm, const vx_point* point, const vx_uint8* bits,
                                             vx_int32 stride, const vx_rectangle* rect, vx_uint32 colour);
vx_error _M_vx_device_pixelmap_null_pixelQuery(vx_pixelmap* pm, vx_uint32* pvalue, const vx_point* point);
vx_error _M_vx_device_pixelmap_null_pixelAddressQuery(vx_pixelmap* pm, void** paddress, vx_uint32* pqualifier,
                                                      const vx_point* point);
vx_error _M_vx_device_pixelmap_null_pixelAddressSet(vx_pixelmap* pm, void* pixels, const vx_uint32* pqualifier);
