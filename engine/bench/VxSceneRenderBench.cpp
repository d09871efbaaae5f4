/*
 * Times the software renderer drawing the shared room. Each benchmark begins the engine, empties
 * the configured driver and device lists, and allocates colour and depth buffers with their
 * origins at the centre. It hands the colour buffer to VxDevLastBeginSet and then begins the
 * renderer. It then builds a material, the room model and an actor tree holding the model, a
 * camera and a point light. Each frame clears both buffers and renders the scene under a steady
 * clock. Teardown disables the light, frees the actors and ends the renderer and then the engine.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/bench/VxBenchRoom.h"
#include "engine/device/VxDevice.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxEnable.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/objdb/VxSceneRender.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/token/VxSysConfig.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
using vxbench::kGrid;
using vxbench::Room;
using vxbench::Texture565;

// A 64 x 64 indexed texture of coloured checks with a palette of its own.
vx_pixelmap* Texture()
{
    // The palette is one pixel wide and 256 rows tall, one entry per row. Each channel is
    // truncated to 8 bits, so entry 100 holds 44, 155 and 188.
    vx_pixelmap* pal = VxPixelmapAllocate(VX_PMT_RGBX_888, 1, 256, nullptr, 0);
    for (int i = 0; i < 256; ++i) {
        auto* p = static_cast<vx_uint8*>(pal->pixels) + i * pal->row_bytes;
        p[0] = vx_uint8(i * 3);
        p[1] = vx_uint8(255 - i);
        p[2] = vx_uint8(i * 7);
    }
    vx_pixelmap* tex = VxPixelmapAllocate(VX_PMT_INDEX_8, 64, 64, nullptr, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            static_cast<vx_uint8*>(tex->pixels)[y * tex->row_bytes + x] = vx_uint8(((x / 8) ^ (y / 8)) * 17 + x % 8);
    // Attaching the palette through map is what gives the indexed texture its colours.
    tex->map = pal;
    tex->identifier = const_cast<char*>("checks");
    return tex;
}

// The room seen from its middle through a 90-degree perspective camera,
// lit by a point light, drawn by the software renderer through the
// engine's scene render into a 640 x 480 RGB 565 memory pixelmap with a
// 16-bit depth buffer; every frame clears both buffers first.
void BM_SoftRendRoom(benchmark::State& state)
{
    if (VxBegin() != VX_OK) {
        state.SkipWithError("engine begin failed");
        return;
    }
    VxSystemConfigSetString(VX_TOKEN_VXENGINE_DRIVERS_STR, "");
    VxSystemConfigSetString(VX_TOKEN_VXENGINE_DEVICES_STR, "");
    vx_pixelmap* colour = VxPixelmapAllocate(VX_PMT_RGB_565, kWidth, kHeight, nullptr, 0);
    vx_pixelmap* depth = VxPixelmapAllocate(VX_PMT_DEPTH_16, kWidth, kHeight, nullptr, 0);
    // Both buffers get the same centred origin, so colour and depth pixels line up.
    colour->origin_x = depth->origin_x = kWidth / 2;
    colour->origin_y = depth->origin_y = kHeight / 2;
    VxDevLastBeginSet(colour);
    // A failure here still calls VxEnd to undo VxBegin.
    if (VxZbBegin() != VX_OK || !VxV1dbRendererQuery()) {
        state.SkipWithError("the software renderer did not start");
        VxEnd();
        return;
    }
    vx_pixelmap* tex = Texture();
    // The map is registered before the material that references it.
    VxMapAdd(tex);
    vx_material* mat = VxMaterialAllocate("walls");
    mat->flags = VX_MATF_LIGHT | VX_MATF_SMOOTH | VX_MATF_PERSPECTIVE;
    mat->colour_map = tex;
    mat->ka = 0.3f;
    mat->kd = 0.8f;
    VxMaterialAdd(mat);
    vx_model* room = Room(mat);
    VxModelAdd(room);

    vx_actor* world = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* model = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    model->model = room;
    VxActorAdd(world, model);
    vx_camera cam{};
    cam.type = 1;
    cam.field_of_view = 16384;  // a quarter turn
    cam.hither_z = 0.5f;
    cam.yon_z = 100;
    // The aspect is 640 / 480, about 1.33, which matches the buffer so the image is not stretched.
    cam.aspect = float(kWidth) / kHeight;
    vx_actor* camera = VxActorAllocate(VX_ACTOR_CAMERA, &cam);
    const vx_vector3 up{{0, 1, 0}};
    VxMatrix34Rotate(&camera->t.t.mat, 5000, &up);  // looking into a corner
    VxActorAdd(world, camera);
    vx_actor* light = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);
    static_cast<vx_light*>(light->type_data)->type = 0;  // point
    VxActorAdd(world, light);
    VxLightEnable(light);

    double ms = 0;
    for (auto _ : state) {
        // The timed span includes the two clears as well as the render.
        const auto start = std::chrono::steady_clock::now();
        VxPixelmapFill(colour, 0);
        VxPixelmapFill(depth, 0xFFFF);
        VxZbSceneRender(world, camera, colour, depth);
        benchmark::DoNotOptimize(colour->pixels);
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // kAvgIterations divides the summed milliseconds by the iteration count, which gives
    // milliseconds per frame.
    state.counters["ms_per_frame"] = benchmark::Counter(ms, benchmark::Counter::kAvgIterations);
    // kIsRate divides by elapsed time; each frame counts 640 x 480 = 307,200 pixels.
    state.counters["pixels/s"] =
        benchmark::Counter(double(state.iterations()) * kWidth * kHeight, benchmark::Counter::kIsRate);
    // 2 x 6 x 14 x 14 = 2,352, the room's face count.
    state.counters["triangles"] = 2.0 * 6 * kGrid * kGrid;

    // Teardown runs in reverse: the light is disabled before the actor tree is freed, and the
    // renderer ends before the engine.
    VxLightDisable(light);
    VxActorFree(world);
    VxZbEnd();
    VxEnd();
}
BENCHMARK(BM_SoftRendRoom)->Unit(benchmark::kMillisecond);

// The families of spans a frame of the game draws, one room each.
enum Family { kUnlit565, kPrelitIndexed, kFlat, kGouraud, kBlended, kFogged };

// One room of about 2,400 triangles, all in one family's material, seen
// from inside at the size the second argument names (0: 640 x 480, 1:
// 1280 x 960), drawn by the software renderer into an RGB 565 buffer with
// a 16-bit depth buffer by as many threads as the third argument names;
// every frame clears both buffers first.
void BM_SoftRendFamily(benchmark::State& state)
{
    const auto family = static_cast<Family>(state.range(0));
    // A nonzero second argument doubles both sides, so the large size has four times the pixels.
    const int width = state.range(1) ? 1280 : 640, height = state.range(1) ? 960 : 480;
    // The renderer reads its thread count when it is made.
    const std::string threads = std::to_string(state.range(2));
    setenv("QEL_SOFTREND_THREADS", threads.c_str(), 1);
    if (VxBegin() != VX_OK) {
        state.SkipWithError("engine begin failed");
        return;
    }
    VxSystemConfigSetString(VX_TOKEN_VXENGINE_DRIVERS_STR, "");
    VxSystemConfigSetString(VX_TOKEN_VXENGINE_DEVICES_STR, "");
    vx_pixelmap* colour = VxPixelmapAllocate(VX_PMT_RGB_565, width, height, nullptr, 0);
    vx_pixelmap* depth = VxPixelmapAllocate(VX_PMT_DEPTH_16, width, height, nullptr, 0);
    colour->origin_x = depth->origin_x = width / 2;
    colour->origin_y = depth->origin_y = height / 2;
    VxDevLastBeginSet(colour);
    const vx_error begun = VxZbBegin();
    // The variable is removed as soon as VxZbBegin returns, whether it succeeded or not, so it
    // does not reach benchmarks run later in the process.
    unsetenv("QEL_SOFTREND_THREADS");
    if (begun != VX_OK || !VxV1dbRendererQuery()) {
        state.SkipWithError("the software renderer did not start");
        VxEnd();
        return;
    }
    vx_material* mat = VxMaterialAllocate("walls");
    mat->ka = 0.3f;
    mat->kd = 0.8f;
    mat->colour = 0xC08040;
    // The six cases set the flags that pick each family's span type. Blending sets an opacity, and
    // local fog sets its range and colour.
    switch (family) {
    case kUnlit565: mat->flags = VX_MATF_PERSPECTIVE; break;
    case kPrelitIndexed: mat->flags = VX_MATF_PRELIT | VX_MATF_SMOOTH | VX_MATF_PERSPECTIVE; break;
    case kFlat: mat->flags = VX_MATF_LIGHT; break;
    case kGouraud: mat->flags = VX_MATF_LIGHT | VX_MATF_SMOOTH; break;
    case kBlended:
        mat->flags = VX_MATF_PERSPECTIVE;
        mat->opacity = 160;
        break;
    case kFogged:
        mat->flags = VX_MATF_PERSPECTIVE | VX_MATF_FOG_LOCAL;
        mat->fog_min = 2;
        mat->fog_max = 14;
        mat->fog_colour = 0x406080;
        break;
    }
    // Prelit gets the indexed texture with its palette, flat and Gouraud get no map, and the other
    // families get the 565 texture.
    if (family == kPrelitIndexed) {
        vx_pixelmap* tex = Texture();
        VxMapAdd(tex);
        mat->colour_map = tex;
    } else if (family != kFlat && family != kGouraud) {
        vx_pixelmap* tex = Texture565();
        VxMapAdd(tex);
        mat->colour_map = tex;
    }
    VxMaterialAdd(mat);
    vx_model* room = Room(mat);
    if (family == kPrelitIndexed)
        for (int i = 0; i < room->nvertices; ++i) {
            vx_vertex& v = room->vertices[i];
            v.red = vx_uint8(128 + (i * 37) % 128);
            v.grn = vx_uint8(96 + (i * 53) % 160);
            v.blu = vx_uint8(64 + (i * 71) % 192);
        }
    VxModelAdd(room);

    vx_actor* world = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* model = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    model->model = room;
    VxActorAdd(world, model);
    vx_camera cam{};
    cam.type = 1;
    cam.field_of_view = 16384;
    cam.hither_z = 0.5f;
    cam.yon_z = 100;
    cam.aspect = float(width) / height;
    vx_actor* camera = VxActorAllocate(VX_ACTOR_CAMERA, &cam);
    const vx_vector3 up{{0, 1, 0}};
    VxMatrix34Rotate(&camera->t.t.mat, 5000, &up);
    VxActorAdd(world, camera);
    vx_actor* light = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);
    static_cast<vx_light*>(light->type_data)->type = 0;
    VxActorAdd(world, light);
    VxLightEnable(light);

    double ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        VxPixelmapFill(colour, 0);
        VxPixelmapFill(depth, 0xFFFF);
        VxZbSceneRender(world, camera, colour, depth);
        benchmark::DoNotOptimize(colour->pixels);
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms_per_frame"] = benchmark::Counter(ms, benchmark::Counter::kAvgIterations);
    state.counters["triangles"] = 2.0 * 6 * kGrid * kGrid;

    // Teardown mirrors the single-room benchmark.
    VxLightDisable(light);
    VxActorFree(world);
    VxZbEnd();
    VxEnd();
}
// The product gives 6 families x 2 sizes x 2 thread counts = 24 runs.
BENCHMARK(BM_SoftRendFamily)
    ->ArgNames({"family", "large", "threads"})
    ->ArgsProduct({{kUnlit565, kPrelitIndexed, kFlat, kGouraud, kBlended, kFogged}, {0, 1}, {1, 8}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
