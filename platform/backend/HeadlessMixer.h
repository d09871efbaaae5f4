// The simulated mixer of the headless back-end: no sound is made, but each
// voice keeps its state on the virtual clock (playing, looping, position
// moving on by the format's byte rate, a played-out voice stopping and
// rewinding) and every change of a voice and of the listener is written to
// a journal that tests read back.
//
// Journal lines (numbers with up to four decimals):
//   "create <id> <rate> Hz <channels> ch <bits> bit <bytes> bytes 3d|2d"
//   "upload <id> <bytes>"
//   "play <id> once|loop from <position>"   "stop <id> at <position>"
//   "seek <id> <position>"   "end <id>" (played out)   "release <id>"
//   "place <id> <x> <y> <z> relative|world min <m> max <M> gain <g>"
//   "listener <x> <y> <z> front <x> <y> <z> top <x> <y> <z> rolloff <r> doppler <d>"
//   "levels <id> volume <v> pan <p>"   "frequency <id> <hz>"   "master <v>"
// Positions are in the mixer's (OpenAL's) frame; placement and listener
// lines are written only when something changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mm/SoundMixer.h"

namespace platform::headless {

SoundMixer* SimulatedMixer();

// Whether the simulation offers a device (true by default). Without one,
// DirectSoundCreate fails with DSERR_NODRIVER.
void SetSoundDevicePresent(bool present);

// Whether the simulation can make buffers (true by default). Without,
// CreateSoundBuffer fails for secondary buffers as a mixer out of voices does.
void SetSoundBuffersAvailable(bool available);

std::vector<std::string> SoundJournal();
void ClearSoundJournal();

struct SimulatedVoice {
    int id = 0;
    SoundFormat format;
    std::uint32_t bytes = 0;
    bool spatial = false;
    bool playing = false;
    bool looping = false;
    std::uint32_t position = 0;
    VoicePlacement placement;
    float gain = 1.0f;        // with the listener as it is now
    std::int32_t volume = 0;  // hundredths of a decibel
    std::int32_t pan = 0;
    std::uint32_t frequency = 0;      // the playback rate: bytes move at it
    std::int32_t masterVolume = 0;    // the primary buffer's
    std::vector<unsigned char> data;  // what was uploaded
};
// The voices alive now, oldest first.
std::vector<SimulatedVoice> SimulatedVoices();
ListenerPlacement SimulatedListener();

}  // namespace platform::headless
