/*
 * Reads RIFF files, read-only, over stdio. mmioOpenA opens through the path resolver, measures the
 * file once, and returns a heap MmioFile that mmioClose closes and frees. mmioDescend reads chunk
 * headers from the current position, bounded by the parent chunk's end or the file size, and
 * leaves the file at the found chunk's data (past the type for RIFF and LIST). mmioAscend seeks
 * past a chunk's data and pad byte. Every seek target is kept at or below 0x7FFFFFFF so it fits a
 * long.
 */
#include "platform/mm/Mmio.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/FileSystem.h"

namespace win32 {

// `size` is the length measured at open; it is the base for origin 2 and the search limit when
// there is no parent.
struct MmioFile {
    std::FILE* file = nullptr;
    long size = 0;
};

namespace {

// A short read, including one that reaches the end of the file, counts as failure.
bool ReadBytes(HMMIO f, unsigned char* out, std::size_t n) { return std::fread(out, 1, n, f->file) == n; }

// Example: the bytes 10 00 00 00 give 16.
DWORD Le32(const unsigned char* p)
{
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

}  // namespace

HMMIO mmioOpenA(LPSTR fileName, MMIOINFO* info, DWORD flags)
{
    // Any flag besides MMIO_ALLOCBUF must leave the value equal to MMIO_READ (0), so every write
    // or create flag is refused.
    if (!fileName || info || (flags & ~MMIO_ALLOCBUF) != MMIO_READ) return nullptr;
    std::FILE* file = std::fopen(platform::ResolvePath(fileName).c_str(), "rb");
    if (!file) return nullptr;
    auto* f = new MmioFile;
    f->file = file;
    // If the seek or ftell fails, size ends up 0 (ftell's -1 is clamped below), and searches then
    // find nothing.
    if (std::fseek(file, 0, SEEK_END) == 0) f->size = std::ftell(file);
    if (f->size < 0) f->size = 0;
    std::fseek(file, 0, SEEK_SET);
    return f;
}

MMRESULT mmioClose(HMMIO file, UINT)
{
    if (!file) return 5;  // MMSYSERR_INVALHANDLE
    std::fclose(file->file);
    delete file;
    return 0;
}

LONG mmioRead(HMMIO file, char* buffer, LONG count)
{
    // A count of 0 with a null buffer is allowed and reads nothing.
    if (!file || count < 0 || (!buffer && count > 0)) return -1;
    return static_cast<LONG>(std::fread(buffer, 1, static_cast<std::size_t>(count), file->file));
}

LONG mmioSeek(HMMIO file, LONG offset, int origin)
{
    if (!file || origin < 0 || origin > 2) return -1;
    // Example: size 100, origin 2, offset -10 gives 90. Targets past the end are not refused here.
    long base = origin == 0 ? 0 : origin == 1 ? std::ftell(file->file) : file->size;
    const long long target = static_cast<long long>(base) + offset;
    if (target < 0 || target > 0x7FFFFFFF) return -1;
    if (std::fseek(file->file, static_cast<long>(target), SEEK_SET) != 0) return -1;
    return static_cast<LONG>(target);
}

MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags)
{
    if (!file || !chunk) return MMIOERR_INVALIDFILE;
    // The search ends at the parent's end, or at the file's.
    long long end = file->size;
    // A RIFF or LIST parent's dwDataOffset is where its type is, so the type's four bytes count
    // inside cksize.
    if (parent) end = std::min<long long>(end, static_cast<long long>(parent->dwDataOffset) + parent->cksize);
    // RIFF wins over LIST, which wins over CHUNK; with none of them wantId is 0 and the first
    // chunk read matches.
    const FOURCC wantId = flags & MMIO_FINDRIFF    ? FOURCC_RIFF
                          : flags & MMIO_FINDLIST  ? FOURCC_LIST
                          : flags & MMIO_FINDCHUNK ? chunk->ckid
                                                   : 0;
    // Only RIFF and LIST searches compare the form or list type; MMIO_FINDCHUNK compares the id
    // alone.
    const bool typed = flags & (MMIO_FINDRIFF | MMIO_FINDLIST);
    const FOURCC wantType = chunk->fccType;
    for (;;) {
        const long here = std::ftell(file->file);
        if (here < 0 || here + 8LL > end) return MMIOERR_CHUNKNOTFOUND;
        unsigned char header[8];
        if (!ReadBytes(file, header, 8)) return MMIOERR_CHUNKNOTFOUND;
        MMCKINFO found;
        found.ckid = Le32(header);
        found.cksize = Le32(header + 4);
        found.dwDataOffset = static_cast<DWORD>(here + 8);
        // The type is read for any RIFF or LIST chunk met, whatever is searched for; other chunks
        // keep fccType 0.
        if (found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST) {
            unsigned char type[4];
            if (here + 12LL > end || !ReadBytes(file, type, 4)) return MMIOERR_CHUNKNOTFOUND;
            found.fccType = Le32(type);
        }
        const bool match = !wantId || (found.ckid == wantId && (!typed || found.fccType == wantType));
        if (match) {
            *chunk = found;
            return 0;
        }
        // Skips data plus pad byte. Example: header at 12, size 5: data at 20, next chunk at 20 +
        // 5 + 1 = 26.
        const long long next = static_cast<long long>(found.dwDataOffset) + found.cksize + (found.cksize & 1);
        if (next > end || next > 0x7FFFFFFF) return MMIOERR_CHUNKNOTFOUND;
        if (std::fseek(file->file, static_cast<long>(next), SEEK_SET) != 0) return MMIOERR_CANNOTSEEK;
    }
}

MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT)
{
    if (!file || !chunk) return MMIOERR_INVALIDFILE;
    // Uses the chunk as given; nothing checks the target against the file size.
    const long long next = static_cast<long long>(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1);
    if (next > 0x7FFFFFFF || std::fseek(file->file, static_cast<long>(next), SEEK_SET) != 0) return MMIOERR_CANNOTSEEK;
    return 0;
}

}  // namespace win32
