/*
 * Provides generic fallbacks for pixelmap device operations, each built from the more primitive
 * slots that VxPixelmapDispatch returns for a pixelmap. The clipping helpers add the pixelmap
 * origin to caller coordinates to get pixel positions, then cut spans to the pixelmap bounds in
 * 64-bit arithmetic so that 32-bit sums cannot overflow before they are checked. Whole-map
 * operations describe the full map as a rectangle starting at minus the origin, so the rectangle
 * slots land it on pixel 0. Dirty variants loop over rectangles, line and text drawing reduce to
 * pixelSet or copyBits, and the query functions forward to token-value queries along with the
 * device template.
 */
#include "engine/pixelmap/VxPixelmapGeneric.h"

#include <cstdint>
#include <utility>

#include "engine/pixelmap/VxFont.h"

namespace {

using i64 = std::int64_t;

// Every slot call in this file fetches its function pointer through this table.
const vx_device_pixelmap* T(vx_pixelmap* pm) { return VxPixelmapDispatch(pm); }

// Cuts the span [start, start + len) to [0, limit); moves the partner
// start by what is cut at the front. False when nothing is left.
bool Cut(i64& start, i64& len, i64& partner, i64 limit)
{
    // Example: start -3, len 10, partner 5 becomes start 0, len 7, partner 8.
    if (start < 0) {
        partner -= start;
        len += start;
        start = 0;
    }
    // Example: start 95, len 7, limit 100 gives len 5; a start at or past the limit leaves len
    // zero or negative, so the span is reported empty.
    if (start + len > limit) len = limit - start;
    return len > 0;
}

// The slot comes from table_owner's table, and each rectangle's own x and y are also used as the
// destination point, so the dirty area lands at the same place in both maps. It stops at the first
// nonzero error, leaving earlier rectangles already copied; when n is zero or less it makes no
// calls and returns VX_OK.
vx_error DirtyEach(vx_pixelmap* table_owner, vx_pixelmap* a, vx_pixelmap* b, const vx_rectangle* rects, vx_int32 n,
                   vx_pixelmap_slot slot)
{
    // A null list is rejected only when there is something to read from it.
    if (n > 0 && !rects) return VX_ERROR_FAILED;
    const vx_device_pixelmap* t = T(table_owner);
    // Any slot value other than the two copy slots selects rectangleCopyFrom.
    auto fn = slot == VX_PIXELMAP_SLOT_RECTANGLE_COPY      ? t->rectangleCopy
              : slot == VX_PIXELMAP_SLOT_RECTANGLE_COPY_TO ? t->rectangleCopyTo
                                                           : t->rectangleCopyFrom;
    if (!fn) return VX_ERROR_FAILED;
    for (vx_int32 i = 0; i < n; ++i) {
        const vx_point p = {rects[i].x, rects[i].y};
        if (vx_error e = fn(a, &p, b, &rects[i])) return e;
    }
    return VX_OK;
}

// Only width and height are compared; origins may differ.
bool SameSize(const vx_pixelmap* a, const vx_pixelmap* b) { return a->width == b->width && a->height == b->height; }

vx_tv_template* TemplateOf(vx_pixelmap* pm)
{
    const vx_device_pixelmap* t = T(pm);
    // Null when the device has no templateQuery slot.
    return t->templateQuery ? t->templateQuery(pm) : nullptr;
}

}  // namespace

// Returns 2 and writes the pixel position when the point is inside; returns 0 and leaves out
// untouched otherwise. Example: with origin_x 10, point x -4 gives pixel x 6.
int PixelmapPointClip(vx_point* out, const vx_point* point, const vx_pixelmap* pm)
{
    const i64 x = static_cast<i64>(point->x) + pm->origin_x;
    const i64 y = static_cast<i64>(point->y) + pm->origin_y;
    if (x < 0 || y < 0 || x >= pm->width || y >= pm->height) return 0;
    out->x = static_cast<vx_int32>(x);
    out->y = static_cast<vx_int32>(y);
    return 2;
}

int PixelmapRectangleClip(vx_rectangle* out, const vx_rectangle* rect, const vx_pixelmap* pm)
{
    i64 x = static_cast<i64>(rect->x) + pm->origin_x, y = static_cast<i64>(rect->y) + pm->origin_y;
    i64 w = rect->w, h = rect->h;
    // Early reject for rectangles lying wholly past any edge; a zero or negative size is rejected
    // later by Cut.
    if (x >= pm->width || y >= pm->height || x + w <= 0 || y + h <= 0) return 0;
    // A single rectangle has no partner span, so the front shift goes into a throwaway variable.
    i64 unused = 0;
    if (!Cut(x, w, unused, pm->width) || !Cut(y, h, unused, pm->height)) return 0;
    *out = {static_cast<vx_int32>(x), static_cast<vx_int32>(y), static_cast<vx_int32>(w), static_cast<vx_int32>(h)};
    return 1;
}

// Unscaled copy, so one shared w and h serve both maps, and every cut on one side shifts the other
// side's start. Returns 0 when nothing remains, otherwise 1 with both outputs in pixel
// coordinates.
int PixelmapRectangleClipTwo(vx_rectangle* out_src, vx_point* out_dst, const vx_rectangle* src_rect,
                             const vx_point* dst_point, const vx_pixelmap* dst, const vx_pixelmap* src)
{
    i64 dx = static_cast<i64>(dst_point->x) + dst->origin_x, dy = static_cast<i64>(dst_point->y) + dst->origin_y;
    i64 sx = static_cast<i64>(src_rect->x) + src->origin_x, sy = static_cast<i64>(src_rect->y) + src->origin_y;
    i64 w = src_rect->w, h = src_rect->h;
    if (dx >= dst->width || dy >= dst->height || sx >= src->width || sy >= src->height) return 0;
    if (dx + w <= 0 || dy + h <= 0 || sx + w <= 0 || sy + h <= 0) return 0;
    // Destination cuts come first and move the source start. Example: dx -2, sx 0, w 10,
    // destination width 100 gives dx 0, sx 2, w 8; then a source width of 5 cuts w to 3.
    if (!Cut(dx, w, sx, dst->width) || !Cut(dy, h, sy, dst->height)) return 0;
    if (!Cut(sx, w, dx, src->width) || !Cut(sy, h, dy, src->height)) return 0;
    *out_src = {static_cast<vx_int32>(sx), static_cast<vx_int32>(sy), static_cast<vx_int32>(w),
                static_cast<vx_int32>(h)};
    *out_dst = {static_cast<vx_int32>(dx), static_cast<vx_int32>(dy)};
    return 1;
}

namespace {

// One axis of a stretch: the destination span is cut to its pixelmap and
// the source span loses the same share, then the other way round.
bool CutStretch(i64& d, i64& dl, i64& s, i64& sl, i64 dlimit, i64 slimit)
{
    // Spans that are empty on either side have no proportion to scale by.
    if (dl <= 0 || sl <= 0) return false;
    if (d < 0) {
        const i64 cut = -d;
        // The source share is scaled by sl/dl with truncating division. Example: d -10, dl 40, s
        // 0, sl 20 cuts 5 from the source, giving s 5, sl 15, dl 30, d 0.
        const i64 scut = cut * sl / dl;
        s += scut;
        sl -= scut;
        dl -= cut;
        d = 0;
    }
    if (dl > 0 && sl > 0 && d + dl > dlimit) {
        const i64 cut = d + dl - dlimit;
        // Continuing that example with dlimit 25: a cut of 5 removes 5*15/30 = 2 from the source,
        // leaving sl 13 and dl 25.
        sl -= cut * sl / dl;
        dl -= cut;
    }
    if (dl <= 0 || sl <= 0) return false;
    // The source edges are cut after the destination edges, and those cuts shift the destination
    // span by the scaled amount.
    if (s < 0) {
        const i64 cut = -s;
        const i64 dcut = cut * dl / sl;
        d += dcut;
        dl -= dcut;
        sl -= cut;
        s = 0;
    }
    if (dl > 0 && sl > 0 && s + sl > slimit) {
        const i64 cut = s + sl - slimit;
        dl -= cut * dl / sl;
        sl -= cut;
    }
    // Also rejects spans that start at or past the far edge, which the earlier cuts do not move.
    return dl > 0 && sl > 0 && d < dlimit && s < slimit;
}

}  // namespace

// Clips a stretched copy on each axis separately and returns 0 as soon as either axis comes out
// empty. Otherwise both rectangles are written in pixel coordinates.
int PixelmapRectanglesClipTwo(vx_rectangle* out_src, vx_rectangle* out_dst, const vx_rectangle* src_rect,
                              const vx_rectangle* dst_rect, const vx_pixelmap* dst, const vx_pixelmap* src)
{
    i64 dx = static_cast<i64>(dst_rect->x) + dst->origin_x, dy = static_cast<i64>(dst_rect->y) + dst->origin_y;
    i64 sx = static_cast<i64>(src_rect->x) + src->origin_x, sy = static_cast<i64>(src_rect->y) + src->origin_y;
    i64 dw = dst_rect->w, dh = dst_rect->h, sw = src_rect->w, sh = src_rect->h;
    if (!CutStretch(dx, dw, sx, sw, dst->width, src->width)) return 0;
    if (!CutStretch(dy, dh, sy, sh, dst->height, src->height)) return 0;
    *out_src = {static_cast<vx_int32>(sx), static_cast<vx_int32>(sy), static_cast<vx_int32>(sw),
                static_cast<vx_int32>(sh)};
    *out_dst = {static_cast<vx_int32>(dx), static_cast<vx_int32>(dy), static_cast<vx_int32>(dw),
                static_cast<vx_int32>(dh)};
    return 1;
}

int PixelmapLineClip(vx_point* out_start, vx_point* out_end, const vx_point* start, const vx_point* end,
                     const vx_pixelmap* pm)
{
    i64 x0 = static_cast<i64>(start->x) + pm->origin_x, y0 = static_cast<i64>(start->y) + pm->origin_y;
    i64 x1 = static_cast<i64>(end->x) + pm->origin_x, y1 = static_cast<i64>(end->y) + pm->origin_y;
    // Ordering the ends by x means the outputs may come back swapped relative to start and end.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const i64 xmax = static_cast<i64>(pm->width) - 1, ymax = static_cast<i64>(pm->height) - 1;
    // A zero-sized pixelmap has no pixel to draw on.
    if (xmax < 0 || ymax < 0) return 0;
    if (x1 < 0 || x0 > xmax) return 0;
    if ((y0 < 0 && y1 < 0) || (y0 > ymax && y1 > ymax)) return 0;
    auto code = [&](i64 x, i64 y) {
        // Outcode bits: 1 is left of 0, 2 is right of xmax, 4 is above 0, 8 is below ymax.
        return (x < 0 ? 1 : 0) | (x > xmax ? 2 : 0) | (y < 0 ? 4 : 0) | (y > ymax ? 8 : 0);
    };
    // Each pass moves one outside end onto one boundary line; an end needs
    // at most two moves, so a line still outside after that misses.
    for (int pass = 0; pass < 8; ++pass) {
        const int c0 = code(x0, y0), c1 = code(x1, y1);
        if (!(c0 | c1)) break;
        // Both ends outside the same edge means the line cannot cross the pixelmap.
        if (c0 & c1) return 0;
        const bool first = c0 != 0;
        const int c = first ? c0 : c1;
        i64 x, y;
        const i64 ddx = x1 - x0, ddy = y1 - y0;
        // ddx cannot be zero here: the check above means the other end is not also left of 0, so
        // the x values differ. The same reasoning covers the other three divisions. The
        // intersection is truncated toward zero.
        if (c & 1) {
            x = 0;
            y = y0 + ddy * (0 - x0) / ddx;
        } else if (c & 2) {
            x = xmax;
            y = y0 + ddy * (xmax - x0) / ddx;
        } else if (c & 4) {
            y = 0;
            x = x0 + ddx * (0 - y0) / ddy;
        } else {
            y = ymax;
            x = x0 + ddx * (ymax - y0) / ddy;
        }
        if (first) {
            x0 = x;
            y0 = y;
        } else {
            x1 = x;
            y1 = y;
        }
    }
    // After the passes, an end still outside means the line only grazed past a corner.
    if (code(x0, y0) | code(x1, y1)) return 0;
    *out_start = {static_cast<vx_int32>(x0), static_cast<vx_int32>(y0)};
    *out_end = {static_cast<vx_int32>(x1), static_cast<vx_int32>(y1)};
    return 1;
}

// Takes a source rectangle in bit-pattern coordinates and a destination point in map coordinates.
// Returns the trimmed pattern rectangle and the pixel position it lands at.
int PixelmapCopyBitsClip(vx_rectangle* out_rect, vx_point* out_point, const vx_rectangle* rect, const vx_point* point,
                         const vx_pixelmap* pm)
{
    i64 px = static_cast<i64>(point->x) + pm->origin_x, py = static_cast<i64>(point->y) + pm->origin_y;
    i64 bx = rect->x, by = rect->y, w = rect->w, h = rect->h;
    if (px >= pm->width || py >= pm->height || px + w <= 0 || py + h <= 0) return 0;
    // The pattern has no right or bottom edge of its own, only its start.
    if (bx < 0) {
        // Skipped pattern columns shift the destination right by the same amount. Example: bx -2,
        // px 5, w 10 gives bx 0, px 7, w 8.
        px -= bx;
        w += bx;
        bx = 0;
    }
    if (by < 0) {
        py -= by;
        h += by;
        by = 0;
    }
    // Columns cut off the destination's front advance the pattern start as its partner.
    if (!Cut(px, w, bx, pm->width) || !Cut(py, h, by, pm->height)) return 0;
    *out_rect = {static_cast<vx_int32>(bx), static_cast<vx_int32>(by), static_cast<vx_int32>(w),
                 static_cast<vx_int32>(h)};
    *out_point = {static_cast<vx_int32>(px), static_cast<vx_int32>(py)};
    return 1;
}

// Copies all of src onto dst at dst pixel 0 using dst's rectangleCopy slot. The point and
// rectangle are negated origins, so the slot's own origin addition brings them back to 0.
vx_error _M_vx_device_pixelmap_gen_copy(vx_pixelmap* dst, vx_pixelmap* src)
{
    if (!dst || !src || !T(dst)->rectangleCopy) return VX_ERROR_FAILED;
    const vx_point p = {-dst->origin_x, -dst->origin_y};
    const vx_rectangle r = {-src->origin_x, -src->origin_y, src->width, src->height};
    return T(dst)->rectangleCopy(dst, &p, src, &r);
}

vx_error _M_vx_device_pixelmap_gen_copyTo(vx_pixelmap* dst, vx_pixelmap* src)
{
    if (!dst || !src || !T(dst)->rectangleCopyTo) return VX_ERROR_FAILED;
    const vx_point p = {-dst->origin_x, -dst->origin_y};
    const vx_rectangle r = {-src->origin_x, -src->origin_y, src->width, src->height};
    return T(dst)->rectangleCopyTo(dst, &p, src, &r);
}

// Here the slot belongs to src, which is passed first. The point is built from dst's origin and
// the rectangle from src's extent.
vx_error _M_vx_device_pixelmap_gen_copyFrom(vx_pixelmap* src, vx_pixelmap* dst)
{
    if (!dst || !src || !T(src)->rectangleCopyFrom) return VX_ERROR_FAILED;
    const vx_point p = {-dst->origin_x, -dst->origin_y};
    const vx_rectangle r = {-src->origin_x, -src->origin_y, src->width, src->height};
    return T(src)->rectangleCopyFrom(src, &p, dst, &r);
}

vx_error _M_vx_device_pixelmap_gen_fill(vx_pixelmap* pm, vx_uint32 colour)
{
    if (!pm || !T(pm)->rectangleFill) return VX_ERROR_FAILED;
    // Covers every pixel: the slot adds the origin back, giving pixel 0 and the full size.
    const vx_rectangle r = {-pm->origin_x, -pm->origin_y, pm->width, pm->height};
    return T(pm)->rectangleFill(pm, &r, colour);
}

vx_error _M_vx_device_pixelmap_gen_doubleBuffer(vx_pixelmap* dst, vx_pixelmap* src)
{
    if (!dst || !src) return VX_ERROR_FAILED;
    // Equal sizes take a plain copy; otherwise all of src is stretched over all of dst.
    if (SameSize(dst, src)) return VxPixelmapCopy(dst, src);
    const vx_rectangle d = {-dst->origin_x, -dst->origin_y, dst->width, dst->height};
    const vx_rectangle s = {-src->origin_x, -src->origin_y, src->width, src->height};
    return VxPixelmapRectangleStretchCopy(dst, &d, src, &s);
}

vx_error _M_vx_device_pixelmap_gen_copyDirty(vx_pixelmap* dst, vx_pixelmap* src, const vx_rectangle* rects, vx_int32 n)
{
    if (!dst || !src) return VX_ERROR_FAILED;
    // When sizes differ, the rectangles are ignored and the whole map is copied through the copy
    // slot.
    if (!SameSize(dst, src)) return T(dst)->copy ? T(dst)->copy(dst, src) : VX_ERROR_FAILED;
    return DirtyEach(dst, dst, src, rects, n, VX_PIXELMAP_SLOT_RECTANGLE_COPY);
}

vx_error _M_vx_device_pixelmap_gen_copyToDirty(vx_pixelmap* dst, vx_pixelmap* src, const vx_rectangle* rects,
                                               vx_int32 n)
{
    if (!dst || !src) return VX_ERROR_FAILED;
    if (!SameSize(dst, src)) return T(dst)->copyTo ? T(dst)->copyTo(dst, src) : VX_ERROR_FAILED;
    return DirtyEach(dst, dst, src, rects, n, VX_PIXELMAP_SLOT_RECTANGLE_COPY_TO);
}

vx_error _M_vx_device_pixelmap_gen_copyFromDirty(vx_pixelmap* src, vx_pixelmap* dst, const vx_rectangle* rects,
                                                 vx_int32 n)
{
    if (!dst || !src) return VX_ERROR_FAILED;
    if (!SameSize(dst, src)) return T(src)->copyFrom ? T(src)->copyFrom(src, dst) : VX_ERROR_FAILED;
    return DirtyEach(src, src, dst, rects, n, VX_PIXELMAP_SLOT_RECTANGLE_COPY_FROM);
}

vx_error _M_vx_device_pixelmap_gen_doubleBufferDirty(vx_pixelmap* dst, vx_pixelmap* src, const vx_rectangle* rects,
                                                     vx_int32 n)
{
    if (!dst || !src) return VX_ERROR_FAILED;
    // Equal sizes copy each rectangle unscaled through rectangleCopy; different sizes fall back to
    // the doubleBuffer slot.
    if (!SameSize(dst, src)) return T(dst)->doubleBuffer ? T(dst)->doubleBuffer(dst, src) : VX_ERROR_FAILED;
    return DirtyEach(dst, dst, src, rects, n, VX_PIXELMAP_SLOT_RECTANGLE_COPY);
}

vx_error _M_vx_device_pixelmap_gen_fillDirty(vx_pixelmap* pm, vx_uint32 colour, const vx_rectangle* rects, vx_int32 n)
{
    // Rectangles go straight to rectangleFill in caller coordinates; a failure stops the loop with
    // earlier fills already done.
    if (!pm || (n > 0 && !rects) || !T(pm)->rectangleFill) return VX_ERROR_FAILED;
    for (vx_int32 i = 0; i < n; ++i)
        if (vx_error e = T(pm)->rectangleFill(pm, &rects[i], colour)) return e;
    return VX_OK;
}

// Draws an outline with the top and left edges in colour1 and the right and bottom edges in
// colour2. The colour2 edges are drawn last, so they are drawn over any corner they share with
// colour1.
vx_error _M_vx_device_pixelmap_gen_rectangle2(vx_pixelmap* pm, const vx_rectangle* rect, vx_uint32 colour1,
                                              vx_uint32 colour2)
{
    if (!pm || !rect || !T(pm)->line) return VX_ERROR_FAILED;
    // An empty rectangle draws nothing and is not an error.
    if (rect->w <= 0 || rect->h <= 0) return VX_OK;
    // The far edge is computed in 64 bits, then narrowed to 32.
    const vx_int32 r = static_cast<vx_int32>(static_cast<i64>(rect->x) + rect->w - 1);
    const vx_int32 b = static_cast<vx_int32>(static_cast<i64>(rect->y) + rect->h - 1);
    const vx_point tl = {rect->x, rect->y}, tr = {r, rect->y}, br = {r, b}, bl = {rect->x, b};
    auto line = T(pm)->line;
    if (vx_error e = line(pm, &tl, &tr, colour1)) return e;
    if (vx_error e = line(pm, &bl, &tl, colour1)) return e;
    if (vx_error e = line(pm, &tr, &br, colour2)) return e;
    return line(pm, &br, &bl, colour2);
}

vx_error _M_vx_device_pixelmap_gen_rectangle(vx_pixelmap* pm, const vx_rectangle* rect, vx_uint32 colour)
{
    return _M_vx_device_pixelmap_gen_rectangle2(pm, rect, colour, colour);
}

vx_error _M_vx_device_pixelmap_gen_line(vx_pixelmap* pm, const vx_point* start, const vx_point* end, vx_uint32 colour)
{
    if (!pm || !start || !end || !T(pm)->pixelSet) return VX_ERROR_FAILED;
    vx_point a, b;
    // A line clipped away completely is not an error.
    if (!PixelmapLineClip(&a, &b, start, end, pm)) return VX_OK;
    auto set = T(pm)->pixelSet;
    vx_error err = VX_OK;
    VxPixelmapLineWalk(a.x, a.y, b.x, b.y, [&](vx_int32 x, vx_int32 y) {
        // The walk runs in pixel coordinates, while pixelSet takes map coordinates, so the origin
        // is subtracted back.
        const vx_point p = {x - pm->origin_x, y - pm->origin_y};
        // After the first error, later pixels are skipped but the walk still runs to its end; that
        // first error is returned.
        if (!err) err = set(pm, &p, colour);
    });
    return err;
}

vx_error _M_vx_device_pixelmap_gen_copyBits(vx_pixelmap* pm, const vx_point* point, const vx_uint8* bits,
                                            vx_int32 stride, const vx_rectangle* rect, vx_uint32 colour)
{
    if (!pm || !point || !rect || !T(pm)->pixelSet) return VX_ERROR_FAILED;
    vx_rectangle r;
    vx_point p;
    // Clipping happens before the bit checks, so a fully clipped call returns VX_OK even with null
    // bits.
    if (!PixelmapCopyBitsClip(&r, &p, rect, point, pm)) return VX_OK;
    if (!bits || stride <= 0) return VX_ERROR_FAILED;
    auto set = T(pm)->pixelSet;
    for (vx_int32 y = 0; y < r.h; ++y) {
        // Rows are stride bytes apart, and r.y already includes rows skipped by clipping.
        const vx_uint8* row = bits + static_cast<std::ptrdiff_t>(r.y + y) * stride;
        for (vx_int32 x = 0; x < r.w; ++x) {
            const vx_int32 bx = r.x + x;
            // Bits are 1 per pixel, most significant first: column 10 reads byte 1 with mask 0x20.
            // Clear bits are skipped, so only set bits take the colour.
            if (!(row[bx >> 3] & (0x80 >> (bx & 7)))) continue;
            const vx_point q = {p.x + x - pm->origin_x, p.y + y - pm->origin_y};
            if (vx_error e = set(pm, &q, colour)) return e;
        }
    }
    return VX_OK;
}

vx_error _M_vx_device_pixelmap_gen_text(vx_pixelmap* pm, const vx_point* point, const vx_font* font, const char* text,
                                        vx_uint32 colour)
{
    if (!pm || !point) return VX_ERROR_FAILED;
    // A null font falls back to the default font.
    if (!font) font = VxFontDefault();
    if (!text) return VX_OK;
    i64 X = static_cast<i64>(point->x) + pm->origin_x;
    const i64 Y = static_cast<i64>(point->y) + pm->origin_y;
    // Text lying wholly above, below or right of the pixelmap draws nothing.
    if (Y <= -static_cast<i64>(font->glyph_height) || Y >= pm->height || X >= pm->width) return VX_OK;
    auto copyBits = T(pm)->copyBits;
    if (!copyBits) return VX_ERROR_FAILED;
    // The draw position stays in map coordinates for copyBits, while X tracks the pixel position
    // for the bounds tests.
    vx_point at = *point;
    // The loop ends at the string's end or once the pen passes the right edge.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c && X < pm->width; ++c) {
        const vx_int32 w = VxFontCharWidth(font, *c);
        // Glyphs wholly left of the pixelmap are skipped but still advance the pen.
        if (X + w > 0) {
            const vx_rectangle r = {0, 0, w, font->glyph_height};
            // Each glyph row is (w + 7) / 8 bytes, for example 2 bytes for a width of 10. The
            // glyph's bits start at the offset that encoding gives for the character.
            if (vx_error e = copyBits(pm, &at, font->glyphs + font->encoding[*c], (w + 7) / 8, &r, colour)) return e;
        }
        // Each character advances by its width plus a one-pixel gap.
        X += w + 1;
        at.x += w + 1;
    }
    return VX_OK;
}

vx_error _M_vx_device_pixelmap_gen_textBounds(vx_pixelmap* pm, vx_rectangle* out, const vx_font* font, const char* text)
{
    if (!pm || !out) return VX_ERROR_FAILED;
    if (!font) font = VxFontDefault();
    *out = {0, 0, VxFontTextWidth(font, text ? text : ""), font->glyph_height};
    return VX_OK;
}

// Each of these four slots does nothing and reports success.
vx_error _M_vx_device_pixelmap_gen_flush(vx_pixelmap*) { return VX_OK; }

vx_error _M_vx_device_pixelmap_gen_synchronise(vx_pixelmap*) { return VX_OK; }

vx_error _M_vx_device_pixelmap_gen_directLock(vx_pixelmap*, vx_boolean) { return VX_OK; }

vx_error _M_vx_device_pixelmap_gen_directUnlock(vx_pixelmap*) { return VX_OK; }

vx_error _M_vx_device_pixelmap_gen_query(vx_pixelmap* pm, vx_value* pvalue, vx_token token)
{
    if (!pm) return VX_ERROR_FAILED;
    // The single-value query passes no buffer or size.
    return VxTokenValueQuery(pvalue, nullptr, nullptr, token, pm, TemplateOf(pm));
}

vx_error _M_vx_device_pixelmap_gen_queryBuffer(vx_pixelmap* pm, vx_value* pvalue, void* buffer, std::size_t size,
                                               vx_token token)
{
    if (!pm) return VX_ERROR_FAILED;
    // The callee receives pointers to local copies of buffer and size, so any changes it makes to
    // them stay inside this function.
    return VxTokenValueQuery(pvalue, &buffer, &size, token, pm, TemplateOf(pm));
}

vx_error _M_vx_device_pixelmap_gen_queryMany(vx_pixelmap* pm, vx_token_value* list, void* buffer, std::size_t size,
                                             vx_int32* pcount)
{
    if (!pm) return VX_ERROR_FAILED;
    // Like the buffered query, the list query works on local copies of buffer and size; pcount is
    // passed through unchanged.
    return VxTokenValueQueryMany(list, &buffer, &size, pcount, pm, TemplateOf(pm));
}

vx_error _M_vx_device_pixelmap_gen_queryManySize(vx_pixelmap* pm, std::size_t* psize, vx_token_value* list)
{
    if (!pm) return VX_ERROR_FAILED;
    return VxTokenValueQueryManySize(psize, list, pm, TemplateOf(pm));
}

vx_error _M_vx_device_pixelmap_gen_queryAll(vx_pixelmap* pm, vx_token_value* buffer, std::size_t size)
{
    if (!pm) return VX_ERROR_FAILED;
    // The template is null when the device has no templateQuery slot, as with every query here.
    return VxTokenValueQueryAll(buffer, size, pm, TemplateOf(pm));
}

vx_error _M_vx_device_pixelmap_gen_queryAllSize(vx_pixelmap* pm, std::size_t* psize)
{
    if (!pm) return VX_ERROR_FAILED;
    return VxTokenValueQueryAllSize(psize, pm, TemplateOf(pm));
}
