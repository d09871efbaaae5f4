/*
 * Builds the benchmark scene's geometry and texture in memory. Room fills a freshly allocated
 * model's vertex and face arrays one wall at a time, and Texture565 writes an RGB 565 pattern of
 * checks pixel by pixel.
 */
#include "engine/bench/VxBenchRoom.h"

namespace vxbench {

vx_model* Room(vx_material* material)
{
    // Each wall is a square grid of shared vertices, 15 x 15 = 225 per wall and 1,350 in all, so
    // every index fits in a vx_uint16.
    constexpr int kSide = kGrid + 1;
    vx_model* m = VxModelAllocate("room", 6 * kSide * kSide, 6 * kGrid * kGrid * 2);
    // Origin and the two axes of each wall; their cross product points in.
    const float walls[6][9] = {
        {-10, -10, -10, 20, 0, 0, 0, 20, 0}, {10, -10, 10, -20, 0, 0, 0, 20, 0},  {-10, -10, 10, 0, 0, -20, 0, 20, 0},
        {10, -10, -10, 0, 0, 20, 0, 20, 0},  {-10, -10, 10, 20, 0, 0, 0, 0, -20}, {-10, 10, -10, 20, 0, 0, 0, 0, 20},
    };
    int f = 0;
    for (int w = 0; w < 6; ++w) {
        const float* o = walls[w];
        const int base = w * kSide * kSide;
        for (int j = 0; j <= kGrid; ++j)
            for (int i = 0; i <= kGrid; ++i) {
                vx_vertex& v = m->vertices[base + j * kSide + i];
                // s and t run from 0 to 1 across the wall, so the point covers the full length of
                // each axis from the origin; scaling the map by 4 repeats the texture four times
                // each way.
                const float s = float(i) / kGrid, t = float(j) / kGrid;
                for (int k = 0; k < 3; ++k)
                    v.p.v[k] = o[k] + s * o[3 + k] + t * o[6 + k];
                v.map.v[0] = 4 * s;
                v.map.v[1] = 4 * t;
                v.red = v.grn = v.blu = 255;
            }
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                // a, b, c and d go in order around one square; splitting it along a to c gives the
                // two triangles.
                const auto a = vx_uint16(base + j * kSide + i), b = vx_uint16(a + 1), c = vx_uint16(a + kSide + 1),
                           d = vx_uint16(a + kSide);
                const vx_uint16 corners[2][3] = {{a, b, c}, {a, c, d}};
                for (const auto& corner : corners) {
                    for (int k = 0; k < 3; ++k)
                        m->faces[f].vertices[k] = corner[k];
                    // Each wall gets a smoothing bit of its own (1, 2, 4 and so on up to 32), so
                    // no two walls share a group.
                    m->faces[f].smoothing = vx_uint16(1u << w);
                    m->faces[f].material = material;
                    ++f;
                }
            }
    }
    return m;
}

// The checks of the indexed benchmark texture, in colours of their own.
vx_pixelmap* Texture565()
{
    vx_pixelmap* tex = VxPixelmapAllocate(VX_PMT_RGB_565, 64, 64, nullptr, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Cells are 8 x 8 pixels. XOR-ing the cell coordinates, multiplying by 17 and adding x
            // within the cell gives i from 0 to 126. For x = 9 and y = 0, i = 18, which gives red
            // 22, green 59 and blue 30.
            const int i = ((x / 8) ^ (y / 8)) * 17 + x % 8;
            // Rows are addressed through row_bytes rather than the width, so any padding at the
            // end of a row is stepped over.
            reinterpret_cast<vx_uint16*>(static_cast<vx_uint8*>(tex->pixels) + y * tex->row_bytes)[x] =
                vx_uint16((i * 3 & 31) << 11 | (255 - i) >> 2 << 5 | (i * 7 & 31));
        }
    tex->identifier = const_cast<char*>("checks565");
    return tex;
}

}  // namespace vxbench
