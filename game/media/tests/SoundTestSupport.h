// What the sound tests share: WAVE images built byte by byte, a scratch
// folder, and capture of the status-line hook and the engine's reports.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "game/base/QVStatus.h"
#include "game/media/DirectSound.h"
#include "platform/FileSystem.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"
#include "platform/mm/SoundMixer.h"

namespace soundtest {

using Bytes = std::vector<std::uint8_t>;

// Little-endian, low byte first: 0x1234 gives 0x34 then 0x12. Bits above 16 are dropped.
inline void Put16(Bytes& b, unsigned v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
// Two little-endian halves, low half first: 88200 (0x00015888) gives 88 58 01 00.
inline void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Writes the four id bytes, the declared size, the body, and a zero pad byte when the body length
// is odd and pad is set. The declared size is written as given, so a test can build a chunk whose
// header disagrees with its body. The pad byte is never counted in it.
inline Bytes Chunk(const char* id, const Bytes& body, std::uint32_t declared, bool pad = true)
{
    Bytes b(id, id + 4);
    Put32(b, declared);
    b.insert(b.end(), body.begin(), body.end());
    if (pad && (body.size() & 1)) b.push_back(0);
    return b;
}
inline Bytes Chunk(const char* id, const Bytes& body) { return Chunk(id, body, std::uint32_t(body.size())); }
// A "fmt " body of the given size (14, 16 or more).
inline Bytes Fmt(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits, std::size_t size = 16)
{
    // Byte rate is rate*channels*bits/8 and block align is channels*bits/8. For 22050 Hz mono
    // 16-bit that gives 44100 and 2.
    Bytes b;
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * bits / 8);
    Put16(b, channels * bits / 8);
    Put16(b, bits);
    // Size 14 cuts off the bits-per-sample field. Sizes above 16 append zero bytes.
    b.resize(size, 0);
    return b;
}
// The bytes count up from first and wrap past 255, so n=3 gives 1 2 3 and first=255 gives 255 0 1.
inline Bytes Samples(std::size_t n, std::uint8_t first = 1)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(first + i);
    return b;
}
// The RIFF size counts the WAVE tag and the chunks but not the 8-byte RIFF header, so it is always
// the total length minus 8.
inline Bytes Riff(const std::vector<Bytes>& chunks)
{
    Bytes body{'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b{'R', 'I', 'F', 'F'};
    Put32(b, std::uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
// A plain mono 16-bit WAVE of `bytes` sample bytes at `rate`.
inline Bytes Wave(std::size_t bytes, std::uint32_t rate = 22050, unsigned channels = 1, unsigned bits = 16)
{
    // Wave(4) is 48 bytes: a 12-byte RIFF header and tag, a 24-byte fmt chunk and a 12-byte data
    // chunk. Its RIFF size is 40. An odd byte count adds a pad byte to the data chunk.
    return Riff({Chunk("fmt ", Fmt(1, channels, rate, bits)), Chunk("data", Samples(bytes))});
}

// Binary mode writes the bytes unchanged and replaces any existing file. A failed write is not
// reported.
inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Status-line texts, engine warnings and failures since the capture began.
struct Reports {
    std::vector<std::string> status, warnings, failures;
};
// A function-local static, so the captureless callbacks installed below can reach the reports
// without holding a Capture.
inline Reports& Captured()
{
    static Reports reports;
    return reports;
}

class Capture {
public:
    // Each Capture empties the shared reports, so only one should be alive at a time. It installs
    // its own handler and keeps the previous one to put back.
    Capture()
    {
        Captured() = Reports();
        handler_.identifier = "sound tests";
        handler_.warning = [](const char* m) { Captured().warnings.emplace_back(m); };
        handler_.failure = [](const char* m) { Captured().failures.emplace_back(m); };
        previous_ = VxDiagHandlerSet(&handler_);
        Status.SetRecorder([](const char* text) { Captured().status.emplace_back(text); });
    }
    // Undoes the constructor: the status recorder is cleared and the previous handler restored.
    ~Capture()
    {
        Status.SetRecorder(nullptr);
        VxDiagHandlerSet(previous_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

private:
    // The engine is given this member's address, so a Capture must stay where it is while
    // installed. Copying is deleted for that reason.
    vx_diaghandler handler_{};
    vx_diaghandler* previous_ = nullptr;
};

// A fresh scratch folder that is also the working directory, with the
// simulated mixer, a device and a frozen virtual clock.
class SoundFixture : public ::testing::Test {
protected:
    // An ASSERT failure returns from SetUp early. Making the scratch folder the working directory
    // sends relative paths into it. Clearing the journal means JournalOf sees only this test's
    // lines.
    void SetUp() override
    {
        char pattern[] = "/tmp/qelsoundXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        previousDir_ = platform::GetCurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory(root_));
        platform::SetSoundOutput(platform::SoundOutput::Simulated);
        platform::headless::SetSoundDevicePresent(true);
        platform::headless::SetClockStep(0);
        platform::headless::ClearSoundJournal();
    }
    // Leaves the folder before removing it. The single quotes hold because mkdtemp only fills in
    // the XXXXXX part of a quote-free pattern.
    void TearDown() override
    {
        platform::headless::SetClockStep(1000);
        platform::SetSoundOutput(platform::SoundOutput::Auto);
        platform::SetCurrentDirectory(previousDir_);
        std::string cmd = "rm -rf '" + root_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // An absolute path inside the scratch folder, so it still works if a test changes directory.
    std::string Path(const std::string& name) const { return root_ + "/" + name; }

    // Journal lines that start with one of the given words.
    static std::vector<std::string> JournalOf(std::initializer_list<const char*> kinds)
    {
        // Lines keep journal order. A line that starts with two of the given kinds is added once
        // for each.
        std::vector<std::string> out;
        for (const auto& line : platform::headless::SoundJournal()) {
            for (const char* kind : kinds) {
                if (line.rfind(kind, 0) == 0) out.push_back(line);
            }
        }
        return out;
    }

    std::string root_;
    std::string previousDir_;
    // A member, so it is built before SetUp and destroyed after TearDown, and its capture covers
    // the fixture's own setup.
    Capture capture_;
};

}  // namespace soundtest
