/*
 * Plays a KrMidiFile on a Windows MIDI output device, timed by one-shot multimedia timers. play
 * rewinds the file and sends the events due at once. Each step sends the events of the current
 * tick, asks the file for the next tick and arms a timer for it, and the timer callback runs the
 * next step on the timer's thread. Every member is read and written under mutex; calls that
 * replace or cancel a timer take its id under the lock and kill it after the lock is released, and
 * onTimer ignores a callback whose id no longer matches timerId. Times map to ticks through a base
 * pair: timeBase milliseconds stands for tickBase, and each tick lasts tickLength microseconds.
 */
#include "framework/sound/KrMidiSequencer.h"

#include <algorithm>

#include "framework/KrTrace.h"
#include "framework/sound/KrMidiFile.h"
#include "platform/Clock.h"
#include "platform/mm/MmTimer.h"

using namespace win32;

namespace {

// Events handed out per call of the file's emitDueEvents.
constexpr int EventBatch = 64;
// The longest one-shot wait; a later event is waited for in steps.
constexpr std::int64_t LongestWait = 1000000;
// The tempo of a file that sets none (120 quarter notes a minute), in
// microseconds per quarter note.
constexpr std::int32_t DefaultTempo = 500000;

// Adds the system's text for an error code to the trace.
void traceError(MMRESULT error)
{
    char text[MAXERRORLENGTH];
    midiOutGetErrorTextA(error, text, sizeof text);
    krTrace("%s\n", text);
}

}  // namespace

KrMidiSequencer::KrMidiSequencer()
    : file(nullptr),
      volumeFlag(0),
      muted(0),
      tempo(0),
      tickLength(0.0),
      playing(0),
      loop(0),
      device(nullptr),
      timeBase(0),
      scheduledTime(0),
      tickBase(0),
      nextEventTick(0),
      passStart(0),
      passSent(0),
      timerId(0),
      periodBegun(false)
{}

// Closing here releases the timer period and the device even when the owner never called close.
KrMidiSequencer::~KrMidiSequencer() { close(); }

// Clears timerId under the lock, so a callback already on its way sees a mismatch and returns.
UINT KrMidiSequencer::takeTimer()
{
    UINT id = timerId;
    timerId = 0;
    return id;
}

void KrMidiSequencer::killTimer(UINT id)
{
    if (id) timeKillEvent(id);
}

int KrMidiSequencer::open(unsigned deviceId)
{
    std::lock_guard<std::mutex> lock(mutex);
    TIMECAPS caps{};
    MMRESULT result = timeGetDevCaps(&caps, sizeof caps);
    if (result != TIMERR_NOERROR)
        krTrace("timeGetDevCaps error: %x\n", result);
    else if (caps.wPeriodMin > 1)
        krTrace("timer PeriodMin = %d\n", caps.wPeriodMin);
    // Asks for a 1 ms timer period and holds at most one: a second open releases the extra period
    // it just took, and close releases the one held.
    result = timeBeginPeriod(1);
    if (result != TIMERR_NOERROR)
        krTrace("timeBeginPeriod error: %x\n", result);
    else if (!periodBegun)
        periodBegun = true;
    else
        timeEndPeriod(1);

    UINT count = midiOutGetNumDevs();
    if (deviceId >= count) krTrace("num_devs = %d idDevice = %d\n", count, deviceId);
    int chosen = -1;
    MIDIOUTCAPSA best{};
    // Only ChooseDevice searches; with any other id nothing is chosen and open answers -1. The
    // search takes a device with a nonzero note count and the most voices, the first of several
    // equal ones.
    if (deviceId == ChooseDevice) {
        for (UINT i = 0; i < count; ++i) {
            MIDIOUTCAPSA c{};
            result = midiOutGetDevCapsA(i, &c, sizeof c);
            if (result != MMSYSERR_NOERROR) {
                krTrace("midiOutGetDevCaps error: %x\n", result);
                traceError(result);
                continue;
            }
            if (c.wNotes != 0 && (chosen < 0 || c.wVoices > best.wVoices)) {
                chosen = static_cast<int>(i);
                best = c;
            }
        }
    }
    if (chosen < 0) {
        krTrace("No Suitable Midi Output Device Found\n");
        return -1;
    }
    // -1 records that the device cannot set its volume; the flag is not cleared here.
    if (!(best.dwSupport & MIDICAPS_VOLUME)) volumeFlag = -1;
    krTrace("opening midi device %d\n", chosen);
    krTrace("%s\n", best.szPname);
    krTrace("Voices %d\n", best.wVoices);
    krTrace("Notes  %d\n", best.wNotes);
    // A device from an earlier open is reset and closed before the new one is opened.
    if (device) {
        midiOutReset(device);
        midiOutClose(device);
        device = nullptr;
    }
    result = midiOutOpen(&device, static_cast<UINT>(chosen), 0, 0, 0);
    if (result != MMSYSERR_NOERROR) {
        krTrace("midiOutOpen error: %x\n", result);
        traceError(result);
        device = nullptr;
        return -1;
    }
    result = midiOutReset(device);
    if (result != MMSYSERR_NOERROR) krTrace("midiOutReset error: %x\n", result);
    // Starts at full volume on both channels.
    result = midiOutSetVolume(device, 0xFFFFFFFF);
    if (result != MMSYSERR_NOERROR) krTrace("midiOutSetVolume error: %x\n", result);
    return 0;
}

// Rewinds and reads the first event tick, with both time bases at now and tick 0. tempo and
// tickLength keep their last values until the file's own tempo event; while tickLength is 0 every
// event is due at once.
bool KrMidiSequencer::startLocked(KrMidiFile* newFile)
{
    if (!device || !newFile) return false;
    file = newFile;
    playing = 1;
    timeBase = scheduledTime = timeGetTime();
    tickBase = 0;
    passStart = timeBase;
    passSent = 0;
    file->rewind();
    nextEventTick = file->nextEventTime();
    // A file without a single event has nothing to play (nor to loop).
    if (nextEventTick == KrMidiFile::EndTick) {
        playing = 0;
        return false;
    }
    return true;
}

void KrMidiSequencer::playLocked(KrMidiFile* newFile)
{
    // When muted, playing is set but nothing is sent and no timer is armed; unmuting through
    // setVolume starts the steps.
    if (startLocked(newFile) && !muted) stepLocked();
}

void KrMidiSequencer::play(KrMidiFile* newFile)
{
    UINT old;
    {
        std::lock_guard<std::mutex> lock(mutex);
        old = takeTimer();
        playLocked(newFile);
    }
    killTimer(old);
}

void KrMidiSequencer::scheduleLocked()
{
    // Microseconds from the tick base, whole milliseconds after it.
    double micro = double(nextEventTick - tickBase) * tickLength;
    // Clamped so a negative tick span or a huge tick length cannot overflow the conversion.
    // Example: tempo 500000 and division 480 give 1041.67 microseconds a tick, so an event 960
    // ticks past the base is due 1000 ms after timeBase.
    micro = std::clamp(micro, 0.0, 1e12);
    std::int64_t delay = static_cast<std::int64_t>(micro) / 1000;
    std::uint32_t scheduled = timeBase + static_cast<std::uint32_t>(delay);
    std::uint32_t now = timeGetTime();
    // The difference is taken as signed 32 bits so it stays right when timeGetTime wraps; an event
    // already late gets the shortest wait of 1 ms.
    std::int64_t wait = static_cast<std::int32_t>(scheduled - now);
    if (KrMidiFile::parserTrace) krTrace("now %d sched %d next %d\n", now, scheduled, nextEventTick);
    if (wait < 1) {
        wait = 1;
        if (KrMidiFile::parserTrace) krTrace("delay = %d\n", static_cast<int>(wait));
    }
    // A wait cut at LongestWait is resumed in onTimer, which compares the time with scheduledTime.
    wait = std::min(wait, LongestWait);
    timerId = timeSetEvent(static_cast<UINT>(wait), 1, &KrMidiSequencer::timerCallback,
                           reinterpret_cast<DWORD_PTR>(this), TIME_ONESHOT);
    // The target time, not the time the timer fires, becomes the next time base on a tempo change,
    // so timer lateness does not add up.
    scheduledTime = scheduled;
}

void KrMidiSequencer::stepLocked()
{
    if (!file) return;
    KrMidiEvent events[EventBatch];
    bool sending = true;
    int count;
    // Batches of 64 until one comes back short, so every due event is out before nextEventTime is
    // called.
    do {
        count = file->emitDueEvents(events, EventBatch);
        if (KrMidiFile::parserTrace) krTrace("time %d nevents %d\n", file->getCurrentTick(), count);
        for (int i = 0; i < count; ++i) {
            const KrMidiEvent& event = events[i];
            if (event.tick & KrMidiFile::MetaBit) {
                // Example: tempo bytes 07 A1 20 give 0x07A120 = 500000 microseconds per quarter
                // note.
                tempo = event.status << 16 | event.data1 << 8 | event.data2;
                tickLength = double(tempo) / file->getDivision();
                // The bases move to the tempo event, so ticks after it are timed with the new
                // length and earlier spans keep the old one.
                timeBase = scheduledTime;
                tickBase = static_cast<std::int32_t>(event.tick & ~KrMidiFile::MetaBit);
                if (KrMidiFile::parserTrace) {
                    krTrace("tempo = %d\n", tempo);
                    krTrace("tick = %f\n", tickLength);
                }
            } else {
                // Counted even after sending has stopped, so a pass with channel events is never
                // taken for a silent one.
                ++passSent;
                // After a send error the rest of this step's messages are dropped; the next step
                // tries again.
                if (!sending) continue;
                // A short message packs status in the low byte, then data1 and data2.
                DWORD message = event.status | DWORD(event.data1) << 8 | DWORD(event.data2) << 16;
                MMRESULT result = midiOutShortMsg(device, message);
                if (result != MMSYSERR_NOERROR) {
                    krTrace("midiOutShortMsg = %x\n", result);
                    traceError(result);
                    sending = false;
                }
            }
        }
    } while (count == EventBatch);

    nextEventTick = file->nextEventTime();
    if (nextEventTick != KrMidiFile::EndTick) {
        scheduleLocked();
    } else if (loop) {
        // Starts again from tick 0 with new time bases; the first events go
        // out from the timer, never from inside this step.
        const bool silent = passSent == 0;
        const std::uint32_t lastStart = passStart;
        if (startLocked(file)) {
            if (silent) {
                // One quarter note from the silent pass's start.
                const std::int32_t quarter = tempo > 0 ? tempo : DefaultTempo;
                // Example: tempo 500000 gives 500 ms, so a file with no channel events restarts
                // every quarter note instead of every millisecond. The bases move only when that
                // time is still ahead.
                const std::uint32_t restart = lastStart + static_cast<std::uint32_t>(std::max(quarter / 1000, 1));
                if (static_cast<std::int32_t>(restart - timeBase) > 0) timeBase = scheduledTime = passStart = restart;
            }
            scheduleLocked();
        }
    } else {
        // The file reached its end, and isPlaying answers false from here on.
        playing = 0;
    }
}

// The user value is the sequencer the timer was armed for.
void KrMidiSequencer::timerCallback(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    reinterpret_cast<KrMidiSequencer*>(user)->onTimer(id);
}

void KrMidiSequencer::onTimer(UINT id)
{
    std::lock_guard<std::mutex> lock(mutex);
    // A timer that was replaced or killed meanwhile has nothing to do.
    if (id != timerId) return;
    timerId = 0;
    // Muted playback stops here without re-arming; setVolume restarts the steps.
    if (!playing || muted || !file) return;
    // An event further off than one wait can reach is waited for again.
    std::int32_t early = static_cast<std::int32_t>(scheduledTime - timeGetTime());
    // Only a wait cut at LongestWait makes this positive.
    if (early > 0) {
        timerId = timeSetEvent(static_cast<UINT>(std::min<std::int64_t>(early, LongestWait)), 1,
                               &KrMidiSequencer::timerCallback, reinterpret_cast<DWORD_PTR>(this), TIME_ONESHOT);
        return;
    }
    stepLocked();
}

void KrMidiSequencer::stop()
{
    UINT old;
    {
        std::lock_guard<std::mutex> lock(mutex);
        old = takeTimer();
        // The file and nextEventTick are kept, so resume goes on from the pending event; the reset
        // silences sounding notes.
        playing = 0;
        if (device) midiOutReset(device);
    }
    killTimer(old);
}

void KrMidiSequencer::pause() { stop(); }

void KrMidiSequencer::resume()
{
    UINT old;
    {
        std::lock_guard<std::mutex> lock(mutex);
        old = takeTimer();
        if (device && file) {
            playing = 1;
            timeBase = scheduledTime = timeGetTime();
            // The bases are set to now at the pending tick, so that event is due at once and later
            // ones keep their spacing.
            tickBase = nextEventTick;
            if (!muted) stepLocked();
        }
    }
    killTimer(old);
}

void KrMidiSequencer::setVolume(int volume)
{
    UINT old = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        volume = std::clamp(volume, 0, 10);
        // Example: 10 gives 65535 and 5 gives 32767, set for both channels in the high and low
        // words.
        DWORD level = static_cast<DWORD>(volume * 6553.5);
        if (device) {
            MMRESULT result = midiOutSetVolume(device, level << 16 | level);
            if (result != MMSYSERR_NOERROR) krTrace("midiOutSetVolume error: %x\n", result);
        }
        // Muting resets the device but keeps the timer; its callback then returns without
        // re-arming.
        if (volume == 0) {
            muted = 1;
            if (device) midiOutReset(device);
        } else if (muted) {
            muted = 0;
            // Music that was silenced while playing goes on from where it
            // was; stopped music stays stopped.
            if (playing && device && file) {
                // The old timer is taken before stepLocked arms a new one.
                old = takeTimer();
                timeBase = scheduledTime = timeGetTime();
                tickBase = nextEventTick;
                stepLocked();
            }
        }
    }
    killTimer(old);
}

void KrMidiSequencer::close()
{
    UINT old;
    {
        std::lock_guard<std::mutex> lock(mutex);
        old = takeTimer();
        playing = 0;
        // Releases, once, the 1 ms period taken in open.
        if (periodBegun) {
            timeEndPeriod(1);
            periodBegun = false;
        }
        if (device) {
            midiOutReset(device);
            midiOutClose(device);
            device = nullptr;
        }
    }
    killTimer(old);
}

void KrMidiSequencer::forgetFile()
{
    UINT old;
    {
        std::lock_guard<std::mutex> lock(mutex);
        old = takeTimer();
        playing = 0;
        // After this no step can reach the file, so the caller may delete it.
        file = nullptr;
        if (device) midiOutReset(device);
    }
    killTimer(old);
}

bool KrMidiSequencer::isPlaying()
{
    std::lock_guard<std::mutex> lock(mutex);
    return playing != 0;
}

void KrMidiSequencer::setLoop(bool value)
{
    std::lock_guard<std::mutex> lock(mutex);
    loop = value ? 1 : 0;
}

std::int32_t KrMidiSequencer::getTempo()
{
    std::lock_guard<std::mutex> lock(mutex);
    return tempo;
}

double KrMidiSequencer::getTickLength()
{
    std::lock_guard<std::mutex> lock(mutex);
    return tickLength;
}

int KrMidiSequencer::getVolumeFlag()
{
    std::lock_guard<std::mutex> lock(mutex);
    return volumeFlag;
}

bool KrMidiSequencer::isMuted()
{
    std::lock_guard<std::mutex> lock(mutex);
    return muted != 0;
}

HMIDIOUT KrMidiSequencer::getDevice()
{
    std::lock_guard<std::mutex> lock(mutex);
    return device;
}
