/*
 * Measures model preparation on a generated heightfield. One benchmark times a full update on each
 * iteration; the other does one full update first and then times a positions-only refresh. Both
 * run between object database begin and end and report faces per second.
 */
#include <benchmark/benchmark.h>

#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjDb.h"

namespace {

// A 50 x 100 heightfield of squares: 10,000 faces, 5,151 vertices, with
// uneven heights and two smoothing groups in stripes so that preparation
// has real splitting to do.
vx_model* GridModel()
{
    constexpr int kW = 50, kH = 100, kSide = kW + 1;
    vx_model* m = VxModelAllocate("grid", kSide * (kH + 1), 2 * kW * kH);
    for (int y = 0; y <= kH; ++y)
        for (int x = 0; x <= kW; ++x)
            VxVector3Set(&m->vertices[y * kSide + x].p, float(x), float(y), float((x * 7 + y * 13) % 5) * 0.25f);
    int f = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The largest index is 5,150, which fits in a vx_uint16.
            const auto a = vx_uint16(y * kSide + x), b = vx_uint16(a + 1), c = vx_uint16(a + kSide + 1),
                       d = vx_uint16(a + kSide);
            const vx_uint16 corners[2][3] = {{a, b, c}, {a, c, d}};
            for (const auto& corner : corners) {
                for (int k = 0; k < 3; ++k)
                    m->faces[f].vertices[k] = corner[k];
                // Rows 0 to 9 go in group 2, rows 10 to 19 in group 1 and so on, which gives
                // stripes ten rows deep.
                m->faces[f].smoothing = (y / 10) % 2 ? 1 : 2;
                ++f;
            }
        }
    m->flags = VX_MODF_UPDATEABLE;
    return m;
}

void BM_ModelPrepareFull(benchmark::State& state)
{
    VxObjDbBegin();
    vx_model* m = GridModel();
    for (auto _ : state) {
        VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
        benchmark::DoNotOptimize(m->prepared);
    }
    state.SetItemsProcessed(state.iterations() * m->nfaces);
    VxObjDbEnd();
}

void BM_ModelRefreshPositions(benchmark::State& state)
{
    VxObjDbBegin();
    vx_model* m = GridModel();
    // One full update outside the loop means the loop times only the refresh.
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    for (auto _ : state) {
        // Nudging one height on each iteration means successive refreshes never see identical
        // positions.
        m->vertices[0].p.v[2] += 0.001f;
        VxModelUpdate(m, VX_MODEL_UPDATE_POSITIONS);
        benchmark::DoNotOptimize(m->prepared);
    }
    state.SetItemsProcessed(state.iterations() * m->nfaces);
    VxObjDbEnd();
}

}  // namespace

BENCHMARK(BM_ModelPrepareFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelRefreshPositions)->Unit(benchmark::kMicrosecond);
