// The title file reader. Each reader takes the next chunk, checks its id
// and always leaves it; its content goes to the caller's callback, whose
// result the reader returns (1 without a callback, 0 when the chunk was
// another one). A descend or ascend that fails is fatal: the framework's
// "Error: " line, then stop.
//
// Sizes and counts in the file are checked against the chunk and the file
// before anything is allocated for them, so a damaged file yields 0
// results rather than huge allocations or reads past a buffer.
#pragma once

#include <cstdint>

#include "framework/pp/KrPPFile.h"

constexpr std::uint32_t KR_PPID_GRP = krPPFourCC('g', 'r', 'p', ' ');
constexpr std::uint32_t KR_PPID_SCN = krPPFourCC('s', 'c', 'n', ' ');
constexpr std::uint32_t KR_PPID_FRM = krPPFourCC('f', 'r', 'm', ' ');
constexpr std::uint32_t KR_PPID_INFO = krPPFourCC('i', 'n', 'f', 'o');
constexpr std::uint32_t KR_PPID_MREF = krPPFourCC('m', 'r', 'e', 'f');
constexpr std::uint32_t KR_PPTYPE_MRFL = krPPFourCC('M', 'R', 'F', 'L');

// The "info" chunk of a media list.
struct KrPPMediaInfo {
    std::uint32_t values[3];
};

// One "mref" chunk: kind 0 is text, whose zero the reader appends and
// counts in the length.
struct KrPPMediaRecord {
    std::uint32_t kind;
    std::uint32_t length;
    char* data;
};

// arg is the caller's; data is what the reader read (null for the TOC and
// for leaving a media list). The reader frees data after the call.
using KrPPCallback = int (*)(void* arg, void* data);

class KrPPInput : public KrPPFile {
public:
    explicit KrPPInput(const char* name);

    using KrPPFile::readHeader;
    // data: a KrPPPair.
    int readHeader(KrPPCallback callback, void* arg);
    int readTOC(KrPPCallback callback, void* arg);
    // data: a buffer of the chunk's size.
    int readGroup(KrPPCallback callback, void* arg);
    int readScene(KrPPCallback callback, void* arg);
    int readForum(KrPPCallback callback, void* arg);
    // Enters a "LIST" of type "MRFL" and reads its "info" chunk; data: a
    // KrPPMediaInfo.
    int readMediaInfo(KrPPCallback callback, void* arg);
    int leaveMediaList(KrPPCallback callback, void* arg);
    // data: a KrPPMediaRecord.
    int readMediaRef(KrPPCallback callback, void* arg);

private:
    int readData(std::uint32_t id, KrPPChunkInfo* info, const char* descendCall, const char* ascendCall,
                 KrPPCallback callback, void* arg);
    bool descend(KrPPChunkInfo* info, const char* call, int line);
    bool ascend(KrPPChunkInfo* info, const char* call, int line);
    // Bytes from the current position to the end of the file.
    std::uint64_t bytesLeft();

    KrPPChunkInfo mediaInfo;
};

// Opens a title file: the reader, the "KRRT" form (KR_PPFINDBEFORM for a
// big-endian file, KR_PPFINDLEFORM for a little-endian one), its header and
// its table of contents. Null when the file or its form cannot be opened.
KrPPInput* krOpenTitle(const char* name, std::uint32_t flags);
void krCloseTitle(KrPPInput* input);
