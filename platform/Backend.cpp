/*
 * Picks the back-end once, on the first call to GetBackend, from the QEL_PLATFORM and
 * QEL_SCRIPTED_PLAY environment variables, and keeps it for the rest of the process; IsHeadless
 * and UsesVirtualClock ask that back-end. It also widens frames in any FrameFormat to 0x00RRGGBB
 * words.
 */
#include "platform/Backend.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/Debug.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/SdlBackend.h"

namespace platform {
namespace {

std::unique_ptr<Backend> g_backend;
// Makes Choose run only once, even when several threads make the first call together.
std::once_flag g_chosen;

void Choose()
{
    const char* wanted = std::getenv("QEL_PLATFORM");
    bool forceHeadless = wanted && std::strcmp(wanted, "headless") == 0;
    bool forceSdl = wanted && std::strcmp(wanted, "sdl") == 0;
    const char* scripted = std::getenv("QEL_SCRIPTED_PLAY");
    // Scripted play counts only when QEL_PLATFORM=sdl is set explicitly.
    bool scriptedPlay = forceSdl && scripted && std::strcmp(scripted, "1") == 0;
    if (!forceHeadless) {
        g_backend = CreateSdlBackend(scriptedPlay);
        // The message appears only when SDL was asked for; without QEL_PLATFORM the fallback to
        // headless is silent.
        if (!g_backend && forceSdl) win32::OutputDebugStringA("SDL back-end could not start; running headless\n");
    }
    // Reached with QEL_PLATFORM=headless, or when the SDL back-end returned null.
    if (!g_backend) g_backend = CreateHeadlessBackend();
}

}  // namespace

Backend& GetBackend()
{
    std::call_once(g_chosen, Choose);
    return *g_backend;
}

bool IsHeadless() { return GetBackend().IsHeadless(); }

bool UsesVirtualClock() { return GetBackend().VirtualClock(); }

int FrameFormatBytes(FrameFormat format)
{
    switch (format) {
    case FrameFormat::Xrgb8888: return 4;
    case FrameFormat::Rgb565:
    case FrameFormat::Rgb555: return 2;
    case FrameFormat::Index8: return 1;
    }
    // A value outside the enum counts as four bytes.
    return 4;
}

namespace {

// 16-bit pixels to 0x00RRGGBB; the channel sizes and places are template
// arguments so that the row loop holds no test of the format.
template <int RedShift, int GreenBits>
void WidenRow(const std::uint8_t* row, int width, std::uint32_t* out)
{
    constexpr std::uint32_t greenMask = (1u << GreenBits) - 1;
    for (int x = 0; x < width; ++x) {
        std::uint16_t v;
        std::memcpy(&v, row + 2 * x, 2);
        std::uint32_t r = (v >> RedShift) & 31, g = (v >> 5) & greenMask, b = v & 31;
        // Repeats the top bits in the low ones, so the full range maps to full range: 31 becomes
        // 248|7 = 255, and 16 becomes 128|4 = 132.
        r = (r << 3) | (r >> 2);
        // A six-bit green of 63 becomes 252|3 = 255.
        g = GreenBits == 6 ? (g << 2) | (g >> 4) : (g << 3) | (g >> 2);
        b = (b << 3) | (b >> 2);
        out[x] = (r << 16) | (g << 8) | b;
    }
}

}  // namespace

void FrameToXrgb(const FrameView& frame, std::uint32_t* out)
{
    // With no pixels or an empty size, nothing is written to out.
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return;
    const auto* base = static_cast<const std::uint8_t*>(frame.pixels);
    const std::size_t w = std::size_t(frame.width);
    for (int y = 0; y < frame.height; ++y) {
        // Source rows step by pitchBytes, which may include padding; output rows are packed at
        // width words.
        const std::uint8_t* row = base + std::ptrdiff_t(y) * frame.pitchBytes;
        std::uint32_t* to = out + std::size_t(y) * w;
        switch (frame.format) {
        case FrameFormat::Xrgb8888: std::memcpy(to, row, w * 4); break;
        case FrameFormat::Rgb565: WidenRow<11, 6>(row, frame.width, to); break;
        case FrameFormat::Rgb555: WidenRow<10, 5>(row, frame.width, to); break;
        case FrameFormat::Index8:
            for (std::size_t x = 0; x < w; ++x)
                to[x] = frame.palette ? frame.palette[row[x]] : std::uint32_t(row[x]) * 0x010101u;
            break;
        }
    }
}

FrameView ViewOf(const FrameImage& image)
{
    FrameView view;
    view.width = image.width;
    view.height = image.height;
    view.format = FrameFormat::Xrgb8888;
    view.pixels = image.pixels.data();
    // FrameImage pixels are packed, so a row is exactly width words.
    view.pitchBytes = image.width * 4;
    return view;
}

}  // namespace platform
