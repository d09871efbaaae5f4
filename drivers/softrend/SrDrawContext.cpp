#include "drivers/softrend/SrDrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace softrend {
namespace {

vx_uint8* PixelStart(const vx_pixelmap* pm)
{
    return static_cast<vx_uint8*>(pm->pixels) + static_cast<std::ptrdiff_t>(pm->base_y) * pm->row_bytes;
}

void PaletteOf(const vx_pixelmap* pal, vx_uint32* out)
{
    for (int i = 0; i < 256; ++i)
        out[i] = static_cast<vx_uint32>(i) * 0x010101u;
    if (!pal || !pal->pixels || pal->width == 0) return;
    const vx_pixelmap_type_info* info = VxPixelmapTypeInfo(pal->type);
    if (!info || info->bytes < 3) return;
    const int n = std::min(256, pal->width * pal->height);
    for (int i = 0; i < n; ++i) {
        const int x = i % pal->width, y = i / pal->width;
        const vx_uint8* p = PixelStart(pal) + static_cast<std::ptrdiff_t>(y) * pal->row_bytes +
                            static_cast<std::ptrdiff_t>(pal->base_x + x) * info->bytes;
        out[i] = static_cast<vx_uint32>(p[2]) << 16 | static_cast<vx_uint32>(p[1]) << 8 | p[0];
    }
}

bool UsableTexture(const vx_pixelmap* pm)
{
    if (!pm || !pm->pixels || pm->width == 0 || pm->height == 0) return false;
    switch (pm->type) {
    case VX_PMT_INDEX_8:
    case VX_PMT_RGB_555:
    case VX_PMT_RGB_565:
    case VX_PMT_RGB_888:
    case VX_PMT_RGBX_888:
    case VX_PMT_RGBA_8888: return true;
    default: return false;
    }
}

SrAddress AddressOf(vx_token t) { return t == VX_TOKEN_CLAMP ? SR_CLAMP : t == VX_TOKEN_MIRROR ? SR_MIRROR : SR_WRAP; }

vx_uint8 DepthTestOf(vx_token t)
{
    switch (t) {
    case VX_TOKEN_GREATER: return SR_GREATER;
    case VX_TOKEN_LESS_OR_EQUAL: return SR_LESS_EQUAL;
    case VX_TOKEN_GREATER_OR_EQUAL: return SR_GREATER_EQUAL;
    case VX_TOKEN_EQUAL: return SR_EQUAL;
    case VX_TOKEN_NOT_EQUAL: return SR_NOT_EQUAL;
    default: return SR_LESS;
    }
}

}  // namespace

bool MakeContext(Renderer* r, const Parts& parts, SrContext* c)
{
    const vx_pixelmap* cb = r->state.colour_buffer ? r->state.colour_buffer : r->destination;
    if (!cb || !cb->pixels || (cb->flags & VX_PMF_NO_ACCESS)) return false;
    if (cb->type != VX_PMT_INDEX_8 && cb->type != VX_PMT_RGB_555 && cb->type != VX_PMT_RGB_565) return false;
    const Primitive& p = parts.prim;
    const Surface& s = parts.surf;
    *c = SrContext{};
    // Each buffer is addressed from its own pixel (0, 0): a colour buffer
    // that is a sub-rectangle of a larger pixelmap starts part-way along
    // its rows, while the depth buffer matched to it starts at its own.
    c->colour = PixelStart(cb) + static_cast<std::ptrdiff_t>(cb->base_x) * VxPixelmapTypeInfo(cb->type)->bytes;
    c->colour_pitch = cb->row_bytes;
    c->colour_type = cb->type;
    c->width = cb->width;
    c->height = cb->height;
    const vx_pixelmap* db = r->state.depth_buffer;
    c->depth = nullptr;
    if (db && db->pixels && db->type == VX_PMT_DEPTH_16 && !(db->flags & VX_PMF_NO_ACCESS)) {
        c->depth = reinterpret_cast<std::uint16_t*>(PixelStart(db)) + db->base_x;
        c->depth_pitch = db->row_bytes;
        c->width = std::min(c->width, static_cast<int>(db->width));
        c->height = std::min(c->height, static_cast<int>(db->height));
    }
    if (cb->type == VX_PMT_INDEX_8) {
        vx_uint32 pal[256];
        // The buffer's own palette, else the screen's the renderer was made for.
        PaletteOf(cb->map ? cb->map : r->destination ? r->destination->map : nullptr, pal);
        if (!r->have_cube || std::memcmp(pal, r->palette, sizeof pal) != 0) {
            std::memcpy(r->palette, pal, sizeof pal);
            SrBuildInverse(r->cube, r->palette);
            r->have_cube = true;
        }
        c->inverse = r->cube;
        c->dest_palette = r->palette;
        // The game's tables when given, else the palette's colours.
        auto table = [](const Buffer* b, int min_rows, const std::uint8_t** pixels, std::intptr_t* pitch, int* rows) {
            const vx_pixelmap* t = b ? b->pixelmap : nullptr;
            if (!t || !t->pixels || t->type != VX_PMT_INDEX_8 || t->width < 256 || t->height < min_rows) return;
            *pixels = PixelStart(t) + t->base_x;
            *pitch = t->row_bytes;
            *rows = t->height;
        };
        int blend_rows = 0;
        table(p.shade, 1, &c->shade_table, &c->shade_pitch, &c->shade_rows);
        table(p.fog_table, 1, &c->fog_table, &c->fog_pitch, &c->fog_rows);
        table(p.blend_table, 256, &c->blend_table, &c->blend_pitch, &blend_rows);
    }
    // Texture, read from its pixelmap now.
    c->tex = nullptr;
    const vx_pixelmap* tex = p.map ? p.map->pixelmap : nullptr;
    if (UsableTexture(tex)) {
        const vx_pixelmap_type_info* info = VxPixelmapTypeInfo(tex->type);
        c->tex = PixelStart(tex) + static_cast<std::ptrdiff_t>(tex->base_x) * info->bytes;
        c->tex_pitch = tex->row_bytes;
        c->tex_w = tex->width;
        c->tex_h = tex->height;
        c->tex_type = tex->type;
        c->address_u = AddressOf(p.width_limit);
        c->address_v = AddressOf(p.height_limit);
        c->key0 = p.ztransparency;
        c->bilinear = p.linear_map;
        const bool pow2 = (tex->width & (tex->width - 1)) == 0 && (tex->height & (tex->height - 1)) == 0;
        c->wrap_pow2_index = tex->type == VX_PMT_INDEX_8 && pow2 && c->address_u == SR_WRAP && c->address_v == SR_WRAP;
        c->mask_u = tex->width - 1;
        c->mask_v = tex->height - 1;
        if (tex->type == VX_PMT_INDEX_8) {
            if (tex->map)
                PaletteOf(tex->map, c->tex_palette);
            else if (cb->type == VX_PMT_INDEX_8)
                std::memcpy(c->tex_palette, r->palette, sizeof r->palette);
            else
                PaletteOf(nullptr, c->tex_palette);
        }
    }
    c->modulate = c->tex && p.modulate && !p.decal;
    c->perspective = p.perspective;
    // Depth.
    c->depth_test = DepthTestOf(p.depth_test);
    c->depth_write = true;
    if (p.z_write == VX_TOKEN_Z_WRITE_ALWAYS) c->depth_test = SR_ALWAYS;
    if (p.z_write == VX_TOKEN_Z_WRITE_NEVER) c->depth_write = false;
    if (p.z_write == VX_TOKEN_Z_WRITE_CONDITIONAL_NO_Z) {
        c->depth_test = SR_ALWAYS;
        c->depth_write = false;
    }
    // Forced to the front, a face passes every test and keeps the nearest
    // key; forced to the back it lies behind everything drawn.
    c->forced_depth = s.force_front ? 0 : s.force_back ? 0xFFFE : -1;
    if (s.force_front) c->depth_test = SR_ALWAYS;
    // The engine sends a material's opacity to both the primitive and the
    // surface part; blending uses it once, from the surface, like the
    // colour: a material changed through its surface part alone (a fading
    // particle) keeps the primitive part it was made with.
    const float opacity = std::clamp(s.opacity, 0.0f, 1.0f);
    c->alpha = static_cast<int>(std::lround(opacity * 256.0f));
    switch (p.blend_mode) {
    case VX_TOKEN_COMPOSITING:
    case VX_TOKEN_COMPOSITING_WITH_INCREASE: c->blend = SR_ADDITIVE; break;
    case VX_TOKEN_INTENSITY_REDUCTION: c->blend = SR_REDUCE; break;
    default: c->blend = (p.blend || c->alpha < 256) ? SR_STANDARD : SR_OPAQUE; break;
    }
    c->fog = p.fog && p.fog_max > p.fog_min;
    c->fog_r = Channel(p.fog_colour, 16);
    c->fog_g = Channel(p.fog_colour, 8);
    c->fog_b = Channel(p.fog_colour, 0);
    c->written_x0 = c->written_y0 = 1 << 30;
    c->written_x1 = c->written_y1 = -(1 << 30);
    c->pixels_written = 0;
    return true;
}

}  // namespace softrend
