/*
 * Lights points and vertices for the software renderer. Light3 adds each point, directional or
 * spot light's diffuse and specular terms to an ambient term, then scales the base colour by the
 * diffuse sum and adds the specular. LightingRender moves each engine vertex into view space,
 * lights it with Light3 and packs the colour with a palette index taken from its brightness.
 * kLightingTable hands that render call and GeometryFree to the engine.
 */
#include "drivers/softrend/SrLight.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace softrend {

void Light3(const State& st, const Surface& s, const vx_vector3& p, const vx_vector3& n, const float base[3],
            float out[3])
{
    // Diffuse starts at the ambient factor, so with no usable light the result is the base colour
    // times ka.
    float diff[3] = {s.ka, s.ka, s.ka};
    float spec[3] = {0, 0, 0};
    for (const Light& l : st.lights) {
        // Lights of any other type add nothing.
        if (l.type != VX_TOKEN_POINT && l.type != VX_TOKEN_DIRECT && l.type != VX_TOKEN_SPOT) continue;
        vx_vector3 L;
        float att = 1;
        if (l.type == VX_TOKEN_DIRECT) {
            // A directional light's direction is used as the vector towards it, with attenuation
            // 1.
            L = l.direction;
        } else {
            for (int k = 0; k < 3; ++k)
                L.v[k] = l.position.v[k] - p.v[k];
            const float d = std::sqrt(L.v[0] * L.v[0] + L.v[1] * L.v[1] + L.v[2] * L.v[2]);
            if (d > 0)
                for (float& e : L.v)
                    e /= d;
            // For example ac 1, al 0.5 and aq 0 at distance 2 give den 2, so attenuation 0.5; a
            // denominator at or below 1e-6 leaves attenuation at 1.
            const float den = l.ac + l.al * d + l.aq * d * d;
            // An attenuation that is not a number is carried into the
            // colour, which then comes out black below, not fully lit.
            att = den > 1e-6f || den != den ? 1.0f / den : 1.0f;
            if (l.type == VX_TOKEN_SPOT) {
                // Cosine between the unit vector to the light and the spot's direction; at or
                // below outer the light is skipped.
                const float c = L.v[0] * l.direction.v[0] + L.v[1] * l.direction.v[1] + L.v[2] * l.direction.v[2];
                if (c <= l.outer) continue;
                // Linear ramp between outer and inner: outer 0.5, inner 0.9 and c 0.7 halve the
                // attenuation.
                if (c < l.inner && l.inner > l.outer) att *= (c - l.outer) / (l.inner - l.outer);
            }
        }
        const float nl = n.v[0] * L.v[0] + n.v[1] * L.v[1] + n.v[2] * L.v[2];
        // Surfaces facing away from this light get neither diffuse nor specular from it.
        if (nl <= 0) continue;
        const float lc[3] = {Channel(l.colour, 16) / 255.0f, Channel(l.colour, 8) / 255.0f,
                             Channel(l.colour, 0) / 255.0f};
        float sp = 0;
        if (s.ks > 0) {
            // Halfway between the light and the eye at the origin.
            vx_vector3 h;
            float len = 0;
            const float pl = std::sqrt(p.v[0] * p.v[0] + p.v[1] * p.v[1] + p.v[2] * p.v[2]);
            for (int k = 0; k < 3; ++k) {
                // Adds the unit vector from the point towards the eye; a point at the origin
                // contributes only L.
                h.v[k] = L.v[k] - (pl > 0 ? p.v[k] / pl : 0);
                len += h.v[k] * h.v[k];
            }
            len = std::sqrt(len);
            const float nh = len > 0 ? (n.v[0] * h.v[0] + n.v[1] * h.v[1] + n.v[2] * h.v[2]) / len : 0;
            // Powers below 1 are raised to 1.
            if (nh > 0) sp = s.ks * std::pow(nh, std::max(s.power, 1.0f));
        }
        for (int k = 0; k < 3; ++k) {
            diff[k] += s.kd * nl * att * lc[k];
            spec[k] += sp * att * lc[k];
        }
    }
    // The specular sum is scaled by 255 so it adds light independent of the base colour.
    for (int k = 0; k < 3; ++k)
        out[k] = SrChannel(base[k] * diff[k] + 255.0f * spec[k]);
}

void Unit(vx_vector3* v)
{
    const float l = std::sqrt(v->v[0] * v->v[0] + v->v[1] * v->v[1] + v->v[2] * v->v[2]);
    if (l > 0)
        for (float& e : v->v)
            e /= l;
}

void BaseColour(vx_uint32 c, float out[3])
{
    out[0] = static_cast<float>(Channel(c, 16));
    out[1] = static_cast<float>(Channel(c, 8));
    out[2] = static_cast<float>(Channel(c, 0));
}

namespace {

// Lights count vertices with the current state: colours packed as the
// engine packs them (index, red, green, blue), the index the colour's
// brightness placed within the material's index base and range.
vx_error LightingRender(vx_object* self, vx_object*, const void* positions, const void* normals, vx_uint32* colours,
                        const void* model_colours, const vx_uint16* numbers, vx_int32 ps, vx_int32 ns, vx_int32 cs,
                        vx_int32 ms, vx_int32 count)
{
    Renderer* r = reinterpret_cast<Geometry*>(self)->renderer;
    // Fails before any colour is written.
    if (!positions || !normals || !colours) return VX_ERROR_FAILED;
    const State& st = r->state;
    const Surface& s = st.parts.surf;
    const auto* pp = static_cast<const unsigned char*>(positions);
    const auto* np = static_cast<const unsigned char*>(normals);
    const auto* mp = static_cast<const unsigned char*>(model_colours);
    auto* cp = reinterpret_cast<unsigned char*>(colours);
    for (vx_int32 i = 0; i < count; ++i) {
        vx_vector3 p, n, view, vn;
        // Each array has its own byte stride, so elements are copied out, not cast.
        std::memcpy(&p, pp + static_cast<std::ptrdiff_t>(i) * ps, sizeof p);
        std::memcpy(&n, np + static_cast<std::ptrdiff_t>(i) * ns, sizeof n);
        VxMatrix34ApplyP(&view, &p, &st.matrix.model_to_view);
        VxMatrix34ApplyV(&vn, &n, &st.matrix.model_to_view);
        // Renormalised because the model-to-view matrix may scale normals.
        Unit(&vn);
        float base[3];
        BaseColour(s.colour, base);
        // With geometry as colour source, bytes 1 to 3 of the entry numbers[i] selects are red,
        // green and blue.
        if (s.colour_source == VX_TOKEN_GEOMETRY && mp && numbers) {
            const unsigned char* b = mp + static_cast<std::ptrdiff_t>(numbers[i]) * ms;
            base[0] = b[1];
            base[1] = b[2];
            base[2] = b[3];
        }
        float out[3];
        Light3(st, s, view, vn, base, out);
        const auto red = static_cast<vx_uint32>(out[0]), grn = static_cast<vx_uint32>(out[1]),
                   blu = static_cast<vx_uint32>(out[2]);
        // Weights sum to 256, so white 255 gives brightness 255.
        const vx_uint32 bright = (red * 77 + grn * 151 + blu * 28) >> 8;
        // Base 32, range 64 and brightness 128 give index 32 + 32 = 64, kept to eight bits.
        const auto index = static_cast<vx_uint32>(st.parts.prim.index_base +
                                                  static_cast<vx_int32>(bright) * st.parts.prim.index_range / 256) &
                           255;
        const vx_uint32 packed = index << 24 | red << 16 | grn << 8 | blu;
        std::memcpy(cp + static_cast<std::ptrdiff_t>(i) * cs, &packed, sizeof packed);
    }
    return VX_OK;
}

}  // namespace

// Built once; entries not set stay zero.
extern const vx_lighting_geometry_dispatch kLightingTable = [] {
    vx_lighting_geometry_dispatch t{};
    t.free = GeometryFree;
    t.render = LightingRender;
    return t;
}();

}  // namespace softrend
