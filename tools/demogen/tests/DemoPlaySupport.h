// What the demo's plays share: the click on the menu's "New Game" and the
// comparison of a frame with a golden one under golden/.
//
// A golden is the whole 640x480 frame as the engine's pixelmap file
// (.pix): 8-bit indexed with its own palette (the frame's colours in
// ascending order) when the frame has at most 256 colours, else RGB 565
// (the display's own depth, so nothing is lost either way). The frame is
// written in that form under the build tree and compared with the golden
// byte for byte. With DEMO_GOLDEN_UPDATE set in the environment the
// goldens are written instead. The engine's framework must be begun
// (VxFwBegin) around a comparison.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "game/shell/RenderTickTask.h"
#include "game/ui/QVMenu.h"
#include "platform/Backend.h"
#include "platform/backend/HeadlessBackend.h"

namespace demotest {

namespace fs = std::filesystem;

// The middle of the main page's "New Game" option at 640x480 (the menu's
// panel spans the middle half of the width and 0.2 to 0.8 of the height).
inline constexpr int NewGameX = 320;
inline constexpr int NewGameY = 176;

// A few frames with the menu open, then the mouse goes to "New Game" and
// clicks there at clickAt; false, with nothing queued, until then.
inline bool ClickNewGameOnceTheMenuIsUp(std::int64_t now, std::int64_t* clickAt, int holdMs = 300)
{
    if (!Menu.IsOpen() || RenderTickTask::FrameCount() < 3) return false;
    platform::headless::QueueMouseMove(NewGameX, NewGameY, now + 100);
    *clickAt = now + 400;
    platform::headless::QueueMouseButton(0, true, *clickAt);
    platform::headless::QueueMouseButton(0, false, *clickAt + holdMs);
    return true;
}

// The frame in its golden form: the .pix bytes.
inline std::vector<char> GoldenBytes(const platform::FrameImage& image, const fs::path& file)
{
    std::vector<std::uint32_t> colours(image.pixels);
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    vx_pixelmap* pm = nullptr;
    vx_pixelmap* palette = nullptr;
    if (colours.size() <= 256) {
        palette = VxPixelmapAllocate(VX_PMT_RGBX_888, 1, 256, nullptr, 0);
        pm = VxPixelmapAllocate(VX_PMT_INDEX_8, image.width, image.height, nullptr, 0);
        if (palette == nullptr || pm == nullptr) return {};
        std::map<std::uint32_t, std::uint8_t> index;
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint32_t entry = i < colours.size() ? colours[i] : 0u;
            std::memcpy(
                static_cast<std::uint8_t*>(palette->pixels) + static_cast<std::ptrdiff_t>(i) * palette->row_bytes,
                &entry, 4);
            if (i < colours.size()) index[entry] = static_cast<std::uint8_t>(i);
        }
        // The palette goes into the file with the pixels (the writer saves
        // a pixelmap's map), so a colour change is a change of the file.
        VxPixelmapPaletteSet(pm, palette);
        pm->map = palette;
        for (int y = 0; y < image.height; ++y) {
            auto* row = static_cast<std::uint8_t*>(pm->pixels) + static_cast<std::ptrdiff_t>(y) * pm->row_bytes;
            for (int x = 0; x < image.width; ++x)
                row[x] = index[image.pixels[static_cast<std::size_t>(y) * image.width + x]];
        }
    } else {
        pm = VxPixelmapAllocate(VX_PMT_RGB_565, image.width, image.height, nullptr, 0);
        if (pm == nullptr) return {};
        for (int y = 0; y < image.height; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(pm->pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * pm->row_bytes);
            for (int x = 0; x < image.width; ++x) {
                const std::uint32_t c = image.pixels[static_cast<std::size_t>(y) * image.width + x];
                row[x] =
                    static_cast<std::uint16_t>(((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F));
            }
        }
    }
    pm->identifier = VxResStrDup(pm, file.stem().c_str());
    fs::create_directories(file.parent_path());
    const bool written = VxPixelmapSave(file.c_str(), pm) != 0;
    pm->map = nullptr;
    VxPixelmapFree(pm);
    if (palette != nullptr) VxPixelmapFree(palette);
    if (!written) return {};
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares the frame with the golden `name`, writing it under the build
// tree's `folder` first (beside which a failure names it). With
// DEMO_GOLDEN_UPDATE set, an `updatable` comparison writes the golden
// instead.
inline void ExpectGolden(const platform::FrameImage& image, const char* name, const char* folder = "demo-play",
                         bool updatable = true)
{
    ASSERT_EQ(image.width, 640) << name;
    ASSERT_EQ(image.height, 480) << name;
    const fs::path golden = fs::path(QEL_SOURCE_DIR) / "tools/demogen/tests/golden" / (std::string(name) + ".pix");
    const fs::path actual = fs::path(QEL_BINARY_DIR) / folder / (std::string(name) + ".pix");
    const std::vector<char> got = GoldenBytes(image, actual);
    ASSERT_FALSE(got.empty()) << "cannot write " << actual;
    if (updatable && std::getenv("DEMO_GOLDEN_UPDATE")) {
        fs::copy_file(actual, golden, fs::copy_options::overwrite_existing);
        std::printf("wrote %s\n", golden.c_str());
        return;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << golden;
    const std::vector<char> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(got.size(), want.size()) << name << ": the frame differs from " << golden << " (see " << actual << ")";
    const auto first = std::mismatch(got.begin(), got.end(), want.begin());
    EXPECT_TRUE(first.first == got.end()) << name << ": first difference at byte " << (first.first - got.begin())
                                          << " of " << golden << " (the frame is in " << actual << ")";
}

}  // namespace demotest
