/*
 * Reads and writes chunked datafiles in two encodings: a binary one of big-endian 32-bit words and
 * raw bytes, and a line-based text one, each reached through a table of primitives chosen when the
 * file is opened. DfOpen picks the table from the first 8 bytes of a file being read, or from the
 * global write mode, and pushes the record on a global stack shared with record readers through
 * DfPush, DfTop and DfPop. DfChunksInterpret reads one chunk header at a time, sets chunk_end from
 * pos and the chunk's length, dispatches by id to a handler table, and passes over whatever a
 * handler leaves. Block readers use that chunk room to refuse counts the chunk cannot hold before
 * they allocate. Each DfOpen needs a matching DfClose, which unwinds the stack to the record's
 * entry and pops the diagnostic file name.
 */
#include "engine/datafile/VxDatafile.h"

#include <cstdio>
#include <type_traits>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/core/VxScratch.h"
#include "engine/core/VxStdLib.h"
#include "engine/core/VxSwap.h"
#include "engine/datafile/VxDfStruct.h"

namespace {

// ---- names ----

const char* const kChunkNames[VX_DF_CHUNK_NAMED] = {
    "END",
    "IMAGE_PLANE",
    "RLE_IMAGE_PLANE",
    "PIXELMAP",
    "MATERIAL_OLD",
    "ADD_MATERIAL",
    "OLD_ACTOR",
    "OLD_ADD_SIBLING",
    "OLD_ADD_CHILD",
    "OLD_MATERIAL_INDEX",
    "OLD_VERTICES",
    "OLD_VERTICES_UV",
    "OLD_FACES",
    "OLD_MODEL",
    "ADD_MODEL",
    "ANIM",
    "ANIM_TRANSFORM",
    "ANIM_RATE",
    "FILE_INFO",
    "OLD_LIGHT",
    "OLD_CAMERA",
    "PIVOT",
    "MATERIAL_INDEX",
    "VERTICES",
    "VERTEX_UV",
    "OLD_FACES_1",
    "FACE_MATERIAL",
    "OLD_MODEL_1",
    "COLOUR_MAP_REF",
    "OPACITY_MAP_REF",
    "INDEX_BLEND_REF",
    "INDEX_SHADE_REF",
    "SCREENDOOR_REF",
    "PIXELS",
    "ADD_MAP",
    "ACTOR",
    "ACTOR_MODEL",
    "ACTOR_TRANSFORM",
    "ACTOR_MATERIAL",
    "ACTOR_LIGHT",
    "ACTOR_CAMERA",
    "ACTOR_BOUNDS",
    "ACTOR_ADD_CHILD",
    "TRANSFORM_MATRIX34",
    "TRANSFORM_MATRIX34_LP",
    "TRANSFORM_QUAT",
    "TRANSFORM_EULER",
    "TRANSFORM_LOOK_UP",
    "TRANSFORM_TRANSLATION",
    "TRANSFORM_IDENTITY",
    "BOUNDS",
    "LIGHT",
    "CAMERA",
    "FACES",
    "MODEL",
    "ACTOR_CLIP_PLANE",
    "PLANE",
    "SATURN_FACES",
    "SATURN_MODEL",
    "INDEX_FOG_REF",
};

// Names for the values of the type member of the file-info chunk, bound to that member through
// kFileTypeEnum and kFileInfoMembers below.
const vx_df_enum_entry kFileTypes[] = {
    {VX_DF_FILE_TYPE_NONE, "FILE_TYPE_NONE"},           {VX_DF_FILE_TYPE_ACTORS, "FILE_TYPE_ACTORS"},
    {VX_DF_FILE_TYPE_PIXELMAP, "FILE_TYPE_PIXELMAP"},   {VX_DF_FILE_TYPE_LIGHT, "FILE_TYPE_LIGHT"},
    {VX_DF_FILE_TYPE_CAMERA, "FILE_TYPE_CAMERA"},       {VX_DF_FILE_TYPE_MATERIAL_OLD, "FILE_TYPE_MATERIAL_OLD"},
    {VX_DF_FILE_TYPE_MATERIAL, "FILE_TYPE_MATERIAL"},   {VX_DF_FILE_TYPE_MODEL, "FILE_TYPE_MODEL"},
    {VX_DF_FILE_TYPE_ANIMATION, "FILE_TYPE_ANIMATION"}, {VX_DF_FILE_TYPE_TREE, "FILE_TYPE_TREE"},
};
// The count comes from the array itself, so adding a name needs no other change.
const vx_df_enum kFileTypeEnum = {sizeof(kFileTypes) / sizeof(kFileTypes[0]), kFileTypes};
// Offsets into vx_df_file_info paired with names; g_df_file_info_template states their count as 2,
// which has to match this array.
const vx_df_member kFileInfoMembers[] = {
    {VX_DF_TYPE_ENUM_32, offsetof(vx_df_file_info, type), "type", &kFileTypeEnum},
    {VX_DF_TYPE_UINT_32, offsetof(vx_df_file_info, version), "version", nullptr},
};

// ---- state ----

struct StackEntry {
    // A VX_DF_STACK_ tag that DfTop and DfPop compare with the type the caller asks for.
    vx_uint32 type;
    // Untyped: the caller of DfTop or DfPop casts it back according to the tag.
    void* value;
    // Stored with the entry and handed back through the count out-parameter of DfTop and DfPop.
    vx_uint32 count;
};
// One stack for the whole program, not one per file: every open datafile and every record pushed
// while reading share it, which is why DfClose searches for its own entry.
StackEntry g_stack[VX_DF_STACK_MAX];
vx_uint32 g_top = 0;
// Read only by DfOpen for files opened to write, so changing it affects later opens, never a file
// already open.
int g_writeMode = VX_DF_MODE_BINARY;

// A file whose first 8 bytes are these characters is identified as text.
const char kTextMagic[8] = {'*', 'F', 'I', 'L', 'E', '_', 'I', 'N'};
// Compared byte for byte with the first 8 bytes of a file to identify the binary encoding.
const vx_uint8 kBinaryMagic[8] = {0, 0, 0, 0x12, 0, 0, 0, 8};

// Callback given to VxFileOpenRead with the file's first n bytes; fewer than 8 bytes can match
// neither magic and give VX_FILE_MODE_UNKNOWN.
int Identify(const vx_uint8* magics, vx_uint32 n)
{
    if (n >= 8 && VxMemCmp(magics, kTextMagic, 8) == 0) return VX_FILE_MODE_TEXT;
    if (n >= 8 && VxMemCmp(magics, kBinaryMagic, 8) == 0) return VX_FILE_MODE_BINARY;
    return VX_FILE_MODE_UNKNOWN;
}

// The failure reported by a primitive an encoding does not have.
void InvalidCall() { VxFatal("datafile", 1824, "Invald file primitive call"); }

// Room left in the current chunk, in the units of the encoding.
std::uint64_t ChunkRoom(const vx_datafile* df)
{
    // UINT64_MAX marks that no chunk is open (set by DfOpen and after each chunk), so the room is
    // unbounded.
    if (df->chunk_end == UINT64_MAX) return UINT64_MAX;
    // A position already past the chunk's end gives 0 rather than a wrapped, huge room.
    return df->chunk_end > df->pos ? df->chunk_end - df->pos : 0;
}

// ---- binary ----

void Put32(vx_datafile* df, vx_uint32 v)
{
    // Most significant byte first: 0x12345678 goes out as 12 34 56 78.
    const vx_uint8 b[4] = {vx_uint8(v >> 24), vx_uint8(v >> 16), vx_uint8(v >> 8), vx_uint8(v)};
    VxFileWrite(b, 1, 4, df->file);
}

// 0 when the file ended before the four bytes.
int Get32(vx_datafile* df, vx_uint32* v)
{
    // Read through DfBinaryRead so pos advances and short_read is set when the file ends first; on
    // a short read *v is left untouched.
    vx_uint8 b[4];
    if (DfBinaryRead(df, b, 4) != 4) return 0;
    *v = VxReadBe32(b);
    return 1;
}

// Passes over the bytes by reading them, so that the end of the file is
// seen where it comes first (a seek would go past it unnoticed): a skip
// cut short sets short_read.
void SkipBinary(vx_datafile* df, vx_uint32 length)
{
    // Steps of at most 4096 bytes, so a long skip needs no buffer of its own size.
    vx_uint8 bytes[4096];
    while (length > 0) {
        const vx_uint32 step = length < sizeof(bytes) ? length : vx_uint32(sizeof(bytes));
        // DfBinaryRead has already set short_read and added only the bytes it got to pos.
        if (DfBinaryRead(df, bytes, step) != step) return;
        length -= step;
    }
}

// An 8-byte chunk header; the length is what the caller worked out with the size primitives, in
// bytes.
void ChunkWriteBinary(vx_datafile* df, vx_uint32 id, vx_uint32 length)
{
    Put32(df, id);
    Put32(df, length);
}

// Returns -1 when the file ends before a full 8-byte header, which makes DfChunksInterpret return
// 0.
vx_int32 ChunkReadBinary(vx_datafile* df, vx_uint32* length)
{
    vx_uint32 id = 0, len = 0;
    if (!Get32(df, &id) || !Get32(df, &len)) return -1;
    // The length is optional: a null pointer reads and drops it.
    if (length) *length = len;
    return static_cast<vx_int32>(id);
}

void CountWriteBinary(vx_datafile* df, vx_uint32 count) { Put32(df, count); }

// A file that ends before the four bytes gives a count of 0, since Get32 leaves count as
// initialised.
vx_uint32 CountReadBinary(vx_datafile* df)
{
    vx_uint32 count = 0;
    Get32(df, &count);
    return count;
}

// Sizes are in the encoding's units: 4 bytes here, against one line in the text encoding.
vx_uint32 CountSizeBinary(vx_datafile*) { return 4; }

// The bytes of block_count runs, element by element, most significant
// byte first. Calls out(bytes, n) for pieces of the stream.
template <typename Out>
void BlockBytes(const void* base, vx_uint32 block_size, vx_int32 block_stride, vx_uint32 block_count,
                vx_uint32 element_size, Out out)
{
    // Bytes in one block, worked in 64 bits so block_size times element_size cannot wrap.
    const std::uint64_t run = std::uint64_t(block_size) * element_size;
    // Blocks that follow one another with no gap are merged into one run: 10 blocks of 3 four-byte
    // elements at stride 12 become one block of 30 elements.
    if (static_cast<std::int64_t>(run) == block_stride) {
        block_size = static_cast<vx_uint32>(std::uint64_t(block_size) * block_count);
        // A count of 0 stays 0, so nothing is emitted.
        block_count = block_count ? 1 : 0;
    }
    const std::uint64_t runBytes = std::uint64_t(block_size) * element_size;
    // A single contiguous run of one-byte elements needs no byte reversal and goes out straight
    // from the caller's memory.
    if (element_size == 1 && block_count == 1) {
        out(static_cast<const vx_uint8*>(base), runBytes);
        return;
    }
    // Other blocks go through the scratchpad, a run at a time (or an
    // element at a time when the scratchpad cannot hold a run).
    for (vx_uint32 r = 0; r < block_count; ++r) {
        // The stride is signed and multiplied in 64 bits, so a negative stride walks the blocks
        // backwards.
        const auto* src = static_cast<const vx_uint8*>(base) + std::int64_t(r) * block_stride;
        // Runs up to 0x100000 bytes go through the scratchpad whole; a larger run goes one element
        // at a time, e.g. a run of 2 MiB of 4-byte elements as 524288 pieces of 4 bytes.
        const vx_uint32 piece = runBytes <= 0x100000 ? static_cast<vx_uint32>(runBytes) : element_size;
        // An empty run asks for no scratch memory; the fallback loop below then emits nothing.
        auto* scratch = piece ? static_cast<vx_uint8*>(VxScratchAllocate(piece)) : nullptr;
        if (!scratch) {
            // Fallback when the scratchpad gives nothing: each element is reversed into this
            // 16-byte buffer, one slice at a time.
            vx_uint8 one[16];
            for (vx_uint32 e = 0; e < block_size; ++e) {
                for (vx_uint32 k = 0; k < element_size; k += sizeof(one)) {
                    vx_uint32 n = element_size - k < sizeof(one) ? element_size - k : vx_uint32(sizeof(one));
                    for (vx_uint32 i = 0; i < n; ++i)
                        one[i] = src[std::size_t(e) * element_size + element_size - 1 - k - i];
                    out(one, n);
                }
            }
            continue;
        }
        // runBytes is block_size times element_size and piece is either runBytes or element_size,
        // so the loop ends exactly at the run's end.
        for (std::uint64_t done = 0; done < runBytes; done += piece) {
            // Copied first so that swapping never changes the caller's data.
            VxMemCpy(scratch, src + done, piece);
            VxSwapBlock(scratch, static_cast<vx_int32>(piece / element_size), static_cast<vx_int32>(element_size));
            out(scratch, piece);
        }
        // Taken and given back once per run, so the scratchpad holds at most one piece at a time.
        VxScratchFree(scratch);
    }
}

void BlockWriteBinary(vx_datafile* df, const void* base, vx_uint32 block_size, vx_int32 block_stride,
                      vx_uint32 block_count, vx_uint32 element_size)
{
    // Block header: the total element count, then the element size, each a 32-bit word.
    Put32(df, block_size * block_count);
    Put32(df, element_size);
    BlockBytes(base, block_size, block_stride, block_count, element_size,
               [df](const vx_uint8* bytes, std::uint64_t n) { VxFileWrite(bytes, 1, n, df->file); });
}

vx_uint32 BlockSizeBinary(vx_datafile*, const void*, vx_uint32 block_size, vx_int32, vx_uint32 block_count,
                          vx_uint32 element_size)
{
    // Data bytes plus the 8 header bytes: 10 blocks of 3 four-byte elements take 120 + 8 = 128.
    return block_size * block_count * element_size + 8;
}

// Checks the header of a block against the caller's wishes; the number of
// elements to store, or -1 when the block is refused.
std::int64_t BlockAccept(vx_datafile* df, const char* who, void* base, const vx_uint32* count, vx_uint32 n,
                         vx_uint32 size, vx_uint32 element_size, std::uint64_t room)
{
    // The element size in the file must equal the caller's exactly; no conversion between sizes is
    // made.
    if (size != element_size) {
        VxFailure("block size mismatch");
        return -1;
    }
    // Worked in 64 bits so a large count cannot wrap before it is compared with the chunk room.
    const std::uint64_t bytes = std::uint64_t(n) * size;
    // A count the chunk's own length cannot hold is refused before anything is read or allocated;
    // outside a chunk the room is unbounded.
    if (bytes > room) {
        VxFailure("%s: block longer than its chunk: %u", who, n);
        return -1;
    }
    // A caller buffer too small still takes its first *count elements: the failure is reported but
    // the return is *count, not -1, and the caller passes over the rest.
    if (base && count && *count < n) {
        VxFailure("%s: block too long: %d", who, static_cast<int>(n));
        return *count;
    }
    // VxResAllocate takes a 32-bit size, so a block to be allocated is limited to just under 4
    // GiB.
    if (!base && bytes > 0xFFFFFFF0u) {
        VxFailure("%s: block too long: %d", who, static_cast<int>(n));
        return -1;
    }
    (void)df;
    return n;
}

// Reads one block into base, which must hold *count elements, or into a new resource under
// DfResParent when base is null; *count then holds the elements stored, 0 on any failure.
void* BlockReadBinary(vx_datafile* df, void* base, vx_uint32* count, vx_uint32 element_size, vx_uint8 res_class)
{
    vx_uint32 n = 0, size = 0;
    // No block header before the end of the file: nothing stored.
    if (!Get32(df, &n) || !Get32(df, &size)) {
        if (count) *count = 0;
        return nullptr;
    }
    const std::int64_t keep = BlockAccept(df, "DfBlockReadBinary", base, count, n, size, element_size, ChunkRoom(df));
    if (keep < 0) {
        // A refused block has its whole chunk passed over, so the next chunk header is read from
        // its right place.
        DfChunkSkipRest(df);
        if (count) *count = 0;
        return nullptr;
    }
    const std::uint64_t keepBytes = std::uint64_t(keep) * size;
    const std::uint64_t allBytes = std::uint64_t(n) * size;
    void* out = base;
    if (!out) {
        // Read before allocating, so that a count the file cannot back up
        // costs no more than the file's own size.
        std::vector<vx_uint8> bytes;
        // Read in 64 KiB steps, so the vector grows only as far as the file actually supplies
        // bytes.
        while (bytes.size() < keepBytes) {
            const std::size_t step = keepBytes - bytes.size() < 65536 ? std::size_t(keepBytes - bytes.size()) : 65536;
            const std::size_t at = bytes.size();
            bytes.resize(at + step);
            if (DfBinaryRead(df, bytes.data() + at, step) != step) {
                VxFailure("DfBlockReadBinary: block cut short by the end of the file");
                if (count) *count = 0;
                return nullptr;
            }
        }
        // At least one byte is allocated, so an empty block still returns a non-null pointer, told
        // apart from failure.
        out = VxResAllocate(DfResParent(df), static_cast<vx_uint32>(keepBytes ? keepBytes : 1), res_class);
        if (!out) {
            if (count) *count = 0;
            return nullptr;
        }
        if (keepBytes) VxMemCpy(out, bytes.data(), keepBytes);
    } else if (DfBinaryRead(df, out, keepBytes) != keepBytes) {
        VxFailure("DfBlockReadBinary: block cut short by the end of the file");
        if (count) *count = 0;
        return nullptr;
    }
    // Elements past what the caller can hold are read past, so pos lands at the block's end.
    if (allBytes > keepBytes) SkipBinary(df, static_cast<vx_uint32>(allBytes - keepBytes));
    // Swapped in place after reading, with the count and size the file gave.
    VxSwapBlock(out, static_cast<vx_int32>(keep), static_cast<vx_int32>(size));
    if (count) *count = static_cast<vx_uint32>(keep);
    return out;
}

void NameWriteBinary(vx_datafile* df, const char* name)
{
    // A null name writes only the terminating zero byte, so it reads back as an empty string;
    // NameSizeBinary counts the same one byte.
    if (name) VxFileWrite(name, 1, VxStrLen(name), df->file);
    VxFilePutChar(0, df->file);
}

// Characters up to a zero byte or the end of the file; the first
// VX_DF_NAME_MAX are kept, the rest passed over.
char* NameReadBinary(vx_datafile* df, char* buffer)
{
    vx_uint32 n = 0;
    for (;;) {
        const int c = VxFileGetChar(df->file);
        if (c == EOF) {
            // A name cut off by the end of the file is still returned, as far as it got, with
            // short_read set.
            df->short_read = 1;
            break;
        }
        // The terminating zero counts in pos too, matching NameSizeBinary.
        ++df->pos;
        if (c == 0) break;
        // buffer has to hold VX_DF_NAME_MAX characters plus the terminator written below.
        if (n < VX_DF_NAME_MAX) buffer[n++] = static_cast<char>(c);
    }
    buffer[n] = '\0';
    return buffer;
}

vx_uint32 NameSizeBinary(vx_datafile*, const char* name)
{
    // The length plus its zero byte; 1 for a null name.
    return name ? static_cast<vx_uint32>(VxStrLen(name)) + 1 : 1;
}

// ---- text ----

void SkipText(vx_datafile* df, vx_uint32 length)
{
    // Lengths in the text encoding count lines that hold something, so the skip is by lines; it
    // stops at the end of the file.
    for (vx_uint32 i = 0; i < length; ++i)
        if (!DfTextLineRead(df)) break;
}

void ChunkWriteText(vx_datafile* df, vx_uint32 id, vx_uint32 length)
{
    // Named ids print as a word padded to 16 characters: id 3 with length 5 gives '*PIXELMAP',
    // spaces up to 16 characters, then ' 5'. Other ids print as 8 hex digits.
    if (id < VX_DF_CHUNK_NAMED)
        VxFilePrintf(df->file, "*%-16s %d\n", kChunkNames[id], static_cast<int>(length));
    else
        VxFilePrintf(df->file, "*0x%08x %d\n", id, static_cast<int>(length));
}

vx_int32 ChunkReadText(vx_datafile* df, vx_uint32* length)
{
    // The header is the next line that holds something; the end of the file gives -1 and ends the
    // interpreter.
    if (!DfTextLineRead(df)) return -1;
    if (df->word1[0] != '*') {
        VxFailure("Chunk ID not found");
        return -1;
    }
    vx_uint32 id = 0;
    // A word starting with '0' is a number read with base 0, so the '0x' form written by
    // ChunkWriteText comes back as hex.
    if (df->word1[1] == '0') {
        id = static_cast<vx_uint32>(VxStrToUL(df->word1 + 1, nullptr, 0));
    } else {
        vx_uint32 i = 0;
        // Names are matched exactly and in full, by a linear search of kChunkNames.
        while (i < VX_DF_CHUNK_NAMED && VxStrCmp(kChunkNames[i], df->word1 + 1) != 0)
            ++i;
        if (i == VX_DF_CHUNK_NAMED) {
            VxFailure("Chunk ID not known: %s", df->word1 + 1);
            return -1;
        }
        id = i;
    }
    // The length is in lines, as the text size primitives count it.
    const vx_uint32 len = static_cast<vx_uint32>(VxStrToUL(df->word2, nullptr, 0));
    if (length) *length = len;
    // The top bit is cleared so a numeric id can never come back negative and read as the end of
    // the file.
    return static_cast<vx_int32>(id & 0x7FFFFFFF);
}

void CountWriteText(vx_datafile* df, vx_uint32 count)
{
    // One line, counted as one unit by CountSizeText.
    VxFilePrintf(df->file, " count %d\n", static_cast<int>(count));
}

vx_uint32 CountReadText(vx_datafile* df)
{
    if (!DfTextLineRead(df)) return 0;
    // On a missing count line the line is still consumed and the count is 0.
    if (VxStrCmp(df->word1, "count") != 0) {
        VxFailure("no element count for chunk");
        return 0;
    }
    return static_cast<vx_uint32>(VxStrToUL(df->word2, nullptr, 0));
}

vx_uint32 CountSizeText(vx_datafile*) { return 1; }

// Each data line holds up to 32 bytes, plus the block and size lines: 100 bytes take 4 + 2 = 6
// lines.
vx_uint32 BlockLines(std::uint64_t bytes) { return static_cast<vx_uint32>((bytes + 31) / 32 + 2); }

void BlockWriteText(vx_datafile* df, const void* base, vx_uint32 block_size, vx_int32 block_stride,
                    vx_uint32 block_count, vx_uint32 element_size)
{
    // block_size times block_count elements; the product is printed as an int.
    VxFilePrintf(df->file, "  block %d\n", static_cast<int>(block_size * block_count));
    VxFilePrintf(df->file, "  size %d\n", static_cast<int>(element_size));
    // Each data line: the offset of its first byte, then up to 32 bytes.
    static const char kHex[] = "0123456789abcdef";
    // 32 bytes at two hex digits each, plus the terminator.
    char digits[65];
    // offset counts every byte written so far; used counts the bytes on the current line.
    vx_uint32 offset = 0, used = 0;
    auto flush = [&] {
        digits[used * 2] = '\0';
        // offset less used is the offset of the line's first byte: after 64 bytes the second line
        // starts with 00000020.
        VxFilePrintf(df->file, "    %08x: %s\n", offset - used, digits);
        used = 0;
    };
    // Same byte order as the binary encoding, through the same BlockBytes.
    BlockBytes(base, block_size, block_stride, block_count, element_size, [&](const vx_uint8* bytes, std::uint64_t n) {
        for (std::uint64_t i = 0; i < n; ++i) {
            digits[used * 2] = kHex[bytes[i] >> 4];
            digits[used * 2 + 1] = kHex[bytes[i] & 15];
            ++used;
            ++offset;
            if (used == 32) flush();
        }
    });
    // The last line may hold fewer than 32 bytes.
    if (used) flush();
}

vx_uint32 BlockSizeText(vx_datafile*, const void*, vx_uint32 block_size, vx_int32, vx_uint32 block_count,
                        vx_uint32 element_size)
{
    // Counted in lines, the units ChunkRoom gives in the text encoding.
    return BlockLines(std::uint64_t(block_size) * block_count * element_size);
}

// Any other character, the terminating zero included, gives -1, which ends a scan of hex digits.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Text counterpart of BlockReadBinary: block and size lines, then data lines, each headed by the
// offset of its first byte; the same rules decide what is kept and where it goes.
void* BlockReadText(vx_datafile* df, void* base, vx_uint32* count, vx_uint32 element_size, vx_uint8 res_class)
{
    auto refuse = [&]() -> void* {
        if (count) *count = 0;
        return nullptr;
    };
    if (!DfTextLineRead(df)) return refuse();
    if (VxStrCmp(df->word1, "block") != 0) {
        VxFailure("no block");
        return refuse();
    }
    const vx_uint32 n = static_cast<vx_uint32>(VxStrToUL(df->word2, nullptr, 0));
    if (!DfTextLineRead(df)) return refuse();
    if (VxStrCmp(df->word1, "size") != 0) {
        VxFailure("no size");
        return refuse();
    }
    const vx_uint32 size = static_cast<vx_uint32>(VxStrToUL(df->word2, nullptr, 0));
    // The data lines must fit in the chunk: 32 bytes to a line.
    const std::uint64_t lines = ChunkRoom(df);
    // The chunk room is in lines, each holding at most 32 bytes, so lines times 32 bounds the
    // block's bytes.
    const std::uint64_t room = lines == UINT64_MAX ? lines : lines * 32;
    const std::int64_t keep = BlockAccept(df, "DfBlockReadText", base, count, n, size, element_size, room);
    if (keep < 0) {
        DfChunkSkipRest(df);
        return refuse();
    }
    const std::uint64_t keepBytes = std::uint64_t(keep) * size;
    const std::uint64_t allBytes = std::uint64_t(n) * size;
    std::vector<vx_uint8> bytes;
    // The reservation is capped at 64 KiB; beyond that the vector grows only with bytes the lines
    // actually supply.
    bytes.reserve(keepBytes < 65536 ? keepBytes : 65536);
    std::uint64_t offset = 0;
    while (offset < allBytes) {
        if (!DfTextLineRead(df)) {
            VxFailure("DfBlockReadText: block cut short by the end of the file");
            return refuse();
        }
        // Each line must start at the next expected offset, so a line lost or out of order stops
        // the read.
        const unsigned long address = VxStrToUL(df->word1, nullptr, 16);
        if (address != offset) {
            VxFailure("block address mismatch");
            DfChunkSkipRest(df);
            return refuse();
        }
        const char* p = df->word2;
        // A line without digits would never end the block.
        if (HexDigit(p[0]) < 0 || HexDigit(p[1]) < 0) {
            VxFailure("block address mismatch");
            DfChunkSkipRest(df);
            return refuse();
        }
        // A line may hold any number of byte pairs; bytes past keepBytes are parsed but dropped,
        // so the scan still reaches the block's end.
        for (; HexDigit(p[0]) >= 0 && HexDigit(p[1]) >= 0 && offset < allBytes; p += 2, ++offset)
            if (offset < keepBytes) bytes.push_back(vx_uint8(HexDigit(p[0]) << 4 | HexDigit(p[1])));
    }
    void* out = base;
    if (!out) {
        // As in the binary reader, at least one byte, so an empty block returns non-null.
        out = VxResAllocate(DfResParent(df), static_cast<vx_uint32>(keepBytes ? keepBytes : 1), res_class);
        if (!out) return refuse();
    }
    if (keepBytes) VxMemCpy(out, bytes.data(), keepBytes);
    // Swapped after decoding, in place, with the count and size the file gave.
    VxSwapBlock(out, static_cast<vx_int32>(keep), static_cast<vx_int32>(size));
    if (count) *count = static_cast<vx_uint32>(keep);
    return out;
}

void NameWriteText(vx_datafile* df, const char* name)
{
    // A null name is written as the word NULL in quotes, so it reads back as the name NULL, not as
    // null.
    VxFilePrintf(df->file, "  name \"%s\"\n", name ? name : "NULL");
}

char* NameReadText(vx_datafile* df, char* buffer)
{
    // Left empty when no line is left to read.
    buffer[0] = '\0';
    if (!DfTextLineRead(df)) return buffer;
    if (VxStrCmp(df->word1, "name") != 0)
        VxFailure("no name");
    else if (df->word2[0] != '"')
        VxFailure("no name string");
    if (df->word2[0] != '\0') {
        // DfTextLineRead cut word2 at the closing quote, so skipping the opening quote leaves just
        // the name, cut at VX_DF_NAME_MAX characters.
        VxStrNCpy(buffer, df->word2 + 1, VX_DF_NAME_MAX);
        // VxStrNCpy does not terminate a name of VX_DF_NAME_MAX characters or more; buffer has to
        // hold one byte past that.
        buffer[VX_DF_NAME_MAX] = '\0';
    }
    return buffer;
}

// One line, whatever the name.
vx_uint32 NameSizeText(vx_datafile*, const char*) { return 1; }

// ---- tables ----

template <typename R, typename... A>
R Invalid(A...)
{
    // Fills the slots of primitives an encoding does not have: VxFatal reports the call, and if
    // control comes back a value-initialised R is returned.
    InvalidCall();
    // Void slots return nothing; others give 0 or null.
    if constexpr (!std::is_void_v<R>) return R();
}

// Separate from Invalid so that a chunk read refused this way gives -1, which ends the
// interpreter.
vx_int32 InvalidChunkRead(vx_datafile*, vx_uint32*)
{
    InvalidCall();
    return -1;
}

// Every table fills every slot; the slots for the other direction call Invalid, while skip and the
// size primitives serve both directions.
const vx_df_primitives kReadBinary = {
    .identifier = "Read Binary",
    .skip = SkipBinary,
    .chunk_write = Invalid<void, vx_datafile*, vx_uint32, vx_uint32>,
    .chunk_read = ChunkReadBinary,
    .count_write = Invalid<void, vx_datafile*, vx_uint32>,
    .count_read = CountReadBinary,
    .count_size = CountSizeBinary,
    .struct_write = Invalid<int, vx_datafile*, const vx_df_template*, const void*>,
    .struct_read = DfStructReadBinary,
    .struct_size = DfStructSizeBinary,
    .block_write = Invalid<void, vx_datafile*, const void*, vx_uint32, vx_int32, vx_uint32, vx_uint32>,
    .block_read = BlockReadBinary,
    .block_size = BlockSizeBinary,
    .name_write = Invalid<void, vx_datafile*, const char*>,
    .name_read = NameReadBinary,
    .name_size = NameSizeBinary,
};
const vx_df_primitives kWriteBinary = {
    .identifier = "Write Binary",
    .skip = SkipBinary,
    .chunk_write = ChunkWriteBinary,
    .chunk_read = InvalidChunkRead,
    .count_write = CountWriteBinary,
    .count_read = Invalid<vx_uint32, vx_datafile*>,
    .count_size = CountSizeBinary,
    .struct_write = DfStructWriteBinary,
    .struct_read = Invalid<int, vx_datafile*, const vx_df_template*, void*>,
    .struct_size = DfStructSizeBinary,
    .block_write = BlockWriteBinary,
    .block_read = Invalid<void*, vx_datafile*, void*, vx_uint32*, vx_uint32, vx_uint8>,
    .block_size = BlockSizeBinary,
    .name_write = NameWriteBinary,
    .name_read = Invalid<char*, vx_datafile*, char*>,
    .name_size = NameSizeBinary,
};
const vx_df_primitives kReadText = {
    .identifier = "Read Text",
    .skip = SkipText,
    .chunk_write = Invalid<void, vx_datafile*, vx_uint32, vx_uint32>,
    .chunk_read = ChunkReadText,
    .count_write = Invalid<void, vx_datafile*, vx_uint32>,
    .count_read = CountReadText,
    .count_size = CountSizeText,
    .struct_write = Invalid<int, vx_datafile*, const vx_df_template*, const void*>,
    .struct_read = DfStructReadText,
    .struct_size = DfStructSizeText,
    .block_write = Invalid<void, vx_datafile*, const void*, vx_uint32, vx_int32, vx_uint32, vx_uint32>,
    .block_read = BlockReadText,
    .block_size = BlockSizeText,
    .name_write = Invalid<void, vx_datafile*, const char*>,
    .name_read = NameReadText,
    .name_size = NameSizeText,
};
const vx_df_primitives kWriteText = {
    .identifier = "Write Text",
    .skip = SkipText,
    .chunk_write = ChunkWriteText,
    .chunk_read = InvalidChunkRead,
    .count_write = CountWriteText,
    .count_read = Invalid<vx_uint32, vx_datafile*>,
    .count_size = CountSizeText,
    .struct_write = DfStructWriteText,
    .struct_read = Invalid<int, vx_datafile*, const vx_df_template*, void*>,
    .struct_size = DfStructSizeText,
    .block_write = BlockWriteText,
    .block_read = Invalid<void*, vx_datafile*, void*, vx_uint32*, vx_uint32, vx_uint8>,
    .block_size = BlockSizeText,
    .name_write = NameWriteText,
    .name_read = Invalid<char*, vx_datafile*, char*>,
    .name_size = NameSizeText,
};
// Left on a record whose mode is neither binary nor text: every call reports an invalid primitive.
const vx_df_primitives kNull = {
    .identifier = "NULL",
    .skip = Invalid<void, vx_datafile*, vx_uint32>,
    .chunk_write = Invalid<void, vx_datafile*, vx_uint32, vx_uint32>,
    .chunk_read = InvalidChunkRead,
    .count_write = Invalid<void, vx_datafile*, vx_uint32>,
    .count_read = Invalid<vx_uint32, vx_datafile*>,
    .count_size = Invalid<vx_uint32, vx_datafile*>,
    .struct_write = Invalid<int, vx_datafile*, const vx_df_template*, const void*>,
    .struct_read = Invalid<int, vx_datafile*, const vx_df_template*, void*>,
    .struct_size = Invalid<vx_uint32, vx_datafile*, const vx_df_template*, const void*>,
    .block_write = Invalid<void, vx_datafile*, const void*, vx_uint32, vx_int32, vx_uint32, vx_uint32>,
    .block_read = Invalid<void*, vx_datafile*, void*, vx_uint32*, vx_uint32, vx_uint8>,
    .block_size = Invalid<vx_uint32, vx_datafile*, const void*, vx_uint32, vx_int32, vx_uint32, vx_uint32>,
    .name_write = Invalid<void, vx_datafile*, const char*>,
    .name_read = Invalid<char*, vx_datafile*, char*>,
    .name_size = Invalid<vx_uint32, vx_datafile*, const char*>,
};

}  // namespace

// 2 is the count of kFileInfoMembers entries.
const vx_df_template g_df_file_info_template = {"file_info", 2, kFileInfoMembers, sizeof(vx_df_file_info)};

// Null for ids written in numeric form, which callers print as numbers.
const char* DfChunkName(vx_uint32 id) { return id < VX_DF_CHUNK_NAMED ? kChunkNames[id] : nullptr; }

// ---- reading helpers ----

std::size_t DfBinaryRead(vx_datafile* df, void* buffer, std::size_t n)
{
    // A zero-byte read makes no file call.
    const std::size_t got = n ? VxFileRead(buffer, 1, n, df->file) : 0;
    // pos grows by the bytes actually read, so a short read leaves it at the end of the file.
    df->pos += got;
    if (got < n) {
        // The missing tail is zero-filled, so a caller decoding the buffer sees zeros rather than
        // leftovers, and short_read records the shortfall.
        VxMemSet(static_cast<vx_uint8*>(buffer) + got, 0, n - got);
        df->short_read = 1;
    }
    return got;
}

// Returns 1 with word1 and word2 pointing into line, the first two words of the next line that
// holds something; at the end of the file returns 0 with both empty.
int DfTextLineRead(vx_datafile* df)
{
    for (;;) {
        // A line by characters, so that the rest of an overlong line is
        // passed over rather than read as a line of its own.
        vx_uint32 n = 0;
        int c = VxFileGetChar(df->file);
        if (c == EOF) {
            df->short_read = 1;
            df->line[0] = '\0';
            df->word1 = df->word2 = df->line;
            return 0;
        }
        while (c != EOF && c != '\n') {
            // Characters past VX_DF_LINE_MAX are dropped; line has to hold one more for the
            // terminator.
            if (n < VX_DF_LINE_MAX) df->line[n++] = static_cast<char>(c);
            c = VxFileGetChar(df->file);
        }
        // Carriage returns before the newline are dropped, so files with CRLF line ends read the
        // same.
        while (n > 0 && df->line[n - 1] == '\r')
            --n;
        df->line[n] = '\0';
        char* p = df->line;
        while (*p == ' ' || *p == '\t')
            ++p;
        // Blank lines and lines of spaces or tabs are skipped and not counted in pos.
        if (*p == '\0') continue;
        // Lengths count the lines that hold something.
        ++df->pos;
        df->word1 = p;
        while (*p && *p != ' ' && *p != '\t')
            ++p;
        // The first word is cut off in place; when it ends the line, word2 is the empty string.
        if (*p) {
            *p++ = '\0';
            while (*p == ' ' || *p == '\t')
                ++p;
        }
        df->word2 = p;
        // A quoted word runs to the closing quote and may hold spaces; word2 keeps its opening
        // quote, and the closing quote is overwritten by the terminator.
        if (*p == '"') {
            ++p;
            while (*p && *p != '"')
                ++p;
        } else {
            while (*p && *p != ' ' && *p != '\t')
                ++p;
        }
        *p = '\0';
        return 1;
    }
}

// Blocks read without a caller buffer are allocated under res_parent, or under the current anchor
// when it is unset.
void* DfResParent(vx_datafile* df) { return df->res_parent ? df->res_parent : VxResAnchorQuery(); }

// ---- open and close ----

vx_datafile* DfOpen(const char* name, int write, vx_int32 scalar_type)
{
    vx_file* file = nullptr;
    int mode = VX_FILE_MODE_UNKNOWN;
    if (write) {
        mode = g_writeMode;
        // A file opened to write in text mode gets the text flag.
        file = VxFileOpenWrite(name, mode == VX_DF_MODE_TEXT ? 1 : 0);
    } else {
        mode = VX_FILE_MODE_BINARY;
        // 8 leading bytes are handed to Identify to fix the mode.
        file = VxFileOpenRead(name, 8, Identify, &mode);
    }
    if (!file) return nullptr;
    // The record itself hangs under the current anchor, not under res_parent.
    auto* df = static_cast<vx_datafile*>(VxResAllocate(VxResAnchorQuery(), sizeof(vx_datafile), VX_RES_CLASS_DATAFILE));
    if (!df) {
        VxFileClose(file);
        return nullptr;
    }
    df->file = file;
    df->scalar_type = scalar_type;
    df->res_parent = nullptr;
    df->pos = 0;
    // No chunk is open until DfChunksInterpret reads a header.
    df->chunk_end = UINT64_MAX;
    df->short_read = 0;
    df->word1 = df->word2 = df->line;
    // kNull stays when the mode is neither binary nor text.
    df->prims = &kNull;
    if (mode == VX_DF_MODE_BINARY) df->prims = write ? &kWriteBinary : &kReadBinary;
    if (mode == VX_DF_MODE_TEXT) df->prims = write ? &kWriteText : &kReadText;
    // Pushing fails when the stack is full; the open is then undone.
    if (!DfPush(VX_DF_STACK_DATAFILE, df, 1)) {
        VxFileClose(file);
        VxResFree(df);
        return nullptr;
    }
    // A failure while the file is read names it (VxDiag.h); one while it is
    // written names none.
    VxDiagFilePush(write ? nullptr : name);
    return df;
}

void DfClose(vx_datafile* df)
{
    if (!df) return;
    // Unwind to this record's own entry; entries above it are discarded
    // without freeing their objects.
    vx_uint32 at = g_top;
    // Searches down from the top for this record's entry.
    while (at > 0 && !(g_stack[at - 1].type == VX_DF_STACK_DATAFILE && g_stack[at - 1].value == df))
        --at;
    // The record is not on the stack: reported, but the file is still closed, the record freed and
    // the diagnostic name popped.
    if (at == 0) {
        VxFailure("DatafileStack type mismatch, wanted %d, got %d", VX_DF_STACK_DATAFILE,
                  static_cast<int>(DfTopType()));
    } else {
        // at - 1 removes the record's own entry together with those above it.
        g_top = at - 1;
    }
    VxFileClose(df->file);
    VxResFree(df);
    VxDiagFilePop();
}

int DfWriteModeSet(int mode)
{
    // The previous mode is returned so that a caller can put it back.
    const int previous = g_writeMode;
    g_writeMode = mode;
    return previous;
}

// ---- stack ----

int DfPush(vx_uint32 type, void* value, vx_uint32 count)
{
    // At most VX_DF_STACK_MAX entries; past that nothing is pushed and 0 returned.
    if (g_top >= VX_DF_STACK_MAX) {
        VxFailure("DatafileStack Overflow");
        return 0;
    }
    g_stack[g_top++] = {type, value, count};
    return 1;
}

// Peeks without removing; returns null on an empty stack or a top entry of another type.
void* DfTop(vx_uint32 type, vx_uint32* count)
{
    if (g_top == 0) {
        VxFailure("DatafileStack Underflow");
        return nullptr;
    }
    const StackEntry& e = g_stack[g_top - 1];
    if (e.type != type) {
        VxFailure("DatafileStack type mismatch, wanted %d, got %d", static_cast<int>(type), static_cast<int>(e.type));
        return nullptr;
    }
    if (count) *count = e.count;
    return e.value;
}

// Removes the top entry only when its type matches; a mismatch leaves the stack as it was.
void* DfPop(vx_uint32 type, vx_uint32* count)
{
    if (g_top == 0) {
        VxFailure("DatafileStack Underflow");
        return nullptr;
    }
    const StackEntry& e = g_stack[g_top - 1];
    if (e.type != type) {
        VxFailure("DatafileStack type mismatch, wanted %d, got %d", static_cast<int>(type), static_cast<int>(e.type));
        return nullptr;
    }
    --g_top;
    if (count) *count = e.count;
    return e.value;
}

// 0 for an empty stack.
vx_uint32 DfTopType() { return g_top ? g_stack[g_top - 1].type : 0; }

vx_uint32 DfStackDepth() { return g_top; }

// ---- chunks ----

int DfChunksInterpret(vx_datafile* df, const vx_df_chunks* chunks)
{
    for (;;) {
        vx_uint32 length = 0;
        // The end of the file, or a header that cannot be read, gives a negative id and the
        // interpreter returns 0.
        const vx_int32 id = df->prims->chunk_read(df, &length);
        if (id < 0) return 0;
        // In the encoding's units, bytes or lines; pos already counts the chunk's header.
        df->chunk_end = df->pos + length;
        // Reset for each chunk, so the check below sees only what happened inside this one.
        df->short_read = 0;
        // Failures before this point are not counted, so the check below can tell whether this
        // chunk reported one.
        const vx_uint32 failures = VxDiagFailureCount();
        const vx_df_chunk_info* info = nullptr;
        // The first entry with a matching id wins; a null table skips every chunk.
        for (vx_uint32 i = 0; chunks && i < chunks->count && !info; ++i)
            if (chunks->info[i].id == static_cast<vx_uint32>(id)) info = &chunks->info[i];
        int r = 0;
        if (!info) {
            // Unknown ids are passed over by their length.
            df->prims->skip(df, length);
        } else {
            // Chunks marked has_count have a count read before the handler runs and passed to it.
            const vx_uint32 count = info->has_count ? df->prims->count_read(df) : 0;
            // A non-zero result stops the loop and is returned, as DfEndChunkRead does with 1.
            r = info->handler(df, static_cast<vx_uint32>(id), length, count);
            // A binary chunk's length is exact: what a handler left (a
            // refused block, a chunk it did not finish) is passed over.
            if (df->prims == &kReadBinary && df->pos < df->chunk_end) DfChunkSkipRest(df);
        }
        // The file ended before the chunk did: what the chunk's length
        // takes in, later chunks with it, is not in the file. Named unless
        // the chunk's own read said so already (a block cut short), or the
        // file ends inside a record its reader names (the interpreter
        // returns 0 with the record open on the stack).
        const bool recordOpen = r == 0 && DfTopType() != VX_DF_STACK_DATAFILE;
        if (df->short_read && df->pos < df->chunk_end && !recordOpen && VxDiagFailureCount() == failures) {
            const char* name = DfChunkName(static_cast<vx_uint32>(id));
            if (name)
                VxFailure("DfChunksInterpret: chunk %s runs past the end of the file", name);
            else
                VxFailure("DfChunksInterpret: chunk %d runs past the end of the file", static_cast<int>(id));
        }
        // Back to no open chunk, so reads between chunks are not bounded.
        df->chunk_end = UINT64_MAX;
        if (r != 0) return r;
    }
}

// Handler that ends DfChunksInterpret with 1.
int DfEndChunkRead(vx_datafile*, vx_uint32, vx_uint32, vx_uint32) { return 1; }

std::uint64_t DfChunkRoom(const vx_datafile* df) { return ChunkRoom(df); }

void DfChunkSkipRest(vx_datafile* df)
{
    // Nothing to do outside a chunk or already at or past its end.
    if (df->chunk_end == UINT64_MAX || df->pos >= df->chunk_end) return;
    const std::uint64_t rest = df->chunk_end - df->pos;
    if (df->prims == &kReadBinary) {
        // The end of the file comes first for a length beyond it.
        std::uint64_t left = rest;
        while (left > 0) {
            // Steps of at most 0x40000000 bytes because SkipBinary takes a 32-bit length.
            const vx_uint32 step = left > 0x40000000 ? 0x40000000 : static_cast<vx_uint32>(left);
            const std::uint64_t before = df->pos;
            SkipBinary(df, step);
            // A skip that moved pos less than asked hit the end of the file; going on could not
            // move it further.
            if (df->pos - before < step) break;
            left -= step;
        }
    } else {
        // In the text encoding the rest is a count of lines.
        SkipText(df, static_cast<vx_uint32>(rest));
    }
}

void DfFileInfoWrite(vx_datafile* df, vx_uint32 file_type)
{
    const vx_df_file_info info = {file_type, 2};
    // The length in the header comes from struct_size, so it matches what struct_write then
    // writes.
    df->prims->chunk_write(df, VX_DF_CHUNK_FILE_INFO, df->prims->struct_size(df, &g_df_file_info_template, &info));
    df->prims->struct_write(df, &g_df_file_info_template, &info);
}

// The END chunk has length 0 and no body.
void DfEndWrite(vx_datafile* df) { df->prims->chunk_write(df, VX_DF_CHUNK_END, 0); }

// Structs are taken mem_size bytes apart from base; all n are written and n returned.
int DfStructWriteArray(vx_datafile* df, const vx_df_template* t, const void* base, int n)
{
    const auto* p = static_cast<const vx_uint8*>(base);
    for (int i = 0; i < n; ++i, p += t->mem_size)
        df->prims->struct_write(df, t, p);
    return n;
}

int DfStructReadArray(vx_datafile* df, const vx_df_template* t, void* base, int n)
{
    auto* p = static_cast<vx_uint8*>(base);
    int i = 0;
    for (; i < n; ++i, p += t->mem_size) {
        // Cleared before each struct, so a read that ran off the end of the file stops the loop.
        df->short_read = 0;
        const int ok = df->prims->struct_read(df, t, p);
        if (!ok || df->short_read) break;
    }
    // The count of structs read whole; the one that failed or was cut short is not counted.
    return i;
}
