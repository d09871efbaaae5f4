// The named sounds of the current level: the level's sound list (".sdf",
// beside the level's map file) and six built-in sounds, played, paused,
// resumed and stopped by name, with a per-frame task that keeps the 3D
// listener on the camera.
//
// Its neighbours reach it through QVSoundManagerServices, which the shell
// installs (game/shell/Wiring.cpp): the current level (the scene
// manager's), the level table of the start-up map and the camera.
// Status-line messages go through
// SoundStatusPrint (DirectSound.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/math/KrVector.h"
#include "game/media/QVSound.h"

// What the sound manager reaches of its neighbours. The level whose sound
// list it reads is the game's current level (GameLevel.h), its list the
// one beside the map file the start-up map's level table names for it.
struct QVSoundManagerServices {
    // The camera's position and viewing direction in the game's frame;
    // false (or a null function) leaves the listener where it is.
    bool (*camera)(KrVector3& position, KrVector3& viewDirection) = nullptr;
};

// What the game says, once as it starts, when no sound device could be
// opened.
inline constexpr const char* NoSoundDeviceText = "No sound device: the game plays silently.";

class QVSoundManager {
public:
    QVSoundManager() = default;
    ~QVSoundManager();
    QVSoundManager(const QVSoundManager&) = delete;
    QVSoundManager& operator=(const QVSoundManager&) = delete;

    // The services (a copy of the given table; null: every member null,
    // the defaults).
    void SetServices(const QVSoundManagerServices* services);
    const QVSoundManagerServices& Services() const { return services; }

    // Prints "Initializing Sound Engine" and learns whether a sound device
    // exists.
    void Init();
    // Builds the current level's sounds: the list's sounds (loaded on first
    // use), then the built-ins (loaded now); registers the listener task.
    // Without a device nothing happens.
    void LoadSounds(bool showProgress);
    void LoadDefaultSounds();
    // True when a sound of the name exists; then reports the duplicate.
    bool CheckForDuplicate(const char* name);
    int FindSoundByName(const char* name) const;

    // -1 for an unknown name, else the sound's result.
    int PlaySoundA(const char* name, enQVSoundCmd command, enQVSndMode mode);
    int SetPosition(const char* name, float x, float y, float z);
    int PlaySoundAtPos(const char* name, float x, float y, float z, enQVSoundCmd command);
    void PauseSound(const char* name);
    void ResumeSound(const char* name);
    void StopSound(const char* name);
    bool IsDonePlaying(const char* name);

    // Removes the listener task, stops and releases the loaded sounds and
    // deletes every sound.
    void CleanupSounds();
    void Destroy();

    // The per-frame task (data: the manager).
    static void Update(void* manager);

    // The sound list of a map file: everything after the name's first '.'
    // becomes "sdf"; a name without '.' gets ".sdf".
    static std::string SoundListName(const char* mapFileName);

    int Count() const { return static_cast<int>(sounds.size()); }
    QVSound* SoundAt(int index) const { return sounds.at(static_cast<std::size_t>(index)).get(); }
    bool HasDevice() const { return soundDevice != 0; }

private:
    void Add(const char* name, const char* fileName);
    // The work of CleanupSounds and Destroy, which journal which of them ran.
    void FreeSounds();

    std::vector<std::unique_ptr<QVSound>> sounds;
    std::uint8_t soundDevice = 0;
    bool taskInserted = false;
    QVSoundManagerServices services;
};

// The sound manager. Lifetime: the process; the named sounds it holds
// are the level's (each level load replaces them).
extern QVSoundManager SoundManager;
