// Small PCM WAVE files made from integer arithmetic alone, so that every
// build writes the same bytes: 22050 Hz, mono, 16-bit, a tone or a noise
// burst under a linear fade-out.
#pragma once

#include <cstdint>
#include <vector>

struct DemoTone {
    std::uint32_t hertz;     // square-wave pitch; 0 for noise
    std::uint32_t millis;    // length
    std::int16_t amplitude;  // peak sample value
    std::uint32_t seed;      // noise generator seed
};

constexpr std::uint32_t DemoWaveRate = 22050;

// The whole RIFF WAVE image of the tone.
std::vector<std::uint8_t> DemoWaveImage(const DemoTone& tone);
