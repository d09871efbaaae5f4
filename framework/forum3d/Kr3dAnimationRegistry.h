// The animation registry: a little-endian "KRa2" file of named transform
// animations, loaded whole into one block and used in place. The block
// starts with the registry header (magic, name, animation count, offset
// table); each animation record holds its name, sequence and frame counts
// and its sequence records back to back; each sequence record holds its
// name, parent index, start frame, type and one transform per frame.
//
// The loader checks the whole layout against the block before handing it
// out: the offset table, every animation record with all of its sequence
// records, and a frame count of at least one. Lookups on a checked block
// therefore stay inside it; a sequence index at or beyond the animation's
// sequence count finds nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "framework/math/KrTransform.h"

class Kr3dAnimationRegistry {
public:
    // Byte layout.
    static constexpr std::size_t HeaderSize = 40;        // magic, name, unused word, count
    static constexpr std::size_t NameSize = 32;          // animation and sequence names
    static constexpr std::size_t RegistryNameSize = 28;  // at offset 4
    static constexpr std::size_t AnimationHeaderSize = 40;
    static constexpr std::size_t SequenceHeaderSize = 40;
    static constexpr std::size_t TransformSize = 48;  // 12 floats

    // The block read from the file (free with krFree), or null with a
    // message on standard error.
    static std::uint8_t* load(const char* fileName);
    // Checks `size` bytes as a registry block: 1 when the layout fits.
    static int check(const std::uint8_t* block, std::size_t size);

    static std::uint32_t animationCount(const std::uint8_t* registry);
    // The index-th animation record; null for a null registry or an index
    // at or beyond the count.
    static const std::uint8_t* getAnimation(const std::uint8_t* registry, std::uint32_t index);
    // The first animation whose name equals `name` exactly.
    static const std::uint8_t* findAnimation(const std::uint8_t* registry, const char* name);

    static std::uint32_t sequenceCount(const std::uint8_t* animation);
    static std::uint32_t frameCount(const std::uint8_t* animation);
    // Bytes of one sequence record: 88 + 48 (F - 1).
    static std::size_t sequenceSize(std::uint32_t frames);
    // The index-th sequence record; null for a null animation or an index
    // at or beyond the sequence count.
    static const std::uint8_t* getSequence(const std::uint8_t* animation, std::uint32_t index);
    // Null for a null animation or a null or empty name.
    static const std::uint8_t* findSequence(const std::uint8_t* animation, const char* name);
    // S sequence pointers in order, in a block freed with krFree; null for
    // a null animation (or when memory ran out).
    static const std::uint8_t** listSequences(const std::uint8_t* animation);

    static std::int32_t sequenceParent(const std::uint8_t* sequence);
    static std::uint16_t sequenceStartFrame(const std::uint8_t* sequence);
    static std::uint16_t sequenceType(const std::uint8_t* sequence);
    // The frame-th transform of a sequence (not checked against F).
    static KrTransform sequenceTransform(const std::uint8_t* sequence, std::uint32_t frame);

    // Print to `stream`, or to standard output for null.
    static void dumpRegistry(const std::uint8_t* registry, std::FILE* stream);
    static void dumpAnimation(const std::uint8_t* animation, std::FILE* stream);
    // `frames` is the sequence's frame count: with one frame the first
    // transform stands in for the second.
    static void dumpSequence(const std::uint8_t* sequence, std::FILE* stream, std::uint32_t frames = 1);
    static void dumpTransform(const KrTransform& transform, std::FILE* stream);
};
