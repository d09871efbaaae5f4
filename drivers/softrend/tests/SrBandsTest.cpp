// The drawing threads: every band is run once per run, the settings give
// the count, and a frame drawn with 1, 2, 3 or 8 threads is the same to
// the byte, with the same render bounds reported in the same order.
#include "drivers/softrend/SrBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "drivers/softrend/tests/SoftRendScene.h"
#include "engine/objdb/VxEnable.h"

namespace {

using softrend::kMaxThreads;
using softrend::SrRunBands;
using softrend::SrSetThreads;
using softrend::SrThreads;
using softrend::SrThreadsSetting;

// The environment variable set (or removed, for null) for one scope.
class ThreadsVariable {
public:
    explicit ThreadsVariable(const char* value)
    {
        if (const char* old = std::getenv(kName)) {
            had_ = true;
            old_ = old;
        }
        if (value)
            setenv(kName, value, 1);
        else
            unsetenv(kName);
    }
    ~ThreadsVariable()
    {
        if (had_)
            setenv(kName, old_.c_str(), 1);
        else
            unsetenv(kName);
    }

private:
    static constexpr const char* kName = "QEL_SOFTREND_THREADS";
    bool had_ = false;
    std::string old_;
};

TEST(SrBands, EveryBandRunsOnceInEveryRun)
{
    SrSetThreads(kMaxThreads);
    // Runs of changing widths, the workers made as they are first needed.
    for (int run = 0; run < 300; ++run) {
        const int n = 1 + (run * 5 + run / 7) % kMaxThreads;
        std::vector<std::atomic<int>> seen(static_cast<std::size_t>(kMaxThreads));
        std::vector<int> values(static_cast<std::size_t>(n), 0);
        SrRunBands(n, [&](int band) {
            ++seen[static_cast<std::size_t>(band)];
            values[static_cast<std::size_t>(band)] = band * 10 + run;
        });
        for (int b = 0; b < kMaxThreads; ++b)
            ASSERT_EQ(seen[static_cast<std::size_t>(b)].load(), b < n ? 1 : 0) << "run " << run << " band " << b;
        // What the bands wrote is seen by the caller once the run returns.
        for (int b = 0; b < n; ++b)
            ASSERT_EQ(values[static_cast<std::size_t>(b)], b * 10 + run);
    }
    SrSetThreads(1);
}

TEST(SrBands, CountFromTheSettings)
{
    // No setting: the machine's cores, at most eight.
    const int cores = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    EXPECT_EQ(softrend::SrDefaultThreads(), cores);
    struct Case {
        const char* variable;
        int configured, expected;
    };
    const Case cases[] = {
        {"3", 0, 3},     {"1", 6, 1},      {"8", 0, 8},         {"20", 0, 8},         {"2", 5, 2},
        {"0", 5, 5},     {"-4", 0, cores}, {"x", 3, 3},         {"4x", 0, cores},     {"", 2, 2},
        {nullptr, 6, 6}, {nullptr, 50, 8}, {nullptr, 0, cores}, {nullptr, -1, cores},
    };
    for (const Case& c : cases) {
        ThreadsVariable v(c.variable);
        EXPECT_EQ(SrThreadsSetting(c.configured), c.expected)
            << (c.variable ? c.variable : "(unset)") << " / " << c.configured;
    }
    for (const auto& [set, got] : {std::pair{0, 1}, {1, 1}, {5, 5}, {8, 8}, {9, 8}}) {
        SrSetThreads(set);
        EXPECT_EQ(SrThreads(), got) << set;
    }
    SrSetThreads(1);
}

// Only the environment variable or a positive configured value gives the
// count; otherwise the workers are left to their measurements.
TEST(SrBands, TheCountIsGivenOnlyByASetting)
{
    const struct {
        const char* variable;
        int configured;
        bool given;
    } cases[] = {{"3", 0, true}, {"1", 0, true}, {"0", 0, false}, {"x", 0, false}, {"-2", 4, true},
                 {nullptr, 4, true}, {nullptr, 0, false}, {nullptr, -1, false}, {"", 0, false}};
    for (const auto& c : cases) {
        ThreadsVariable v(c.variable);
        EXPECT_EQ(softrend::SrThreadsGiven(c.configured), c.given)
            << (c.variable ? c.variable : "(unset)") << " / " << c.configured;
    }
}

// The choice between the workers and the calling thread alone, fed with
// the costs of batches: small batches always alone; the first large ones
// alone to learn its time; then the workers while they take at most
// kWinRatio of that time per pixel, else a rest that doubles with each loss.
TEST(SrBands, WorkersDrawOnlyWhileMeasuredToPay)
{
    using softrend::SrWorkerChoice;
    constexpr std::int64_t big = SrWorkerChoice::kMinPixels * 4;
    SrWorkerChoice choice;
    // Runs `batches` large batches at the given ns per pixel for the workers
    // and alone (each where the choice sends it); how many went to the workers.
    const auto run = [&choice](int batches, double workersNs, double aloneNs) {
        int onWorkers = 0;
        for (int i = 0; i < batches; ++i) {
            const bool workers = choice.UseWorkers(big);
            onWorkers += workers;
            choice.Measured(big, static_cast<std::int64_t>((workers ? workersNs : aloneNs) * big), workers);
        }
        return onWorkers;
    };
    EXPECT_FALSE(choice.UseWorkers(SrWorkerChoice::kMinPixels - 1));
    EXPECT_EQ(run(SrWorkerChoice::kCalibrate, 1, 4), 0) << "learning the time alone";
    EXPECT_DOUBLE_EQ(choice.AloneNsPerPixel(), 4);
    EXPECT_FALSE(choice.UseWorkers(SrWorkerChoice::kMinPixels - 1)) << "small batches stay alone";
    EXPECT_EQ(run(100, 1, 4), 100) << "winning workers keep drawing";
    // A machine busy elsewhere: the workers take longer than alone.
    EXPECT_EQ(run(SrWorkerChoice::kProbe, 6, 4), SrWorkerChoice::kProbe);
    EXPECT_EQ(run(SrWorkerChoice::kRest, 6, 4), 0) << "resting after the first loss";
    EXPECT_EQ(run(SrWorkerChoice::kProbe, 6, 4), SrWorkerChoice::kProbe) << "tried again";
    EXPECT_EQ(run(2 * SrWorkerChoice::kRest, 6, 4), 0) << "a longer rest after the second loss";
    // Barely faster is not enough.
    EXPECT_EQ(run(SrWorkerChoice::kProbe, 3.5, 4), SrWorkerChoice::kProbe);
    EXPECT_FALSE(choice.UseWorkers(big));
    EXPECT_EQ(run(4 * SrWorkerChoice::kRest, 3.5, 4), 0);
    // The load gone: they win again and stay.
    EXPECT_EQ(run(100, 1, 4), 100);
    EXPECT_EQ(run(SrWorkerChoice::kProbe, 6, 4), SrWorkerChoice::kProbe);
    EXPECT_EQ(run(SrWorkerChoice::kRest, 6, 4), 0) << "after a win a loss rests the shortest span again";
    EXPECT_TRUE(choice.UseWorkers(big));
}

// The threads of this process.
int Threads()
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Whether the renderer's module is mapped into this process.
bool RendererMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.size() >= 12 && line.compare(line.size() - 12, 12, "/softrend.so") == 0) return true;
    return false;
}

std::vector<std::vector<vx_int32>> g_bounds;
void OnBounds(vx_actor*, vx_model*, vx_material*, vx_order_table*, vx_uint8, vx_matrix4*, vx_int32 rect[4])
{
    g_bounds.emplace_back(rect, rect + 4);
}

struct FrameCase {
    const char* name;
    vx_uint8 type;
};

class SrBandsFrame : public SoftRendScene, public ::testing::WithParamInterface<FrameCase> {
protected:
    void SetUp() override {}
    void TearDown() override
    {
        if (opened_) SoftRendScene::TearDown();
        opened_ = false;
    }

    static vx_pixelmap* Texture(const char* name, vx_uint8 type)
    {
        vx_pixelmap* tex = VxPixelmapAllocate(type, 16, 16, nullptr, 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                auto* row = static_cast<vx_uint8*>(tex->pixels) + y * tex->row_bytes;
                const int v = ((x / 4 + y / 4) % 2) * 150 + x * 6 + y * 3;
                if (type == VX_PMT_RGB_565)
                    reinterpret_cast<vx_uint16*>(row)[x] = static_cast<vx_uint16>(v * 97 + x * 2048);
                else
                    row[x] = static_cast<vx_uint8>(v);
            }
        if (type == VX_PMT_INDEX_8) {
            vx_pixelmap* pal = VxPixelmapAllocate(VX_PMT_RGBX_888, 1, 256, nullptr, 0);
            for (int i = 0; i < 256; ++i) {
                auto* p = static_cast<vx_uint8*>(pal->pixels) + i * pal->row_bytes;
                p[0] = static_cast<vx_uint8>(i < 128 ? 60 : 220);
                p[1] = static_cast<vx_uint8>(i * 3);
                p[2] = static_cast<vx_uint8>(255 - i);
            }
            tex->map = pal;
        }
        tex->identifier = const_cast<char*>(name);
        VxMapAdd(tex);
        return tex;
    }

    // Opens the engine with the count of threads given and draws, through
    // a perspective camera, a lit textured box, a fogged prelit floor, a
    // fan of slanted textured quads, stacked half-transparent quads (sorted
    // in the order table) and an additive one; returns the colour and
    // depth buffers and records every render bounds reported.
    std::vector<char> Frame(const char* threads)
    {
        ThreadsVariable v(threads);
        Open(GetParam().type, 200, 150);
        opened_ = true;
        cam.type = 1;
        cam.field_of_view = 12000;
        cam.hither_z = 1;
        cam.yon_z = 60;
        cam.aspect = static_cast<vx_scalar>(width) / static_cast<vx_scalar>(height);
        VxMatrix34Translate(&camera->t.t.mat, 0, 1.8f, 6);

        vx_material* boxm = Material("box", 0xFFFFFF, VX_MATF_LIGHT | VX_MATF_SMOOTH | VX_MATF_PERSPECTIVE);
        boxm->colour_map = Texture("checks", VX_PMT_INDEX_8);
        boxm->ka = 0.2f;
        boxm->kd = 0.9f;
        VxMaterialUpdate(boxm, VX_MODEL_UPDATE_ALL);
        vx_model* box = VxModelAllocate("box", 0, 0);
        *box = *VxObjDbDefaultModel();
        box->identifier = const_cast<char*>("box");
        box->prepared = nullptr;
        box->stored = nullptr;
        box->flags = VX_MODF_UPDATEABLE;
        for (int f = 0; f < box->nfaces; ++f)
            box->faces[f].material = boxm;
        VxModelUpdate(box, VX_MODEL_UPDATE_ALL);
        vx_actor* b = Place(box);
        const vx_vector3 axis{{0.3f, 1, 0.2f}};
        VxMatrix34Rotate(&b->t.t.mat, 6000, &axis);
        b->t.t.mat.m[3][1] = 1.2f;

        vx_material* floorm = Material("floor", 0xFFFFFF, VX_MATF_PRELIT | VX_MATF_SMOOTH | 0x80000);
        floorm->fog_min = 8;
        floorm->fog_max = 40;
        floorm->fog_colour = 0x304060;
        VxMaterialUpdate(floorm, VX_MODEL_UPDATE_ALL);
        vx_model* floor = Quads("floor", {{{{-20, 0, 10}}, {{20, 0, 10}}, {{20, 0, -40}}, {{-20, 0, -40}}}}, {floorm});
        const vx_uint8 shades[4][3] = {{255, 40, 40}, {40, 255, 40}, {40, 40, 255}, {255, 255, 40}};
        for (int k = 0; k < 4; ++k) {
            floor->vertices[k].red = shades[k][0];
            floor->vertices[k].grn = shades[k][1];
            floor->vertices[k].blu = shades[k][2];
        }
        VxModelUpdate(floor, VX_MODEL_UPDATE_ALL);
        Place(floor);

        // Slanted quads of a direct-colour texture and flat ones, two
        // materials in one model so that it draws as two groups.
        vx_material* wallm = Material("wall", 0xFFFFFF, VX_MATF_PERSPECTIVE);
        wallm->colour_map = Texture("wall", GetParam().type == VX_PMT_RGB_565 ? VX_PMT_RGB_565 : VX_PMT_INDEX_8);
        VxMaterialUpdate(wallm, VX_MODEL_UPDATE_ALL);
        vx_material* flatm = Material("flat", 0x80C040);
        std::vector<std::vector<vx_vector3>> fan;
        for (int i = 0; i < 9; ++i) {
            const float x = -4.5f + static_cast<float>(i);
            const float z = -3.0f - 0.7f * static_cast<float>(i % 4);
            fan.push_back({{{x, 0.1f, z}},
                           {{x + 0.9f, 0.4f, z - 0.5f}},
                           {{x + 1.3f, 3.1f, z - 1.0f}},
                           {{x + 0.2f, 2.6f + 0.1f * static_cast<float>(i), z}}});
        }
        Place(Quads("fan", fan, {wallm, flatm}));

        // Overlapping see-through panes at several depths, given out of
        // order, and an additive one.
        std::vector<std::vector<vx_vector3>> panes;
        for (int i = 0; i < 6; ++i) {
            const float z = 2.5f - 0.9f * static_cast<float>((i * 4) % 6);
            const float x = -3.0f + 0.8f * static_cast<float>(i);
            panes.push_back(Rect(x, 0.3f + 0.2f * static_cast<float>(i), x + 2.2f, 2.4f, z));
        }
        vx_material* glass = Material("glass", 0x20E0FF, VX_MATF_SMOOTH, 128);
        vx_material* tint = Material("tint", 0xFF4020, 0, 90);
        Place(Quads("panes", panes, {glass, tint}));
        vx_material* glow = Material("glow", 0xC04000, 0);
        glow->blend_mode = 5;
        VxMaterialUpdate(glow, VX_MODEL_UPDATE_ALL);
        Place(Quads("glow", {Rect(0.8f, 1.6f, 2.6f, 3, 1)}, {glow}));

        light_ = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);
        static_cast<vx_light*>(light_->type_data)->type = 0;  // point
        VxMatrix34Translate(&light_->t.t.mat, 5, 6, 8);
        VxActorAdd(world, light_);
        VxLightEnable(light_);

        g_bounds.clear();
        VxZbSetRenderBoundsCallback(OnBounds);
        Render();
        VxZbSetRenderBoundsCallback(nullptr);
        std::vector<char> out;
        for (const vx_pixelmap* pm : {colour, depth}) {
            const int bytes = VxPixelmapTypeInfo(pm->type)->bytes;
            for (int y = 0; y < pm->height; ++y) {
                const char* row = static_cast<const char*>(pm->pixels) + y * pm->row_bytes;
                out.insert(out.end(), row, row + pm->width * bytes);
            }
        }
        VxLightDisable(light_);
        threads_open_ = Threads();
        TearDown();
        return out;
    }

    int threads_open_ = 0;  // the process's threads just before the engine ended

private:
    bool opened_ = false;
    vx_actor* light_ = nullptr;
};

TEST_P(SrBandsFrame, SameForEveryThreadCount)
{
    const std::vector<char> one = Frame("1");
    const auto bounds = g_bounds;
    ASSERT_GE(bounds.size(), 4u);
    // Something of every kind was drawn.
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < one.size() / 2; ++i)
        drawn += one[i] != 0;
    EXPECT_GT(drawn, one.size() / 8);
    // Null: no setting, the workers used where they are measured to pay.
    for (const char* threads : {"2", "3", "8", static_cast<const char*>(nullptr)}) {
        const std::vector<char> frame = Frame(threads);
        const std::string count = threads ? threads : "the default";
        EXPECT_TRUE(frame == one) << count << " threads";
        EXPECT_EQ(g_bounds, bounds) << count << " threads";
    }
}

// Ending the engine unloads the renderer whatever its thread count: the
// module keeps nothing that outlives it (a per-thread object with a
// destructor would keep it mapped until the thread ends, and at process
// exit its late unloading takes others with it, under the window
// system's feet), and its parked workers end with it.
TEST_P(SrBandsFrame, EndsWithTheEngine)
{
    const struct {
        const char* threads;
        int workers;  // the frame has rows enough for a band per thread
    } cases[] = {{"1", 0}, {"2", 1}, {"3", 2}, {"8", 7}};
    for (const auto& c : cases) {
        const int before = Threads();
        Frame(c.threads);
        EXPECT_EQ(threads_open_ - before, c.workers) << c.threads << " threads";
        EXPECT_FALSE(RendererMapped()) << c.threads << " threads";
        EXPECT_EQ(Threads(), before) << c.threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(Types, SrBandsFrame,
                         ::testing::Values(FrameCase{"rgb565", VX_PMT_RGB_565}, FrameCase{"index8", VX_PMT_INDEX_8}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
