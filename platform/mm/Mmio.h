// WinMM's buffered file I/O for RIFF files (mmioOpen, mmioRead, mmioSeek,
// mmioDescend, mmioAscend, mmioClose), reading only. Files are opened
// through the path resolver.
//
// A chunk is a four-character id, a 32-bit little-endian size and the
// data, padded to an even length; "RIFF" and "LIST" chunks start their
// data with a form or list type. Descending reads a chunk header (and such
// a type) and leaves the file at the chunk's data; searching with
// MMIO_FINDCHUNK, MMIO_FINDRIFF or MMIO_FINDLIST skips other chunks and
// stops at the end of the parent chunk (or of the file). Ascending moves
// past the end of the chunk and its pad byte.
#pragma once

#include <cstdint>

#include "platform/Win32Types.h"
#include "platform/mm/MmTimer.h"

namespace win32 {

struct MmioFile;
using HMMIO = MmioFile*;
using FOURCC = DWORD;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d)
{
    return static_cast<FOURCC>(static_cast<std::uint8_t>(a)) | static_cast<FOURCC>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<FOURCC>(static_cast<std::uint8_t>(c)) << 16 |
           static_cast<FOURCC>(static_cast<std::uint8_t>(d)) << 24;
}
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');

constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;
constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;

constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
constexpr MMRESULT MMIOERR_CANNOTREAD = 261;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;
constexpr MMRESULT MMIOERR_INVALIDFILE = 288;

struct MMCKINFO {
    FOURCC ckid = 0;
    DWORD cksize = 0;
    FOURCC fccType = 0;
    DWORD dwDataOffset = 0;  // a RIFF or LIST chunk's: where its type is
    DWORD dwFlags = 0;
};

struct MMIOINFO;

// Reading only (MMIO_READ, with or without MMIO_ALLOCBUF); the info block
// must be null. Null when the file cannot be opened.
HMMIO mmioOpenA(LPSTR fileName, MMIOINFO* info, DWORD flags);
inline HMMIO mmioOpen(LPSTR fileName, MMIOINFO* info, DWORD flags) { return mmioOpenA(fileName, info, flags); }
MMRESULT mmioClose(HMMIO file, UINT flags);
// The bytes read (0 at the end), or -1.
LONG mmioRead(HMMIO file, char* buffer, LONG count);
// origin 0 (from the start), 1 (from here) or 2 (from the end); the new
// position, or -1 for a position before the start.
LONG mmioSeek(HMMIO file, LONG offset, int origin);
MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags);
MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT flags);

}  // namespace win32
