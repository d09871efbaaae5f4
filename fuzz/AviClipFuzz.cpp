// The video file reader: the input is a whole AVI file. A clip that opens
// gives pictures of its own size within the limit, each fitted to a small
// window, and no more sound than asked for.
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/mm/AviClip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace clip = platform::aviclip;
    constexpr std::uint32_t SoundMs = 2000;
    std::unique_ptr<clip::Clip> read = clip::Clip::Open(std::vector<std::uint8_t>(data, data + size), SoundMs);
    if (read == nullptr) return 0;
    if (read->Width() <= 0 || read->Height() <= 0 || read->Width() > clip::MaxSide || read->Height() > clip::MaxSide)
        fuzz::Broken("a clip of an impossible size");
    const clip::Sound& sound = read->GetSound();
    if (!sound.samples.empty()) {
        if (sound.channels != 1 && sound.channels != 2) fuzz::Broken("sound of neither one nor two channels");
        const std::size_t most = std::size_t(sound.samplesPerSecond) * SoundMs / 1000u * std::size_t(sound.channels);
        if (sound.samples.size() > most) fuzz::Broken("more sound than asked for");
    }
    clip::Picture picture;
    std::uint32_t dueMs = 0;
    // A few pictures are enough to reach every decoder path.
    for (int i = 0; i < 8 && read->NextPicture(picture, dueMs); ++i) {
        if (picture.width <= 0 || picture.height <= 0 || picture.width > clip::MaxSide ||
            picture.height > clip::MaxSide ||
            picture.pixels.size() != std::size_t(picture.width) * std::size_t(picture.height))
            fuzz::Broken("a picture that does not match its size");
        for (std::uint32_t pixel : picture.pixels)
            if (pixel > 0xFFFFFFu) fuzz::Broken("a picture's pixel beyond 0x00RRGGBB");
        const std::vector<std::uint32_t> fitted = clip::FitPicture(picture, 16, 12);
        if (fitted.size() != 16u * 12u) fuzz::Broken("a fitted picture of the wrong size");
        for (std::uint32_t pixel : fitted)
            if (pixel > 0xFFFFFFu) fuzz::Broken("a pixel beyond 0x00RRGGBB");
    }
    return 0;
}
