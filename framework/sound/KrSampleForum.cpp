/*
 * Plays PCM WAVE files through DirectSound for sound owners, keeping each owner's playback in a
 * record on a doubly linked list. add links a record at the tail, and loadWave either fills a
 * buffer with the whole sound (or duplicates an earlier matching one) or leaves the file open
 * behind a ring buffer to stream. play, stop, pause and resume act on the buffer and on the
 * record's startPending flag. For streamed sounds, the periodic multimedia timer calls service,
 * which calls stream to refill the ring and to stop it at the end. The DirectSound object, the
 * timer and the in-memory byte count are process-wide, and the recursive mutex guards the records
 * against the timer thread.
 */
#include "framework/sound/KrSampleForum.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "framework/KrTrace.h"
#include "framework/sound/KrSoundOwner.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "platform/mm/MmTimer.h"

using namespace win32;

// Set by the constructor; the destructor clears it only while it still names the forum being
// destroyed.
KrSampleForum* theSampleForum = nullptr;

namespace {

// The forum table finds this forum's creator once the forum is linked in.
const bool registered = (krRTForumTable[KrSampleForum::ForumId].creator = krCreateSampleForum, true);

// The same value goes to timeBeginPeriod, to timeSetEvent and to the destructor's timeEndPeriod,
// which must match the begin call.
constexpr UINT kTimerResolution = 20;
// Sound buffers take frequency, pan and volume control; setPan and setVolume need the last two.
constexpr DWORD kBufferFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
static_assert(kBufferFlags == 0xE0);
// The format block a "fmt " chunk is read into: WAVEFORMATEX's 18 bytes.
constexpr LONG kFormatBytes = 18;

// Process-wide: the forum the timer services, the DirectSound object, the
// timer and the bytes held in memory.
std::atomic<KrSampleForum*> g_instance{nullptr};
IDirectSound* g_directSound = nullptr;
MMRESULT g_timer = 0;
// Added to by loadWave for each sound held whole; createBuffer's buffers are not counted.
unsigned g_inMemoryBytes = 0;

void report(const char* message) { krTrace("krSampleForum error: %s\n", message); }

void serviceTimer(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)
{
    // The destructor kills the timer before clearing the pointer, so a callback that sees a forum
    // here sees a live one.
    if (KrSampleForum* forum = g_instance.load()) forum->service();
}

// Little-endian reads that do not depend on the host's byte order: bytes 44 AC 00 00 give 44100
// through le32.
WORD le16(const unsigned char* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
DWORD le32(const unsigned char* p)
{
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

// Nulls the pointer after releasing, so a second call, as in destroy after a failed load, does
// nothing.
void releaseBuffer(KrSampleRecord* r)
{
    if (r->buffer) r->buffer->Release();
    r->buffer = nullptr;
}

void closeFile(KrSampleRecord* r)
{
    if (r->file) mmioClose(r->file, 0);
    r->file = nullptr;
}

// Reads `bytes` bytes of the file into memory; false on a short read.
bool readInto(HMMIO file, void* memory, DWORD bytes)
{
    // A zero count succeeds even with no memory; counts above 0x7FFFFFFF cannot be passed as
    // mmioRead's LONG and fail.
    if (bytes == 0) return true;
    if (!memory || bytes > 0x7FFFFFFF) return false;
    return mmioRead(file, static_cast<char*>(memory), static_cast<LONG>(bytes)) == static_cast<LONG>(bytes);
}

}  // namespace

KrSampleForum::KrSampleForum() : head(nullptr), tail(nullptr), primary(nullptr)
{
    (void)registered;
    theSampleForum = this;
    // The instance is published before the timer starts, so the first tick finds the forum. The
    // timer runs even when DirectSound cannot be created; with no DirectSound object, loadWave
    // returns 0 and createBuffer returns -1.
    g_instance = this;
    timeBeginPeriod(kTimerResolution);
    g_timer = timeSetEvent(ServicePeriodMs, kTimerResolution, serviceTimer, 0, TIME_PERIODIC);
    if (FAILED(DirectSoundCreate(nullptr, &g_directSound, nullptr))) {
        g_directSound = nullptr;
        report("Failed to create direct sound.");
        return;
    }
    // The cooperative level is tied to whichever window is active at construction; a failure is
    // only traced.
    if (FAILED(g_directSound->SetCooperativeLevel(GetActiveWindow(), DSSCL_NORMAL)))
        report("Failed to set cooperative level.");
    DSBUFFERDESC d;
    d.dwSize = 20;
    // The primary buffer only needs volume control; setMasterVolume is its one user.
    d.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
    static_assert((DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME) == 0x81);
    d.dwBufferBytes = 0;
    d.lpwfxFormat = nullptr;
    if (FAILED(g_directSound->CreateSoundBuffer(&d, &primary, nullptr))) {
        primary = nullptr;
        report("Could not create primary buffer.");
    }
}

KrSampleForum::~KrSampleForum()
{
    // The timer goes first, outside the lock: killing it waits for a
    // callback that is running, which may be waiting for the lock.
    if (g_timer) timeKillEvent(g_timer);
    g_timer = 0;
    timeEndPeriod(kTimerResolution);
    g_instance = nullptr;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    while (head) {
        KrSampleRecord* r = head;
        head = r->next;
        destroy(r);
    }
    tail = nullptr;
    // The primary buffer is released before the DirectSound object that made it.
    if (primary) primary->Release();
    primary = nullptr;
    if (g_directSound) g_directSound->Release();
    g_directSound = nullptr;
    if (theSampleForum == this) theSampleForum = nullptr;
}

// Returns null instead of throwing when allocation fails.
KrForum* krCreateSampleForum() { return new (std::nothrow) KrSampleForum; }

unsigned KrSampleForum::inMemoryBytes() { return g_inMemoryBytes; }

// Does not unlink; callers either unlink first, as remove does, or empty the list head first, as
// the destructor does.
void KrSampleForum::destroy(KrSampleRecord* r)
{
    releaseBuffer(r);
    closeFile(r);
    delete r->format;
    delete r;
}

// Appending at the tail matters: loadWave looks back through prev for a buffer to share, so a
// sound can only share with records added before it. A failed load still leaves the record linked
// and attached to the owner.
int KrSampleForum::add(KrSoundOwner* owner)
{
    if (!owner) return -1;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    auto* r = new (std::nothrow) KrSampleRecord;
    if (!r) {
        report("Out of memory");
        return -1;
    }
    r->owner = owner;
    r->prev = tail;
    if (tail)
        tail->next = r;
    else
        head = r;
    tail = r;
    owner->record = r;
    if (owner->mediaId != 0) return loadWave(r);
    return 0;
}

// The two conditional references rewrite either a neighbour's link or head/tail: removing the only
// record sets both head and tail to null. An owner without a record still gets 0.
int KrSampleForum::remove(KrSoundOwner* owner)
{
    if (!owner) return 0;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    KrSampleRecord* r = owner->record;
    if (!r) return 0;
    (r->prev ? r->prev->next : head) = r->next;
    (r->next ? r->next->prev : tail) = r->prev;
    destroy(r);
    owner->record = nullptr;
    return 0;
}

// Runs under add's lock. Every failure jumps to failed, which undoes the partial load only while
// the file is still open.
int KrSampleForum::loadWave(KrSampleRecord* r)
{
    if (!g_directSound) return 0;
    KrSoundOwner* owner = r->owner;
    const char* failure = nullptr;
    MMCKINFO riff, chunk;
    unsigned char block[kFormatBytes] = {};
    LONG formatBytes = 0;
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    if (!owner || owner->mediaId == 0) {
        failure = "No media ref";
        goto failed;
    }
    // The record points at the owner's own string rather than holding a copy of it.
    r->fileName = owner->fileName ? owner->fileName : "no file name";
    r->file =
        owner->fileName ? mmioOpen(const_cast<LPSTR>(owner->fileName), nullptr, MMIO_READ | MMIO_ALLOCBUF) : nullptr;
    if (!r->file) {
        failure = "Cannot open file";
        goto failed;
    }
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(r->file, &riff, nullptr, MMIO_FINDRIFF) != 0) {
        failure = "Not a WAVE file";
        goto failed;
    }
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(r->file, &chunk, &riff, MMIO_FINDCHUNK) != 0) {
        failure = "WAVE file is corrupted";
        goto failed;
    }
    delete r->format;
    r->format = new (std::nothrow) WAVEFORMATEX;
    if (!r->format) {
        failure = "Out of memory";
        goto failed;
    }
    // At most the block's 18 bytes; the rest of a longer chunk is skipped
    // by the ascent.
    formatBytes = static_cast<LONG>(std::min<DWORD>(chunk.cksize, kFormatBytes));
    if (mmioRead(r->file, reinterpret_cast<char*>(block), formatBytes) != formatBytes) {
        failure = "Failed to read format chunk";
        goto failed;
    }
    // Fields come from the raw little-endian block. A 16-byte fmt chunk, the usual size for PCM,
    // leaves the last two block bytes at their zero initial value, so cbSize reads 0.
    r->format->wFormatTag = le16(block);
    r->format->nChannels = le16(block + 2);
    r->format->nSamplesPerSec = le32(block + 4);
    r->format->nAvgBytesPerSec = le32(block + 8);
    r->format->nBlockAlign = le16(block + 12);
    r->format->wBitsPerSample = le16(block + 14);
    r->format->cbSize = le16(block + 16);
    if (r->format->wFormatTag != WAVE_FORMAT_PCM) {
        failure = "Not a PCM WAVE file";
        goto failed;
    }
    // Ascending to the end of the fmt chunk is what lets the data search start after it.
    mmioAscend(r->file, &chunk, 0);
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(r->file, &chunk, &riff, MMIO_FINDCHUNK) != 0) {
        failure = "WAVE file has no data chunk";
        goto failed;
    }
    r->dataBytes = chunk.cksize;
    if (r->dataBytes == 0) {
        failure = "Empty WAVE file data chunk";
        goto failed;
    }
    // Example with the default maximum: 30,000 data bytes are held whole and counted; 80,000 bytes
    // get a 50,000-byte ring and stream. An owner maximum of 0 keeps whatever maximum the record
    // already has.
    r->bufferBytes = r->dataBytes;
    if (owner->maxBufferBytes != 0) r->maxBufferBytes = static_cast<unsigned>(owner->maxBufferBytes);
    if (r->bufferBytes > r->maxBufferBytes) {
        r->bufferBytes = r->maxBufferBytes;
        r->inMemory = 0;
    } else {
        r->inMemory = 1;
        g_inMemoryBytes += r->bufferBytes;
    }
    if (r->inMemory) {
        // Only a whole-in-memory sound with a buffer is shared.
        for (KrSampleRecord* earlier = r->prev; earlier; earlier = earlier->prev) {
            if (!earlier->owner || earlier->owner->mediaId != owner->mediaId ||
                earlier->bufferBytes != r->bufferBytes || !earlier->inMemory || !earlier->buffer)
                continue;
            if (FAILED(g_directSound->DuplicateSoundBuffer(earlier->buffer, &r->buffer))) {
                r->buffer = nullptr;
                failure = "Failed to duplicate sound buffer";
                goto failed;
            }
            closeFile(r);
            return 0;
        }
    }
    {
        DSBUFFERDESC d;
        d.dwSize = 20;
        d.dwFlags = kBufferFlags;
        d.dwBufferBytes = r->bufferBytes;
        d.lpwfxFormat = r->format;
        if (FAILED(g_directSound->CreateSoundBuffer(&d, &r->buffer, nullptr))) {
            r->buffer = nullptr;
            failure = "Failed to create sound buffer";
            goto failed;
        }
    }
    // Seeking 0 bytes from the current position returns the offset that the data descent left,
    // which is the first data byte. Streamed sounds return here with the file open, and stream
    // rewinds to this offset.
    r->dataStart = mmioSeek(r->file, 0, 1);
    if (!r->inMemory) return 0;
    // The whole sound is read into the first span only, so the lock must return it as one piece.
    if (FAILED(r->buffer->Lock(0, r->bufferBytes, &first, &firstBytes, &second, &secondBytes, 0))) {
        failure = "Lock failed";
        goto failed;
    }
    if (firstBytes < r->bufferBytes) {
        r->buffer->Unlock(first, firstBytes, second, secondBytes);
        failure = "dwBytes1 != buff_size";
        goto failed;
    }
    if (!readInto(r->file, first, r->bufferBytes)) {
        r->buffer->Unlock(first, firstBytes, second, secondBytes);
        failure = "Failed to read data chunk";
        goto failed;
    }
    // A sound held whole keeps no open file.
    closeFile(r);
    if (FAILED(r->buffer->Unlock(first, firstBytes, second, secondBytes))) {
        failure = "Unlock failed";
        goto failed;
    }
    return 0;

failed:
    report(failure);
    if (r->file) {
        releaseBuffer(r);
        closeFile(r);
        delete r->format;
        r->format = nullptr;
        r->maxBufferBytes = KrSampleRecord::DefaultMaxBufferBytes;
        r->inMemory = 0;
    }
    return -1;
}

// Sizes are multiplied in 64 bits and capped at 0x0FFFFFFF before the DWORD and unsigned casts.
// Example: 44100 samples of 2 bytes at 44100 per second give 88,200 bytes, a block align of 2, 16
// bits per sample and 88,200 bytes per second.
int KrSampleForum::createBuffer(KrSoundOwner* owner, int sampleCount, int bytesPerSample, int samplesPerSecond)
{
    if (!g_directSound) return -1;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    KrSampleRecord* r = owner ? owner->record : nullptr;
    if (!r) return -1;
    if (sampleCount <= 0 || bytesPerSample <= 0 || samplesPerSecond <= 0) return -1;
    const long long bytes = static_cast<long long>(sampleCount) * bytesPerSample;
    if (bytes > 0x0FFFFFFF) return -1;
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = static_cast<DWORD>(samplesPerSecond);
    f.nAvgBytesPerSec = static_cast<DWORD>(samplesPerSecond) * static_cast<DWORD>(bytesPerSample);
    f.nBlockAlign = static_cast<WORD>(bytesPerSample);
    f.wBitsPerSample = static_cast<WORD>(bytesPerSample * 8);
    f.cbSize = 0;
    DSBUFFERDESC d;
    d.dwSize = 20;
    d.dwFlags = kBufferFlags;
    d.dwBufferBytes = static_cast<DWORD>(bytes);
    d.lpwfxFormat = &f;
    // A buffer made before is replaced.
    releaseBuffer(r);
    // Marking the record in memory routes play to playInMemory. The return value is the HRESULT,
    // so success is 0.
    r->inMemory = 1;
    r->bufferBytes = static_cast<unsigned>(bytes);
    const HRESULT hr = g_directSound->CreateSoundBuffer(&d, &r->buffer, nullptr);
    if (FAILED(hr)) r->buffer = nullptr;
    return hr;
}

// Rewinding makes every play start from the beginning. The owner's loop flag is read at each play
// and kept in playLooping for resume. A failed Play leaves startPending unchanged.
int KrSampleForum::playInMemory(KrSampleRecord* r)
{
    if (!r->buffer) return 0;
    r->buffer->SetCurrentPosition(0);
    r->playLooping = r->owner ? r->owner->loop : 0;
    if (FAILED(r->buffer->Play(0, 0, r->playLooping ? DSBPLAY_LOOPING : 0))) {
        report("Play failed.");
        return 0;
    }
    r->startPending = 0;
    return 0;
}

int KrSampleForum::play(KrSoundOwner* owner)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    KrSampleRecord* r = owner ? owner->record : nullptr;
    if (!r) return -1;
    // A streamed sound that is already playing is not restarted: with startPending at 0, stream
    // only runs a refill step.
    if (r->inMemory)
        playInMemory(r);
    else
        stream(r);
    return 0;
}

// Unlike pause, stop also rewinds a streamed sound's file. Both set startPending, so service skips
// the sound until it is resumed or played again.
int KrSampleForum::stop(KrSoundOwner* owner)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    KrSampleRecord* r = owner ? owner->record : nullptr;
    if (!r) return -1;
    if (r->buffer) r->buffer->Stop();
    r->startPending = 1;
    if (!r->inMemory && r->file) mmioSeek(r->file, r->dataStart, 0);
    return 0;
}

int KrSampleForum::pause(KrSoundOwner* owner)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    KrSampleRecord* r = owner ? owner->record : nullptr;
    if (!r) return -1;
    if (r->buffer) r->buffer->Stop();
    r->startPending = 1;
    return 0;
}

int KrSampleForum::resume(KrSoundOwner* owner)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    KrSampleRecord* r = owner ? owner->record : nullptr;
    if (!r) return -1;
    // A streamed sound's ring always loops, whatever the owner's flag.
    const bool loop = r->playLooping || !r->inMemory;
    if (r->buffer) r->buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
    r->startPending = 0;
    return 0;
}

// A status of 0 means the buffer is not playing, so a sound that ran out by itself is marked
// pending and the next play restarts it. A record without a buffer always reads as idle.
int KrSampleForum::idle(KrSampleRecord* r)
{
    DWORD status = 0;
    if (r->buffer) r->buffer->GetStatus(&status);
    if (status == 0) r->startPending = 1;
    return r->startPending;
}

int KrSampleForum::isIdle(KrSoundOwner* owner)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    KrSampleRecord* r = owner ? owner->record : nullptr;
    // With no record, the result is 0, which means not idle.
    if (!r) {
        report("Context not found.");
        return 0;
    }
    return idle(r);
}

// Checks only that a record exists, not that it has a buffer.
int KrSampleForum::isReady(KrSoundOwner* owner)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!owner || !owner->record) {
        report("Context not found.");
        return 0;
    }
    return 1;
}

// The value is 2000 hundredths of a decibel off per halving: 0.5 gives -2000, 0.25 gives -4000,
// and 1/32 reaches DSBVOLUME_MIN (-10000).
int KrSampleForum::volumeOfGain(float gain)
{
    if (gain >= 1.0f) return 0;
    if (gain <= 0.0f) return DSBVOLUME_MIN;
    const int volume = static_cast<int>(std::log(1.0 / gain) / std::log(0.5) * 20.0 * 100.0);
    // Gains too small for DirectSound's range are silence.
    return std::max(volume, static_cast<int>(DSBVOLUME_MIN));
}

// Level 10 gives 0 and level 2 gives -2000; level 1 gives -2861 after truncation, and 0 or below
// gives -5000.
int KrSampleForum::volumeOfLevel(int level)
{
    if (level <= 0) return -5000;
    return static_cast<int>(-2000.0 / std::log(0.2) * std::log(level / 10.0));
}

int KrSampleForum::setVolume(KrSoundOwner* owner, float gain)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    KrSampleRecord* r = owner ? owner->record : nullptr;
    if (!r) return -1;
    if (r->buffer) r->buffer->SetVolume(volumeOfGain(gain));
    return 0;
}

int KrSampleForum::setPan(KrSoundOwner* owner, float pan)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    KrSampleRecord* r = owner ? owner->record : nullptr;
    if (!r) return -1;
    // Scaled to DirectSound's ±10000 pan range: 0.5 gives 5000.
    const float side = std::clamp(pan, -1.0f, 1.0f);
    if (r->buffer) r->buffer->SetPan(static_cast<LONG>(10000.0f * side));
    return 0;
}

int KrSampleForum::setMasterVolume(int level)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    // Fails whenever the constructor could not make the primary buffer.
    if (!primary || FAILED(primary->SetVolume(volumeOfLevel(level)))) {
        report("Could not set master volume.");
        return -1;
    }
    return 0;
}

// Passes the buffer's HRESULT through. The mutex is held only for the length of each call, not
// between a caller's lock and unlock.
int KrSampleForum::lock(KrSoundOwner* owner, unsigned offset, unsigned bytes, void** first, DWORD* firstBytes,
                        void** second, DWORD* secondBytes, unsigned flags)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    KrSampleRecord* r = owner ? owner->record : nullptr;
    if (!r || !r->buffer) return -1;
    return r->buffer->Lock(offset, bytes, first, firstBytes, second, secondBytes, flags);
}

int KrSampleForum::unlock(KrSoundOwner* owner, void* first, DWORD firstBytes, void* second, DWORD secondBytes)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    KrSampleRecord* r = owner ? owner->record : nullptr;
    if (!r || !r->buffer) return -1;
    return r->buffer->Unlock(first, firstBytes, second, secondBytes);
}

void KrSampleForum::service()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    // Only streamed sounds that are playing; idle also marks buffers that have stopped by
    // themselves as pending.
    for (KrSampleRecord* r = head; r; r = r->next)
        if (!r->inMemory && !idle(r)) stream(r);
}

void KrSampleForum::stream(KrSampleRecord* r)
{
    if (!r->buffer || !r->file) return;
    const unsigned ring = r->bufferBytes;
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // A pending start refills the entire ring from the first data byte and plays it looping
    // whatever the owner's flag. Because a streamed sound is larger than its ring, remaining
    // starts above 0.
    if (r->startPending) {
        if (FAILED(r->buffer->Lock(0, ring, &first, &firstBytes, &second, &secondBytes, 0))) {
            report("Lock failed.");
            return;
        }
        if (firstBytes < ring) {
            r->buffer->Unlock(first, firstBytes, second, secondBytes);
            report("dwBytes1 != buff_size");
            return;
        }
        mmioSeek(r->file, r->dataStart, 0);
        if (!readInto(r->file, first, ring)) {
            report("Failed to read data chunk.");
            r->buffer->Unlock(first, firstBytes, second, secondBytes);
            return;
        }
        if (FAILED(r->buffer->Unlock(first, firstBytes, second, secondBytes))) report("Unlock failed.");
        r->remaining = static_cast<int>(r->dataBytes - ring);
        r->writeOffset = 0;
        r->buffer->SetCurrentPosition(0);
        r->playLooping = r->owner ? r->owner->loop : 0;
        r->lastPlayCursor = 0;
        r->played = 0;
        if (FAILED(r->buffer->Play(0, 0, DSBPLAY_LOOPING))) {
            report("Play failed.");
            return;
        }
        r->startPending = 0;
        return;
    }
    DWORD cursor = 0;
    r->buffer->GetCurrentPosition(&cursor, nullptr);
    // The unsigned difference wraps when the cursor passes the ring's end, and adding the ring
    // corrects it. Example: with a 50,000-byte ring, moving from 48,000 to 2,000 counts 4,000
    // bytes.
    r->played += cursor - r->lastPlayCursor;
    if (cursor < r->lastPlayCursor) r->played += ring;
    r->lastPlayCursor = cursor;
    // Signed: a sound of no more than the margin ends at once.
    if (static_cast<long long>(r->played) > static_cast<long long>(r->dataBytes) - EndMarginBytes) {
        mmioSeek(r->file, r->dataStart, 0);
        r->startPending = 1;
        r->buffer->Stop();
        r->remaining = static_cast<int>(r->dataBytes);
        return;
    }
    // Refills take half a ring at a time, or whatever remains; after the last bytes are written,
    // nothing more is written.
    unsigned chunk = ring / 2;
    if (r->remaining < static_cast<int>(chunk)) chunk = r->remaining > 0 ? static_cast<unsigned>(r->remaining) : 0;
    if (chunk == 0) return;
    // Only a region the play cursor is not in, taken around the ring.
    const unsigned into = (cursor + ring - r->writeOffset) % ring;
    if (into < chunk) return;
    if (FAILED(r->buffer->Lock(r->writeOffset, chunk, &first, &firstBytes, &second, &secondBytes, 0))) {
        report("Lock failed.");
        return;
    }
    bool read = readInto(r->file, first, firstBytes);
    // A lock that wraps around the ring returns a second span, which is filled from the file next
    // so the bytes stay in order.
    if (read && second) read = readInto(r->file, second, secondBytes);
    if (!read) report("Failed to read data chunk.");
    if (FAILED(r->buffer->Unlock(first, firstBytes, second, secondBytes))) report("Unlock failed.");
    r->writeOffset = (r->writeOffset + chunk) % ring;
    r->remaining -= static_cast<int>(chunk);
}
