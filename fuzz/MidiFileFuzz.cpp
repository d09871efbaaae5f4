// Standard MIDI Files: the first input byte chooses the reader's event
// buffer size (1 to 16) and, when its top bit is set, that the rest is
// written as "fuzz.mid" and opened by name; the rest is the file. A file
// the reader accepts keeps no more tracks than it holds "MTrk" chunks, and
// is played through twice as the sequencer walks it (next event tick, then
// every event due at it); both walks must agree, ticks must only grow, and
// every handed-out record must carry the current tick.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/VxSwap.h"
#include "framework/KrTrace.h"
#include "framework/sound/KrMidiFile.h"
#include "fuzz/FuzzSupport.h"

namespace {

void ignoreStop() {}

std::uint64_t walk(KrMidiFile& file, int capacity)
{
    std::uint64_t sum = 0;
    KrMidiEvent events[16];
    file.rewind();
    std::int32_t previous = -1;
    for (;;) {
        std::int32_t tick = file.nextEventTime();
        if (tick == KrMidiFile::EndTick) break;
        if (tick < previous) fuzz::Broken("the next event tick went back");
        previous = tick;
        int n;
        do {
            n = file.emitDueEvents(events, capacity);
            if (n < 0 || n > capacity) fuzz::Broken("more events than the buffer holds");
            for (int i = 0; i < n; ++i) {
                if ((events[i].tick & ~KrMidiFile::MetaBit) != static_cast<std::uint32_t>(tick))
                    fuzz::Broken("an event away from the current tick");
                sum = sum * 31 + events[i].tick + events[i].status + events[i].data1 + events[i].data2;
            }
        } while (n == capacity);
    }
    return sum;
}

// The "MTrk" chunks in the bytes, read chunk by chunk as the reader does.
int trackChunks(const std::uint8_t* bytes, std::size_t size)
{
    int count = 0;
    for (std::size_t pos = 0; size - pos >= 8;) {
        const std::uint32_t length = VxReadBe32(bytes + pos + 4);
        if (std::memcmp(bytes + pos, "MTrk", 4) == 0) ++count;
        pos += 8;
        if (length > size - pos) break;
        pos += length;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("midi");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    std::uint8_t params = input.Byte();
    int capacity = (params & 15) + 1;
    kr::StopHook previous = kr::setStopHook(&ignoreStop);
    std::unique_ptr<KrMidiFile> file;
    if (params & 0x80) {
        const std::string path = fuzz::ScratchPath("fuzz.mid");
        fuzz::WriteFile(path, input.RestData(), input.RestSize());
        file.reset(KrMidiFile::open(path.c_str()));
    } else {
        file.reset(KrMidiFile::openMemory(input.RestData(), input.RestSize()));
    }
    if (file) {
        if (file->getTrackCount() > trackChunks(input.RestData(), input.RestSize()))
            fuzz::Broken("more tracks kept than the file holds");
        std::uint64_t first = walk(*file, capacity);
        if (walk(*file, capacity) != first) fuzz::Broken("a second walk differs from the first");
    }
    kr::setStopHook(previous);
    return 0;
}
