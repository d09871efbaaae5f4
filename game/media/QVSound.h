// One named sound of a level: a WAVE file played as a 3D sound through its
// own DirectSound object, made when the sound is first loaded.
#pragma once

#include <cstdint>

#include "framework/math/KrVector.h"
#include "game/base/Word.h"
#include "game/media/DirectSound.h"

class QVSoundData {
public:
    QVSoundData(const char* name, const char* fileName) : name(name), fileName(fileName) {}
    virtual ~QVSoundData() = default;

    Word name;
    Word fileName;
};

class QVSound : public QVSoundData {
public:
    QVSound(const char* name, const char* fileName) : QVSoundData(name, fileName) {}
    ~QVSound() override;
    QVSound(const QVSound&) = delete;
    QVSound& operator=(const QVSound&) = delete;

    // Makes the DirectSound object and opens the file as a 3D sound; the
    // sound counts as loaded even when the file could not be read (it then
    // plays nothing).
    void Init();
    // Releases the DirectSound object; the sound is no longer loaded.
    void CleanUp();

    // Command 0 plays once and 2 loops, both only when the sound is idle
    // (else QV_SND_ERROR_ALREADY_PLAYING); 1 rewinds and plays from the
    // start. QV_SND_ERROR_NO_SOUND_LOADED without a DirectSound object.
    int PlaySoundA(enQVSoundCmd command, enQVSndMode mode);
    int PauseSound();
    int ResumeSound();
    int StopSound();
    bool IsDonePlaying();
    // The game's position; DirectSound gets (x, y, -z).
    int SetPosition(float x, float y, float z);
    // Puts the listener at the camera: position (x, y, -z), front the
    // viewing direction with z negated, top (0, 1, 0).
    void Update(const KrVector3& cameraPosition, const KrVector3& viewDirection);

    std::uint8_t loaded = 0;
    DirectSound* theSound = nullptr;
    float defaultVolume = 1.0f;
    std::int32_t bufferSize = 0;
    enQVSndMode mode = QV_SND_MODE_3D;
};
