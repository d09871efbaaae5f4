// The WAVE reader: the input is a whole file image. What it accepts must
// lie inside the image, be 8- or 16-bit PCM with one or two channels and
// hold whole sample frames; loading it into a buffer must then work.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "game/media/DirectSound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    win32::WAVEFORMATEX format;
    const std::uint8_t* samples = nullptr;
    win32::DWORD length = 0;
    if (!DirectSound::ParseWaveResource(data, size, &format, &samples, &length)) return 0;
    if (samples < data || samples + length > data + size) fuzz::Broken("samples outside the image");
    if (format.wFormatTag != win32::WAVE_FORMAT_PCM) fuzz::Broken("not PCM");
    if (format.nChannels < 1 || format.nChannels > 2) fuzz::Broken("channels");
    if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) fuzz::Broken("sample size");
    if (length == 0 || length % format.nBlockAlign != 0) fuzz::Broken("partial frames");
    // Everything the reader hands on is readable.
    unsigned sum = 0;
    for (win32::DWORD i = 0; i < length; ++i)
        sum += samples[i];
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
