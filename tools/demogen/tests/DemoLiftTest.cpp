// The lift's animation in the three 3DA forms: the bytes each form is
// laid out in, the same matrices in each, and the read-back that the
// generator's self-checks run finding what a damaged file gets wrong.
#include "tools/demogen/DemoLift.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Text(Demo3daForm form)
{
    const std::vector<std::uint8_t> bytes = DemoLiftAnimation(form);
    return std::string(bytes.begin(), bytes.end());
}

std::uint32_t IntAt(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Up by a sixteenth a frame to frame 12, down again after it; looped, the
// last frame is one step above frame 0.
TEST(DemoLift, RisesAndFallsAlongYOnly)
{
    const struct {
        int frame;
        float height;
    } cases[] = {{0, 0.0f},   {1, 0.0625f},  {6, 0.375f},  {11, 0.6875f},
                 {12, 0.75f}, {13, 0.6875f}, {18, 0.375f}, {23, 0.0625f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(DemoLiftHeight(c.frame), c.height);
        const std::array<float, 12> m = DemoLiftMatrix(c.frame);
        EXPECT_EQ(m, (std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, c.height, 0}));
    }
    EXPECT_EQ(DemoLiftRise, 0.75f);
    EXPECT_EQ(DemoLiftTop - DemoLiftThickness + DemoLiftRise, 0.0f) << "at its top the deck's underside is the floor";
}

// The text form: the magic line, the counts, then each frame's line and
// its one transform, the numbers in full. The older form is the same
// without the magic line.
TEST(DemoLift, TextFormsLineByLine)
{
    const std::string text = Text(Demo3daForm::Text);
    const std::string head =
        "PELORA_3DA_A_001\n"
        "framecount 24\n"
        "nodecount 1\n"
        "frame 0\n"
        "transform \"lift_deck\" 1 0 0 0 1 0 0 0 1 0 0 0\n"
        "frame 1\n"
        "transform \"lift_deck\" 1 0 0 0 1 0 0 0 1 0 0.0625 0\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("frame 12\ntransform \"lift_deck\" 1 0 0 0 1 0 0 0 1 0 0.75 0\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("frame 23\ntransform \"lift_deck\" 1 0 0 0 1 0 0 0 1 0 0.0625 0\n"));
    EXPECT_EQ(Text(Demo3daForm::OldText), text.substr(std::strlen("PELORA_3DA_A_001\n")));
}

// The binary form: the magic line, the frame and node counts as 32-bit
// little-endian numbers, the separator 10, the name line, then 24 frames
// of one matrix each, twelve little-endian floats, and nothing after.
TEST(DemoLift, BinaryFormByteByByte)
{
    const std::vector<std::uint8_t> b = DemoLiftAnimation(Demo3daForm::Binary);
    const std::string head = "PELORA_3DA_B_001\n";
    const std::size_t names = head.size() + 9, matrices = names + std::strlen("lift_deck\n");
    ASSERT_EQ(b.size(), matrices + 24u * 48u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(IntAt(b, head.size()), 24u);
    EXPECT_EQ(IntAt(b, head.size() + 4), 1u);
    EXPECT_EQ(b[head.size() + 8], 10);
    EXPECT_EQ(std::string(b.begin() + static_cast<long>(names), b.begin() + static_cast<long>(matrices)),
              "lift_deck\n");
    // 1.0f, then frame 12's translation y, 0.75f, and frame 23's, 0.0625f.
    EXPECT_EQ(IntAt(b, matrices), 0x3F800000u);
    EXPECT_EQ(IntAt(b, matrices + 12 * 48 + 10 * 4), 0x3F400000u);
    EXPECT_EQ(IntAt(b, matrices + 23 * 48 + 10 * 4), 0x3D800000u);
    EXPECT_EQ(IntAt(b, matrices + 23 * 48 + 11 * 4), 0u);
}

// Each form reads back in its own form only.
TEST(DemoLift, EachFormReadsBackAsItself)
{
    const Demo3daForm forms[] = {Demo3daForm::Text, Demo3daForm::OldText, Demo3daForm::Binary};
    for (Demo3daForm written : forms)
        for (Demo3daForm read : forms) {
            SCOPED_TRACE(std::to_string(static_cast<int>(written)) + " read as " +
                         std::to_string(static_cast<int>(read)));
            const char* fault = DemoCheckLiftAnimation(DemoLiftAnimation(written), read);
            if (written == read) {
                EXPECT_EQ(fault, nullptr) << fault;
            } else {
                EXPECT_NE(fault, nullptr);
            }
        }
}

// A file damaged in one place does not read back; the fault says where.
TEST(DemoLift, ReadBackFindsTheDamage)
{
    struct Damage {
        Demo3daForm form;
        const char* from;  // the first place it stands is replaced
        const char* to;
        const char* fault;
    };
    const Damage cases[] = {
        {Demo3daForm::Text, "framecount 24", "framecount 23", "counts"},
        {Demo3daForm::Text, "nodecount 1\n", "", "counts"},
        {Demo3daForm::Text, "frame 3\n", "frame 4\n", "out of order"},
        {Demo3daForm::Text, "\"lift_deck\" 1 0 0 0 1 0 0 0 1 0 0.0625", "\"lift_Deck\" 1 0 0 0 1 0 0 0 1 0 0.0625",
         "frame or node"},
        {Demo3daForm::Text, "0 0.0625 0\n", "0 0.0625 0.5\n", "matrix"},
        {Demo3daForm::Text, "0 0.0625 0\n", "0 0.0625 0 1\n", "more after it"},
        {Demo3daForm::Text, "frame 5\n", "frame 5\nframe 6\n", "out of order"},
        {Demo3daForm::Text, "PELORA_3DA_A_001", "PELORA_3DA_B_001", "magic"},
        {Demo3daForm::OldText, "framecount 24\n", "FRAMES 24\n", "frame count"},
        {Demo3daForm::OldText, "frame 0\n", "comment\nframe 0\n", "no pattern"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(std::string(d.from) + " -> " + d.to);
        std::string text = Text(d.form);
        const std::size_t at = text.find(d.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(d.from), d.to);
        const char* fault = DemoCheckLiftAnimation(std::vector<std::uint8_t>(text.begin(), text.end()), d.form);
        ASSERT_NE(fault, nullptr);
        EXPECT_NE(std::string(fault).find(d.fault), std::string::npos) << fault;
    }
    // The text form's last line without its newline.
    std::string text = Text(Demo3daForm::Text);
    text.pop_back();
    const char* fault = DemoCheckLiftAnimation(std::vector<std::uint8_t>(text.begin(), text.end()), Demo3daForm::Text);
    ASSERT_NE(fault, nullptr);
    EXPECT_STREQ(fault, "the lift's 3DA file does not end its last line");
}

TEST(DemoLift, BinaryReadBackFindsTheDamage)
{
    const std::size_t counts = std::strlen("PELORA_3DA_B_001\n"), matrices = counts + 9 + std::strlen("lift_deck\n");
    struct Damage {
        const char* name;
        void (*edit)(std::vector<std::uint8_t>& b, std::size_t counts, std::size_t matrices);
        const char* fault;
    };
    const Damage cases[] = {
        {"a byte after the matrices", [](auto& b, auto, auto) { b.push_back(0); }, "length"},
        {"the last byte short", [](auto& b, auto, auto) { b.pop_back(); }, "length"},
        {"23 frames", [](auto& b, auto c, auto) { b[c] = 23; }, "counts"},
        {"the frame count big-endian", [](auto& b, auto c, auto) { std::swap(b[c], b[c + 3]); }, "counts"},
        {"two nodes", [](auto& b, auto c, auto) { b[c + 4] = 2; }, "counts"},
        {"a separator of 13", [](auto& b, auto c, auto) { b[c + 8] = 13; }, "separator"},
        {"another name", [](auto& b, auto c, auto) { b[c + 9] = 'L'; }, "node name"},
        {"frame 12 a bit higher", [](auto& b, auto, auto m) { ++b[m + 12 * 48 + 10 * 4]; }, "matrix"},
        {"no newline after the magic", [](auto& b, auto c, auto) { b[c - 1] = ' '; }, "magic"},
        {"cut inside the counts", [](auto& b, auto c, auto) { b.resize(c + 6); }, "too short"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        std::vector<std::uint8_t> b = DemoLiftAnimation(Demo3daForm::Binary);
        d.edit(b, counts, matrices);
        const char* fault = DemoCheckLiftAnimation(b, Demo3daForm::Binary);
        ASSERT_NE(fault, nullptr);
        EXPECT_NE(std::string(fault).find(d.fault), std::string::npos) << fault;
    }
}

}  // namespace
