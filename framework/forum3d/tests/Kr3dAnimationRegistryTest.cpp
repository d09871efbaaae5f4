/*
 * Checks Kr3dAnimationRegistry against file images built byte by byte here. build lays out a
 * header, an offset table and animation records whose sequence fields hold values derived from
 * their indices, so each accessor's result can be predicted. The fixture tests write the image to
 * a per-process temporary file, call load and free the result with krFree. The plain tests pass
 * the buffer to check and the accessors directly. Spoiled copies of a one-animation image cover
 * the sizes and counts that load must refuse.
 */
#include "framework/forum3d/Kr3dAnimationRegistry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/KrMemory.h"

namespace {

using Reg = Kr3dAnimationRegistry;

// Stores v little-endian, lowest byte first, at b[at..at+3]; the vector must already be large
// enough.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// memcpy carries the float's bit pattern into an integer without conversion, so the registry reads
// back the exact float.
void putFloat(std::vector<std::uint8_t>& b, std::size_t at, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(b, at, v);
}
// Copies the name without its terminator, so the field is terminated only by the vector's zero
// fill; names must stay shorter than the 32-byte field or they run into the count that follows.
void putName(std::vector<std::uint8_t>& b, std::size_t at, const char* name)
{
    std::memcpy(&b[at], name, std::strlen(name));
}

struct AnimSpec {
    const char* name;
    std::vector<const char*> sequences;
    std::uint32_t frames;
};

// A registry file image: header, offset table, then each animation.
std::vector<std::uint8_t> build(const std::vector<AnimSpec>& anims)
{
    // Forty-byte header (magic, 32-byte name at 4, animation count at 36) plus one 4-byte offset
    // per animation, all zero until filled.
    std::vector<std::uint8_t> b(40 + 4 * anims.size(), 0);
    std::memcpy(b.data(), "KRa2", 4);
    putName(b, 4, "testreg");
    put32(b, 36, static_cast<std::uint32_t>(anims.size()));
    for (std::size_t a = 0; a < anims.size(); ++a) {
        // Each animation is appended at the current end of the buffer, so its offset is the size
        // before the resize.
        const std::size_t at = b.size();
        put32(b, 40 + 4 * a, static_cast<std::uint32_t>(at));
        // Every sequence of one animation has the same length, fixed by the frame count; for 1
        // frame it is 88 bytes, as the first test checks.
        const std::size_t L = Reg::sequenceSize(anims[a].frames);
        // A 40-byte animation header (32-byte name, sequence count at +32, frame count at +36)
        // followed by the sequence records.
        b.resize(at + 40 + anims[a].sequences.size() * L, 0);
        putName(b, at, anims[a].name);
        put32(b, at + 32, static_cast<std::uint32_t>(anims[a].sequences.size()));
        put32(b, at + 36, anims[a].frames);
        for (std::size_t s = 0; s < anims[a].sequences.size(); ++s) {
            const std::size_t q = at + 40 + s * L;
            putName(b, q, anims[a].sequences[s]);
            // The first sequence gets 0xFFFFFFFF, read back as parent -1; each later one names the
            // sequence before it as parent, so "leg" gets 0.
            put32(b, q + 32, static_cast<std::uint32_t>(s) - 1);
            // Start frame is s + 2: "hips" gets 2 and "leg" gets 3.
            b[q + 36] = static_cast<std::uint8_t>(s + 2);
            b[q + 38] = 7;
            // Twelve floats per frame, read as a 4x3 matrix; each float is 100 * sequence + 10 *
            // frame + element, so sequence 1, frame 2, element 11 (m[3][2]) holds 131.
            for (std::uint32_t f = 0; f < anims[a].frames; ++f)
                for (int k = 0; k < 12; ++k)
                    putFloat(b, q + 40 + 48 * f + 4 * k, static_cast<float>(100 * s + 10 * f + k));
        }
    }
    return b;
}

class AnimRegistryFile : public ::testing::Test {
protected:
    // The process id keeps concurrently running test processes from sharing one file.
    std::string path =
        (std::filesystem::temp_directory_path() / ("animreg-" + std::to_string(getpid()) + ".kra")).string();
    void write(const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(AnimRegistryFile, LoadsAndFindsAnimationsAndSequencesByExactName)
{
    write(build({{"walk", {"hips", "leg"}, 3}, {"run", {"root"}, 1}}));
    std::uint8_t* reg = Reg::load(path.c_str());
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(Reg::animationCount(reg), 2u);
    const std::uint8_t* walk = Reg::findAnimation(reg, "walk");
    ASSERT_EQ(walk, Reg::getAnimation(reg, 0));
    EXPECT_EQ(Reg::findAnimation(reg, "Walk"), nullptr);
    EXPECT_EQ(Reg::getAnimation(reg, 2), nullptr);
    const std::uint8_t* leg = Reg::findSequence(walk, "leg");
    ASSERT_EQ(leg, Reg::getSequence(walk, 1));
    // "leg" sits past the 40-byte animation header and one whole 3-frame "hips" record.
    EXPECT_EQ(leg - walk, 40 + static_cast<long>(Reg::sequenceSize(3)));
    EXPECT_EQ(Reg::sequenceParent(leg), 0);
    EXPECT_EQ(Reg::sequenceStartFrame(leg), 3);
    EXPECT_EQ(Reg::sequenceType(leg), 7);
    EXPECT_FLOAT_EQ(Reg::sequenceTransform(leg, 2).m[3][2], 100 + 20 + 11);
    EXPECT_EQ(Reg::findSequence(walk, ""), nullptr);
    EXPECT_EQ(Reg::findSequence(walk, nullptr), nullptr);
    // One frame: records of 88 bytes.
    const std::uint8_t* run = Reg::getAnimation(reg, 1);
    EXPECT_EQ(Reg::sequenceSize(Reg::frameCount(run)), 88u);
    const std::uint8_t** list = Reg::listSequences(walk);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], Reg::getSequence(walk, 0));
    EXPECT_EQ(list[1], leg);
    krFree(list);
    krFree(reg);
}

TEST_F(AnimRegistryFile, EmptyRegistryLoadsAndFindsNothing)
{
    write(build({}));
    std::uint8_t* reg = Reg::load(path.c_str());
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(Reg::getAnimation(reg, 0), nullptr);
    EXPECT_EQ(Reg::findAnimation(reg, "walk"), nullptr);
    krFree(reg);
}

TEST_F(AnimRegistryFile, OffsetAtFileSizeWithNoRoomForItsRecordIsRefused)
{
    // The offset passes a check against the file size alone, but the
    // record behind it would be read past the block.
    auto bytes = build({{"walk", {"hips"}, 1}});
    // Points the only animation at the file's end: the offset equals the file size, so a check
    // against the size alone would pass.
    put32(bytes, 40, static_cast<std::uint32_t>(bytes.size()));
    write(bytes);
    EXPECT_EQ(Reg::load(path.c_str()), nullptr);
}

TEST_F(AnimRegistryFile, LayoutsThatDoNotFitTheBlockAreRefused)
{
    struct Case {
        const char* what;
        void (*spoil)(std::vector<std::uint8_t>&);
    } cases[] = {
        {"offset table longer than the file", [](auto& b) { put32(b, 36, 1000); }},
        {"sequence records past the end", [](auto& b) { put32(b, 44 + 32, 3); }},
        {"frame count past the end", [](auto& b) { put32(b, 44 + 36, 2); }},
        {"frame count zero", [](auto& b) { put32(b, 44 + 36, 0); }},
        {"huge counts", [](auto& b) { put32(b, 44 + 32, 0xFFFFFFFF), put32(b, 44 + 36, 0xFFFFFFFF); }},
        {"header cut short", [](auto& b) { b.resize(30); }},
        {"wrong magic", [](auto& b) { b[3] = '3'; }},
        {"truncated last record", [](auto& b) { b.pop_back(); }},
    };
    // Each case starts from a fresh, valid image, so only the one spoiled field can make load
    // fail.
    for (const Case& c : cases) {
        auto bytes = build({{"walk", {"hips"}, 1}});
        c.spoil(bytes);
        write(bytes);
        EXPECT_EQ(Reg::load(path.c_str()), nullptr) << c.what;
    }
    EXPECT_EQ(Reg::load(nullptr), nullptr);
    EXPECT_EQ(Reg::load((path + ".missing").c_str()), nullptr);
}

TEST(AnimRegistry, SequenceIndexBeyondTheCountFindsNothing)
{
    auto bytes = build({{"walk", {"hips", "leg"}, 2}});
    ASSERT_TRUE(Reg::check(bytes.data(), bytes.size()));
    const std::uint8_t* walk = Reg::getAnimation(bytes.data(), 0);
    EXPECT_NE(Reg::getSequence(walk, 1), nullptr);
    EXPECT_EQ(Reg::getSequence(walk, 2), nullptr);
    EXPECT_EQ(Reg::getSequence(nullptr, 0), nullptr);
}

TEST(AnimRegistry, DumpPrintsTheRegistryInItsLineFormat)
{
    auto bytes = build({{"walk", {"hips"}, 2}});
    char* text = nullptr;
    std::size_t size = 0;
    // open_memstream collects the output in a malloc'd buffer whose text and size are only final
    // after fclose, hence std::free after closing.
    std::FILE* out = open_memstream(&text, &size);
    Reg::dumpRegistry(bytes.data(), out);
    std::fclose(out);
    const std::string s(text, size);
    std::free(text);
    // rfind with position 0 only matches at the start, so this is a prefix check.
    EXPECT_EQ(s.rfind("Registry name=testreg\nNumber of Animations=1\nAnimation name=walk\n"
                      "Number of Sequences: 1\nNumber of Frames: 2\nSequence 0:\nName=hips\n"
                      "            parent=-1\n            startFrame=2\n            type=7\n"
                      "            First Transform:\n\t\t    0.0000     1.0000     2.0000\n",
                      0),
              0u)
        << s;
    // The last row of frame 1 of "hips": 10 + 9, 10 + 10 and 10 + 11, followed by the record's
    // closing marker.
    EXPECT_NE(s.find("\t\t   19.0000    20.0000    21.0000\n==\n"), std::string::npos) << s;
}

}  // namespace
