/*
 * Reads the chunks of a title file in order, one call per chunk, on top of the file object's form
 * and table of contents. Each reader descends into the next chunk through the descend helper and
 * checks its id. It bounds the chunk's claimed sizes against the chunk and against the bytes left
 * in the file, then ascends even when the content was bad, so the position lands past that chunk.
 * A media list spans calls: readMediaInfo enters it and keeps its chunk info in mediaInfo,
 * readMediaRef reads the references inside it, and leaveMediaList ascends it. krOpenTitle and
 * krCloseTitle pair creating the reader with entering and leaving the form.
 */
#include "framework/pp/KrPPInput.h"

#include <climits>
#include <new>

#include "framework/KrMemory.h"
#include "framework/KrTrace.h"

KrPPInput::KrPPInput(const char* name) : KrPPFile(name, Read), mediaInfo{} {}

bool KrPPInput::descend(KrPPChunkInfo* info, const char* call, int line)
{
    // A file that never opened returns false with no report; otherwise a zero from krPPDescend is
    // reported with the caller's call text and line.
    if (!getFp()) return false;
    int rval = krPPDescend(getFp(), info, NULL, 0);
    if (!rval) krErrorFailed(__FILE__, line, call, rval);
    return rval != 0;
}

bool KrPPInput::ascend(KrPPChunkInfo* info, const char* call, int line)
{
    int rval = krPPAscend(getFp(), info, 0);
    if (!rval) krErrorFailed(__FILE__, line, call, rval);
    return rval != 0;
}

// Measures by seeking to the end and back to the saved position; at offset 48 of the 114-byte
// fixture it returns 66. An ftell or fseek failure at the start gives 0, which makes every size
// check that uses it fail.
std::uint64_t KrPPInput::bytesLeft()
{
    long pos = std::ftell(getFp());
    if (pos < 0 || std::fseek(getFp(), 0, SEEK_END) != 0) return 0;
    long end = std::ftell(getFp());
    std::fseek(getFp(), pos, SEEK_SET);
    return end > pos ? static_cast<std::uint64_t>(end - pos) : 0;
}

int KrPPInput::readHeader(KrPPCallback callback, void* arg)
{
    // The pair lives on this stack frame, so a callback must copy it to keep it.
    KrPPPair pair{};
    if (!KrPPFile::readHeader(&pair)) return 0;
    return callback ? callback(arg, &pair) : 1;
}

int KrPPInput::readTOC(KrPPCallback callback, void* arg)
{
    KrPPChunkInfo tocInfo{};
    if (!descend(&tocInfo, "krPPDescend(getFp(),&tocInfo,NULL,0)", __LINE__)) return 0;
    bool ok = tocInfo.id == KR_PPID_TOC;
    std::uint32_t count = 0;
    // The size test runs first so the subtraction below cannot wrap: a 4-byte chunk allows (4 - 4)
    // / 8 = 0 entries, and the fixture's 12-byte chunk allows exactly 1.
    if (ok) ok = tocInfo.size >= 4 && krPPRead32(getFp(), &count);
    // A count the chunk cannot hold is a damaged table.
    if (ok) ok = count <= (tocInfo.size - 4) / 8;
    if (ok) {
        // Reserving exactly count slots leaves room for each entry the loop adds; in Read mode
        // this only records them, so getTOCKey and getTOCEntry answer from memory afterwards.
        reserveTOC(static_cast<int>(count));
        for (std::uint32_t i = 0; ok && i < count; ++i) {
            std::uint32_t key, offset;
            ok = krPPRead32(getFp(), &key) && krPPRead32(getFp(), &offset) && addTOCEntry(key, offset);
        }
        if (ok) writeTOC();
    }
    if (!ascend(&tocInfo, "krPPAscend(getFp(),&tocInfo,0)", __LINE__)) return 0;
    if (!ok) return 0;
    return callback ? callback(arg, nullptr) : 1;
}

int KrPPInput::readData(std::uint32_t id, KrPPChunkInfo* info, const char* descendCall, const char* ascendCall,
                        KrPPCallback callback, void* arg)
{
    if (!descend(info, descendCall, __LINE__)) return 0;
    bool ok = info->id == id;
    void* buffer = nullptr;
    // Without a callback the content is never read; the ascend alone skips it.
    if (ok && callback) {
        ok = info->size <= bytesLeft();
        // The size is checked against the rest of the file before allocating, so a group claiming
        // 0xFFFFFFF0 bytes with 2 present fails with no allocation; a zero size still allocates
        // one byte, so a null buffer means only a failed allocation.
        if (ok) buffer = krMalloc(info->size ? info->size : 1);
        ok = buffer && std::fread(buffer, 1, info->size, getFp()) == info->size;
    }
    // The ascend also skips the pad byte after an odd size: after the fixture's 3-byte "grp "
    // chunk the position is 60, not 59.
    if (!ascend(info, ascendCall, __LINE__)) ok = false;
    int result = 0;
    if (ok) result = callback ? callback(arg, buffer) : 1;
    // The buffer is freed once the callback returns, so the callback must copy anything it keeps.
    krFree(buffer);
    return result;
}

int KrPPInput::readGroup(KrPPCallback callback, void* arg)
{
    KrPPChunkInfo groupInfo{};
    return readData(KR_PPID_GRP, &groupInfo, "krPPDescend(getFp(),&groupInfo,NULL,0)",
                    "krPPAscend(getFp(),&groupInfo,0)", callback, arg);
}

int KrPPInput::readScene(KrPPCallback callback, void* arg)
{
    KrPPChunkInfo sceneInfo{};
    return readData(KR_PPID_SCN, &sceneInfo, "krPPDescend(getFp(),&sceneInfo,NULL,0)",
                    "krPPAscend(getFp(),&sceneInfo,0)", callback, arg);
}

int KrPPInput::readForum(KrPPCallback callback, void* arg)
{
    KrPPChunkInfo forumInfo{};
    return readData(KR_PPID_FRM, &forumInfo, "krPPDescend(getFp(),&forumInfo,NULL,0)",
                    "krPPAscend(getFp(),&forumInfo,0)", callback, arg);
}

int KrPPInput::readMediaInfo(KrPPCallback callback, void* arg)
{
    // Kept in a member because the list stays entered after a successful call; leaveMediaList
    // ascends it with this same info.
    mediaInfo = KrPPChunkInfo{};
    mediaInfo.type = KR_PPTYPE_MRFL;
    if (!descend(&mediaInfo, "krPPDescend(getFp(),&mediaInfo,NULL,0)", __LINE__)) return 0;
    if (mediaInfo.id != KR_PPID_LIST || mediaInfo.type != KR_PPTYPE_MRFL) {
        // Not a media list: step over it whole.
        ascend(&mediaInfo, "krPPAscend(getFp(),&mediaInfo,0)", __LINE__);
        return 0;
    }
    KrPPChunkInfo infoInfo{};
    // The position is now inside the list; on success the list is left open for readMediaRef calls
    // until leaveMediaList.
    if (!descend(&infoInfo, "krPPDescend(getFp(),&infoInfo,NULL,0)", __LINE__)) return 0;
    KrPPMediaInfo info{};
    // Twelve bytes hold the three 32-bit values; a shorter "info" chunk fails without reading past
    // it.
    bool ok = infoInfo.id == KR_PPID_INFO && infoInfo.size >= 12;
    for (int i = 0; ok && i < 3; ++i)
        ok = krPPRead32(getFp(), &info.values[i]);
    if (!ascend(&infoInfo, "krPPAscend(getFp(),&infoInfo,0)", __LINE__)) return 0;
    if (!ok) return 0;
    return callback ? callback(arg, &info) : 1;
}

int KrPPInput::leaveMediaList(KrPPCallback callback, void* arg)
{
    if (!getFp()) return 0;
    if (!ascend(&mediaInfo, "krPPAscend(getFp(),&mediaInfo,0)", __LINE__)) return 0;
    return callback ? callback(arg, nullptr) : 1;
}

int KrPPInput::readMediaRef(KrPPCallback callback, void* arg)
{
    KrPPChunkInfo refInfo{};
    if (!descend(&refInfo, "krPPDescend(getFp(),&refInfo,NULL,0)", __LINE__)) return 0;
    KrPPMediaRecord record{};
    // The 8-byte minimum covers kind and length and keeps refInfo.size - 8 below from wrapping.
    bool ok = refInfo.id == KR_PPID_MREF && refInfo.size >= 8;
    if (ok) ok = krPPRead32(getFp(), &record.kind) && krPPRead32(getFp(), &record.length);
    // The data must lie inside the chunk, and so inside the file.
    if (ok) ok = record.length <= refInfo.size - 8 && record.length <= bytesLeft();
    if (ok) {
        // Text gets one extra byte for the appended zero; since length is at most size - 8, adding
        // 1 cannot overflow. The fixture's "hello" (chunk size 13 = 8 + 5) reaches the callback
        // with length 6.
        std::uint32_t room = record.length + (record.kind == 0 ? 1 : 0);
        record.data = static_cast<char*>(krMalloc(room ? room : 1));
        ok = record.data && std::fread(record.data, 1, record.length, getFp()) == record.length;
        if (ok && record.kind == 0) record.data[record.length++] = '\0';
    }
    if (!ascend(&refInfo, "krPPAscend(getFp(),&refInfo,0)", __LINE__)) ok = false;
    int result = 0;
    if (ok) result = callback ? callback(arg, &record) : 1;
    krFree(record.data);
    return result;
}

KrPPInput* krOpenTitle(const char* name, std::uint32_t flags)
{
    // The nothrow form makes a failed allocation return null instead of throwing.
    auto* input = new (std::nothrow) KrPPInput(name);
    if (!input) return nullptr;
    if (!input->getFp()) {
        delete input;
        return nullptr;
    }
    // The same flag picks both the swap direction and, in openForm, which form to look for.
    input->setByteOrder((flags & KR_PPFINDBEFORM) != 0);
    if (!input->openForm(flags)) {
        delete input;
        return nullptr;
    }
    // Their results are not checked, so a form whose header or table is missing or damaged still
    // yields a reader. The position is then past whatever these two calls consumed: in the
    // fixture, after the "toc " chunk, at offset 48.
    input->readHeader(nullptr, nullptr);
    input->readTOC(nullptr, nullptr);
    return input;
}

void krCloseTitle(KrPPInput* input)
{
    if (!input) return;
    // The form is left before the reader and its file go away.
    input->closeForm();
    delete input;
}
