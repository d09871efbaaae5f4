/*
 * Builds the demo clip from integer arithmetic alone and checks it through the video reader.
 * DemoClipPicture draws each frame and DemoClipSound takes its samples from a generated WAVE
 * image. DemoWriteClip packs both into an uncompressed clip under media/avi, and DemoCheckClip
 * reads that file back, comparing every picture, its due time and the sound against freshly
 * generated copies.
 */
#include "tools/demogen/DemoClip.h"

#include <cstdlib>
#include <memory>

#include "platform/mm/AviClip.h"
#include "tools/demogen/DemoFiles.h"
#include "tools/demogen/DemoWave.h"

namespace fs = std::filesystem;
namespace clip = platform::aviclip;

namespace {

constexpr std::uint32_t Ground = 0x101838;
constexpr std::uint32_t Gem = 0xC02040;
constexpr std::uint32_t Shine = 0xF0C0D0;
// The WAVE image's header before its samples.
constexpr std::size_t WaveHeaderBytes = 44;

}  // namespace

std::vector<std::uint32_t> DemoClipPicture(int f)
{
    std::vector<std::uint32_t> pixels(std::size_t(DemoClipWidth) * DemoClipHeight, Ground);
    const int cx = DemoClipWidth / 2, cy = DemoClipHeight / 2;
    // The gem is a diamond whose radius grows by 4 each frame: 6 at frame 0, 22 at frame 4, which
    // still fits inside the 48-pixel height, whose middle row is 24.
    const int radius = 6 + 4 * f;
    for (int y = 0; y < DemoClipHeight; ++y)
        for (int x = 0; x < DemoClipWidth; ++x) {
            // Manhattan distance from the centre gives the diamond shape.
            const int d = std::abs(x - cx) + std::abs(y - cy);
            if (d > radius) continue;
            // A glint on the gem's upper left face.
            const bool shine = x < cx && y < cy && d < radius / 2;
            pixels[std::size_t(y) * DemoClipWidth + std::size_t(x)] = shine ? Shine : Gem;
        }
    return pixels;
}

std::vector<std::int16_t> DemoClipSound()
{
    // The tone lasts as long as the pictures: 1000 * 5 / 10 = 500 ms.
    const std::uint32_t millis = 1000u * DemoClipFrames / DemoClipFramesPerSecond;
    const std::vector<std::uint8_t> wave = DemoWaveImage({DemoClipHertz, millis, 6000, 0});
    std::vector<std::int16_t> samples;
    // Skips the header and joins byte pairs little-endian into samples; a trailing odd byte is
    // dropped.
    for (std::size_t at = WaveHeaderBytes; at + 1 < wave.size(); at += 2)
        samples.push_back(static_cast<std::int16_t>(wave[at] | wave[at + 1] << 8));
    return samples;
}

bool DemoWriteClip(const fs::path& media, std::string& error)
{
    clip::ClipSpec spec;
    spec.width = DemoClipWidth;
    spec.height = DemoClipHeight;
    spec.framesPerSecond = DemoClipFramesPerSecond;
    for (int f = 0; f < DemoClipFrames; ++f)
        spec.pictures.push_back(DemoClipPicture(f));
    spec.samplesPerSecond = static_cast<int>(DemoWaveRate);
    spec.sound = DemoClipSound();
    const std::vector<std::uint8_t> bytes = clip::WriteUncompressed(spec);
    std::error_code ec;
    // Its error code is not checked here; the write's own result decides the return.
    fs::create_directories(media / "avi", ec);
    return DemoWriteFile(media / "avi" / DemoClipFile, bytes.data(), bytes.size(), error);
}

bool DemoCheckClip(const fs::path& media, std::string& error)
{
    const fs::path path = media / "avi" / DemoClipFile;
    std::vector<std::uint8_t> bytes;
    if (!DemoReadFile(path, bytes)) {
        error = "cannot read " + path.string();
        return false;
    }
    std::unique_ptr<clip::Clip> read = clip::Clip::Open(std::move(bytes), 10000);
    if (read == nullptr) {
        error = path.string() + ": the video reader does not take it";
        return false;
    }
    clip::Picture picture;
    std::uint32_t dueMs = 0;
    for (int f = 0; f < DemoClipFrames; ++f) {
        // Frame f is due at 1000 * f / 10 ms, so frame 3 is due at 300.
        if (!read->NextPicture(picture, dueMs) || picture.pixels != DemoClipPicture(f) ||
            dueMs != std::uint32_t(1000 * f / DemoClipFramesPerSecond)) {
            error = path.string() + ": picture " + std::to_string(f) + " does not read back";
            return false;
        }
    }
    const clip::Sound& sound = read->GetSound();
    // A sixth picture must not read, so the clip holds exactly DemoClipFrames pictures.
    if (read->NextPicture(picture, dueMs) || sound.channels != 1 ||
        sound.samplesPerSecond != static_cast<int>(DemoWaveRate) || sound.samples != DemoClipSound()) {
        error = path.string() + ": its pictures or its tone do not read back";
        return false;
    }
    return true;
}
