// Plays a MIDI file on a MIDI output device: ticks become milliseconds
// from the file's tempo events and its division, and the sequencer drives
// itself with one-shot multimedia timers, sending the events due at each.
//
// A looping file starts again as soon as its last event is out; a pass
// that sent nothing (a file of meta events only, every one at tick 0) waits
// one quarter note from its start before the next, as a pass of that
// length would, instead of starting again every millisecond.
//
// The timer callback runs on the timer thread while the other operations
// come from the main thread; one mutex guards the sequencer's state and the
// file's cursors. A stop, pause, new play or close kills the pending timer,
// so no callback reaches a sequencer that has moved on or gone.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/mm/MidiOut.h"

class KrMidiFile;

class KrMidiSequencer {
public:
    // The device id that asks the sequencer to choose the device.
    static constexpr unsigned ChooseDevice = 666;

    KrMidiSequencer();
    ~KrMidiSequencer();
    KrMidiSequencer(const KrMidiSequencer&) = delete;
    KrMidiSequencer& operator=(const KrMidiSequencer&) = delete;

    // Opens the output device: 0, or -1 when none suits.
    int open(unsigned deviceId);
    // Plays the file from its start (only with an open device).
    void play(KrMidiFile* file);
    void stop();
    void pause();
    void resume();
    // 0 (mute) to 10 (full).
    void setVolume(int volume);
    void close();
    // Forgets the file (stopping first); the caller may then free it.
    void forgetFile();

    bool isPlaying();
    void setLoop(bool loop);

    // What tests and the forum read.
    std::int32_t getTempo();
    double getTickLength();
    int getVolumeFlag();
    bool isMuted();
    win32::HMIDIOUT getDevice();

private:
    static void timerCallback(win32::UINT timerId, win32::UINT message, win32::DWORD_PTR user, win32::DWORD_PTR,
                              win32::DWORD_PTR);
    void onTimer(win32::UINT timerId);
    void playLocked(KrMidiFile* file);
    void stepLocked();
    void scheduleLocked();
    bool startLocked(KrMidiFile* file);
    // Takes the pending timer out of the state (to kill once unlocked).
    win32::UINT takeTimer();
    static void killTimer(win32::UINT timerId);

    KrMidiFile* file;
    std::int32_t volumeFlag;
    std::int32_t muted;
    std::int32_t tempo;
    double tickLength;
    std::uint8_t playing;
    std::uint8_t loop;
    win32::HMIDIOUT device;
    std::uint32_t timeBase;
    std::uint32_t scheduledTime;
    std::int32_t tickBase;
    std::int32_t nextEventTick;
    // When the current pass through the file began, and the messages it
    // has handed to the device so far.
    std::uint32_t passStart;
    std::int32_t passSent;

    win32::UINT timerId;
    bool periodBegun;
    std::mutex mutex;
};
