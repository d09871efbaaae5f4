// Sound to a file for tests: OpenAL Soft's wave-file back-end records what
// the mixer plays into a WAV file, in real time. A test starts a recording
// before the first sound device opens (OpenAL Soft reads its configuration
// once, on its first use), plays, closes the output
// (platform::CloseOpenAlOutput, so that the file's header is final) and
// reads the file back: its format and the level over a stretch of time.
// platform::OpenAlDeviceOpenTime() says where on the steady clock the
// recording begins.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backend/OpenAlMixer.h"

namespace wavetest {

// The recording's format: 44.1 kHz 16-bit stereo.
constexpr int kRecordingRate = 44100;

// Writes an OpenAL Soft configuration naming the wave-file back-end and
// `wave` as its file to `config` and points ALSOFT_CONF at it (no driver
// list in the environment overrules it). True when written.
inline bool StartWaveRecording(const std::filesystem::path& config, const std::filesystem::path& wave)
{
    std::error_code ignored;
    std::filesystem::create_directories(config.parent_path(), ignored);
    std::filesystem::create_directories(wave.parent_path(), ignored);
    std::filesystem::remove(wave, ignored);
    std::ofstream out(config, std::ios::trunc);
    if (!out) return false;
    out << "[general]\ndrivers = wave\nfrequency = " << kRecordingRate << "\nchannels = stereo\nsample-type = int16\n\n"
        << "[wave]\nfile = " << wave.string() << "\n";
    out.close();
    if (!out) return false;
    ::setenv("ALSOFT_CONF", config.c_str(), 1);
    ::unsetenv("ALSOFT_DRIVERS");
    return true;
}

// OpenAL Soft reads its configuration once, when a process first uses it:
// a recording started after another test of the same program opened a
// sound device would not be made. This runs `record` in the test program
// started again for the running test alone (as GoogleTest's threadsafe
// death tests are), where the recording's configuration is read first,
// whatever ran before it; its failures fail the test, its skip skips it.
inline int& RecordingProcessStatus()
{
    static int status = 0;
    return status;
}
inline void RecordInAProcessOfItsOwn(void (*record)())
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            record();
            std::fflush(stdout);
            std::exit(::testing::Test::HasFailure() ? 1 : (::testing::Test::IsSkipped() ? 77 : 0));
        },
        [](int status) {
            RecordingProcessStatus() = status;
            return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 77);
        },
        "")
        << "the recording's process failed: its failures are above";
    const int status = RecordingProcessStatus();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "the recording's process skipped: see above";
}

// A WAV file read whole: its samples as -1..1, channels interleaved.
struct WaveFile {
    bool ok = false;
    std::string error;
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::vector<float> samples;

    std::size_t Frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
    double DurationMs() const { return sampleRate > 0 ? 1000.0 * double(Frames()) / sampleRate : 0.0; }
};

inline std::uint32_t Little(const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// Reads PCM of 8, 16, 24 or 32 bits or 32-bit float, plain or in the
// extensible format's wrapper.
inline WaveFile ReadWave(const std::filesystem::path& path)
{
    WaveFile w;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        w.error = "cannot open " + path.string();
        return w;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        w.error = "not a RIFF WAVE file";
        return w;
    }
    int format = 0;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        const std::size_t size = Little(chunk + 4, 4);
        const std::size_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || body + size > bytes.size()) break;
            format = int(Little(chunk + 8, 2));
            w.channels = int(Little(chunk + 10, 2));
            w.sampleRate = int(Little(chunk + 12, 4));
            w.bitsPerSample = int(Little(chunk + 22, 2));
            if (format == 0xFFFE && size >= 40) format = int(Little(chunk + 32, 2));  // the sub-format's tag
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat || w.channels <= 0 || w.bitsPerSample <= 0) break;
            if (body + size > bytes.size()) {
                w.error = "the data chunk runs past the end of the file (the recording was not finished)";
                return w;
            }
            const int width = w.bitsPerSample / 8;
            const bool isFloat = format == 3 && width == 4;
            if (!isFloat && (format != 1 || width < 1 || width > 4)) {
                w.error = "unsupported sample format " + std::to_string(format);
                return w;
            }
            for (std::size_t i = body; i + std::size_t(width) <= body + size; i += std::size_t(width)) {
                const unsigned char* p = bytes.data() + i;
                if (isFloat) {
                    float f;
                    std::memcpy(&f, p, 4);
                    w.samples.push_back(f);
                } else if (width == 1) {
                    w.samples.push_back((float(p[0]) - 128.0f) / 128.0f);
                } else {
                    const std::uint32_t raw = Little(p, width) << (32 - 8 * width);
                    w.samples.push_back(float(static_cast<std::int32_t>(raw)) / 2147483648.0f);
                }
            }
            w.ok = true;
            return w;
        }
        at = body + size + (size & 1);
    }
    w.error = "no format and data chunks";
    return w;
}

// The loudest sample (0..1) over [fromMs, toMs) of the recording, all
// channels.
inline double PeakLevel(const WaveFile& w, double fromMs, double toMs)
{
    if (!w.ok || w.sampleRate <= 0) return 0.0;
    const std::size_t first = std::size_t(std::max(0.0, fromMs) * w.sampleRate / 1000.0);
    const std::size_t end = std::min(w.Frames(), std::size_t(std::max(0.0, toMs) * w.sampleRate / 1000.0));
    double peak = 0.0;
    for (std::size_t f = first; f < end; ++f)
        for (int c = 0; c < w.channels; ++c)
            peak = std::max(peak, double(std::fabs(w.samples[f * std::size_t(w.channels) + std::size_t(c)])));
    return peak;
}

// The root mean square level (0..1) over [fromMs, toMs), all channels.
inline double RmsLevel(const WaveFile& w, double fromMs, double toMs)
{
    if (!w.ok || w.sampleRate <= 0) return 0.0;
    const std::size_t first = std::size_t(std::max(0.0, fromMs) * w.sampleRate / 1000.0);
    const std::size_t end = std::min(w.Frames(), std::size_t(std::max(0.0, toMs) * w.sampleRate / 1000.0));
    if (end <= first) return 0.0;
    double sum = 0.0;
    for (std::size_t f = first; f < end; ++f)
        for (int c = 0; c < w.channels; ++c) {
            const double s = w.samples[f * std::size_t(w.channels) + std::size_t(c)];
            sum += s * s;
        }
    return std::sqrt(sum / (double(end - first) * w.channels));
}

// Where the first sample louder than `level` (0..1) lies, in ms from the
// recording's start; negative when none is.
inline double FirstLoudMs(const WaveFile& w, double level)
{
    if (!w.ok || w.sampleRate <= 0 || w.channels <= 0) return -1.0;
    for (std::size_t i = 0; i < w.samples.size(); ++i)
        if (std::fabs(w.samples[i]) > level) return double(i / std::size_t(w.channels)) * 1000.0 / w.sampleRate;
    return -1.0;
}

// Where a moment on the steady clock falls in the recording, in ms from its
// start (the device's opening); negative before it.
inline double RecordingOffsetMs(std::chrono::steady_clock::time_point moment)
{
    return std::chrono::duration<double, std::milli>(moment - platform::OpenAlDeviceOpenTime()).count();
}

}  // namespace wavetest
