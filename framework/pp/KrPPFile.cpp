/*
 * Wraps one pp file, opened for either reading or writing a form of type KR_PPTYPE_KRRT, with a
 * header pair and an optional table of contents. For writing, openForm starts the form and
 * reserveTOC leaves a zeroed table chunk. Content chunks then have their offsets recorded with
 * addTOCEntry. writeTOC, called last in place of closeForm, closes the form at the current
 * position and fills the reserved chunk from the in-memory list. Byte order lives in the chunk
 * layer's process-wide swap flags, so setByteOrder must come before openForm; the destructor frees
 * the list and clears both flags.
 */
#include "framework/pp/KrPPFile.h"

#include "framework/KrMemory.h"
#include "framework/KrTrace.h"
#include "platform/CRuntime.h"

namespace {

void warnFailed(const char* file, int line, const char* call, long rval)
{
    krTrace("Warning: %s: %d: %s failed! rval = %ld\n", file, line, call, rval);
}

// Largest table of contents whose chunk size still fits a number.
constexpr int MaxTOCEntries = static_cast<int>((UINT32_MAX - 4) / 8);

}  // namespace

KrPPFile::KrPPFile(const char* name, int mode)
    : mode(mode),
      fp(nullptr),
      tocReserved(false),
      tocSize(0),
      numTOCUsed(0),
      tocHead(nullptr),
      tocTail(nullptr),
      formInfo{},
      swapOnWrite(false),
      swapOnRead(false)
{
    // Write mode opens with "wb+" because writeTOC reads back through the file to find the
    // reserved table.
    if (name) fp = crt::fopen(name, mode == Write ? "wb+" : "rb");
    if (!fp)
        krTrace(
            "ACK!!!!!  can't open pp file.  could be:\n\nunset working directory\nbad pp file\nno pp "
            "file\n");
    KR_ASSERT(fp != 0);
}

KrPPFile::~KrPPFile()
{
    while (tocHead) {
        TocEntry* next = tocHead->next;
        krFree(tocHead);
        tocHead = next;
    }
    tocTail = nullptr;
    // The chunk-layer flags are global, so they are reset here for whatever file is used next.
    krPPSetSwapOnRead(false);
    krPPSetSwapOnWrite(false);
    if (fp) std::fclose(fp);
}

void KrPPFile::setByteOrder(bool bigEndian)
{
    // The members only record the choice; krPPRead32 and krPPWrite32 use the global flags.
    swapOnRead = swapOnWrite = bigEndian;
    krPPSetSwapOnRead(bigEndian);
    krPPSetSwapOnWrite(bigEndian);
}

bool KrPPFile::openForm(std::uint32_t flags)
{
    if (!fp) return false;
    formInfo = KrPPChunkInfo{};
    // The form's type is fixed, so when reading, a form of another type is rejected.
    formInfo.type = KR_PPTYPE_KRRT;
    if (mode == Read) {
        // flags chooses the big- or little-endian form. The swap flags must already match it,
        // because the form id itself is read with them.
        int rval = krPPDescend(getFp(), &formInfo, NULL, flags);
        if (!rval) {
            krErrorFailed(__FILE__, __LINE__, "krPPDescend(getFp(),&formInfo,NULL,type)", rval);
            return false;
        }
    } else {
        int rval = krPPCreateChunk(getFp(), &formInfo, flags);
        if (!rval) {
            krErrorFailed(__FILE__, __LINE__, "krPPCreateChunk(getFp(),&formInfo,type)", rval);
            return false;
        }
    }
    return true;
}

bool KrPPFile::closeForm()
{
    if (!fp) return false;
    // With a table reserved, writeTOC does the form's ascend instead, so ascending here would
    // patch the size too early.
    if (mode == Write && tocReserved) return true;
    int rval = krPPAscend(getFp(), &formInfo, 0);
    if (!rval) {
        krErrorFailed(__FILE__, __LINE__, "krPPAscend(getFp(),&formInfo,0)", rval);
        return false;
    }
    return true;
}

bool KrPPFile::readHeader(KrPPPair* pair)
{
    if (!fp || mode != Read) return false;
    KrPPChunkInfo hdrInfo{};
    // Flags 0 read whatever header comes next, so the file must be positioned at the header chunk.
    int rval = krPPDescend(getFp(), &hdrInfo, NULL, 0);
    if (!rval) {
        krErrorFailed(__FILE__, __LINE__, "krPPDescend(getFp(),&hdrInfo,NULL,0)", rval);
        return false;
    }
    // Only the two numbers are read, whatever size the chunk claims; the
    // rest of a longer chunk is skipped by the ascend.
    bool ok = hdrInfo.id == KR_PPID_HDR && hdrInfo.size >= 8;
    KrPPPair read{};
    if (ok) ok = krPPRead32(getFp(), &read.first) && krPPRead32(getFp(), &read.second);
    if (ok && pair) *pair = read;
    // The ascend also runs for a chunk with the wrong id, skipping it, but the result is then
    // false and pair is left untouched.
    rval = krPPAscend(getFp(), &hdrInfo, 0);
    if (!rval) {
        krErrorFailed(__FILE__, __LINE__, "krPPAscend(getFp(),&hdrInfo,0)", rval);
        return false;
    }
    return ok;
}

void KrPPFile::writeHeader(const KrPPPair& pair)
{
    if (!fp || mode != Write) return;
    KrPPChunkInfo hdrInfo{};
    hdrInfo.id = KR_PPID_HDR;
    // Setting the size in advance means the ascend finds nothing to patch after the two numbers.
    hdrInfo.size = 8;
    int rval = krPPCreateChunk(getFp(), &hdrInfo, 0);
    if (!rval) {
        warnFailed(__FILE__, __LINE__, "krPPCreateChunk(getFp(),&hdrInfo,0)", rval);
        return;
    }
    krPPWrite32(getFp(), pair.first);
    krPPWrite32(getFp(), pair.second);
    rval = krPPAscend(getFp(), &hdrInfo, 0);
    if (!rval) warnFailed(__FILE__, __LINE__, "krPPAscend(getFp(),&hdrInfo,0)", rval);
}

void KrPPFile::reserveTOC(int num)
{
    KR_ASSERT(num >= 0);
    // In read mode only the counts are recorded, which lets addTOCEntry collect entries there too.
    if (num < 0) return;
    if (mode == Write && fp) {
        if (num > MaxTOCEntries) {
            warnFailed(__FILE__, __LINE__, "reserveTOC(num)", num);
            return;
        }
        KrPPChunkInfo tocInfo{};
        tocInfo.id = KR_PPID_TOC;
        // For example, 3 entries need 28 bytes: the count and then three key/offset pairs, all
        // written as zeros.
        tocInfo.size = 8u * static_cast<std::uint32_t>(num) + 4u;
        int rval = krPPCreateChunk(getFp(), &tocInfo, 0);
        if (!rval) {
            warnFailed(__FILE__, __LINE__, "krPPCreateChunk(getFp(),&tocInfo,0)", rval);
            return;
        }
        for (std::uint32_t i = 0; i < tocInfo.size / 4; ++i)
            krPPWrite32(getFp(), 0);
        rval = krPPAscend(getFp(), &tocInfo, 0);
        if (!rval) warnFailed(__FILE__, __LINE__, "krPPAscend(getFp(),&tocInfo,0)", rval);
    }
    tocSize = num;
    tocReserved = true;
}

int KrPPFile::addTOCEntry(std::uint32_t key, std::uint32_t offset)
{
    // Entries beyond the reserved count are refused with 0, as is any call before reserveTOC.
    if (!tocReserved || numTOCUsed >= tocSize) return 0;
    auto* entry = static_cast<TocEntry*>(krMalloc(sizeof(TocEntry)));
    if (!entry) return 0;
    *entry = TocEntry{key, offset, nullptr};
    // Entries are kept in insertion order, which is the order writeTOC writes them in.
    if (tocTail)
        tocTail->next = entry;
    else
        tocHead = entry;
    tocTail = entry;
    ++numTOCUsed;
    return 1;
}

const KrPPFile::TocEntry* KrPPFile::tocEntry(int index) const
{
    // Lookup walks the list from the head, so it takes index steps.
    if (!tocHead) return nullptr;
    KR_ASSERT(index < numTOCUsed);
    if (index < 0 || index >= numTOCUsed) return nullptr;
    const TocEntry* entry = tocHead;
    for (int i = 0; i < index; ++i)
        entry = entry->next;
    return entry;
}

long KrPPFile::getTOCEntry(int index) const
{
    const TocEntry* entry = tocEntry(index);
    // -1 marks a missing entry; getTOCKey returns 0 instead.
    return entry ? static_cast<long>(entry->offset) : -1;
}

std::uint32_t KrPPFile::getTOCKey(int index) const
{
    const TocEntry* entry = tocEntry(index);
    return entry ? entry->key : 0;
}

bool KrPPFile::seek(std::uint32_t offset) { return fp && std::fseek(fp, static_cast<long>(offset), SEEK_SET) == 0; }

int KrPPFile::writeTOC()
{
    if (!fp || mode != Write || !tocReserved) return 0;
    // Ascending the form here patches its size up to the current position, so everything the form
    // holds must already be written.
    int rval = krPPAscend(getFp(), &formInfo, 0);
    if (!rval) {
        krErrorFailed(__FILE__, __LINE__, "krPPAscend(getFp(),&formInfo,0)", rval);
        return 0;
    }
    KrPPChunkInfo tocInfo{};
    tocInfo.id = KR_PPID_TOC;
    // The reserved table is found among the form's children by its id, which leaves the position
    // at its data, where the count goes.
    rval = krPPDescend(getFp(), &tocInfo, &formInfo, KR_PPFINDCHUNK);
    if (!rval) {
        krErrorFailed(__FILE__, __LINE__, "krPPDescend(getFp(),&tocInfo,&formInfo,KR_PPFINDCHUNK)", rval);
        return 0;
    }
    // The stream turns from reading to writing here.
    std::fseek(getFp(), 0, SEEK_CUR);
    // A count below the reserved size leaves the trailing pairs as zeros.
    krPPWrite32(getFp(), static_cast<std::uint32_t>(numTOCUsed));
    for (const TocEntry* entry = tocHead; entry; entry = entry->next) {
        krPPWrite32(getFp(), entry->key);
        krPPWrite32(getFp(), entry->offset);
    }
    std::fflush(getFp());
    // The table's info came from the descend, not from krPPCreateChunk, so this ascend only seeks
    // past its data and patches nothing.
    rval = krPPAscend(getFp(), &tocInfo, 0);
    if (!rval) {
        krErrorFailed(__FILE__, __LINE__, "krPPAscend(getFp(),&tocInfo,0)", rval);
        return 0;
    }
    return 1;
}
