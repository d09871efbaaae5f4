#include "game/ui/QVPixelMap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/tests/VxTestSupport.h"
#include "game/base/QVScreenSpec.h"

namespace {

using Spec = QVPixelMap::ImageFileSpec;

const std::string kImages = QEL_SOURCE_DIR "/engine/tests/images/";

TEST(QVImageFileSpec, TheTypeComesFromTheExtensionWithoutCase)
{
    struct Case {
        const char* extension;
        std::uint32_t type;
    };
    const Case cases[] = {{"bmp", 0}, {"BMP", 0}, {"bMp", 0}, {"gif", 1}, {"GIF", 1}, {"iff", 2},  {"Iff", 2},
                          {"tga", 3}, {"TgA", 3}, {"pix", 4}, {"", 4},    {"bm", 4},  {"bmpx", 4}, {nullptr, 4}};
    for (const Case& c : cases) {
        const Spec spec(c.extension, "picture");
        EXPECT_EQ(spec.GetType(), c.type) << (c.extension != nullptr ? c.extension : "(null)");
        EXPECT_STREQ(spec.GetFileName(), "picture");
    }
}

TEST(QVImageFileSpec, EqualityIsTypeAndExactName)
{
    const Spec a(0u, "hud.bmp");
    EXPECT_EQ(a, Spec("BMP", "hud.bmp"));
    EXPECT_NE(a, Spec(4u, "hud.bmp"));  // same name, other type: another picture
    EXPECT_NE(a, Spec(0u, "HUD.bmp"));  // names compare with case
    const Spec copy(a);
    EXPECT_EQ(copy, a);
    EXPECT_NE(copy.GetFileName(), a.GetFileName());  // an own copy
    Spec assigned(3u, "other");
    assigned = a;
    EXPECT_EQ(assigned, a);
}

// The engine with its object database, where the pictures register.
class QVPixelMapTest : public VxEngine {
protected:
    void SetUp() override
    {
        VxEngine::SetUp();
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
    }
    void TearDown() override
    {
        VxObjDbEnd();
        VxEngine::TearDown();
    }
};

TEST_F(QVPixelMapTest, LoadsRegistersAndCopiesItselfBelowTheScreenOrigin)
{
    for (const char* file : {"tc24.bmp", "tc24.tga"}) {
        const std::string path = kImages + file;
        const std::string extension = path.substr(path.size() - 3);
        QVPixelMap picture(Spec(extension.c_str(), path.c_str()));
        ASSERT_NE(picture.GetPixelMap(), nullptr) << file;
        EXPECT_EQ(picture.GetWidth(), 5);
        EXPECT_EQ(picture.GetHeight(), 3);
        EXPECT_EQ(VxMapCount("*"), 1);

        vx_pixelmap* screen = VxPixelmapAllocate(VX_PMT_RGB_888, 20, 10, nullptr, 0);
        ASSERT_NE(screen, nullptr);
        screen->origin_x = 10;  // a centred origin, as the host's back buffer has
        screen->origin_y = 5;
        VxPixelmapFill(screen, 0);
        picture.Draw(QVScreenSpec(screen), 2, 1);
        // The top-left pixel (red) lands at pixel (2, 1) of the screen,
        // the white one at (3, 3), the bottom-right blue one at (6, 3).
        const auto at = [&](int x, int y) { return VxPixelmapPixelQuery(screen, x - 10, y - 5) & 0xFFFFFFu; };
        EXPECT_EQ(at(2, 1), 0xFF0000u) << file;
        EXPECT_EQ(at(3, 3), 0xFFFFFFu) << file;
        EXPECT_EQ(at(6, 3), 0x0000FFu) << file;
        EXPECT_EQ(at(1, 1), 0u) << file;
        EXPECT_EQ(at(7, 1), 0u) << file;
        VxPixelmapFree(screen);
    }
    EXPECT_EQ(VxMapCount("*"), 0);  // destruction takes it out of the registry
}

TEST_F(QVPixelMapTest, AMissingFileWarnsAndStaysEmpty)
{
    const std::string path = kImages + "missing.bmp";
    QVPixelMap picture(Spec(0u, path.c_str()));
    EXPECT_EQ(picture.GetPixelMap(), nullptr);
    EXPECT_EQ(picture.GetWidth(), 0);
    EXPECT_EQ(picture.GetHeight(), 0);
    ASSERT_EQ(DiagRecorder::warnings.size(), 1u);
    EXPECT_EQ(DiagRecorder::warnings[0], "Warning: Could not load file " + path + ".\n");
    EXPECT_EQ(VxMapCount("*"), 0);

    vx_pixelmap* screen = VxPixelmapAllocate(VX_PMT_RGB_888, 8, 8, nullptr, 0);
    VxPixelmapFill(screen, 0x123456);
    picture.Draw(QVScreenSpec(screen), 0, 0);  // draws nothing
    EXPECT_EQ(VxPixelmapPixelQuery(screen, 0, 0), 0x123456u);
    VxPixelmapFree(screen);
}

TEST_F(QVPixelMapTest, AFileTheLoaderRefusesLeavesItEmptyAndUnregistered)
{
    // A readable file that is no GIF at all.
    const std::string path = kImages + "tc24.bmp";
    QVPixelMap picture(Spec("gif", path.c_str()));
    EXPECT_EQ(picture.GetPixelMap(), nullptr);
    EXPECT_EQ(VxMapCount("*"), 0);
    // Loading again into the same reference replaces the empty picture.
    picture.Load(Spec("bmp", path.c_str()));
    EXPECT_EQ(picture.GetWidth(), 5);
    picture.Load(Spec("bmp", path.c_str()));  // the old one is freed first
    EXPECT_EQ(VxMapCount("*"), 1);
}

// The engine's own picture file cut short, in its pixels or before them:
// the loader's failure is no failure of the game (nothing reaches the
// handler, which is current again afterwards), the picture stays empty
// and nothing of what was read stays registered. (Cut only in its end
// mark, the file still holds the whole picture.)
TEST_F(QVPixelMapTest, AFileCutShortLeavesItEmptyWithoutAFailure)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("qvpixelmap-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path whole = folder / "whole.pix";
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_RGB_565, 40, 30, nullptr, 0);
    ASSERT_NE(pm, nullptr);
    VxPixelmapFill(pm, 0x1234);
    ASSERT_EQ(VxPixelmapSave(whole.c_str(), pm), 1u);
    VxPixelmapFree(pm);
    std::ifstream in(whole, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 2400u);
    {
        QVPixelMap picture(Spec(QVPixelMap::PIX, whole.c_str()));
        ASSERT_EQ(picture.GetWidth(), 40);  // whole, it loads
    }
    for (const std::size_t length :
         {bytes.size() - 9, bytes.size() / 2, std::size_t(120), std::size_t(40), std::size_t(30), std::size_t(20)}) {
        SCOPED_TRACE(length);
        const fs::path cut = folder / "cut.pix";
        std::ofstream(cut, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(length));
        DiagRecorder::warnings.clear();
        DiagRecorder::failures.clear();
        QVPixelMap picture(Spec(QVPixelMap::PIX, cut.c_str()));
        EXPECT_EQ(picture.GetPixelMap(), nullptr);
        EXPECT_EQ(picture.GetWidth(), 0);
        EXPECT_EQ(VxMapCount("*"), 0);
        EXPECT_TRUE(DiagRecorder::failures.empty()) << DiagRecorder::failures.front();
        EXPECT_TRUE(DiagRecorder::warnings.empty()) << DiagRecorder::warnings.front();
        EXPECT_EQ(VxDiagHandlerQuery(), &rec.handler);
    }
    fs::remove_all(folder);
}

}  // namespace
