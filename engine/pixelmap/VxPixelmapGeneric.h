// Driver-visible: a driver module may include this header and call what it declares.
//
// Pixelmap methods built from other methods, for any device, and the
// clipping rules that every device uses.
#pragma once

#include "engine/pixelmap/VxPixelmap.h"

// Clipping. Each adds the pixelmap's origin to the given coordinates
// first, so the results are absolute pixel coordinates.
// 2 when the point lies inside, else 0.
int PixelmapPointClip(vx_point* out, const vx_point* point, const vx_pixelmap* pm);
// 1 with the part of rect inside pm, else 0.
int PixelmapRectangleClip(vx_rectangle* out, const vx_rectangle* rect, const vx_pixelmap* pm);
// A source rectangle copied to a destination point, cut to both; 1 when
// something is left.
int PixelmapRectangleClipTwo(vx_rectangle* out_src, vx_point* out_dst, const vx_rectangle* src_rect,
                             const vx_point* dst_point, const vx_pixelmap* dst, const vx_pixelmap* src);
// A source rectangle stretched onto a destination rectangle: each is cut
// to its own pixelmap, and what is cut from one is cut in proportion from
// the other; 1 when something is left.
int PixelmapRectanglesClipTwo(vx_rectangle* out_src, vx_rectangle* out_dst, const vx_rectangle* src_rect,
                              const vx_rectangle* dst_rect, const vx_pixelmap* dst, const vx_pixelmap* src);
// Non-zero when some of the line lies inside; the ends come back ordered
// by x and moved onto the boundary.
int PixelmapLineClip(vx_point* out_start, vx_point* out_end, const vx_point* start, const vx_point* end,
                     const vx_pixelmap* pm);
// The bit rectangle and its destination point cut to pm; 1 when
// something is left.
int PixelmapCopyBitsClip(vx_rectangle* out_rect, vx_point* out_point, const vx_rectangle* rect, const vx_point* point,
                         const vx_pixelmap* pm);

// The symmetric line from both ends towards the middle, over absolute
// (already clipped) coordinates; calls plot for each pixel once.
template <typename Plot>
void VxPixelmapLineWalk(vx_int32 x0, vx_int32 y0, vx_int32 x1, vx_int32 y1, Plot plot);

vx_error _M_vx_device_pixelmap_gen_copy(vx_pixelmap* dst, vx_pixelmap* src);
vx_error _M_vx_device_pixelmap_gen_copyTo(vx_pixelmap* dst, vx_pixelmap* src);
vx_error _M_vx_device_pixelmap_gen_copyFrom(vx_pixelmap* src, vx_pixelmap* dst);
vx_error _M_vx_device_pixelmap_gen_fill(vx_pixelmap* pm, vx_uint32 colour);
vx_error _M_vx_device_pixelmap_gen_doubleBuffer(vx_pixelmap* dst, vx_pixelmap* src);
vx_error _M_vx_device_pixelmap_gen_copyDirty(vx_pixelmap* dst, vx_pixelmap* src, const vx_rectangle* rects, vx_int32 n);
vx_error _M_vx_device_pixelmap_gen_copyToDirty(vx_pixelmap* dst, vx_pixelmap* src, const vx_rectangle* rects,
                                               vx_int32 n);
vx_error _M_vx_device_pixelmap_gen_copyFromDirty(vx_pixelmap* src, vx_pixelmap* dst, const vx_rectangle* rects,
                                                 vx_int32 n);
vx_error _M_vx_device_pixelmap_gen_doubleBufferDirty(vx_pixelmap* dst, vx_pixelmap* src, const vx_rectangle* rects,
                                                     vx_int32 n);
vx_error _M_vx_device_pixelmap_gen_fillDirty(vx_pixelmap* pm, vx_uint32 colour, const vx_rectangle* rects, vx_int32 n);
vx_error _M_vx_device_pixelmap_gen_rectangle(vx_pixelmap* pm, const vx_rectangle* rect, vx_uint32 colour);
vx_error _M_vx_device_pixelmap_gen_rectangle2(vx_pixelmap* pm, const vx_rectangle* rect, vx_uint32 colour1,
                                              vx_uint32 colour2);
vx_error _M_vx_device_pixelmap_gen_line(vx_pixelmap* pm, const vx_point* start, const vx_point* end, vx_uint32 colour);
vx_error _M_vx_device_pixelmap_gen_copyBits(vx_pixelmap* pm, const vx_point* point, const vx_uint8* bits,
                                            vx_int32 stride, const vx_rectangle* rect, vx_uint32 colour);
vx_error _M_vx_device_pixelmap_gen_text(vx_pixelmap* pm, const vx_point* point, const vx_font* font, const char* text,
                                        vx_uint32 colour);
vx_error _M_vx_device_pixelmap_gen_textBounds(vx_pixelmap* pm, vx_rectangle* out, const vx_font* font,
                                              const char* text);
vx_error _M_vx_device_pixelmap_gen_flush(vx_pixelmap* pm);
vx_error _M_vx_device_pixelmap_gen_synchronise(vx_pixelmap* pm);
vx_error _M_vx_device_pixelmap_gen_directLock(vx_pixelmap* pm, vx_boolean block);
vx_error _M_vx_device_pixelmap_gen_directUnlock(vx_pixelmap* pm);

// Generic query methods: each answers from the template that the
// pixelmap's slot 10 returns (none: nothing is answered).
vx_error _M_vx_device_pixelmap_gen_query(vx_pixelmap* pm, vx_value* pvalue, vx_token token);
vx_error _M_vx_device_pixelmap_gen_queryBuffer(vx_pixelmap* pm, vx_value* pvalue, void* buffer, std::size_t size,
                                               vx_token token);
vx_error _M_vx_device_pixelmap_gen_queryMany(vx_pixelmap* pm, vx_token_value* list, void* buffer, std::size_t size,
                                             vx_int32* pcount);
vx_error _M_vx_device_pixelmap_gen_queryManySize(vx_pixelmap* pm, std::size_t* psize, vx_token_value* list);
vx_error _M_vx_device_pixelmap_gen_queryAll(vx_pixelmap* pm, vx_token_value* buffer, std::size_t size);
vx_error _M_vx_device_pixelmap_gen_queryAllSize(vx_pixelmap* pm, std::size_t* psize);

// Puts the generic query bodies into slots 11 to 16 of a table whose
// slot 10 gives the pixelmap's template.
inline void VxDevicePixelmapQuerySlotsFill(vx_device_pixelmap& table)
{
    table.query = _M_vx_device_pixelmap_gen_query;
    table.queryBuffer = _M_vx_device_pixelmap_gen_queryBuffer;
    table.queryMany = _M_vx_device_pixelmap_gen_queryMany;
    table.queryManySize = _M_vx_device_pixelmap_gen_queryManySize;
    table.queryAll = _M_vx_device_pixelmap_gen_queryAll;
    table.queryAllSize = _M_vx_device_pixelmap_gen_queryAllSize;
}

template <typename Plot>
void VxPixelmapLineWalk(vx_int32 x0, vx_int32 y0, vx_int32 x1, vx_int32 y1, Plot plot)
{
    // Bresenham from the start, mirrored from the end, so that both halves
    // are drawn in step and the line is the same whichever end is first.
    const vx_int32 dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const vx_int32 dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const vx_int32 sx = x1 >= x0 ? 1 : -1;
    const vx_int32 sy = y1 >= y0 ? 1 : -1;
    const vx_int32 n = (dx > dy ? dx : dy) + 1;
    vx_int32 x = x0, y = y0;
    const bool xMajor = dx >= dy;
    const vx_int32 major = xMajor ? dx : dy;
    const vx_int32 minor = xMajor ? dy : dx;
    vx_int32 err = 2 * minor - major;
    for (vx_int32 i = 0; i <= (n - 1) / 2; ++i) {
        plot(x, y);
        const vx_int32 mx = x1 - (x - x0), my = y1 - (y - y0);
        if (n - 1 - i != i) plot(mx, my);
        if (err > 0) {
            if (xMajor)
                y += sy;
            else
                x += sx;
            err -= 2 * major;
        }
        err += 2 * minor;
        if (xMajor)
            x += sx;
        else
            y += sy;
    }
}
