// The sample-sound forum (forum 2 of the forum table): plays PCM WAVE
// files through DirectSound. A sound of up to 50,000 bytes (or the owner's
// maximum) is held whole in a buffer of its own, shared with an earlier
// sound of the same media id and size; a longer one streams from its file
// through a ring of that size, refilled half by half by a 200 ms periodic
// multimedia timer. Each sound belongs to an owner (KrSoundOwner) that
// the forum attaches a playback record to. Every error is traced as
// "krSampleForum error: <message>\n".
//
// The timer's callback may run on the timer thread while owners call in
// from the main thread: one mutex per forum guards the records, taken by
// every operation and by the timer's service.
#pragma once

#include <cstdint>
#include <mutex>

#include "framework/KrForum.h"
#include "platform/mm/DSound.h"
#include "platform/mm/Mmio.h"

struct KrSoundOwner;

// One registered owner's playback.
class KrSampleRecord {
public:
    static constexpr unsigned DefaultMaxBufferBytes = 50000;

    KrSoundOwner* owner = nullptr;
    int inMemory = 0;  // 1: the whole sound is in the buffer; 0: streamed
    KrSampleRecord* next = nullptr;
    KrSampleRecord* prev = nullptr;
    const char* fileName = "no file name";
    win32::HMMIO file = nullptr;            // open while streaming
    win32::WAVEFORMATEX* format = nullptr;  // the file's format
    int dataStart = 0;                      // file offset of the first data byte
    unsigned dataBytes = 0;
    int remaining = 0;  // streaming: bytes still to write into the ring
    unsigned lastPlayCursor = 0;
    unsigned played = 0;  // streaming: bytes played since the start
    win32::IDirectSoundBuffer* buffer = nullptr;
    unsigned writeOffset = 0;  // streaming: the next ring position to fill
    int playLooping = 0;
    unsigned maxBufferBytes = DefaultMaxBufferBytes;
    unsigned bufferBytes = 0;
    int startPending = 1;  // 1 while the sound is not playing
};

class KrSampleForum : public KrForum {
public:
    static constexpr int ForumId = 2;
    // The streaming timer.
    static constexpr unsigned ServicePeriodMs = 200;
    // A streamed sound ends once fewer than this many bytes are unplayed.
    static constexpr long long EndMarginBytes = 5000;

    KrSampleForum();
    // Destroys every record; owners are not touched (they may be gone), so
    // an owner kept beyond its forum must not use its record.
    ~KrSampleForum() override;

    // A new record for the owner, and its WAVE file loaded when the owner
    // has a media id: 0, or -1 when the load failed.
    int add(KrSoundOwner* owner);
    int remove(KrSoundOwner* owner);
    // A mono PCM buffer of sampleCount samples of bytesPerSample bytes,
    // held in memory: the CreateSoundBuffer result, -1 without a
    // DirectSound object or a record.
    int createBuffer(KrSoundOwner* owner, int sampleCount, int bytesPerSample, int samplesPerSecond);
    int play(KrSoundOwner* owner);
    int stop(KrSoundOwner* owner);
    int pause(KrSoundOwner* owner);
    int resume(KrSoundOwner* owner);
    int isIdle(KrSoundOwner* owner);
    int isReady(KrSoundOwner* owner);
    // gain 1 full, 0 silent; every halving takes 2000 hundredths of a
    // decibel off.
    int setVolume(KrSoundOwner* owner, float gain);
    // -1 left to 1 right.
    int setPan(KrSoundOwner* owner, float pan);
    // 0 to 10 (full).
    int setMasterVolume(int level);
    int lock(KrSoundOwner* owner, unsigned offset, unsigned bytes, void** first, win32::DWORD* firstBytes,
             void** second, win32::DWORD* secondBytes, unsigned flags);
    int unlock(KrSoundOwner* owner, void* first, win32::DWORD firstBytes, void* second, win32::DWORD secondBytes);
    // The timer's work: services every streamed sound that is playing.
    void service();

    KrSampleRecord* firstRecord() const { return head; }
    win32::IDirectSoundBuffer* primaryBuffer() const { return primary; }

    // The DirectSound volume of a gain, and of a master level.
    static int volumeOfGain(float gain);
    static int volumeOfLevel(int level);
    // The bytes held in whole-in-memory buffers so far (process-wide).
    static unsigned inMemoryBytes();

private:
    int loadWave(KrSampleRecord* record);
    int playInMemory(KrSampleRecord* record);
    void stream(KrSampleRecord* record);
    int idle(KrSampleRecord* record);
    void destroy(KrSampleRecord* record);

    KrSampleRecord* head;
    KrSampleRecord* tail;
    win32::IDirectSoundBuffer* primary;
    std::recursive_mutex mutex;
};

extern KrSampleForum* theSampleForum;

KrForum* krCreateSampleForum();
