/*
 * Answers the WinMM MIDI output calls from a process-wide list of devices that the program
 * registers with AddRecordingDevice, recording what is sent instead of sounding it. A handle is
 * the address of a device record, and every handle call goes through Open, which accepts only the
 * record of a device currently open. Each device keeps its short messages with their timeGetTime
 * stamps, plus a journal of open, close, reset and volume lines that SentMessages and
 * DeviceJournal read back. One mutex guards the list and every record, and each entry point takes
 * it.
 */
#include "platform/mm/MidiOut.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/Clock.h"

namespace win32 {

// A device id equals its index in the list. Volume starts at 0xFFFFFFFF. While failCount is above
// zero, each short message returns failResult and is not recorded.
struct MidiOutDevice {
    int id = 0;
    platform::midi::RecordingDevice caps;
    bool open = false;
    DWORD volume = 0xFFFFFFFF;
    std::vector<platform::midi::SentMessage> sent;
    std::vector<std::string> journal;
    MMRESULT failResult = MMSYSERR_NOERROR;
    int failCount = 0;
};

}  // namespace win32

namespace {

using namespace win32;

struct Devices {
    std::mutex mutex;
    std::vector<std::unique_ptr<MidiOutDevice>> list;
};

// A function-local static, so it is built on the first call from any entry point.
Devices& D()
{
    static Devices devices;
    return devices;
}

// The open device behind a handle, or null; the caller holds the lock.
MidiOutDevice* Open(HMIDIOUT handle)
{
    for (auto& device : D().list)
        if (device.get() == handle && device->open) return device.get();
    return nullptr;
}

// Ignores the open flag, so recordings stay readable after a close.
MidiOutDevice* ById(int id)
{
    for (auto& device : D().list)
        if (device->id == id) return device.get();
    return nullptr;
}

}  // namespace

namespace win32 {

UINT midiOutGetNumDevs()
{
    std::lock_guard<std::mutex> lock(D().mutex);
    return static_cast<UINT>(D().list.size());
}

MMRESULT midiOutGetDevCapsA(UINT_PTR deviceId, MIDIOUTCAPSA* caps, UINT size)
{
    if (!caps || size < sizeof(MIDIOUTCAPSA)) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> lock(D().mutex);
    // A device id is an index into the list; the third device added has id 2.
    if (deviceId >= D().list.size()) return MMSYSERR_BADDEVICEID;
    const MidiOutDevice& device = *D().list[deviceId];
    std::memset(caps, 0, sizeof *caps);
    caps->wTechnology = MOD_SYNTH;
    // The cast to WORD keeps only the low 16 bits of a larger count.
    caps->wVoices = static_cast<WORD>(device.caps.voices);
    caps->wNotes = static_cast<WORD>(device.caps.notes);
    caps->wChannelMask = 0xFFFF;
    caps->dwSupport = device.caps.support;
    // snprintf cuts the name to fit szPname and always ends it with a terminator.
    std::snprintf(caps->szPname, sizeof caps->szPname, "%s", device.caps.name.c_str());
    return MMSYSERR_NOERROR;
}

// The callback, instance and flags are ignored, so no notification is ever sent.
MMRESULT midiOutOpen(HMIDIOUT* out, UINT deviceId, DWORD_PTR, DWORD_PTR, DWORD)
{
    if (!out) return MMSYSERR_INVALPARAM;
    *out = nullptr;
    // *out is cleared before any check that can fail, so a failed open leaves it null.
    std::lock_guard<std::mutex> lock(D().mutex);
    if (deviceId >= D().list.size()) return MMSYSERR_BADDEVICEID;
    MidiOutDevice& device = *D().list[deviceId];
    // A device opens once at a time; a second open answers MMSYSERR_ALLOCATED until it is closed.
    if (device.open) return MMSYSERR_ALLOCATED;
    device.open = true;
    device.journal.push_back("open");
    *out = &device;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutClose(HMIDIOUT handle)
{
    std::lock_guard<std::mutex> lock(D().mutex);
    // Open requires the open flag, so a second close answers MMSYSERR_INVALHANDLE.
    MidiOutDevice* device = Open(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    device->open = false;
    device->journal.push_back("close");
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutReset(HMIDIOUT handle)
{
    std::lock_guard<std::mutex> lock(D().mutex);
    MidiOutDevice* device = Open(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    // Only journals the call; the recorded messages stay.
    device->journal.push_back("reset");
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT handle, DWORD message)
{
    // The clock is read before the lock, so the stamp is the moment of the call, not of getting
    // the lock.
    DWORD now = timeGetTime();
    std::lock_guard<std::mutex> lock(D().mutex);
    MidiOutDevice* device = Open(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    // With a count of 2, the first two messages return failResult and the third is recorded.
    if (device->failCount > 0) {
        --device->failCount;
        return device->failResult;
    }
    device->sent.push_back(platform::midi::SentMessage{now, message});
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutSetVolume(HMIDIOUT handle, DWORD volume)
{
    std::lock_guard<std::mutex> lock(D().mutex);
    MidiOutDevice* device = Open(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    // Without MIDICAPS_VOLUME, the call answers MMSYSERR_NOTSUPPORTED and the volume is left as it
    // was.
    if (!(device->caps.support & MIDICAPS_VOLUME)) return MMSYSERR_NOTSUPPORTED;
    device->volume = volume;
    char line[32];
    // 0x8000FFFF journals as "volume 8000FFFF".
    std::snprintf(line, sizeof line, "volume %08X", static_cast<unsigned>(volume));
    device->journal.push_back(line);
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutGetVolume(HMIDIOUT handle, DWORD* volume)
{
    if (!volume) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> lock(D().mutex);
    MidiOutDevice* device = Open(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!(device->caps.support & MIDICAPS_VOLUME)) return MMSYSERR_NOTSUPPORTED;
    *volume = device->volume;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutGetErrorTextA(MMRESULT error, LPSTR text, UINT size)
{
    // An unknown code still answers MMSYSERR_NOERROR, with "Unknown MIDI error." as its text.
    if (!text || size == 0) return MMSYSERR_INVALPARAM;
    const char* message;
    switch (error) {
    case MMSYSERR_NOERROR: message = "The specified command was carried out."; break;
    case MMSYSERR_ERROR: message = "Undefined external error."; break;
    case MMSYSERR_BADDEVICEID: message = "A device ID has been used that is out of range for your system."; break;
    case MMSYSERR_ALLOCATED: message = "The specified device is already in use."; break;
    case MMSYSERR_INVALHANDLE: message = "The device handle is invalid."; break;
    case MMSYSERR_NOTSUPPORTED: message = "The function requested is not supported."; break;
    case MMSYSERR_INVALPARAM: message = "An invalid parameter was passed to a system function."; break;
    case MIDIERR_NOTREADY: message = "The MIDI player is busy."; break;
    default: message = "Unknown MIDI error."; break;
    }
    std::snprintf(text, size, "%s", message);
    return MMSYSERR_NOERROR;
}

}  // namespace win32

namespace platform::midi {

int AddRecordingDevice(const RecordingDevice& device)
{
    std::lock_guard<std::mutex> lock(D().mutex);
    auto record = std::make_unique<MidiOutDevice>();
    // The new device takes the list's size as its id, before it is appended.
    record->id = static_cast<int>(D().list.size());
    record->caps = device;
    D().list.push_back(std::move(record));
    return D().list.back()->id;
}

void RemoveDevices()
{
    std::lock_guard<std::mutex> lock(D().mutex);
    // After this, ids count from 0 again for the next device added.
    D().list.clear();
}

std::vector<SentMessage> SentMessages(int id)
{
    std::lock_guard<std::mutex> lock(D().mutex);
    MidiOutDevice* device = ById(id);
    // Returns a copy; an unknown id gives an empty list.
    return device ? device->sent : std::vector<SentMessage>{};
}

std::vector<std::string> DeviceJournal(int id)
{
    std::lock_guard<std::mutex> lock(D().mutex);
    MidiOutDevice* device = ById(id);
    return device ? device->journal : std::vector<std::string>{};
}

void ClearRecording(int id)
{
    std::lock_guard<std::mutex> lock(D().mutex);
    // Open state, volume and failure settings stay as they were.
    if (MidiOutDevice* device = ById(id)) {
        device->sent.clear();
        device->journal.clear();
    }
}

void FailShortMessages(int id, MMRESULT result, int count)
{
    std::lock_guard<std::mutex> lock(D().mutex);
    if (MidiOutDevice* device = ById(id)) {
        device->failResult = result;
        // A result of MMSYSERR_NOERROR cancels the failures, whatever the count.
        device->failCount = result == MMSYSERR_NOERROR ? 0 : count;
    }
}

}  // namespace platform::midi
