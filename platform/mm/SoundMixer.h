// The mixer behind DirectSound (DSound.h): one per process, chosen on the
// first device object and kept until exit. Its voices are the secondary
// buffers; all positions are in OpenAL's right-handed frame (DSound.cpp
// negates DirectSound's z on the way in).
//
// Which mixer: QEL_SOUND=openal (OpenAL Soft), QEL_SOUND=simulated (the
// headless simulation, HeadlessMixer.h) or QEL_SOUND=none (no device);
// otherwise the simulation on the headless back-end and OpenAL Soft on a
// real display. SetSoundOutput overrides both for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

struct SoundFormat {
    int channels = 1;        // 1 or 2
    int bitsPerSample = 16;  // 8 (unsigned) or 16 (signed)
    std::uint32_t samplesPerSecond = 22050;
    std::uint32_t BlockAlign() const { return std::uint32_t(channels * bitsPerSample / 8); }
    std::uint32_t BytesPerSecond() const { return samplesPerSecond * BlockAlign(); }
};

// Where a voice sounds. `relative` places it relative to the listener
// (3D off: at the listener itself, position 0). Gains follow DirectSound's
// rule (DirectSound3DGain) with `rolloff` from the listener; `muted` is
// set beyond the maximum distance of a buffer that mutes there.
struct VoicePlacement {
    bool spatial = false;  // distance attenuation applies
    bool relative = true;
    float x = 0, y = 0, z = 0;
    float minDistance = 1.0f;
    float maxDistance = 1000000000.0f;
    float rolloff = 1.0f;
    bool muted = false;
};

struct ListenerPlacement {
    float position[3] = {0, 0, 0};
    float front[3] = {0, 0, -1};
    float top[3] = {0, 1, 0};
    float rolloff = 1.0f;
    float doppler = 1.0f;
};

class SoundVoice {
public:
    virtual ~SoundVoice() = default;
    // The buffer's whole contents, in its own format (a stereo buffer stays
    // stereo here; a mixer that places only mono down-mixes).
    virtual void Upload(const unsigned char* bytes, std::size_t size) = 0;
    // Plays from the current position; a playing voice only changes its
    // looping.
    virtual void Play(bool loop) = 0;
    // Stops and keeps the position.
    virtual void Stop() = 0;
    virtual bool Playing() = 0;
    // Byte offset of the play cursor; a voice that played to its end is
    // back at 0.
    virtual std::uint32_t Position() = 0;
    virtual void SetPosition(std::uint32_t bytes) = 0;
    virtual void Place(const VoicePlacement& placement) = 0;
    // DirectSound's volume in hundredths of a decibel (0 full, -10000
    // silent) and pan (-10000 left only, 0 centre, 10000 right only).
    virtual void SetLevels(std::int32_t volume, std::int32_t pan) = 0;
    // The playback rate in samples per second (the format's at first).
    virtual void SetFrequency(std::uint32_t samplesPerSecond) = 0;
};

// The gain of a DirectSound volume: 10 ^ (volume / 2000), 0 at -10000.
float DirectSoundVolumeGain(std::int32_t volume);
// DirectSound's distance gain (1 at or inside the minimum distance).
float DirectSound3DGain(float distance, float minDistance, float maxDistance, float rolloff, bool muteAtMax);

class SoundMixer {
public:
    virtual ~SoundMixer() = default;
    virtual const char* Name() const = 0;
    // A voice for a buffer of `bytes` bytes; null when the mixer cannot
    // make one. `spatial` voices are placed in 3D (and so mono).
    virtual std::unique_ptr<SoundVoice> CreateVoice(const SoundFormat& format, std::uint32_t bytes, bool spatial) = 0;
    virtual void SetListener(const ListenerPlacement& listener) = 0;
    // The primary buffer's volume, over every voice.
    virtual void SetMasterVolume(std::int32_t volume) = 0;
};

enum class SoundOutput { Auto, Simulated, OpenAl, None };

// Chooses the mixer for device objects made from now on (Auto: as the
// environment and the back-end say).
void SetSoundOutput(SoundOutput output);
// The mixer for a new device object, or null when there is no device.
SoundMixer* CurrentSoundMixer();
// Closes the OpenAL device, which otherwise stays open until exit, once no
// device object is alive (a test that reads back a recording of the output
// needs the recording finished); the next use opens it again. False, with
// the device left open, while device objects are alive.
bool CloseOpenAlOutput();

}  // namespace platform
