// rastercmp: how fast the software renderer draws the benchmark room next
// to Mesa's llvmpipe.
//
// The same generated room (about 2,400 textured triangles, unlit, a direct
// colour RGB 565 texture, perspective, depth test LESS) is drawn into an
// RGB 565 buffer with a 16-bit depth buffer at 640 x 480 and 1280 x 960:
// by the engine's scene render with the software renderer loaded by name,
// and through OSMesa with llvmpipe. Each renderer runs in a child process
// of this same program, started with its thread count in the environment
// (QEL_SOFTREND_THREADS, LP_NUM_THREADS: both are read when the renderer
// starts): softrend with 1 thread (and N with --softrend-threads N),
// llvmpipe with 1 and with 8. They take turns, a batch of frames each per
// round, so that the machine's load falls on all of them alike; the median
// of the rounds is printed as ms/frame, with the ratios softrend/llvmpipe.
//
//   rastercmp [--frames N] [--rounds N] [--softrend-threads N] [--dump DIR]
//
// --dump writes each renderer's last frame at each size as a binary PPM.

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/bench/VxBenchRoom.h"
#include "engine/device/VxDevice.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/objdb/VxSceneRender.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/token/VxSysConfig.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{640, 480}, {1280, 960}};

// The camera both sides use: at the room's middle, a vertical field of
// view of a quarter turn, turned this many engine angle units (65,536 to
// a turn) about the vertical to look into a corner.
constexpr int kTurn = 5000;
constexpr float kHither = 0.5f, kYon = 100.0f;

// The room's triangles, three corners each, as GL draws them.
struct Geometry {
    std::vector<float> positions;   // x, y, z per corner
    std::vector<float> uvs;         // u, v per corner
    std::vector<vx_uint16> texels;  // 64 x 64 RGB 565
    int texture_size = 0;
};

Geometry Extract(const vx_model* room, const vx_pixelmap* texture)
{
    Geometry g;
    for (int f = 0; f < room->nfaces; ++f)
        for (int k = 0; k < 3; ++k) {
            const vx_vertex& v = room->vertices[room->faces[f].vertices[k]];
            g.positions.insert(g.positions.end(), {v.p.v[0], v.p.v[1], v.p.v[2]});
            g.uvs.insert(g.uvs.end(), {v.map.v[0], v.map.v[1]});
        }
    g.texture_size = texture->width;
    for (int y = 0; y < texture->height; ++y) {
        const auto* row =
            reinterpret_cast<const vx_uint16*>(static_cast<const vx_uint8*>(texture->pixels) + y * texture->row_bytes);
        g.texels.insert(g.texels.end(), row, row + texture->width);
    }
    return g;
}

void WritePpm(const std::string& path, const vx_uint16* pixels, int width, int height, int row_pixels)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "rastercmp: cannot write %s\n", path.c_str());
        return;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    std::vector<unsigned char> line(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned p = pixels[std::size_t(y) * row_pixels + x];
            line[x * 3] = static_cast<unsigned char>((p >> 11 & 31) * 255 / 31);
            line[x * 3 + 1] = static_cast<unsigned char>((p >> 5 & 63) * 255 / 63);
            line[x * 3 + 2] = static_cast<unsigned char>((p & 31) * 255 / 31);
        }
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
}

// ---- the software renderer, through the engine ----

class SoftRend {
public:
    bool Begin()
    {
        if (VxBegin() != VX_OK) return false;
        VxSystemConfigSetString(VX_TOKEN_VXENGINE_DRIVERS_STR, "");
        VxSystemConfigSetString(VX_TOKEN_VXENGINE_DEVICES_STR, "");
        begun_ = true;
        texture_ = vxbench::Texture565();
        VxMapAdd(texture_);
        material_ = VxMaterialAllocate("walls");
        material_->flags = VX_MATF_PERSPECTIVE;
        material_->colour_map = texture_;
        VxMaterialAdd(material_);
        // A model of its own for the geometry: adding one prepares it,
        // which moves its faces into the renderer's own form.
        vx_model* room = vxbench::Room(material_);
        geometry_ = Extract(room, texture_);
        VxModelFree(room);
        return true;
    }

    // Makes the buffers and the scene for one size; the renderer starts on
    // the first colour buffer it is given.
    bool Prepare(Size size)
    {
        Release();
        size_ = size;
        colour_ = VxPixelmapAllocate(VX_PMT_RGB_565, size.width, size.height, nullptr, 0);
        depth_ = VxPixelmapAllocate(VX_PMT_DEPTH_16, size.width, size.height, nullptr, 0);
        colour_->origin_x = depth_->origin_x = vx_int16(size.width / 2);
        colour_->origin_y = depth_->origin_y = vx_int16(size.height / 2);
        VxDevLastBeginSet(colour_);
        if (VxZbBegin() != VX_OK || !VxV1dbRendererQuery()) return false;
        zb_ = true;
        // The room is added once the renderer runs, and anew for each
        // size, as the renderer prepares the models it finds.
        room_ = vxbench::Room(material_);
        VxModelAdd(room_);
        world_ = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        vx_actor* model = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        model->model = room_;
        VxActorAdd(world_, model);
        // The actor keeps the camera record it is given, not a copy.
        camera_data_ = vx_camera{};
        camera_data_.type = 1;
        camera_data_.field_of_view = 16384;
        camera_data_.hither_z = kHither;
        camera_data_.yon_z = kYon;
        camera_data_.aspect = float(size.width) / float(size.height);
        camera_ = VxActorAllocate(VX_ACTOR_CAMERA, &camera_data_);
        const vx_vector3 up{{0, 1, 0}};
        VxMatrix34Rotate(&camera_->t.t.mat, kTurn, &up);
        VxActorAdd(world_, camera_);
        return true;
    }

    double Frames(int n)
    {
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i) {
            VxPixelmapFill(colour_, 0);
            VxPixelmapFill(depth_, 0xFFFF);
            VxZbSceneRender(world_, camera_, colour_, depth_);
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    void Dump(const std::string& path) const
    {
        WritePpm(path, static_cast<const vx_uint16*>(colour_->pixels), size_.width, size_.height,
                 colour_->row_bytes / 2);
    }

    const Geometry& Triangles() const { return geometry_; }

    std::string Name() const
    {
        const char* threads = std::getenv("QEL_SOFTREND_THREADS");
        return std::string("softrend, QEL_SOFTREND_THREADS=") + (threads ? threads : "unset");
    }

    void End()
    {
        Release();
        if (begun_) VxEnd();
        begun_ = false;
    }

private:
    void Release()
    {
        if (world_) VxActorFree(world_);
        world_ = camera_ = nullptr;
        if (room_) {
            VxModelRemove(room_);
            VxModelFree(room_);
        }
        room_ = nullptr;
        if (zb_) VxZbEnd();
        zb_ = false;
        if (colour_) VxPixelmapFree(colour_);
        if (depth_) VxPixelmapFree(depth_);
        colour_ = depth_ = nullptr;
    }

    bool begun_ = false, zb_ = false;
    Size size_{};
    Geometry geometry_;
    vx_camera camera_data_{};
    vx_pixelmap *texture_ = nullptr, *colour_ = nullptr, *depth_ = nullptr;
    vx_material* material_ = nullptr;
    vx_model* room_ = nullptr;
    vx_actor *world_ = nullptr, *camera_ = nullptr;
};

// ---- llvmpipe, through OSMesa (in a child process) ----

// ---- llvmpipe, through OSMesa ----

// The same triangles, texture and camera through legacy GL: client arrays,
// one glDrawArrays a frame, the texture replacing the colour, nearest
// texels, wrapped.
class Llvmpipe {
public:
    bool Begin(const Geometry& geometry)
    {
        geometry_ = geometry;
        const int attributes[] = {OSMESA_FORMAT, OSMESA_RGB_565, OSMESA_DEPTH_BITS, 16, OSMESA_STENCIL_BITS, 0, 0};
        context_ = OSMesaCreateContextAttribs(attributes, nullptr);
        return context_ != nullptr;
    }

    bool Prepare(Size size)
    {
        size_ = size;
        buffer_.assign(std::size_t(size.width) * size.height, 0);
        if (!OSMesaMakeCurrent(context_, buffer_.data(), GL_UNSIGNED_SHORT_5_6_5, size.width, size.height))
            return false;
        OSMesaPixelStore(OSMESA_Y_UP, 0);  // row 0 at the top, as the engine's
        if (!texture_) {
            const Geometry& g = geometry_;
            glGenTextures(1, &texture_);
            glBindTexture(GL_TEXTURE_2D, texture_);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, g.texture_size, g.texture_size, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                         g.texels.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glVertexPointer(3, GL_FLOAT, 0, g.positions.data());
            glTexCoordPointer(2, GL_FLOAT, 0, g.uvs.data());
            glClearColor(0, 0, 0, 0);
            glClearDepth(1.0);
        }
        glViewport(0, 0, size.width, size.height);
        // The engine's perspective camera: a vertical field of view of a
        // quarter turn, so the top of the near plane is as high as it is far.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const double aspect = double(size.width) / size.height;
        glFrustum(-kHither * aspect, kHither * aspect, -kHither, kHither, kHither, kYon);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(-kTurn * 360.0 / 65536.0, 0, 1, 0);
        return true;
    }

    std::string Name() const { return reinterpret_cast<const char*>(glGetString(GL_RENDERER)); }

    double Frames(int n)
    {
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(geometry_.positions.size() / 3));
            glFinish();
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    void Dump(const std::string& path) const { WritePpm(path, buffer_.data(), size_.width, size_.height, size_.width); }

    void End()
    {
        if (texture_) glDeleteTextures(1, &texture_);
        texture_ = 0;
        if (context_) OSMesaDestroyContext(context_);
        context_ = nullptr;
    }

private:
    Geometry geometry_;
    OSMesaContext context_ = nullptr;
    std::vector<vx_uint16> buffer_;
    Size size_{};
    GLuint texture_ = 0;
};

// ---- the child processes ----

// Each renderer runs in a process of its own, so that its thread count
// (from the environment) is fixed before it starts. It reads commands on
// stdin, one a line, and answers each on stdout:
//   "size W H"    -> "ok NAME" or "error ..."   makes the buffers for that size
//   "frames N"    -> total ms                   draws N frames
//   "dump PATH"   -> "ok"                       writes the last frame
//   "quit"
template <class Renderer>
int Serve(Renderer& renderer)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    char line[512];
    while (std::fgets(line, sizeof line, stdin)) {
        int a = 0, b = 0;
        char path[400];
        if (std::sscanf(line, "size %d %d", &a, &b) == 2) {
            if (!renderer.Prepare({a, b})) {
                std::printf("error %s did not start at %dx%d\n", renderer.Name().c_str(), a, b);
                return 1;
            }
            std::printf("ok %s\n", renderer.Name().c_str());
        } else if (std::sscanf(line, "frames %d", &a) == 1) {
            std::printf("%.6f\n", renderer.Frames(a));
        } else if (std::sscanf(line, "dump %399s", path) == 1) {
            renderer.Dump(path);
            std::printf("ok\n");
        } else {
            break;
        }
    }
    renderer.End();
    return 0;
}

int SoftRendChild()
{
    SoftRend soft;
    if (!soft.Begin()) {
        std::printf("error the engine did not begin\n");
        return 1;
    }
    return Serve(soft);
}

int LlvmpipeChild()
{
    SoftRend engine;  // only to build the room and its texture
    if (!engine.Begin()) {
        std::printf("error the engine did not begin\n");
        return 1;
    }
    Llvmpipe gl;
    const bool ok = gl.Begin(engine.Triangles());
    engine.End();
    if (!ok) {
        std::printf("error no OSMesa context with RGB 565 and a 16-bit depth buffer\n");
        return 1;
    }
    return Serve(gl);
}

// The parent's end of one child.
class Child {
public:
    Child(std::string label, bool llvmpipe, int threads)
        : label_(std::move(label)), llvmpipe_(llvmpipe), threads_(threads)
    {}

    bool Start(const char* self)
    {
        int to[2], from[2];
        if (pipe(to) != 0) return false;
        if (pipe(from) != 0) {
            close(to[0]);
            close(to[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from[1], 1);
        posix_spawn_file_actions_addclose(&actions, to[1]);
        posix_spawn_file_actions_addclose(&actions, from[0]);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string_view v(*e);
            if (v.starts_with("LP_NUM_THREADS=") || v.starts_with("GALLIUM_DRIVER=") || v.starts_with(kSoftThreads))
                continue;
            env.emplace_back(*e);
        }
        if (llvmpipe_) {
            env.push_back("LP_NUM_THREADS=" + std::to_string(threads_));
            env.push_back("GALLIUM_DRIVER=llvmpipe");
        } else {
            env.push_back(std::string(kSoftThreads) + std::to_string(threads_));
        }
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char arg0[] = "rastercmp", soft[] = "--softrend-child", gl[] = "--llvmpipe-child";
        char* argv[] = {arg0, llvmpipe_ ? gl : soft, nullptr};
        const int rc = posix_spawn(&pid_, self, &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(to[0]);
        close(from[1]);
        if (rc != 0) {
            close(to[1]);
            close(from[0]);
            pid_ = 0;
            return false;
        }
        in_ = fdopen(to[1], "w");
        out_ = fdopen(from[0], "r");
        return in_ && out_;
    }

    std::string Ask(const std::string& command)
    {
        std::fprintf(in_, "%s\n", command.c_str());
        std::fflush(in_);
        char line[512];
        if (!std::fgets(line, sizeof line, out_)) return "error the " + label_ + " process stopped";
        std::string answer(line);
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
            answer.pop_back();
        return answer;
    }

    void Stop()
    {
        if (in_) {
            std::fprintf(in_, "quit\n");
            std::fclose(in_);
        }
        if (out_) std::fclose(out_);
        in_ = out_ = nullptr;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

    const std::string& Label() const { return label_; }
    bool IsLlvmpipe() const { return llvmpipe_; }

    // The software renderer's thread setting in the environment.
    static constexpr const char* kSoftThreads = "QEL_SOFTREND_THREADS=";

private:
    std::string label_;
    bool llvmpipe_;
    int threads_;
    pid_t pid_ = 0;
    FILE *in_ = nullptr, *out_ = nullptr;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool Failed(const std::string& answer)
{
    if (answer.rfind("error", 0) != 0) return false;
    std::fprintf(stderr, "rastercmp: %s\n", answer.c_str());
    return true;
}

int Usage()
{
    std::fprintf(stderr, "usage: rastercmp [--frames N] [--rounds N] [--softrend-threads N] [--dump DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--softrend-child") == 0) return SoftRendChild();
    if (argc == 2 && std::strcmp(argv[1], "--llvmpipe-child") == 0) return LlvmpipeChild();

    int frames = 20, rounds = 15, soft_threads = 1;
    std::string dump;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        if (a == "--frames" || a == "--rounds" || a == "--softrend-threads") {
            char* end = nullptr;
            const long n = std::strtol(value, &end, 10);
            if (*end || n < 1 || n > 100000 || (a == "--softrend-threads" && n > 64)) return Usage();
            (a == "--frames" ? frames : a == "--rounds" ? rounds : soft_threads) = int(n);
        } else if (a == "--dump") {
            dump = value;
        } else {
            return Usage();
        }
    }

    std::vector<char> self(4096);
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0) {
        std::fprintf(stderr, "rastercmp: cannot find its own program\n");
        return 1;
    }
    self[std::size_t(n)] = 0;

    std::vector<Child> children;
    children.emplace_back("softrend-1", false, 1);
    if (soft_threads > 1) children.emplace_back("softrend-" + std::to_string(soft_threads), false, soft_threads);
    children.emplace_back("llvmpipe-1", true, 1);
    children.emplace_back("llvmpipe-8", true, 8);
    for (auto& child : children)
        if (!child.Start(self.data())) {
            std::fprintf(stderr, "rastercmp: cannot start the %s process\n", child.Label().c_str());
            return 1;
        }

    std::printf(
        "room: %d triangles, RGB 565 texture, unlit, perspective, depth LESS; %d rounds of %d frames, "
        "median ms/frame\n",
        6 * vxbench::kGrid * vxbench::kGrid * 2, rounds, frames);
    std::printf("%-10s", "size");
    for (const auto& child : children)
        std::printf(" %12s", child.Label().c_str());
    for (const auto& s : children)
        for (const auto& l : children)
            if (!s.IsLlvmpipe() && l.IsLlvmpipe())
                std::printf(" %10s", ("sr" + s.Label().substr(9) + "/lp" + l.Label().substr(9)).c_str());
    std::printf("\n");

    int status = 0;
    for (const Size size : kSizes) {
        bool ok = true;
        for (auto& child : children) {
            const std::string answer =
                child.Ask("size " + std::to_string(size.width) + " " + std::to_string(size.height));
            if (Failed(answer))
                ok = false;
            else if (size.width == kSizes[0].width)
                std::fprintf(stderr, "%s: %s\n", child.Label().c_str(), answer.c_str() + 3);
        }
        // One frame each first, to warm the caches and compile the shaders.
        for (auto& child : children)
            if (ok && Failed(child.Ask("frames 1"))) ok = false;
        std::vector<std::vector<double>> ms(children.size());
        for (int r = 0; r < rounds && ok; ++r)
            for (std::size_t c = 0; c < children.size() && ok; ++c) {
                const std::string answer = children[c].Ask("frames " + std::to_string(frames));
                if (Failed(answer))
                    ok = false;
                else
                    ms[c].push_back(std::strtod(answer.c_str(), nullptr) / frames);
            }
        if (!ok) {
            status = 1;
            break;
        }
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        std::printf("%-10s", name.c_str());
        for (const auto& m : ms)
            std::printf(" %12.2f", Median(m));
        for (std::size_t s = 0; s < children.size(); ++s)
            for (std::size_t l = 0; l < children.size(); ++l)
                if (!children[s].IsLlvmpipe() && children[l].IsLlvmpipe())
                    std::printf(" %10.2f", Median(ms[s]) / Median(ms[l]));
        std::printf("\n");
        std::fflush(stdout);
        if (!dump.empty())
            for (auto& child : children)
                child.Ask("dump " + dump + "/" + child.Label() + "-" + name + ".ppm");
    }
    for (auto& child : children)
        child.Stop();
    return status;
}
