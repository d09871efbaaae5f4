// A title file: one "PPBE" or "PPLE" form of type "KRRT" holding a "hdr "
// chunk of two numbers, a "toc " chunk (a count, then {key, file offset}
// entries) and the title's object chunks. The file object opens the file
// for reading or writing, enters and leaves the form, and reads or writes
// the header and the table of contents. A failed descend or ascend of the
// form is fatal (the framework's "Error: " line, then stop); a failed
// create while writing is a warning.
#pragma once

#include <cstdint>
#include <cstdio>

#include "framework/pp/KrPP.h"

struct KrPPPair {
    std::uint32_t first;
    std::uint32_t second;
};

constexpr std::uint32_t KR_PPTYPE_KRRT = krPPFourCC('K', 'R', 'R', 'T');
constexpr std::uint32_t KR_PPID_HDR = krPPFourCC('h', 'd', 'r', ' ');
constexpr std::uint32_t KR_PPID_TOC = krPPFourCC('t', 'o', 'c', ' ');

class KrPPFile {
public:
    enum Mode { Read = 1, Write = 2 };

    // Opens the file "rb" (Read) or "wb+" (Write). A file that cannot be
    // opened is traced and asserted; the object then does nothing.
    KrPPFile(const char* name, int mode);
    virtual ~KrPPFile();

    KrPPFile(const KrPPFile&) = delete;
    KrPPFile& operator=(const KrPPFile&) = delete;

    std::FILE* getFp() const { return fp; }
    int getMode() const { return mode; }

    // True: the file's numbers are big-endian. Sets the object's and the
    // chunk layer's swap flags.
    void setByteOrder(bool bigEndian);

    // Enters (Read) or starts (Write) the "KRRT" form; flags pick the form:
    // KR_PPFINDBEFORM or KR_PPFINDLEFORM. False after the fatal report.
    bool openForm(std::uint32_t flags);
    // Leaves the form; while writing with a table of contents reserved,
    // writeTOC closes it instead.
    bool closeForm();

    // Reads the next chunk; when it is "hdr ", its two numbers go into the
    // pair. Always leaves the chunk. False when the chunk was something else
    // or too short.
    bool readHeader(KrPPPair* pair);
    void writeHeader(const KrPPPair& pair);

    // Records room for n entries; while writing, also writes the "toc "
    // chunk of 8n + 4 zero bytes.
    void reserveTOC(int num);
    // 0 without a reserved table or when all its entries are used.
    int addTOCEntry(std::uint32_t key, std::uint32_t offset);
    // The offset of entry `index`; -1 with no entries.
    long getTOCEntry(int index) const;
    int getNumTOCUsed() const { return numTOCUsed; }
    std::uint32_t getTOCKey(int index) const;
    bool seek(std::uint32_t offset);
    // Closes the form and fills the reserved "toc " chunk. 0 without a
    // reserved table or when reading.
    int writeTOC();

    const KrPPChunkInfo& getFormInfo() const { return formInfo; }

protected:
    struct TocEntry {
        std::uint32_t key;
        std::uint32_t offset;
        TocEntry* next;
    };
    const TocEntry* tocEntry(int index) const;

    int mode;
    std::FILE* fp;
    bool tocReserved;
    int tocSize;
    int numTOCUsed;
    TocEntry* tocHead;
    TocEntry* tocTail;
    KrPPChunkInfo formInfo;
    bool swapOnWrite;
    bool swapOnRead;
};
