/*
 * Reads a whole registry file into one krMalloc block, checks its layout, and then hands out
 * animations, sequences and per-frame transforms as pointers into that block, reading every field
 * little-endian at fixed offsets. Animations are reached through the header's offset table.
 * Sequences lie back to back after a 40-byte animation header, each sized by the animation's frame
 * count, so sequence i starts at 40 + i × sequenceSize(F). The dump functions walk the same
 * accessors to print a registry, an animation or a sequence.
 */
#include "framework/forum3d/Kr3dAnimationRegistry.h"

#include <cstring>

#include "engine/core/VxSwap.h"
#include "framework/KrMemory.h"
#include "platform/CRuntime.h"

namespace {

float readFloat(const std::uint8_t* p)
{
    // The float's bits are read little-endian and copied bytewise, so the value does not depend on
    // host byte order or the pointer's alignment.
    const std::uint32_t bits = VxReadLe32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A name field of `size` bytes compared with a text; the field need not
// hold a NUL.
bool nameEquals(const std::uint8_t* field, std::size_t size, const char* name)
{
    const std::size_t length = std::strlen(name);
    // A name longer than the field can never match.
    if (length > size) return false;
    if (std::memcmp(field, name, length) != 0) return false;
    // An exact match needs the name to fill the field or be followed by a NUL: with field "run"
    // then NUL, "run" matches but "ru" does not, since field[2] is 'n'.
    return length == size || field[length] == 0;
}

// Prints a name field, at most `size` characters.
void printName(std::FILE* out, const char* format, const std::uint8_t* field, std::size_t size)
{
    // 33 bytes hold a full 32-byte name field plus the terminator; the 28-byte registry name fits
    // as well.
    char name[33];
    const std::size_t n = size < sizeof name - 1 ? size : sizeof name - 1;
    std::memcpy(name, field, n);
    name[n] = 0;
    std::fprintf(out, format, name);
}

}  // namespace

std::size_t Kr3dAnimationRegistry::sequenceSize(std::uint32_t frames)
{
    // Example: two frames give 40 + 48 × 2 = 136 bytes per sequence record.
    return SequenceHeaderSize + TransformSize * static_cast<std::size_t>(frames);
}

int Kr3dAnimationRegistry::check(const std::uint8_t* block, std::size_t size)
{
    // The header must be at least HeaderSize bytes before the count at offset 36 can be read.
    if (!block || size < HeaderSize || std::memcmp(block, "KRa2", 4) != 0) return 0;
    // Counts and offsets are widened to 64 bits so that sums such as HeaderSize + 4 × count cannot
    // wrap on a hostile count.
    const std::uint64_t count = VxReadLe32(block + 36);
    if (HeaderSize + 4 * count > size) return 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t offset = VxReadLe32(block + HeaderSize + 4 * i);
        // Each animation header must lie inside the block before its sequence and frame counts are
        // read from offsets 32 and 36.
        if (offset + AnimationHeaderSize > size) return 0;
        const std::uint8_t* animation = block + offset;
        const std::uint64_t sequences = VxReadLe32(animation + 32);
        const std::uint32_t frames = VxReadLe32(animation + 36);
        // A frame count of 0 is rejected, so every sequence holds at least one transform and frame
        // 0 is always readable.
        if (frames == 0) return 0;
        const std::uint64_t record = SequenceHeaderSize + TransformSize * static_cast<std::uint64_t>(frames);
        // Both factors are below 2^32 and 2^38, so the product cannot wrap.
        if (offset + AnimationHeaderSize + sequences * record > size) return 0;
    }
    return 1;
}

std::uint8_t* Kr3dAnimationRegistry::load(const char* fileName)
{
    if (!fileName) {
        std::fprintf(stderr, "Kr3dAnimationRegistry::Error--No filename given for animation registry.\n");
        return nullptr;
    }
    std::FILE* file = crt::fopen(fileName, "rb");
    if (!file) {
        std::fprintf(stderr, "Kr3dAnimationRegistry::Error--Could not find animation registry file %s.\n", fileName);
        return nullptr;
    }
    std::uint8_t* block = nullptr;
    long size = -1;
    // A failed seek or tell leaves size at -1, and an empty file gives 0; both skip the read and
    // end in the load-failure message.
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        block = static_cast<std::uint8_t*>(krMalloc(static_cast<std::size_t>(size)));
        // A short read frees the block, so a truncated file never reaches the layout check.
        if (block && std::fread(block, 1, static_cast<std::size_t>(size), file) != static_cast<std::size_t>(size)) {
            krFree(block);
            block = nullptr;
        }
    }
    std::fclose(file);
    // A file shorter than 4 bytes compares only the bytes it has; it cannot pass the check below,
    // since that needs HeaderSize bytes.
    if (block && std::memcmp(block, "KRa2", size < 4 ? static_cast<std::size_t>(size) : 4) != 0) {
        std::fprintf(stderr, "Kr3dAnimationRegistry::Error--file %s is not a Krellhaven animation registry.\n",
                     fileName);
        krFree(block);
        block = nullptr;
    }
    // A wrong magic prints its own message and then the general load-failure message below as
    // well.
    if (block && !check(block, static_cast<std::size_t>(size))) {
        krFree(block);
        block = nullptr;
    }
    if (!block)
        std::fprintf(stderr, "Kr3dAnimationRegistry::Error--Could not load animation from file %s.\n", fileName);
    return block;
}

std::uint32_t Kr3dAnimationRegistry::animationCount(const std::uint8_t* registry)
{
    return registry ? VxReadLe32(registry + 36) : 0;
}

const std::uint8_t* Kr3dAnimationRegistry::getAnimation(const std::uint8_t* registry, std::uint32_t index)
{
    if (!registry || index >= animationCount(registry)) return nullptr;
    // The offset comes from the table at HeaderSize; check has proved it lies inside the block for
    // a loaded registry.
    return registry + VxReadLe32(registry + HeaderSize + 4 * static_cast<std::size_t>(index));
}

const std::uint8_t* Kr3dAnimationRegistry::findAnimation(const std::uint8_t* registry, const char* name)
{
    if (!registry || !name) return nullptr;
    const std::uint32_t count = animationCount(registry);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* animation = getAnimation(registry, i);
        if (nameEquals(animation, NameSize, name)) return animation;
    }
    return nullptr;
}

std::uint32_t Kr3dAnimationRegistry::sequenceCount(const std::uint8_t* animation)
{
    return animation ? VxReadLe32(animation + 32) : 0;
}

std::uint32_t Kr3dAnimationRegistry::frameCount(const std::uint8_t* animation)
{
    return animation ? VxReadLe32(animation + 36) : 0;
}

const std::uint8_t* Kr3dAnimationRegistry::getSequence(const std::uint8_t* animation, std::uint32_t index)
{
    if (!animation || index >= sequenceCount(animation)) return nullptr;
    // Example: sequence 2 of an animation with 2 frames lies at animation + 40 + 2 × 136 = 312.
    return animation + AnimationHeaderSize + static_cast<std::size_t>(index) * sequenceSize(frameCount(animation));
}

const std::uint8_t* Kr3dAnimationRegistry::findSequence(const std::uint8_t* animation, const char* name)
{
    // Unlike findAnimation, an empty name finds nothing here rather than matching an empty field.
    if (!animation || !name || !*name) return nullptr;
    const std::uint32_t count = sequenceCount(animation);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* sequence = getSequence(animation, i);
        if (nameEquals(sequence, NameSize, name)) return sequence;
    }
    return nullptr;
}

const std::uint8_t** Kr3dAnimationRegistry::listSequences(const std::uint8_t* animation)
{
    if (!animation) return nullptr;
    const std::uint32_t count = sequenceCount(animation);
    // Allocates at least one slot, so an animation with no sequences still gets a non-null,
    // zero-filled list to free.
    auto** list = static_cast<const std::uint8_t**>(krCalloc(count ? count : 1, sizeof(const std::uint8_t*)));
    if (!list) return nullptr;
    for (std::uint32_t i = 0; i < count; ++i)
        list[i] = getSequence(animation, i);
    return list;
}

std::int32_t Kr3dAnimationRegistry::sequenceParent(const std::uint8_t* sequence)
{
    // The stored word is reinterpreted as signed, so a stored 0xFFFFFFFF reads back as -1.
    return static_cast<std::int32_t>(VxReadLe32(sequence + 32));
}

std::uint16_t Kr3dAnimationRegistry::sequenceStartFrame(const std::uint8_t* sequence)
{
    return VxReadLe16(sequence + 36);
}

std::uint16_t Kr3dAnimationRegistry::sequenceType(const std::uint8_t* sequence) { return VxReadLe16(sequence + 38); }

KrTransform Kr3dAnimationRegistry::sequenceTransform(const std::uint8_t* sequence, std::uint32_t frame)
{
    float values[12];
    // Transforms follow the 40-byte sequence header at 48 bytes each, 12 floats read in order into
    // KrTransform's constructor.
    const std::uint8_t* p = sequence + SequenceHeaderSize + TransformSize * static_cast<std::size_t>(frame);
    for (int i = 0; i < 12; ++i)
        values[i] = readFloat(p + 4 * i);
    return KrTransform(values);
}

void Kr3dAnimationRegistry::dumpTransform(const KrTransform& transform, std::FILE* stream)
{
    std::FILE* out = stream ? stream : stdout;
    // Prints the three columns of each of the transform's four rows, one row per line.
    for (int row = 0; row < 4; ++row)
        std::fprintf(out, "\t\t%10.4f %10.4f %10.4f\n", static_cast<double>(transform.m[row][0]),
                     static_cast<double>(transform.m[row][1]), static_cast<double>(transform.m[row][2]));
}

void Kr3dAnimationRegistry::dumpSequence(const std::uint8_t* sequence, std::FILE* stream, std::uint32_t frames)
{
    if (!sequence) return;
    std::FILE* out = stream ? stream : stdout;
    printName(out, "Name=%s\n", sequence, NameSize);
    std::fprintf(out, "            parent=%d\n", sequenceParent(sequence));
    std::fprintf(out, "            startFrame=%d\n", sequenceStartFrame(sequence));
    std::fprintf(out, "            type=%d\n", sequenceType(sequence));
    std::fprintf(out, "            First Transform:\n");
    dumpTransform(sequenceTransform(sequence, 0), out);
    std::fprintf(out, "==\n");
    // Two transforms are printed whatever the frame count; a record of one
    // frame prints its first one again rather than read past its end.
    dumpTransform(sequenceTransform(sequence, frames > 1 ? 1 : 0), out);
    std::fprintf(out, "==\n");
}

void Kr3dAnimationRegistry::dumpAnimation(const std::uint8_t* animation, std::FILE* stream)
{
    if (!animation) return;
    std::FILE* out = stream ? stream : stdout;
    printName(out, "Animation name=%s\n", animation, NameSize);
    const std::uint32_t count = sequenceCount(animation);
    std::fprintf(out, "Number of Sequences: %d\n", static_cast<int>(count));
    std::fprintf(out, "Number of Frames: %d\n", static_cast<int>(frameCount(animation)));
    for (std::uint32_t i = 0; i < count; ++i) {
        std::fprintf(out, "Sequence %d:\n", static_cast<int>(i));
        // Passes the animation's frame count so dumpSequence reads a second transform only when
        // there is one.
        dumpSequence(getSequence(animation, i), out, frameCount(animation));
    }
}

void Kr3dAnimationRegistry::dumpRegistry(const std::uint8_t* registry, std::FILE* stream)
{
    if (!registry) return;
    std::FILE* out = stream ? stream : stdout;
    // The registry name is the 28 bytes after the 4-byte magic.
    printName(out, "Registry name=%s\n", registry + 4, RegistryNameSize);
    const std::uint32_t count = animationCount(registry);
    std::fprintf(out, "Number of Animations=%d\n", static_cast<int>(count));
    for (std::uint32_t i = 0; i < count; ++i)
        dumpAnimation(getAnimation(registry, i), out);
}
