/*
 * Reads and writes the chunk structure of pp files on a FILE owned by the caller. Writing goes
 * create, write data, ascend: the ascend measures the data written since the saved data offset and
 * patches the size field. Reading goes descend, read data, ascend, where descend either checks the
 * form at the file's start or scans a parent's children, skipping each by its padded size. Every
 * 32-bit number passes through krPPRead32 or krPPWrite32, whose byte order comes from two
 * process-wide flags. Each failure records its number in krPPError through fail and returns 0.
 */
#include "framework/pp/KrPP.h"

#include <cctype>
#include <climits>

#include "engine/core/VxSwap.h"
#include "framework/KrTrace.h"

int krPPError = 0;

namespace {

bool g_swapOnRead = false;
bool g_swapOnWrite = false;

// Forms and lists carry a type after the size, which moves their data 4 bytes further.
bool isFormOrList(std::uint32_t id) { return id == KR_PPID_PPBE || id == KR_PPID_PPLE || id == KR_PPID_LIST; }

int fail(int error)
{
    krPPError = error;
    return 0;
}

bool seekTo(std::FILE* fp, std::uint64_t offset)
{
    // fseek takes a long, so an offset above LONG_MAX is refused rather than truncated.
    if (offset > static_cast<std::uint64_t>(LONG_MAX)) return false;
    return std::fseek(fp, static_cast<long>(offset), SEEK_SET) == 0;
}

// The position as a 32-bit file offset; false when it cannot be told or
// does not fit.
bool tell(std::FILE* fp, std::uint32_t* offset)
{
    long pos = std::ftell(fp);
    if (pos < 0 || static_cast<unsigned long>(pos) > UINT32_MAX) return false;
    *offset = static_cast<std::uint32_t>(pos);
    return true;
}

// The end of a chunk's padded data, where its next sibling starts: data at 20 with size 5 ends at
// 26. The 64-bit sum cannot wrap.
std::uint64_t endOf(const KrPPChunkInfo* info)
{
    return static_cast<std::uint64_t>(info->dataOffset) + info->size + (info->size & 1u);
}

void copyInfo(KrPPChunkInfo* to, const KrPPChunkInfo& from) { *to = from; }

}  // namespace

int krPPRead32(std::FILE* fp, std::uint32_t* value)
{
    vx_uint8 bytes[4];
    if (std::fread(bytes, 1, sizeof bytes, fp) != sizeof bytes) return fail(KR_PPERR_READ);
    *value = g_swapOnRead ? VxReadBe32(bytes) : VxReadLe32(bytes);
    return 1;
}

int krPPWrite32(std::FILE* fp, std::uint32_t value)
{
    vx_uint8 bytes[4];
    for (int i = 0; i < 4; ++i) {
        // With the flag set the most significant byte goes first, so 0x68647220 becomes 68 64 72
        // 20. With it clear that byte goes last.
        int shift = g_swapOnWrite ? 24 - 8 * i : 8 * i;
        bytes[i] = static_cast<vx_uint8>(value >> shift);
    }
    if (std::fwrite(bytes, 1, sizeof bytes, fp) != sizeof bytes) return fail(KR_PPERR_WRITE);
    return 1;
}

int krPPReadChunkHeader(std::FILE* fp, KrPPChunkInfo* info)
{
    KR_ASSERT(fp != 0);
    KR_ASSERT(info != 0);
    if (!fp || !info) return fail(KR_PPERR_READ);
    // The header is read into a local and copied out only after every read succeeds, so info is
    // unchanged on failure.
    KrPPChunkInfo read{};
    std::uint32_t pos;
    // Refusing positions within 12 of the top keeps pos + 12, the largest data offset, inside 32
    // bits.
    if (!tell(fp, &pos) || pos > UINT32_MAX - 12) return fail(KR_PPERR_READ);
    if (!krPPRead32(fp, &read.id) || !krPPRead32(fp, &read.size)) return fail(KR_PPERR_READ);
    read.dataOffset = pos + 8;
    read.flags = 0;
    read.type = KR_PPID_BLANK;
    if (isFormOrList(read.id)) {
        if (!krPPRead32(fp, &read.type)) return fail(KR_PPERR_READ);
        read.dataOffset += 4;
    }
    copyInfo(info, read);
    return 1;
}

int krPPDescend(std::FILE* fp, KrPPChunkInfo* info, const KrPPChunkInfo* pinfo, std::uint32_t flags)
{
    KR_ASSERT(fp != 0);
    KR_ASSERT(info != 0);
    if (!fp || !info) return fail(KR_PPERR_READ);

    // The form flags are checked first. They seek to offset 0, so the form must be the file's
    // first chunk, with the id the flag names and the type the caller put in info.
    if (flags & (KR_PPFINDBEFORM | KR_PPFINDLEFORM)) {
        KR_ASSERT(pinfo == NULL);
        std::uint32_t formId = (flags & KR_PPFINDBEFORM) ? KR_PPID_PPBE : KR_PPID_PPLE;
        KrPPChunkInfo read;
        if (!seekTo(fp, 0) || !krPPReadChunkHeader(fp, &read)) return fail(KR_PPERR_READ);
        if (read.id != formId || read.type != info->type) return fail(KR_PPERR_READ);
        copyInfo(info, read);
        return 1;
    }

    if (flags & (KR_PPFINDCHUNK | KR_PPFINDLIST)) {
        KR_ASSERT(pinfo != 0);
        if (!pinfo) return fail(KR_PPERR_READ);
        bool wantList = (flags & KR_PPFINDLIST) != 0;
        // The search ends at the parent's last byte: a chunk beyond it
        // belongs to somebody else.
        std::uint64_t end = static_cast<std::uint64_t>(pinfo->dataOffset) + pinfo->size;
        if (!seekTo(fp, pinfo->dataOffset)) return fail(KR_PPERR_READ);
        // Each pass reads one child header and, if it is not wanted, skips past its padded data.
        // Reaching the parent's end means not found.
        for (;;) {
            std::uint32_t pos;
            if (!tell(fp, &pos) || pos >= end) return fail(KR_PPERR_READ);
            KrPPChunkInfo read;
            if (!krPPReadChunkHeader(fp, &read)) return fail(KR_PPERR_READ);
            // A list matches by type, since its id is always LIST, and a plain chunk matches by
            // id. On a match the file is left at the found chunk's data.
            bool match = wantList ? (read.id == KR_PPID_LIST && read.type == info->type) : read.id == info->id;
            if (match) {
                copyInfo(info, read);
                return 1;
            }
            if (!seekTo(fp, endOf(&read))) return fail(KR_PPERR_READ);
        }
    }

    // With no find flag, the header at the current position is read, whatever it is.
    return krPPReadChunkHeader(fp, info);
}

int krPPAscend(std::FILE* fp, KrPPChunkInfo* info, std::uint32_t /*flags*/)
{
    KR_ASSERT(fp != 0);
    KR_ASSERT(info != 0);
    if (!fp || !info) return fail(KR_PPERR_SEEK);

    // A chunk that was read is left by seeking past its data and pad.
    if (!(info->flags & KR_PPCHUNKWRITTEN)) {
        if (!seekTo(fp, endOf(info))) return fail(KR_PPERR_SEEK);
        return 1;
    }

    std::uint32_t pos;
    if (!tell(fp, &pos)) return fail(KR_PPERR_SEEK);
    if (pos < info->dataOffset) return fail(KR_PPERR_WRITE);
    // For a written chunk, the size is how far the position has moved past the data offset.
    std::uint32_t size = pos - info->dataOffset;
    if (size != info->size) {
        // The size field lies 4 bytes before a plain chunk's data, but 8 before the data of a form
        // or list, whose type follows the size. A LIST with data at 112 has its size field at 104.
        std::uint32_t sizeField = info->dataOffset - (isFormOrList(info->id) ? 8 : 4);
        if (!seekTo(fp, sizeField)) return fail(KR_PPERR_SEEK);
        if (!krPPWrite32(fp, size)) return fail(KR_PPERR_WRITE);
        // Seeking back to pos puts the stream after the data again, where the pad byte and the
        // next chunk go.
        if (!seekTo(fp, pos)) return fail(KR_PPERR_SEEK);
        info->size = size;
    }
    // The pad byte keeps the next chunk on an even offset and is not counted in the size.
    if (size & 1u) {
        if (std::fputc(0, fp) == EOF) return fail(KR_PPERR_WRITE);
    }
    return 1;
}

int krPPCreateChunk(std::FILE* fp, KrPPChunkInfo* info, std::uint32_t flags)
{
    KR_ASSERT(fp != 0);
    KR_ASSERT(info != 0);
    if (!fp || !info) return fail(KR_PPERR_WRITE);

    // The form and list flags choose the id. With none of them set, the caller's id is written.
    if (flags & KR_PPFINDBEFORM)
        info->id = KR_PPID_PPBE;
    else if (flags & KR_PPFINDLEFORM)
        info->id = KR_PPID_PPLE;
    else if (flags & KR_PPFINDLIST)
        info->id = KR_PPID_LIST;
    std::uint32_t pos;
    if (!tell(fp, &pos) || pos > UINT32_MAX - 12) return fail(KR_PPERR_WRITE);
    // info->size is written now as a placeholder, and krPPAscend corrects it if the data written
    // turns out different.
    if (!krPPWrite32(fp, info->id) || !krPPWrite32(fp, info->size)) return fail(KR_PPERR_WRITE);
    info->dataOffset = pos + 8;
    if (isFormOrList(info->id)) {
        if (!krPPWrite32(fp, info->type)) return fail(KR_PPERR_WRITE);
        info->dataOffset += 4;
    } else {
        info->type = KR_PPID_BLANK;
    }
    // This replaces any other flags and marks the info for the size patch in krPPAscend.
    info->flags = KR_PPCHUNKWRITTEN;
    return 1;
}

std::uint32_t krPPStringToFourCC(const char* str, std::uint32_t flags)
{
    KR_ASSERT(str != 0);
    // Missing characters stay spaces, so "hdr" gives "hdr ". The loop stops at the terminator.
    char c[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; str && i < 4 && str[i]; ++i) {
        c[i] = str[i];
        // Converting to unsigned char keeps toupper defined for bytes above 127.
        if (flags & KR_PPTOUPPER) c[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(c[i])));
    }
    return krPPFourCC(c[0], c[1], c[2], c[3]);
}

std::uint32_t krPPSwap32(std::uint32_t value) { return VxSwap32(value); }
std::uint16_t krPPSwap16(std::uint16_t value) { return VxSwap16(value); }

void krPPSetSwapOnRead(bool swap) { g_swapOnRead = swap; }
bool krPPGetSwapOnRead() { return g_swapOnRead; }
void krPPSetSwapOnWrite(bool swap) { g_swapOnWrite = swap; }
bool krPPGetSwapOnWrite() { return g_swapOnWrite; }
