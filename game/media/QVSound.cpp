/*
 * Wraps one 3D sound, made on the first Init and opened from fileName; CleanUp deletes it and
 * clears the loaded mark. While there is no sound, every call but Init returns the no-sound error
 * or does nothing.
 */
#include "game/media/QVSound.h"

QVSound::~QVSound() { CleanUp(); }

void QVSound::Init()
{
    if (theSound == nullptr) theSound = new DirectSound();
    // A later Init keeps the object and opens the file again.
    theSound->Open(fileName, QV_SND_MODE_3D);
    loaded = 1;
}

void QVSound::CleanUp()
{
    delete theSound;
    theSound = nullptr;
    loaded = 0;
}

int QVSound::PlaySoundA(enQVSoundCmd command, enQVSndMode soundMode)
{
    if (theSound == nullptr) return QV_SND_ERROR_NO_SOUND_LOADED;
    // A sound still playing refuses every command but a restart.
    if (!theSound->IsDone() && command != QV_SND_CMD_RESTART) return QV_SND_ERROR_ALREADY_PLAYING;
    // A restart begins at the start whether the sound was playing or paused.
    if (command == QV_SND_CMD_RESTART) theSound->Stop();
    theSound->Set3DMode(soundMode);
    theSound->Play(command);
    return QV_SND_ERROR_NO_PROBLEM;
}

int QVSound::PauseSound()
{
    if (theSound == nullptr) return QV_SND_ERROR_NO_SOUND_LOADED;
    theSound->Pause();
    return QV_SND_ERROR_NO_PROBLEM;
}

int QVSound::ResumeSound()
{
    if (theSound == nullptr) return QV_SND_ERROR_NO_SOUND_LOADED;
    theSound->Resume();
    return QV_SND_ERROR_NO_PROBLEM;
}

int QVSound::StopSound()
{
    if (theSound == nullptr) return QV_SND_ERROR_NO_SOUND_LOADED;
    theSound->Stop();
    return QV_SND_ERROR_NO_PROBLEM;
}

// True with no sound, so a caller waiting for the end stops waiting.
bool QVSound::IsDonePlaying() { return theSound == nullptr || theSound->IsDone(); }

int QVSound::SetPosition(float x, float y, float z)
{
    if (theSound == nullptr) return QV_SND_ERROR_NO_SOUND_LOADED;
    // The z axis is flipped here as in Update, so sound and listener share one frame.
    theSound->SetPosition(x, y, -z);
    return QV_SND_ERROR_NO_PROBLEM;
}

void QVSound::Update(const KrVector3& cameraPosition, const KrVector3& viewDirection)
{
    if (theSound == nullptr) return;
    theSound->SetListenerPosition(cameraPosition.x, cameraPosition.y, -cameraPosition.z);
    // The listener's up vector stays fixed at +y.
    theSound->SetListenerOrientation(viewDirection.x, viewDirection.y, -viewDirection.z, 0.0f, 1.0f, 0.0f);
}
