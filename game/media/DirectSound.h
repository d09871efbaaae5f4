// One DirectSound device object with its primary buffer, its 3D listener
// and one 3D secondary buffer loaded from a WAVE file. The sound manager
// makes one per loaded sound, and one at start only to learn whether a
// sound device exists.
//
// Messages meant for the status line go through SoundStatusPrint: to the
// status line while it is up or while its recorder is set (tests, tools and
// fuzz harnesses read or quiet them there), else to the engine's warning
// channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/mm/DSound.h"

enum enQVSndErrors {
    QV_SND_ERROR_NO_PROBLEM = 0,
    QV_SND_ERROR_OUT_OF_MEMORY = 1,
    QV_SND_ERROR_ALREADY_PLAYING = 2,
    QV_SND_ERROR_NO_SOUND_LOADED = 3,
    QV_SND_ERROR_WHATEVER = 4,
    QV_SND_ERROR_OUT_OF_BOUNDS = 5,
};

// 0 plays without 3D processing (at the listener), 1 places the sound.
enum enQVSndMode {
    QV_SND_MODE_2D = 0,
    QV_SND_MODE_3D = 1,
};

// 0 plays once, 1 restarts from the beginning, 2 loops.
enum enQVSoundCmd {
    QV_SND_CMD_PLAY_ONCE = 0,
    QV_SND_CMD_RESTART = 1,
    QV_SND_CMD_LOOP = 2,
};

// Formats (at most 255 characters) and shows the text on the status line
// while it is up (between its Init and its Destroy) or recorded, and
// reports it as an engine warning otherwise.
void SoundStatusPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The secondary buffer of a loaded sound and its 3D interface.
struct QV3DSound {
    win32::IDirectSoundBuffer* buffer = nullptr;
    win32::IDirectSound3DBuffer* buffer3D = nullptr;
};

class DirectSound {
public:
    // Creates the device, the primary buffer and the listener; a failure is
    // traced and leaves the rest empty.
    DirectSound();
    virtual ~DirectSound();
    DirectSound(const DirectSound&) = delete;
    DirectSound& operator=(const DirectSound&) = delete;

    // Loads the WAVE file into a 3D secondary buffer; false when it cannot
    // be read (reported) or when there is no device (quietly).
    bool Open(const char* fileName, enQVSndMode mode);
    void Set3DMode(enQVSndMode mode);
    void Play(enQVSoundCmd command);
    void Pause();
    void Stop();
    void Resume();
    bool IsDone();
    void SetPosition(float x, float y, float z);
    void SetListenerPosition(float x, float y, float z);
    void SetListenerOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ);
    // Releases the buffers, the listener and the device.
    void Close();

    // Finds the format and the samples of a RIFF WAVE image. Every chunk
    // header is checked against the image's size, "data" is cut to what the
    // image holds, and only 8- or 16-bit PCM with one or two channels is
    // accepted; false otherwise. The samples point into the image; their
    // length is whole sample frames, at least one.
    static bool ParseWaveResource(const std::uint8_t* image, std::size_t size, win32::WAVEFORMATEX* format,
                                  const std::uint8_t** samples, win32::DWORD* length);

    win32::IDirectSound* lpDs = nullptr;
    win32::IDirectSoundBuffer* lpDsb = nullptr;
    win32::IDirectSound3DListener* lp3DListener = nullptr;
    void* pReverb = nullptr;
    QV3DSound My3DSound;
    std::uint8_t looping = 0;
    std::uint8_t done_playing = 0;

    // Says, once per file name, that the sound's file cannot be read (the
    // status line and an engine warning); true when it said so now.
    static bool ReportUnreadable(const char* fileName);
    // Forgets the files said so far, as a new game starts with none said
    // (a test that boots the game again in its process).
    static void ForgetReported();

private:
    bool Load3DSoundBuffer(const char* fileName);
    bool FillSoundBuffer(win32::IDirectSoundBuffer* buffer, const std::uint8_t* samples, win32::DWORD length);
    // Restores a lost buffer and refills it from its file.
    bool ReloadSoundBuffer();

    std::string fileName_;
};
