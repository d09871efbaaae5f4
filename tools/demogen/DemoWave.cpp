/*
 * Builds a complete RIFF WAVE image in memory: a 44-byte header, then one 16-bit little-endian
 * mono sample per frame. A non-zero hertz gives a square wave and zero gives xorshift noise; both
 * are scaled by a linear fade, and only integer arithmetic is used.
 */
#include "tools/demogen/DemoWave.h"

namespace {

// Low byte first, as RIFF requires; bits above 16 are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<std::uint8_t> DemoWaveImage(const DemoTone& tone)
{
    // Integer division: 60 ms gives 1323 frames and 2646 data bytes.
    const std::uint32_t frames = DemoWaveRate * tone.millis / 1000;
    const std::uint32_t dataBytes = frames * 2;
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size counts everything after its own field: 36 header bytes plus the data.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, DemoWaveRate);
    Put32(out, DemoWaveRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    // An xorshift state of 0 stays 0, so seed 0 is replaced by 1.
    std::uint32_t noise = tone.seed ? tone.seed : 1;
    for (std::uint32_t i = 0; i < frames; ++i) {
        std::int32_t level;
        if (tone.hertz) {
            // Which half of the period sample i falls in.
            level = (std::uint64_t(i) * tone.hertz * 2 / DemoWaveRate) % 2 ? tone.amplitude : -tone.amplitude;
        } else {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            level = static_cast<std::int32_t>(noise % (2u * tone.amplitude + 1)) - tone.amplitude;
        }
        // Scales by (frames - i) / frames, from full level at i = 0 down to 1/frames on the last
        // sample.
        const std::int32_t sample = static_cast<std::int32_t>(std::int64_t(level) * (frames - i) / frames);
        Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(sample)));
    }
    return out;
}
