/*
 * Builds the lift's 3DA animation in each form from one source of matrices, and reads such bytes
 * back to check them. DemoLiftHeight gives a triangle wave over the frames, and DemoLiftMatrix
 * turns each height into a pure y translation. TextForm and BinaryForm write those matrices, and
 * CheckText and CheckBinary compare what they read against DemoLiftMatrix again, so the writers
 * and checkers agree through that one function. DemoLiftAnimation and DemoCheckLiftAnimation pick
 * a writer or checker by form; the two text forms differ only in the magic line.
 */
#include "tools/demogen/DemoLift.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* TextMagic = "PELORA_3DA_A_001";
constexpr const char* BinaryMagic = "PELORA_3DA_B_001";
constexpr int Nodes = 1;
constexpr int MatrixBytes = 12 * 4;

// Little-endian, lowest byte first: 0x0A0B0C0D goes out as 0D 0C 0B 0A.
void PutInt(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
}

// The reverse of PutInt; the caller must make sure four bytes follow p.
std::uint32_t GetInt(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// With magic false this gives the older form, which begins at "framecount".
std::string TextForm(bool magic)
{
    std::string t = magic ? std::string(TextMagic) + "\n" : "";
    char line[256];
    std::snprintf(line, sizeof line, "framecount %d\nnodecount %d\n", DemoLiftFrames, Nodes);
    t += line;
    for (int f = 0; f < DemoLiftFrames; ++f) {
        std::snprintf(line, sizeof line, "frame %d\ntransform \"%s\"", f, DemoLiftName);
        t += line;
        // Nine significant digits take every float there and back exactly.
        for (float v : DemoLiftMatrix(f)) {
            std::snprintf(line, sizeof line, " %.9g", static_cast<double>(v));
            t += line;
        }
        t += "\n";
    }
    return t;
}

std::vector<std::uint8_t> BinaryForm()
{
    // The magic's letters without its terminating zero, then a newline.
    std::vector<std::uint8_t> out(BinaryMagic, BinaryMagic + std::strlen(BinaryMagic));
    out.push_back('\n');
    PutInt(out, static_cast<std::uint32_t>(DemoLiftFrames));
    PutInt(out, static_cast<std::uint32_t>(Nodes));
    out.push_back(10);
    out.insert(out.end(), DemoLiftName, DemoLiftName + std::strlen(DemoLiftName));
    out.push_back('\n');
    for (int f = 0; f < DemoLiftFrames; ++f)
        for (float v : DemoLiftMatrix(f)) {
            std::uint32_t bits;
            // Copying the float's bits, rather than converting its value, lets CheckBinary get
            // back exactly the same float.
            std::memcpy(&bits, &v, sizeof bits);
            PutInt(out, bits);
        }
    return out;
}

// The text forms, line by line with the reader's patterns: the counts,
// then for each frame in order its "frame" line and one transform naming
// the deck. Every line ends in a newline and every line is one of these.
const char* CheckText(const std::string& text, bool magic)
{
    std::size_t start = 0;
    if (magic) {
        if (text.rfind(std::string(TextMagic) + "\n", 0) != 0) return "the lift's 3DA file has no magic line";
        start = std::strlen(TextMagic) + 1;
    } else if (text.rfind("framecount", 0) != 0) {
        return "the lift's 3DA file in the older form does not begin with its frame count";
    }
    // A value of -1 means not yet seen. Each count is taken only once, and only before the first
    // "frame" line.
    int frames = -1, nodes = -1, frame = -1, transforms = 0;
    for (std::size_t end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) return "the lift's 3DA file does not end its last line";
        const std::string line = text.substr(start, end - start);
        char name[64];
        std::array<float, 12> m;
        // used is set by %n only when a pattern matches to its end, so the check after the chain
        // catches lines with anything trailing.
        int n, used = -1;
        if (std::sscanf(line.c_str(), "framecount %d%n", &n, &used) == 1 && frames < 0 && frame < 0)
            frames = n;
        else if (std::sscanf(line.c_str(), "nodecount %d%n", &n, &used) == 1 && nodes < 0 && frame < 0)
            nodes = n;
        else if (std::sscanf(line.c_str(), "frame %d%n", &n, &used) == 1) {
            // Frame n must come right after frame n-1, and each earlier frame must already hold
            // its one transform. For example, after "frame 0" and one transform, transforms is 1,
            // so the next line must be "frame 1".
            if (n != frame + 1 || transforms != frame + 1) return "the lift's 3DA frames are out of order";
            frame = n;
        } else if (std::sscanf(line.c_str(), "transform \"%63[^\"]\" %f %f %f %f %f %f %f %f %f %f %f %f%n", name,
                               &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11],
                               &used) == 13) {
            // There is one node, so each frame has exactly one transform, which comes after its
            // own frame line.
            if (frame < 0 || transforms != frame || std::strcmp(name, DemoLiftName) != 0)
                return "a lift transform's frame or node";
            // This is an exact float comparison; it holds because the nine-digit text reads back
            // bit for bit.
            if (m != DemoLiftMatrix(frame)) return "a lift transform's matrix";
            ++transforms;
        } else {
            return "a line of the lift's 3DA file that no pattern reads";
        }
        if (used != static_cast<int>(line.size())) return "a line of the lift's 3DA file with more after it";
    }
    // The file must end with the last frame complete, and both counts must match the demo's.
    if (frames != DemoLiftFrames || nodes != Nodes || frame != DemoLiftFrames - 1 || transforms != DemoLiftFrames)
        return "the lift's 3DA counts";
    return nullptr;
}

// The binary form: the magic line, the frame and node counts, the
// separator, one name line per node, the matrices frame by frame, and the
// end of the file right after them.
const char* CheckBinary(const std::vector<std::uint8_t>& bytes)
{
    const std::size_t magic = std::strlen(BinaryMagic);
    if (bytes.size() < magic + 1 || std::memcmp(bytes.data(), BinaryMagic, magic) != 0 || bytes[magic] != '\n')
        return "the lift's binary 3DA file has no magic line";
    std::size_t at = magic + 1;
    // Nine bytes: two four-byte counts and the one-byte separator.
    if (bytes.size() < at + 9) return "the lift's binary 3DA file is too short for its counts";
    const std::uint32_t frames = GetInt(&bytes[at]), nodes = GetInt(&bytes[at + 4]);
    at += 8;
    if (frames != static_cast<std::uint32_t>(DemoLiftFrames) || nodes != static_cast<std::uint32_t>(Nodes))
        return "the lift's binary 3DA counts";
    if (bytes[at++] != 10) return "the lift's binary 3DA separator";
    const std::string name = std::string(DemoLiftName) + "\n";
    if (bytes.size() < at + name.size() || std::memcmp(&bytes[at], name.data(), name.size()) != 0)
        return "the lift's binary 3DA node name";
    at += name.size();
    // The exact length is checked before the loop, so every GetInt below stays inside the buffer
    // and nothing may follow the matrices. With 24 frames, 1 node and 48 bytes each, that is 1152
    // bytes.
    if (bytes.size() != at + static_cast<std::size_t>(DemoLiftFrames * Nodes * MatrixBytes))
        return "the lift's binary 3DA file's length (its matrices, and nothing after them)";
    for (int f = 0; f < DemoLiftFrames; ++f) {
        std::array<float, 12> m;
        for (float& v : m) {
            const std::uint32_t bits = GetInt(&bytes[at]);
            std::memcpy(&v, &bits, sizeof v);
            at += 4;
        }
        if (m != DemoLiftMatrix(f)) return "a lift matrix of the binary 3DA file";
    }
    return nullptr;
}

}  // namespace

float DemoLiftHeight(int frame)
{
    // With 24 frames, half is 12. Frame 0 gives 0, frame 12 gives 12 × 0.0625 = 0.75, and frame 23
    // gives 0.0625, so looping back to frame 0 is one step down.
    const int half = DemoLiftFrames / 2;
    return DemoLiftStep * static_cast<float>(half - std::abs(frame - half));
}

std::array<float, 12> DemoLiftMatrix(int frame)
{
    // The three identity rows of the turn come first, then the translation (0, height, 0).
    return {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, DemoLiftHeight(frame), 0.0f};
}

std::vector<std::uint8_t> DemoLiftAnimation(Demo3daForm form)
{
    if (form == Demo3daForm::Binary) return BinaryForm();
    // The older text form is the text form without its magic line.
    const std::string text = TextForm(form == Demo3daForm::Text);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

const char* DemoCheckLiftAnimation(const std::vector<std::uint8_t>& bytes, Demo3daForm form)
{
    if (form == Demo3daForm::Binary) return CheckBinary(bytes);
    // The bytes are copied into a string so that the line patterns can read them.
    return CheckText(std::string(bytes.begin(), bytes.end()), form == Demo3daForm::Text);
}
