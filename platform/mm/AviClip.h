// A video clip read from an AVI file with FFmpeg's libraries (the only
// code of the program that sees them): its pictures one after the other
// in 0x00RRGGBB pixels with the time each is due, and its whole sound as
// 16-bit samples. The file is read from memory and only as AVI, so a file
// of another kind is no clip. The digital-video device of MCI
// (MciVideo.h) plays what this reads.
//
// Also the writer of the plainest clip the reader takes: uncompressed
// 24-bit pictures and 16-bit PCM sound in one AVI file, as the demo's
// generator and the tests make them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::aviclip {

// Pictures wider or taller than this make no clip.
constexpr int MaxSide = 4096;

// One picture: width x height pixels 0x00RRGGBB, row by row from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The sound of a clip: interleaved signed 16-bit samples.
struct Sound {
    int channels = 0;  // 0: the clip has no sound; else 1 or 2
    int samplesPerSecond = 0;
    std::vector<std::int16_t> samples;
};

class Clip {
public:
    // Reads the clip held in bytes (the whole file): null when it is no
    // AVI file, has no picture stream FFmpeg can decode, or its pictures
    // are larger than MaxSide. The sound is decoded at once, at most
    // maxSoundMs of it; a sound stream that does not decode leaves the
    // clip silent.
    static std::unique_ptr<Clip> Open(std::vector<std::uint8_t> bytes, std::uint32_t maxSoundMs);
    ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    int Width() const;
    int Height() const;
    // The next picture and the milliseconds after the clip's start at
    // which it is due; false at the end of the pictures (or at the first
    // one that does not decode).
    bool NextPicture(Picture& picture, std::uint32_t& dueMs);
    const Sound& GetSound() const;

    struct State;

private:
    explicit Clip(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

// Scales the picture to fit a width x height frame with its aspect kept,
// centred on black: 0x00RRGGBB pixels row by row.
std::vector<std::uint32_t> FitPicture(const Picture& picture, int width, int height);

// An uncompressed clip: pictures of width x height (each given row by row
// from the top, 0x00RRGGBB), framesPerSecond of them a second, and mono
// 16-bit sound at samplesPerSecond spread over the pictures (none when
// empty).
struct ClipSpec {
    int width = 0;
    int height = 0;
    int framesPerSecond = 10;
    std::vector<std::vector<std::uint32_t>> pictures;
    int samplesPerSecond = 22050;
    std::vector<std::int16_t> sound;
};
std::vector<std::uint8_t> WriteUncompressed(const ClipSpec& spec);

}  // namespace platform::aviclip
