// WinMM MIDI output: the midiOut functions the MIDI sequencer calls.
//
// No real MIDI output exists here: by default there are no output devices
// (midiOutGetNumDevs answers 0). Tests install recording devices, which
// keep every message sent to them with the layer's time in milliseconds,
// and every reset and volume change. The functions may be called from any
// thread (the sequencer sends from its timer callback).
#pragma once

#include <string>
#include <vector>

#include "platform/Win32Types.h"
#include "platform/mm/MmTimer.h"

namespace win32 {

struct MidiOutDevice;
using HMIDIOUT = MidiOutDevice*;
using UINT_PTR = std::uintptr_t;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_NOTREADY = 67;

constexpr UINT MAXERRORLENGTH = 256;

// dwSupport bits.
constexpr DWORD MIDICAPS_VOLUME = 0x0001;
constexpr DWORD MIDICAPS_LRVOLUME = 0x0002;
constexpr DWORD MIDICAPS_CACHE = 0x0004;
constexpr DWORD MIDICAPS_STREAM = 0x0008;

// wTechnology values.
constexpr WORD MOD_MIDIPORT = 1;
constexpr WORD MOD_SYNTH = 2;

struct MIDIOUTCAPSA {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    char szPname[32];
    WORD wTechnology;
    WORD wVoices;
    WORD wNotes;
    WORD wChannelMask;
    DWORD dwSupport;
};

UINT midiOutGetNumDevs();
MMRESULT midiOutGetDevCapsA(UINT_PTR deviceId, MIDIOUTCAPSA* caps, UINT size);
// Only CALLBACK_NULL (no callback) is supported; `callback` and `instance`
// are ignored. A device is open at most once at a time.
MMRESULT midiOutOpen(HMIDIOUT* out, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT midiOutClose(HMIDIOUT device);
MMRESULT midiOutReset(HMIDIOUT device);
// status | data1 << 8 | data2 << 16.
MMRESULT midiOutShortMsg(HMIDIOUT device, DWORD message);
// Left level in the low word, right in the high word; MMSYSERR_NOTSUPPORTED
// for a device without MIDICAPS_VOLUME.
MMRESULT midiOutSetVolume(HMIDIOUT device, DWORD volume);
MMRESULT midiOutGetVolume(HMIDIOUT device, DWORD* volume);
MMRESULT midiOutGetErrorTextA(MMRESULT error, LPSTR text, UINT size);

}  // namespace win32

namespace platform::midi {

// A recording output device as midiOutGetDevCapsA reports it.
struct RecordingDevice {
    std::string name = "Recording MIDI Device";
    int voices = 32;
    int notes = 32;
    win32::DWORD support = win32::MIDICAPS_VOLUME | win32::MIDICAPS_LRVOLUME;
};

// What a recording device was sent. Journal lines: "open", "close",
// "reset", "volume <hex 8 digits>".
struct SentMessage {
    win32::DWORD timeMs = 0;  // timeGetTime() when it was sent
    win32::DWORD message = 0;
};

// Adds a device after the ones there are; returns its id.
int AddRecordingDevice(const RecordingDevice& device);
// Removes every device (open handles become invalid).
void RemoveDevices();
// The messages and journal of device `id` (empty for an unknown id).
std::vector<SentMessage> SentMessages(int id);
std::vector<std::string> DeviceJournal(int id);
void ClearRecording(int id);
// The result the device's midiOutShortMsg gives for the next `count`
// messages (those are not recorded); MMSYSERR_NOERROR turns it off.
void FailShortMessages(int id, win32::MMRESULT result, int count);

}  // namespace platform::midi
