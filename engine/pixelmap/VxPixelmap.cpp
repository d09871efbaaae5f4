/*
 * Front end of the pixelmap layer. Each public call checks its pointers, packs loose coordinates
 * into vx_point and vx_rectangle records, and forwards to a slot of the pixelmap's method table.
 * VxPixelmapDispatch finds that table and falls back to the memory device's table. Two-pixelmap
 * operations go through CopyDispatch, which compares devices and VX_PMF_NO_ACCESS flags to pick a
 * same-device slot, the destination's read slot, or the source's write slot. Shared state is the
 * begun flag and a resource root: VxPixelmapBegin creates the root that memory pixelmaps are made
 * under and publishes the export image drivers bind through, and VxPixelmapEnd undoes both.
 */
#include "engine/pixelmap/VxPixelmap.h"

#include <cstdarg>
#include <cstring>
#include <utility>

#include "engine/core/VxLevelBudget.h"
#include "engine/core/VxResource.h"
#include "engine/core/VxScratch.h"
#include "engine/core/VxStdLib.h"
#include "engine/device/VxDevice.h"
#include "engine/device/VxImage.h"
#include "engine/pixelmap/VxFont.h"
#include "engine/pixelmap/VxMemPixelmap.h"
#include "engine/pixelmap/VxPixelmapGeneric.h"

namespace {

// Indexed by VX_PMT_ value. Each entry is {bits, bytes, align, channels} in vx_pixelmap_type_info
// order, and channels is a mask of VX_PMCH_ bits. The array has exactly VX_PMT_COUNT entries, so a
// new pixel type needs its entry at the same position.
constexpr vx_pixelmap_type_info kTypes[VX_PMT_COUNT] = {
    {1, 1, 32, 1}, {2, 1, 16, 1}, {4, 1, 8, 1},   {8, 1, 4, 1},   {16, 2, 2, 2},  {16, 2, 2, 2},
    {24, 3, 4, 2}, {32, 4, 1, 2}, {32, 4, 1, 10}, {16, 1, 2, 16}, {32, 1, 1, 16}, {16, 2, 4, 4},
    {32, 4, 4, 4}, {8, 1, 4, 8},  {16, 2, 2, 9},  {16, 2, 2, 9},  {16, 2, 2, 9},  {16, 2, 2, 9},
    {16, 2, 2, 9}, {16, 2, 2, 9}, {16, 2, 2, 9},  {8, 1, 4, 2},   {8, 1, 4, 4},   {32, 4, 1, 10},
    {4, 1, 8, 8},  {8, 1, 4, 9},  {16, 2, 2, 4},  {32, 4, 1, 4},  {16, 2, 2, 4},  {16, 2, 2, 4},
};

// Both begin and end reset this to all zero, so after VxPixelmapEnd begun is false and
// VxPixelmapRoot reports null.
struct ModuleState {
    bool begun;
    void* root;
};
ModuleState g_state;

// Begin registers these objects and end removes them, by address, so the same two objects must be
// used for both calls. The pixel-block class carries VX_PIXELS_ALIGN where the record class
// carries 0.
vx_resource_class g_pixelmapClass{0, "PIXELMAP", VX_RES_CLASS_PIXELMAP, nullptr, 0};
vx_resource_class g_pixelsClass{0, "PIXELS", VX_RES_CLASS_PIXELS, nullptr, VX_PIXELS_ALIGN};

// The export image through which drivers bind to the pixelmap library.
// Names are sorted by byte value, as the image lookup expects.
struct Export {
    const char* name;
    void* address;
};
// The published name is the function name with a leading underscore, so VxPixelmapFill is exported
// as "_VxPixelmapFill".
#define VX_PM_EXPORT(fn)                      \
    {                                         \
        "_" #fn, reinterpret_cast<void*>(&fn) \
    }
const Export kExports[] = {
    VX_PM_EXPORT(VxPixelmapAllocate),
    VX_PM_EXPORT(VxPixelmapChannels),
    VX_PM_EXPORT(VxPixelmapCopy),
    VX_PM_EXPORT(VxPixelmapCopyBits),
    VX_PM_EXPORT(VxPixelmapDirtyRectangleCopy),
    VX_PM_EXPORT(VxPixelmapDirtyRectangleDoubleBuffer),
    VX_PM_EXPORT(VxPixelmapDirtyRectangleFill),
    VX_PM_EXPORT(VxPixelmapDispatch),
    VX_PM_EXPORT(VxPixelmapDoubleBuffer),
    VX_PM_EXPORT(VxPixelmapFill),
    VX_PM_EXPORT(VxPixelmapFree),
    VX_PM_EXPORT(VxPixelmapLine),
    VX_PM_EXPORT(VxPixelmapMatch),
    VX_PM_EXPORT(VxPixelmapMatchSized),
    VX_PM_EXPORT(VxPixelmapPixelBits),
    VX_PM_EXPORT(VxPixelmapPixelBytes),
    VX_PM_EXPORT(VxPixelmapPixelQuery),
    VX_PM_EXPORT(VxPixelmapPixelSet),
    VX_PM_EXPORT(VxPixelmapRectangle),
    VX_PM_EXPORT(VxPixelmapRectangle2),
    VX_PM_EXPORT(VxPixelmapRectangleCopy),
    VX_PM_EXPORT(VxPixelmapRectangleFill),
    VX_PM_EXPORT(VxPixelmapRectangleStretchCopy),
    VX_PM_EXPORT(VxPixelmapResize),
    VX_PM_EXPORT(VxPixelmapStretchCopy),
    VX_PM_EXPORT(VxPixelmapText),
    VX_PM_EXPORT(VxPixelmapTextF),
    VX_PM_EXPORT(VxPixelmapTextHeight),
    VX_PM_EXPORT(VxPixelmapTextWidth),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_copy),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_copyBits),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_copyDirty),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_copyFrom),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_copyFromDirty),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_copyTo),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_copyToDirty),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_directLock),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_directUnlock),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_doubleBuffer),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_doubleBufferDirty),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_fill),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_fillDirty),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_flush),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_line),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_query),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_queryAll),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_queryAllSize),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_queryBuffer),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_queryMany),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_queryManySize),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_rectangle),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_rectangle2),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_synchronise),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_text),
    VX_PM_EXPORT(_M_vx_device_pixelmap_gen_textBounds),
};
#undef VX_PM_EXPORT
// Sizes the three parallel image arrays. Ordinals are stored as 16-bit values, so the table must
// stay below 65536 entries.
constexpr vx_uint32 kExportCount = sizeof kExports / sizeof kExports[0];

// The functions stay in kExports order. Names and ordinals are sorted together, so that name i
// resolves to function slot g_exportOrdinals[i].
void* g_exportFunctions[kExportCount];
const char* g_exportNames[kExportCount];
vx_uint16 g_exportOrdinals[kExportCount];
// VxPixelmapEnd also uses this name as the lookup key, to check whether the image is still listed.
char g_imageName[] = "VXPMAP1";
vx_image g_image;

// Runs on every begin. g_image is reset to its zero value first, so no field from an earlier begin
// survives.
void BuildImage()
{
    // Sorted once here rather than trusted to the table's order.
    for (vx_uint32 i = 0; i < kExportCount; ++i) {
        g_exportFunctions[i] = kExports[i].address;
        g_exportNames[i] = kExports[i].name;
        g_exportOrdinals[i] = static_cast<vx_uint16>(i);
    }
    // This is an insertion sort by strcmp, and each ordinal moves with its name. 'M' is below 'V',
    // so the whole gen block moves ahead of the _Vx names. "_M_vx_device_pixelmap_gen_copy", at
    // kExports index 29, ends up as names[0] with ordinal 29, and "_VxPixelmapAllocate" moves
    // later with ordinal 0.
    for (vx_uint32 i = 1; i < kExportCount; ++i)
        for (vx_uint32 j = i; j > 0 && std::strcmp(g_exportNames[j - 1], g_exportNames[j]) > 0; --j) {
            std::swap(g_exportNames[j - 1], g_exportNames[j]);
            std::swap(g_exportOrdinals[j - 1], g_exportOrdinals[j]);
        }
    g_image = vx_image{};
    g_image.identifier = g_imageName;
    g_image.kind = VX_IMAGE_KIND_STATIC;
    g_image.ref_count = 1;
    g_image.ordinal_base = 1;
    g_image.n_functions = kExportCount;
    g_image.functions = g_exportFunctions;
    g_image.n_names = kExportCount;
    g_image.names = g_exportNames;
    g_image.name_ordinals = g_exportOrdinals;
}

// The copy dispatch: the same-device slot when both tables name the same
// device; else the destination reads the source when it can; else the
// source writes into the destination when that is reachable.
template <typename Same, typename To, typename From>
vx_error CopyDispatch(vx_pixelmap* d, vx_pixelmap* s, Same same, To to, From from)
{
    // Only the pixelmaps are checked here; any rectangles are left to the callers.
    if (!d || !s) return VX_ERROR_FAILED;
    const vx_device_pixelmap* td = VxPixelmapDispatch(d);
    const vx_device_pixelmap* ts = VxPixelmapDispatch(s);
    // A table without a device slot counts as a null device. Two pixelmaps whose slots are
    // missing, or return null, therefore compare equal and take the same-device path through the
    // destination's table.
    void* dd = td->device ? td->device(d) : nullptr;
    void* ds = ts->device ? ts->device(s) : nullptr;
    if (dd == ds) return same(td);
    // If the source's pixels are reachable, the destination's device reads them. The destination
    // only needs to be reachable when the source is a device surface.
    if (!(s->flags & VX_PMF_NO_ACCESS)) return to(td);
    if (d->flags & VX_PMF_NO_ACCESS) return VX_ERROR_INCOMPATIBLE;
    // At this point the source is unreachable and the destination is reachable, so the source's
    // own table writes into it. The callers' from-lambdas pass (src, dst) in that order.
    return from(ts);
}

// Calls an optional table slot. A null slot reports VX_ERROR_FAILED, which is how every front-end
// call treats a device that leaves a method out.
template <typename Fn, typename... Args>
vx_error Call(Fn fn, Args... args)
{
    return fn ? fn(args...) : VX_ERROR_FAILED;
}

// Maps a match use to a USE_T token value, plus a pixel depth in *bits, which is -1 when the use
// names none. For example, VX_PMMATCH_DEPTH_15 gives token VX_TOKEN_DEPTH_15 with bits 16. An
// unknown use returns 0, which MatchWith treats as failure.
vx_token MatchUseToken(vx_int32 use, vx_int32* bits)
{
    *bits = -1;
    switch (use) {
    case VX_PMMATCH_OFFSCREEN: return VX_TOKEN_OFFSCREEN;
    case VX_PMMATCH_DEPTH_16: *bits = 16; return VX_TOKEN_DEPTH;
    case VX_PMMATCH_DEPTH: return VX_TOKEN_DEPTH;
    case VX_PMMATCH_HIDDEN: return VX_TOKEN_HIDDEN;
    case VX_PMMATCH_HIDDEN_BUFFER: return VX_TOKEN_HIDDEN_BUFFER;
    case VX_PMMATCH_NO_RENDER: return VX_TOKEN_NO_RENDER;
    case VX_PMMATCH_DEPTH_8: *bits = 8; return VX_TOKEN_DEPTH;
    case VX_PMMATCH_DEPTH_32: *bits = 32; return VX_TOKEN_DEPTH;
    case VX_PMMATCH_DEPTH_15: *bits = 16; return VX_TOKEN_DEPTH_15;
    case VX_PMMATCH_DEPTH_31: *bits = 32; return VX_TOKEN_DEPTH_31;
    case VX_PMMATCH_DEPTH_FP15: *bits = 16; return VX_TOKEN_DEPTH_FP15;
    case VX_PMMATCH_DEPTH_FP16: *bits = 16; return VX_TOKEN_DEPTH_FP16;
    default: return 0;
    }
}

// Builds the token list for the match slot: USE_T first, then PIXEL_BITS_I32 when a depth is
// known, then WIDTH_I32 and HEIGHT_I32 when sized. For example, DEPTH_32 unsized gives {USE_T:
// DEPTH, PIXEL_BITS_I32: 32}. At most four entries are filled, so the zero-initialised fifth entry
// always stays zeroed. A missing or failing slot gives null.
vx_pixelmap* MatchWith(vx_pixelmap* pm, vx_int32 use, bool sized, vx_int32 width, vx_int32 height)
{
    if (!pm) return nullptr;
    vx_int32 bits;
    const vx_token token = MatchUseToken(use, &bits);
    if (!token) return nullptr;
    vx_token_value list[5] = {};
    int n = 0;
    list[n].t = VX_TOKEN_USE_T;
    list[n++].v.t = token;
    if (bits >= 0) {
        list[n].t = VX_TOKEN_PIXEL_BITS_I32;
        list[n++].v.i32 = bits;
    }
    if (sized) {
        list[n].t = VX_TOKEN_WIDTH_I32;
        list[n++].v.i32 = width;
        list[n].t = VX_TOKEN_HEIGHT_I32;
        list[n++].v.i32 = height;
    }
    vx_pixelmap* out = nullptr;
    if (Call(VxPixelmapDispatch(pm)->match, pm, &out, static_cast<const vx_token_value*>(list)) != VX_OK)
        return nullptr;
    return out;
}

// The pixelmap's colour lookup table object, or null.
vx_error ClutOf(vx_pixelmap* pm, vx_clut** pclut)
{
    *pclut = nullptr;
    vx_value v{};
    const vx_error e = Call(VxPixelmapDispatch(pm)->query, pm, &v, VX_TOKEN_CLUT_O);
    if (e) return e;
    *pclut = static_cast<vx_clut*>(v.p);
    return VX_OK;
}

}  // namespace

const vx_pixelmap_type_info* VxPixelmapTypeInfo(vx_uint8 type) { return type < VX_PMT_COUNT ? &kTypes[type] : nullptr; }

const vx_device_pixelmap* VxPixelmapDispatch(vx_pixelmap* pm)
{
    // A record with a null dispatch gets the memory table written into it, so later calls read it
    // directly. A null pm gets the memory table back and nothing is written.
    if (pm && !pm->dispatch) pm->dispatch = VxMemPixelmapDispatch();
    return pm && pm->dispatch ? pm->dispatch : VxMemPixelmapDispatch();
}

vx_error VxPixelmapBegin()
{
    if (g_state.begun) return VX_ERROR_ALREADY_BEGUN;
    g_state = {};
    // The root is allocated before anything is registered. If memory runs out here, there is no
    // class or image to undo and begun stays false.
    g_state.root = VxResAllocate(nullptr, 0, VX_RES_CLASS_ANCHOR);
    if (!g_state.root) return VX_ERROR_OUT_OF_MEMORY;
    VxResClassAdd(&g_pixelmapClass);
    VxResClassAdd(&g_pixelsClass);
    // Drops memory-device state from any earlier begin, so its template is built afresh under this
    // new root.
    VxMemPixelmapStateClear();
    BuildImage();
    VxImageAdd(&g_image);
    // Set only after every step above has succeeded.
    g_state.begun = true;
    return VX_OK;
}

vx_error VxPixelmapEnd()
{
    if (!g_state.begun) return VX_ERROR_NOT_BEGUN;
    // Only while it is still listed: an engine end may have dropped the
    // whole image list already.
    if (VxImageFind(g_imageName) == &g_image) VxImageRemove(&g_image);
    // Memory-device state is cleared after the root goes, because its template lived under the
    // root. The classes are removed last, once nothing of theirs is left under the root.
    VxResFree(g_state.root);
    VxMemPixelmapStateClear();
    VxResClassRemove(&g_pixelsClass);
    VxResClassRemove(&g_pixelmapClass);
    g_state = {};
    return VX_OK;
}

void* VxPixelmapRoot() { return g_state.root; }

vx_int32 VxPixelmapRowBytes(vx_uint8 type, vx_int32 width) { return VxMemPixelmapRowBytes(type, width); }

vx_pixelmap* VxPixelmapAllocate(vx_uint8 type, vx_int32 width, vx_int32 height, void* pixels, vx_uint32 flags)
{
    // A row size of 0 makes VxMemPixelmapCreate compute the row from the type and width.
    return VxMemPixelmapCreate(type, width, height, pixels, flags, 0);
}

vx_error VxPixelmapFree(vx_pixelmap* pm)
{
    if (!pm) return VX_ERROR_FAILED;
    // What a picture file's read charged to the level's memory budget, the
    // palettes that go with the picture included.
    VxLevelBudgetGiveBackFor(pm);
    vx_pixelmap* owner = pm;
    // Walks up the palette chain only while each map is a resource child of the pixelmap it hangs
    // from, and visits at most 8 levels. A picture whose palette was allocated under it gives back
    // twice: once for the picture, once for the palette.
    for (int depth = 0; depth < 8 && owner->map != nullptr && VxResIsChild(owner, owner->map); ++depth) {
        owner = owner->map;
        VxLevelBudgetGiveBackFor(owner);
    }
    // The device layer must not keep a screen that is gone.
    if (VxDevLastBeginQuery() == pm) VxDevLastBeginSet(nullptr);
    return Call(VxPixelmapDispatch(pm)->free, pm);
}

vx_pixelmap* VxPixelmapResize(vx_pixelmap* pm, vx_int32 width, vx_int32 height)
{
    if (!pm) return nullptr;
    // Success returns the same record. On failure nothing is freed here, so the caller still owns
    // pm.
    return Call(VxPixelmapDispatch(pm)->resize, pm, width, height) == VX_OK ? pm : nullptr;
}

vx_pixelmap* VxPixelmapMatch(vx_pixelmap* pm, vx_int32 use) { return MatchWith(pm, use, false, 0, 0); }

vx_pixelmap* VxPixelmapMatchSized(vx_pixelmap* pm, vx_int32 use, vx_int32 width, vx_int32 height)
{
    // Only uses 0 to 5 (OFFSCREEN to NO_RENDER) get this far. Sized requests for the DEPTH_8,
    // DEPTH_32, DEPTH_15, DEPTH_31 or FP uses return null without calling match.
    if (use < VX_PMMATCH_OFFSCREEN || use > VX_PMMATCH_NO_RENDER) return nullptr;
    vx_pixelmap* out = MatchWith(pm, use, true, width, height);
    // A device may not honour the size tokens. A result of any other size is freed, so the caller
    // gets either exactly width by height or null.
    if (out && (out->width != width || out->height != height)) {
        VxPixelmapFree(out);
        return nullptr;
    }
    return out;
}

vx_error VxPixelmapFill(vx_pixelmap* pm, vx_uint32 colour)
{
    if (!pm) return VX_ERROR_FAILED;
    return Call(VxPixelmapDispatch(pm)->fill, pm, colour);
}

vx_error VxPixelmapRectangle(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_int32 w, vx_int32 h, vx_uint32 colour)
{
    if (!pm) return VX_ERROR_FAILED;
    const vx_rectangle r = {x, y, w, h};
    return Call(VxPixelmapDispatch(pm)->rectangle, pm, &r, colour);
}

vx_error VxPixelmapRectangle2(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_int32 w, vx_int32 h,
                              vx_uint32 colour_top_left, vx_uint32 colour_bottom_right)
{
    if (!pm) return VX_ERROR_FAILED;
    const vx_rectangle r = {x, y, w, h};
    return Call(VxPixelmapDispatch(pm)->rectangle2, pm, &r, colour_top_left, colour_bottom_right);
}

vx_error VxPixelmapCopy(vx_pixelmap* dst, vx_pixelmap* src)
{
    return CopyDispatch(
        dst, src, [&](const vx_device_pixelmap* t) { return Call(t->copy, dst, src); },
        [&](const vx_device_pixelmap* t) { return Call(t->copyTo, dst, src); },
        [&](const vx_device_pixelmap* t) { return Call(t->copyFrom, src, dst); });
}

vx_error VxPixelmapRectangleCopy(vx_pixelmap* dst, vx_int32 dx, vx_int32 dy, vx_pixelmap* src, vx_int32 sx, vx_int32 sy,
                                 vx_int32 w, vx_int32 h)
{
    const vx_point p = {dx, dy};
    const vx_rectangle r = {sx, sy, w, h};
    // The lambdas capture these pointers by reference. The stack records they point to outlive the
    // CopyDispatch call.
    const vx_point* pp = &p;
    const vx_rectangle* pr = &r;
    return CopyDispatch(
        dst, src, [&](const vx_device_pixelmap* t) { return Call(t->rectangleCopy, dst, pp, src, pr); },
        [&](const vx_device_pixelmap* t) { return Call(t->rectangleCopyTo, dst, pp, src, pr); },
        [&](const vx_device_pixelmap* t) { return Call(t->rectangleCopyFrom, src, pp, dst, pr); });
}

vx_error VxPixelmapRectangleStretchCopy(vx_pixelmap* dst, const vx_rectangle* drect, vx_pixelmap* src,
                                        const vx_rectangle* srect)
{
    // Checked here because CopyDispatch checks only the two pixelmaps.
    if (!drect || !srect) return VX_ERROR_FAILED;
    return CopyDispatch(
        dst, src, [&](const vx_device_pixelmap* t) { return Call(t->rectangleStretchCopy, dst, drect, src, srect); },
        [&](const vx_device_pixelmap* t) { return Call(t->rectangleStretchCopyTo, dst, drect, src, srect); },
        [&](const vx_device_pixelmap* t) { return Call(t->rectangleStretchCopyFrom, src, drect, dst, srect); });
}

vx_error VxPixelmapStretchCopy(vx_pixelmap* dst, vx_pixelmap* src)
{
    if (!dst || !src) return VX_ERROR_FAILED;
    // Equal sizes skip stretching and take the plain copy path.
    if (dst->width == src->width && dst->height == src->height) return VxPixelmapCopy(dst, src);
    // Rectangles are origin-relative, so -origin is absolute pixel (0, 0). With origin (10, 5),
    // the full rectangle is {-10, -5, width, height}.
    const vx_rectangle d = {-dst->origin_x, -dst->origin_y, dst->width, dst->height};
    const vx_rectangle s = {-src->origin_x, -src->origin_y, src->width, src->height};
    return VxPixelmapRectangleStretchCopy(dst, &d, src, &s);
}

vx_error VxPixelmapRectangleFill(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_int32 w, vx_int32 h, vx_uint32 colour)
{
    if (!pm) return VX_ERROR_FAILED;
    const vx_rectangle r = {x, y, w, h};
    return Call(VxPixelmapDispatch(pm)->rectangleFill, pm, &r, colour);
}

vx_error VxPixelmapDirtyRectangleCopy(vx_pixelmap* dst, vx_pixelmap* src, vx_int32 x, vx_int32 y, vx_int32 w,
                                      vx_int32 h)
{
    const vx_rectangle r = {x, y, w, h};
    const vx_rectangle* pr = &r;
    // A single dirty rectangle (n = 1), sent through the same three-way choice as the plain
    // copies.
    return CopyDispatch(
        dst, src, [&](const vx_device_pixelmap* t) { return Call(t->copyDirty, dst, src, pr, 1); },
        [&](const vx_device_pixelmap* t) { return Call(t->copyToDirty, dst, src, pr, 1); },
        [&](const vx_device_pixelmap* t) { return Call(t->copyFromDirty, src, dst, pr, 1); });
}

vx_error VxPixelmapDirtyRectangleFill(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_int32 w, vx_int32 h, vx_uint32 colour)
{
    if (!pm) return VX_ERROR_FAILED;
    const vx_rectangle r = {x, y, w, h};
    return Call(VxPixelmapDispatch(pm)->fillDirty, pm, colour, static_cast<const vx_rectangle*>(&r), 1);
}

vx_error VxPixelmapDirtyRectangleDoubleBuffer(vx_pixelmap* dst, vx_pixelmap* src, vx_int32 x, vx_int32 y, vx_int32 w,
                                              vx_int32 h)
{
    if (!dst || !src) return VX_ERROR_FAILED;
    const vx_rectangle r = {x, y, w, h};
    // Double buffering dispatches on the destination's table only, with no device comparison.
    return Call(VxPixelmapDispatch(dst)->doubleBufferDirty, dst, src, static_cast<const vx_rectangle*>(&r), 1);
}

vx_error VxPixelmapPixelSet(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_uint32 colour)
{
    if (!pm) return VX_ERROR_FAILED;
    const vx_point p = {x, y};
    return Call(VxPixelmapDispatch(pm)->pixelSet, pm, static_cast<const vx_point*>(&p), colour);
}

vx_uint32 VxPixelmapPixelQuery(vx_pixelmap* pm, vx_int32 x, vx_int32 y)
{
    if (!pm) return 0;
    const vx_point p = {x, y};
    vx_uint32 value = 0;
    // A null pm, a missing slot and a failed query all return 0. A zero result therefore cannot
    // tell a failure from a pixel whose value is 0.
    if (Call(VxPixelmapDispatch(pm)->pixelQuery, pm, &value, static_cast<const vx_point*>(&p)) != VX_OK) return 0;
    return value;
}

vx_error VxPixelmapLine(vx_pixelmap* pm, vx_int32 x1, vx_int32 y1, vx_int32 x2, vx_int32 y2, vx_uint32 colour)
{
    if (!pm) return VX_ERROR_FAILED;
    const vx_point a = {x1, y1}, b = {x2, y2};
    return Call(VxPixelmapDispatch(pm)->line, pm, static_cast<const vx_point*>(&a), static_cast<const vx_point*>(&b),
                colour);
}

vx_error VxPixelmapDoubleBuffer(vx_pixelmap* dst, vx_pixelmap* src)
{
    if (!dst || !src) return VX_ERROR_FAILED;
    return Call(VxPixelmapDispatch(dst)->doubleBuffer, dst, src);
}

vx_error VxPixelmapText(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_uint32 colour, const vx_font* font,
                        const char* text)
{
    if (!pm) return VX_ERROR_FAILED;
    // A null font is replaced before dispatch, so the text slot receives the default font rather
    // than null.
    if (!font) font = VxFontDefault();
    const vx_point p = {x, y};
    return Call(VxPixelmapDispatch(pm)->text, pm, static_cast<const vx_point*>(&p), font, text, colour);
}

vx_error VxPixelmapTextF(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_uint32 colour, const vx_font* font,
                         const char* format, ...)
{
    // A null format skips formatting and passes a null text to VxPixelmapText.
    if (!format) return VxPixelmapText(pm, x, y, colour, font, nullptr);
    char* text = VxScratchString();
    va_list args;
    va_start(args, format);
    // Cut to the scratch string: a long message never runs past it.
    VxVSprintfN(text, VxScratchStringSize(), format, args);
    va_end(args);
    return VxPixelmapText(pm, x, y, colour, font, text);
}

// The pixelmap is not consulted; the width depends only on the font and the text.
vx_int32 VxPixelmapTextWidth(vx_pixelmap*, const vx_font* font, const char* text)
{
    if (!font) font = VxFontDefault();
    if (!text) return font->glyph_width;
    if (!*text) return 0;
    return VxFontTextWidth(font, text);
}

vx_int32 VxPixelmapTextHeight(vx_pixelmap*, const vx_font* font)
{
    if (!font) font = VxFontDefault();
    return font->glyph_height;
}

vx_error VxPixelmapCopyBits(vx_pixelmap* pm, vx_int32 x, vx_int32 y, const vx_uint8* bits, vx_int32 stride,
                            vx_int32 start_bit, vx_int32 end_bit, vx_int32 rows, vx_uint32 colour)
{
    if (!pm) return VX_ERROR_FAILED;
    const vx_point p = {x, y};
    // The bit span becomes a rectangle in the source bits. For example, start_bit 3 and end_bit 11
    // give {3, 0, 8, rows}: eight bits per row, starting at bit 3.
    const vx_rectangle r = {start_bit, 0, end_bit - start_bit, rows};
    return Call(VxPixelmapDispatch(pm)->copyBits, pm, static_cast<const vx_point*>(&p), bits, stride,
                static_cast<const vx_rectangle*>(&r), colour);
}

vx_int32 VxPixelmapPixelBits(vx_pixelmap* pm)
{
    // A null pm, or a type outside the table, reports 0 here and in the two functions below.
    const vx_pixelmap_type_info* info = pm ? VxPixelmapTypeInfo(pm->type) : nullptr;
    return info ? info->bits : 0;
}

vx_int32 VxPixelmapPixelBytes(vx_pixelmap* pm)
{
    const vx_pixelmap_type_info* info = pm ? VxPixelmapTypeInfo(pm->type) : nullptr;
    return info ? info->bytes : 0;
}

vx_int32 VxPixelmapChannels(vx_pixelmap* pm)
{
    const vx_pixelmap_type_info* info = pm ? VxPixelmapTypeInfo(pm->type) : nullptr;
    return info ? info->channels : 0;
}

vx_error VxPixelmapPaletteSet(vx_pixelmap* pm, vx_pixelmap* palette)
{
    if (!pm || !palette) return VX_ERROR_FAILED;
    vx_clut* clut;
    if (vx_error e = ClutOf(pm, &clut)) return e;
    // A missing CLUT object, or a missing entrySetMany slot, is not an error: the call succeeds
    // and changes nothing.
    if (!clut || !clut->dispatch || !clut->dispatch->entrySetMany) return VX_OK;
    // The palette's entries are its rows; read through the pixel query so
    // that any row layout works.
    vx_uint32 colours[256];
    // Capped at 256 to fit colours. A palette of height 300 sets entries 0 to 255 only, and height
    // 0 calls entrySetMany with count 0.
    const vx_int32 count = palette->height < 256 ? palette->height : 256;
    for (vx_int32 i = 0; i < count; ++i)
        colours[i] = VxPixelmapPixelQuery(palette, -palette->origin_x, i - palette->origin_y);
    return clut->dispatch->entrySetMany(clut, 0, count, colours);
}

vx_error VxPixelmapPaletteEntrySet(vx_pixelmap* pm, vx_int32 index, vx_uint32 colour)
{
    if (!pm) return VX_ERROR_FAILED;
    vx_clut* clut;
    if (vx_error e = ClutOf(pm, &clut)) return e;
    // As in PaletteSet, a missing CLUT or slot succeeds silently. index and colour reach the CLUT
    // as given.
    if (!clut || !clut->dispatch || !clut->dispatch->entrySet) return VX_OK;
    return clut->dispatch->entrySet(clut, index, colour);
}

vx_error VxPixelmapPaletteEntrySetMany(vx_pixelmap* pm, vx_int32 index, vx_int32 count, const vx_uint32* colours)
{
    if (!pm) return VX_ERROR_FAILED;
    vx_clut* clut;
    if (vx_error e = ClutOf(pm, &clut)) return e;
    if (!clut || !clut->dispatch || !clut->dispatch->entrySetMany) return VX_OK;
    return clut->dispatch->entrySetMany(clut, index, count, colours);
}

vx_pixelmap* VxPixelmapDirectLock(vx_pixelmap* pm, vx_boolean block)
{
    if (!pm) return nullptr;
    // Success returns pm itself; a failure or a missing slot returns null. block is passed to the
    // device as given.
    return Call(VxPixelmapDispatch(pm)->directLock, pm, block) == VX_OK ? pm : nullptr;
}

vx_pixelmap* VxPixelmapDirectUnlock(vx_pixelmap* pm)
{
    if (!pm) return nullptr;
    // The same pattern as the lock: pm on success, null when the slot is missing or fails.
    return Call(VxPixelmapDispatch(pm)->directUnlock, pm) == VX_OK ? pm : nullptr;
}
