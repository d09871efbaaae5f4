// Fill, copy and double-buffer of a 640 x 480 screen at 8 and 16 bits per
// pixel: these run every frame, so they should move memory at memory speed.
#include <benchmark/benchmark.h>

#include "engine/pixelmap/VxPixelmap.h"
#include "engine/token/VxToken.h"

namespace {

struct Module {
    Module()
    {
        VxTokenBegin();
        VxPixelmapBegin();
    }
    ~Module()
    {
        VxPixelmapEnd();
        VxTokenEnd();
    }
};

constexpr int kWidth = 640, kHeight = 480;

vx_uint8 TypeOf(int bits) { return bits == 8 ? VX_PMT_INDEX_8 : VX_PMT_RGB_565; }

void Report(benchmark::State& state, int bits)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * (bits / 8));
}

void BM_PixelmapFill(benchmark::State& state)
{
    Module module;
    const int bits = static_cast<int>(state.range(0));
    vx_pixelmap* pm = VxPixelmapAllocate(TypeOf(bits), kWidth, kHeight, nullptr, 0);
    vx_uint32 colour = 0;
    for (auto _ : state) {
        VxPixelmapFill(pm, ++colour);
        benchmark::ClobberMemory();
    }
    Report(state, bits);
}

void BM_PixelmapCopy(benchmark::State& state)
{
    Module module;
    const int bits = static_cast<int>(state.range(0));
    vx_pixelmap* src = VxPixelmapAllocate(TypeOf(bits), kWidth, kHeight, nullptr, 0);
    vx_pixelmap* dst = VxPixelmapAllocate(TypeOf(bits), kWidth, kHeight, nullptr, 0);
    VxPixelmapFill(src, 0x1234);
    for (auto _ : state) {
        VxPixelmapCopy(dst, src);
        benchmark::ClobberMemory();
    }
    Report(state, bits);
}

// A bottom-up back buffer presented to a top-down screen, as a display
// device's double buffer does: row by row in opposite directions.
void BM_PixelmapDoubleBuffer(benchmark::State& state)
{
    Module module;
    const int bits = static_cast<int>(state.range(0));
    vx_pixelmap* screen = VxPixelmapAllocate(TypeOf(bits), kWidth, kHeight, nullptr, 0);
    vx_pixelmap* back = VxPixelmapAllocate(TypeOf(bits), kWidth, kHeight, nullptr, VX_PMAF_BOTTOM_UP);
    VxPixelmapFill(back, 0x4321);
    for (auto _ : state) {
        VxPixelmapDoubleBuffer(screen, back);
        benchmark::ClobberMemory();
    }
    Report(state, bits);
}

}  // namespace

BENCHMARK(BM_PixelmapFill)->Arg(8)->Arg(16);
BENCHMARK(BM_PixelmapCopy)->Arg(8)->Arg(16);
BENCHMARK(BM_PixelmapDoubleBuffer)->Arg(8)->Arg(16);
