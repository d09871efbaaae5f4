// Title ("pp") files: the input after four parameter bytes is written as
// "fuzz.pp" and opened as a title, big-endian when it starts with "PPBE",
// else little-endian. Then up to 32 readers run in the order the parameter
// bytes give (three bits a step): header, TOC, group, scene, forum, media
// info, media reference (on odd steps read into a media reference object),
// leaving the media list. A failed descend or
// ascend only counts here instead of stopping the process. Every block a
// reader hands over is read whole, a text reference must end in its zero,
// and once the title is closed the layer's byte-order flags must be clear.
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/KrMediaRef.h"
#include "framework/KrTrace.h"
#include "framework/pp/KrPPInput.h"
#include "fuzz/FuzzSupport.h"

namespace {

void ignoreStop() {}

unsigned g_sink = 0;

int touch(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i)
        g_sink += bytes[i];
    return 1;
}

int onPair(void*, void* data) { return touch(data, sizeof(KrPPPair)); }
int onInfo(void*, void* data) { return touch(data, sizeof(KrPPMediaInfo)); }
int onLeave(void*, void* data)
{
    if (data) fuzz::Broken("leaving a media list handed over data");
    return 1;
}
int onToc(void*, void* data)
{
    if (data) fuzz::Broken("the TOC reader handed over data");
    return 1;
}
// Object chunks: the block is as long as the chunk; only its first byte
// is sure to exist (a chunk may be empty), and ASan checks the rest.
int onBlock(void*, void* data) { return touch(data, 1); }
int onRef(void*, void* data)
{
    const auto* ref = static_cast<const KrPPMediaRecord*>(data);
    touch(ref->data, ref->length);
    if (ref->kind == 0 && (ref->length == 0 || ref->data[ref->length - 1] != '\0'))
        fuzz::Broken("a text reference does not end in its zero");
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("pp");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    std::uint8_t params[4];
    for (std::uint8_t& p : params)
        p = input.Byte();
    const std::string path = fuzz::ScratchPath("fuzz.pp");
    fuzz::WriteFile(path, input.RestData(), input.RestSize());
    const bool bigEndian = input.RestSize() >= 4 && std::memcmp(input.RestData(), "PPBE", 4) == 0;

    kr::StopHook previous = kr::setStopHook(&ignoreStop);
    KrPPInput* title = krOpenTitle(path.c_str(), bigEndian ? KR_PPFINDBEFORM : KR_PPFINDLEFORM);
    if (title) {
        for (int step = 0; step < 32; ++step) {
            int choice = (params[step % 4] >> (2 * (step / 4 % 4))) & 7;
            switch (choice) {
            case 0: title->readHeader(onPair, nullptr); break;
            case 1: title->readTOC(onToc, nullptr); break;
            case 2: title->readGroup(onBlock, nullptr); break;
            case 3: title->readScene(onBlock, nullptr); break;
            case 4: title->readForum(onBlock, nullptr); break;
            case 5: title->readMediaInfo(onInfo, nullptr); break;
            case 6:
                if (step % 2 == 0) {
                    title->readMediaRef(onRef, nullptr);
                } else {
                    // A media reference reads a few; each copy it keeps
                    // must be whole, and freeing twice frees once.
                    KrMediaRef ref;
                    ref.readReferences(static_cast<std::uint32_t>(step % 3 + 1), title);
                    for (KrLoadReference* r = ref.nextReference(nullptr); r; r = ref.nextReference(r))
                        touch(KrMediaRef::getData(r), KrMediaRef::getLength(r));
                    ref.freeReferences();
                    ref.freeReferences();
                }
                break;
            default: title->leaveMediaList(onLeave, nullptr); break;
            }
        }
        for (int i = 0; i < title->getNumTOCUsed(); ++i)
            g_sink += static_cast<unsigned>(title->getTOCEntry(i));
        krCloseTitle(title);
    }
    kr::setStopHook(previous);
    if (krPPGetSwapOnRead() || krPPGetSwapOnWrite()) fuzz::Broken("the layer's byte order outlived the title");
    return 0;
}
