// The chunk layer of "pp" files: a RIFF-like container in either byte
// order. Every number is a 32-bit unsigned integer; a file whose outer form
// is "PPBE" holds them big-endian, one whose form is "PPLE" little-endian.
//
//   chunk:          id, size, data (size bytes), a zero pad byte when size is odd
//   form or list:   id ("PPBE", "PPLE" or "LIST"), size, type, sub-chunks;
//                   the size counts the bytes after the type
//
// A four-character code is a number whose first character is the most
// significant byte ("hdr " is 0x68647220), stored like any other number.
//
// The layer keeps two process-wide flags: swap-on-read and swap-on-write.
// A clear flag means numbers are little-endian in the file, a set flag
// big-endian; the bytes are assembled field by field, whatever the
// machine's own order. Failures return 0 and leave their number in
// krPPError.
#pragma once

#include <cstdint>
#include <cstdio>

// Flags of krPPDescend and krPPCreateChunk.
constexpr std::uint32_t KR_PPFINDCHUNK = 16;    // a chunk of info's id inside the parent
constexpr std::uint32_t KR_PPFINDBEFORM = 32;   // the "PPBE" form of info's type at the file's start
constexpr std::uint32_t KR_PPFINDLIST = 64;     // a "LIST" of info's type inside the parent
constexpr std::uint32_t KR_PPFINDLEFORM = 128;  // the "PPLE" form of info's type at the file's start
// Flag of krPPStringToFourCC: upper-case the characters.
constexpr std::uint32_t KR_PPTOUPPER = 16;

// Flag of a KrPPChunkInfo made by krPPCreateChunk: its size is patched on ascend.
constexpr std::uint32_t KR_PPCHUNKWRITTEN = 0x10000000;

// Error numbers left in krPPError.
constexpr int KR_PPERR_WRITE = 513;
constexpr int KR_PPERR_SEEK = 515;
constexpr int KR_PPERR_READ = 516;  // read failed or chunk not found

constexpr std::uint32_t krPPFourCC(char a, char b, char c, char d)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d));
}

constexpr std::uint32_t KR_PPID_PPBE = krPPFourCC('P', 'P', 'B', 'E');
constexpr std::uint32_t KR_PPID_PPLE = krPPFourCC('P', 'P', 'L', 'E');
constexpr std::uint32_t KR_PPID_LIST = krPPFourCC('L', 'I', 'S', 'T');
constexpr std::uint32_t KR_PPID_BLANK = krPPFourCC(' ', ' ', ' ', ' ');

struct KrPPChunkInfo {
    std::uint32_t id;
    std::uint32_t size;
    std::uint32_t type;        // four spaces for a plain chunk
    std::uint32_t dataOffset;  // file position of the first data byte
    std::uint32_t flags;       // KR_PPCHUNKWRITTEN for a chunk being written
};

// Error number of the last failure of the layer (0 until one happens).
extern int krPPError;

// Reads id and size (and, for forms and lists, the type) at the current
// position. 0 with KR_PPERR_READ on a short read.
int krPPReadChunkHeader(std::FILE* fp, KrPPChunkInfo* info);
// Finds a chunk (see the KR_PPFIND flags; flags 0 reads the next header).
// 1 when found, else 0 with KR_PPERR_READ; the position stays where the
// search left it.
int krPPDescend(std::FILE* fp, KrPPChunkInfo* info, const KrPPChunkInfo* parent, std::uint32_t flags);
// Leaves a chunk: a written one gets its size patched and its pad byte; a
// read one is skipped to its end, pad included. 1, or 0 with krPPError.
int krPPAscend(std::FILE* fp, KrPPChunkInfo* info, std::uint32_t flags);
// Writes a chunk header at the current position: a "PPBE" form for
// KR_PPFINDBEFORM, a "PPLE" form for KR_PPFINDLEFORM, a "LIST" for
// KR_PPFINDLIST, else a chunk of info's id. 1, or 0 with KR_PPERR_WRITE.
int krPPCreateChunk(std::FILE* fp, KrPPChunkInfo* info, std::uint32_t flags);

// Up to four characters padded with spaces; KR_PPTOUPPER upper-cases them.
std::uint32_t krPPStringToFourCC(const char* str, std::uint32_t flags);

// One number in the file's byte order (by the swap flags). 1, or 0 with
// KR_PPERR_READ / KR_PPERR_WRITE.
int krPPRead32(std::FILE* fp, std::uint32_t* value);
int krPPWrite32(std::FILE* fp, std::uint32_t value);

std::uint32_t krPPSwap32(std::uint32_t value);
std::uint16_t krPPSwap16(std::uint16_t value);

void krPPSetSwapOnRead(bool swap);
bool krPPGetSwapOnRead();
void krPPSetSwapOnWrite(bool swap);
bool krPPGetSwapOnWrite();
