// The sample-sound forum's WAVE reader: the first input byte gives the
// owner's largest buffer (0: the forum's 50,000 bytes, else the byte times
// 64) and, in its top bit, the loop flag; the rest is written as the WAVE
// file the owner names. What the forum loads must be PCM held whole when
// it fits and streamed otherwise; it is then played on the virtual clock
// for two seconds of timer service, and removing it and the forum must
// leave no buffer behind.
#include <cstdint>
#include <string>

#include "framework/sound/KrSampleForum.h"
#include "framework/sound/KrSoundOwner.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Debug.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"
#include "platform/mm/SoundMixer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = [] {
        fuzz::PrivateSettings("sample_wave");
        platform::SetTraceSink([](const char*) {});
        platform::SetSoundOutput(platform::SoundOutput::Simulated);
        platform::headless::SetClockStep(0);
        return fuzz::ScratchPath("sound.wav");
    }();
    if (size == 0) return 0;
    fuzz::WriteFile(path, data + 1, size - 1);

    auto* forum = new KrSampleForum;
    KrSoundOwner owner;
    owner.mediaId = 1;
    owner.fileName = path.c_str();
    owner.maxBufferBytes = (data[0] & 0x7F) * 64;
    owner.loop = data[0] >> 7;
    const int result = forum->add(&owner);
    const KrSampleRecord* r = owner.record;
    if (!r) fuzz::Broken("no record");
    if (result != 0 && result != -1) fuzz::Broken("result");
    if (result == -1 && (r->buffer || r->file)) fuzz::Broken("a failed load kept its buffer or file");
    if (result == 0) {
        if (!r->buffer || !r->format) fuzz::Broken("a load without a buffer");
        if (r->format->wFormatTag != 1) fuzz::Broken("not PCM");
        const unsigned max = owner.maxBufferBytes ? static_cast<unsigned>(owner.maxBufferBytes) : 50000u;
        if (r->dataBytes == 0) fuzz::Broken("no data");
        if (r->inMemory != (r->dataBytes <= max ? 1 : 0)) fuzz::Broken("whole or streamed");
        if (r->bufferBytes != (r->inMemory ? r->dataBytes : max)) fuzz::Broken("buffer size");
        if (!r->inMemory && !r->file) fuzz::Broken("a streamed sound without its file");
    }
    forum->play(&owner);
    for (int i = 0; i < 20; ++i) {
        platform::headless::AdvanceClock(100);
        forum->isIdle(&owner);
    }
    forum->stop(&owner);
    forum->remove(&owner);
    if (!platform::headless::SimulatedVoices().empty()) fuzz::Broken("a buffer outlived its record");
    delete forum;
    if (platform::LiveDirectSoundObjects() != 0) fuzz::Broken("DirectSound objects left");
    return 0;
}
