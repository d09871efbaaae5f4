// Shared helpers for the engine tests: a diagnostic handler that records
// what it receives instead of ending the process, and the fixtures and
// comparisons that the tests of more than one component use.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/math/VxMatrix.h"
#include "engine/math/VxQuat.h"
#include "engine/math/VxVector.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/tests/VxTestCaseName.h"
#include "engine/token/VxToken.h"

// What a failure reported while the datafile engine reads a file says
// after its own words (VxDiag.h).
inline std::string Reading(const std::string& path) { return " (reading " + path + ")"; }

struct DiagRecorder {
    static inline std::vector<std::string> warnings;
    static inline std::vector<std::string> failures;

    static void Warning(const char* m) { warnings.emplace_back(m); }
    static void Failure(const char* m) { failures.emplace_back(m); }

    vx_diaghandler handler{"Test Recorder", &DiagRecorder::Warning, &DiagRecorder::Failure};
    vx_diaghandler* previous = nullptr;

    DiagRecorder()
    {
        warnings.clear();
        failures.clear();
        previous = VxDiagHandlerSet(&handler);
    }
    ~DiagRecorder() { VxDiagHandlerSet(previous); }
};

// ---- maths ----

inline vx_vector3 V3(float x, float y, float z)
{
    vx_vector3 v;
    VxVector3Set(&v, x, y, z);
    return v;
}

inline void ExpectNear3(const vx_vector3& a, float x, float y, float z, float eps = 1e-6f)
{
    EXPECT_NEAR(a.v[0], x, eps);
    EXPECT_NEAR(a.v[1], y, eps);
    EXPECT_NEAR(a.v[2], z, eps);
}

inline void ExpectMatrixNear(const vx_matrix34& a, const vx_matrix34& b, float eps)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << "element " << i << "," << j;
}

inline void ExpectMatrix34(const vx_matrix34& m, const float (&want)[4][3], const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], want[r][c], 1e-5) << what << " [" << r << "][" << c << "]";
}

// The rotation by radians about the unit axis (ax, ay, az).
inline vx_quat AxisAngle(float ax, float ay, float az, double radians)
{
    const double s = std::sin(radians / 2);
    return vx_quat{float(ax * s), float(ay * s), float(az * s), float(std::cos(radians / 2))};
}

// ---- fixtures ----

// The whole engine begun.
class VxEngine : public ::testing::Test {
protected:
    DiagRecorder rec;
    void SetUp() override { ASSERT_EQ(VxFwBegin(), VX_OK); }
    void TearDown() override
    {
        if (VxFwBegun()) VxFwEnd();
    }
};

// The token registry begun.
class VxToken : public ::testing::Test {
protected:
    void SetUp() override { VxTokenBegin(); }
    void TearDown() override { VxTokenEnd(); }
};

// The object database begun.
class ObjDbFixture : public ::testing::Test {
protected:
    DiagRecorder diag;
    void SetUp() override { ASSERT_EQ(VxObjDbBegin(), VX_OK); }
    void TearDown() override { VxObjDbEnd(); }

    vx_actor* Named(const char* name, vx_uint8 type = VX_ACTOR_NONE)
    {
        vx_actor* a = VxActorAllocate(type, nullptr);
        a->identifier = VxResStrDup(a, name);
        return a;
    }
    static void SetTranslation(vx_actor* a, vx_scalar x, vx_scalar y, vx_scalar z)
    {
        a->t.type = VX_TRANSFORM_TRANSLATION;
        VxVector3Set(&a->t.t.translate.t, x, y, z);
    }
    static std::vector<vx_actor*> Children(vx_actor* a)
    {
        std::vector<vx_actor*> out;
        for (vx_simple_node* n = a->children.head; n; n = n->next)
            out.push_back(reinterpret_cast<vx_actor*>(n));
        return out;
    }
};

// The pixelmap library begun, with ways to read a pixelmap back whole.
class VxPixelmaps : public ::testing::Test {
protected:
    DiagRecorder rec;
    void SetUp() override
    {
        VxTokenBegin();
        ASSERT_EQ(VxPixelmapBegin(), VX_OK);
    }
    void TearDown() override
    {
        EXPECT_EQ(VxPixelmapEnd(), VX_OK);
        VxTokenEnd();
    }

    // Every pixel of pm, row by row, as read back through the front end.
    static std::vector<vx_uint32> Pixels(vx_pixelmap* pm)
    {
        std::vector<vx_uint32> out;
        for (int y = 0; y < pm->height; ++y)
            for (int x = 0; x < pm->width; ++x)
                out.push_back(VxPixelmapPixelQuery(pm, x - pm->origin_x, y - pm->origin_y));
        return out;
    }
    // The pixels drawn as text: '#' where the value is set, '.' elsewhere.
    static std::string Picture(vx_pixelmap* pm)
    {
        std::string s;
        for (int y = 0; y < pm->height; ++y) {
            for (int x = 0; x < pm->width; ++x)
                s += VxPixelmapPixelQuery(pm, x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};

// ---- image files ----

// The pixelmap library begun, for the image-file loaders: the committed
// fixtures of engine/tests/images, files written from bytes into a
// private folder, and the colours of loaded pixels.
class VxImageFiles : public VxPixelmaps {
protected:
    std::string dir;

    void SetUp() override
    {
        VxPixelmaps::SetUp();
        // Short, so that messages naming a file are not cut.
        dir = ::testing::TempDir() + "vxi" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        VxPixelmaps::TearDown();
    }

    static std::string Fixture(const std::string& file)
    {
        return std::string(QEL_SOURCE_DIR) + "/engine/tests/images/" + file;
    }
    std::string Write(const std::string& file, const std::vector<vx_uint8>& bytes)
    {
        const std::string path = dir + "/" + file;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // The bytes of pixel (x, y) from its first, as many as a pixel has.
    static const vx_uint8* At(vx_pixelmap* pm, int x, int y)
    {
        return static_cast<const vx_uint8*>(pm->pixels) + static_cast<std::ptrdiff_t>(y) * pm->row_bytes +
               static_cast<std::ptrdiff_t>(x) * VxPixelmapPixelBytes(pm);
    }
    // Palette entry i as 0xRRGGBB (its fourth byte apart).
    static vx_uint32 Entry(vx_pixelmap* palette, int i)
    {
        const vx_uint8* p = At(palette, 0, i);
        return static_cast<vx_uint32>(p[2] << 16 | p[1] << 8 | p[0]);
    }
    // The colour of a pixel as 0xRRGGBB: through the palette for an
    // indexed pixelmap, from the blue, green, red bytes otherwise.
    static vx_uint32 Colour(vx_pixelmap* pm, int x, int y)
    {
        if (pm->type == VX_PMT_INDEX_8) return pm->map ? Entry(pm->map, *At(pm, x, y)) : 0xDEAD;
        const vx_uint8* p = At(pm, x, y);
        return static_cast<vx_uint32>(p[2] << 16 | p[1] << 8 | p[0]);
    }
    // Every pixel's colour, row by row.
    static std::vector<vx_uint32> Colours(vx_pixelmap* pm)
    {
        std::vector<vx_uint32> out;
        for (int y = 0; y < pm->height; ++y)
            for (int x = 0; x < pm->width; ++x)
                out.push_back(Colour(pm, x, y));
        return out;
    }
    // Every pixel's first byte (the index of an indexed pixelmap).
    static std::vector<int> Indices(vx_pixelmap* pm)
    {
        std::vector<int> out;
        for (int y = 0; y < pm->height; ++y)
            for (int x = 0; x < pm->width; ++x)
                out.push_back(*At(pm, x, y));
        return out;
    }
    // The 5 x 3 picture of the committed fixtures.
    static std::vector<vx_uint32> FixturePicture()
    {
        constexpr vx_uint32 R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;
        return {R, G, G, G, B, G, G, G, G, G, B, W, R, G, B};
    }
};

// Little- and big-endian fields appended to a byte list.
inline void Put16(std::vector<vx_uint8>& b, unsigned v)
{
    b.push_back(static_cast<vx_uint8>(v));
    b.push_back(static_cast<vx_uint8>(v >> 8));
}
inline void Put32(std::vector<vx_uint8>& b, unsigned v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void PutBe16(std::vector<vx_uint8>& b, unsigned v)
{
    b.push_back(static_cast<vx_uint8>(v >> 8));
    b.push_back(static_cast<vx_uint8>(v));
}
inline void PutBe32(std::vector<vx_uint8>& b, unsigned v)
{
    PutBe16(b, v >> 16);
    PutBe16(b, v & 0xFFFF);
}
inline void PutText(std::vector<vx_uint8>& b, const char* text)
{
    while (*text)
        b.push_back(static_cast<vx_uint8>(*text++));
}

// The whole engine begun, with a private folder for datafiles.
class Datafiles : public VxEngine {
protected:
    std::filesystem::path dir;

    void SetUp() override
    {
        VxEngine::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() / ("vxdf-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        VxEngine::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    void Write(const char* name, const std::string& bytes) const
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string Read(const char* name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // The file with the line ends of the platform's text files as "\n".
    std::string ReadText(const char* name) const
    {
        std::string s = Read(name);
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
        return out;
    }
};
