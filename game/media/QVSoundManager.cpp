/*
 * Keeps the level's named sounds as owned QVSound objects in one vector, found by a linear name
 * search. Init probes once for a device. Without one, LoadSounds does nothing; with one it appends
 * the level list's sounds, which stay unloaded until first played or placed, then the built-ins,
 * which load at once. It also registers the static Update as a per-frame task that moves every
 * loaded sound's listener to the camera. CleanupSounds, Destroy and the destructor all end in
 * FreeSounds, which removes that task before the sounds it walks are deleted.
 */
#include "game/media/QVSoundManager.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/core/VxDiag.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/base/GameLevel.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVstartMap.h"
#include "game/media/DirectSound.h"
#include "platform/CRuntime.h"

QVSoundManager SoundManager;

namespace {

struct BuiltIn {
    const char* name;
    const char* fileName;
};

// These are added after the level list's sounds on every LoadSounds. A list entry with one of
// these names therefore makes the built-in the reported duplicate, and lookups keep finding the
// list's entry.
const BuiltIn kBuiltIns[] = {
    {"SND_rollover", "..\\media\\sounds\\rollover.wav"},
    {"SND_click", "..\\media\\sounds\\click.wav"},
    {"SND_footLMetal", "..\\media\\sounds\\footstep_left_metal.wav"},
    {"SND_footRMetal", "..\\media\\sounds\\footstep_right_metal.wav"},
    {"SND_footLStone", "..\\media\\sounds\\footstep_left_stone.wav"},
    {"SND_footRStone", "..\\media\\sounds\\footstep_right_stone.wav"},
};

// The next blank-separated word of the stream; false at the end.
bool ReadWord(std::FILE* file, std::string& word)
{
    word.clear();
    int c;
    // Leading white space is skipped, and a word ends at the next white space or at the end of the
    // file, so line breaks separate words just as blanks do.
    while ((c = std::fgetc(file)) != EOF && std::isspace(c)) {}
    while (c != EOF && !std::isspace(c)) {
        word.push_back(static_cast<char>(c));
        c = std::fgetc(file);
    }
    return !word.empty();
}

KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

}  // namespace

QVSoundManager::~QVSoundManager() { FreeSounds(); }

void QVSoundManager::SetServices(const QVSoundManagerServices* given)
{
    services = given != nullptr ? *given : QVSoundManagerServices{};
}

void QVSoundManager::Init()
{
    QVCallJournal::Write("QVSoundManager::Init");
    SoundStatusPrint("Initializing Sound Engine");
    // A throwaway object, made only to see whether a DirectSound object could be created; it is
    // closed and deleted at once.
    DirectSound* probe = new DirectSound();
    soundDevice = probe->lpDs != nullptr ? 1 : 0;
    probe->Close();
    delete probe;
    // Said once as the game starts, on the status line and on the
    // terminal, rather than a silence nobody explains.
    if (!soundDevice) {
        SoundStatusPrint("%s", NoSoundDeviceText);
        std::fprintf(stderr, "%s\n", NoSoundDeviceText);
    }
}

std::string QVSoundManager::SoundListName(const char* mapFileName)
{
    std::string name = mapFileName != nullptr ? mapFileName : "";
    // The split is at the first dot, not the last: "level1.map" becomes "level1.sdf", "a.b.map"
    // becomes "a.sdf", and "level1" becomes "level1.sdf".
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) return name + ".sdf";
    return name.substr(0, dot + 1) + "sdf";
}

void QVSoundManager::Add(const char* name, const char* fileName)
{
    // The duplicate is only reported: the new sound is still appended, and lookups by that name
    // keep finding the earlier one.
    CheckForDuplicate(name);
    // A sound list naming a file that is not there says so as the level
    // loads, with or without a sound device.
    if (std::FILE* file = crt::fopen(fileName, "rb"))
        std::fclose(file);
    else
        DirectSound::ReportUnreadable(fileName);
    sounds.push_back(std::make_unique<QVSound>(name, fileName));
}

void QVSoundManager::LoadSounds(bool showProgress)
{
    // The quiet reload, after the display came back, is marked 0.
    QVCallJournal::Write("QVSoundManager::LoadSounds%s", showProgress ? "" : " 0");
    // Without a device no list is read, no built-ins are added and no task is registered.
    if (!soundDevice) return;
    const int level = GameLevel::Current();
    const char* mapFile = StartMap.GetStartupSceneMgr()->MapFileName(level);
    std::FILE* list = mapFile != nullptr ? crt::fopen(SoundListName(mapFile).c_str(), "r") : nullptr;
    if (list != nullptr) {
        // Newlines are counted only to size the reservation; the rewind lets the word reader start
        // again from the top.
        int lines = 0;
        for (int c; (c = std::fgetc(list)) != EOF;)
            lines += c == '\n';
        std::rewind(list);
        // The list holds about one sound a line; the array grows past that
        // for lines with more words.
        sounds.reserve(sounds.size() + std::size_t(lines) + 6);
        if (showProgress) SoundStatusPrint("Loading Sounds...");
        std::string name, fileName;
        // Words are taken in pairs, name then file; a final name with no file after it ends the
        // loop and is dropped.
        while (ReadWord(list, name) && ReadWord(list, fileName))
            Add(name.c_str(), fileName.c_str());
    }
    LoadDefaultSounds();
    if (KrSched* scheduler = Scheduler(); scheduler != nullptr && krTheActorPhase != nullptr) {
        // A repeated LoadSounds first removes the earlier registration, so a reload does not leave
        // two tasks.
        if (taskInserted) scheduler->remove(this);
        scheduler->insertFunc(krTheActorPhase, &QVSoundManager::Update, this, this, 1, 1, nullptr);
        taskInserted = true;
    }
    if (list != nullptr) std::fclose(list);
}

void QVSoundManager::LoadDefaultSounds()
{
    for (const BuiltIn& builtIn : kBuiltIns) {
        Add(builtIn.name, builtIn.fileName);
        sounds.back()->Init();
    }
}

bool QVSoundManager::CheckForDuplicate(const char* name)
{
    if (FindSoundByName(name) < 0) return false;
    SoundStatusPrint("Duplicate Sound Found: %s", name);
    VxWarning("Duplicate Sound Found: %s", name);
    return true;
}

int QVSoundManager::FindSoundByName(const char* name) const
{
    if (name == nullptr) return -1;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        if (std::strcmp(sounds[i]->name, name) == 0) return static_cast<int>(i);
    }
    return -1;
}

int QVSoundManager::PlaySoundA(const char* name, enQVSoundCmd command, enQVSndMode mode)
{
    const int index = FindSoundByName(name);
    if (index < 0) return -1;
    QVSound& sound = *sounds[std::size_t(index)];
    // The sound loads on first use; Init marks it loaded even when its file was unreadable, so a
    // missing file is tried only once.
    if (!sound.loaded) sound.Init();
    return sound.PlaySoundA(command, mode);
}

int QVSoundManager::SetPosition(const char* name, float x, float y, float z)
{
    const int index = FindSoundByName(name);
    if (index < 0) return -1;
    QVSound& sound = *sounds[std::size_t(index)];
    if (!sound.loaded) sound.Init();
    return sound.SetPosition(x, y, z);
}

int QVSoundManager::PlaySoundAtPos(const char* name, float x, float y, float z, enQVSoundCmd command)
{
    // Placing the sound also loads it. A negative result from placing skips the play; otherwise
    // the sound always plays in 3D mode.
    if (SetPosition(name, x, y, z) < 0) return -1;
    return PlaySoundA(name, command, QV_SND_MODE_3D);
}

void QVSoundManager::PauseSound(const char* name)
{
    const int index = FindSoundByName(name);
    // An unloaded sound is left alone rather than loaded just to be paused; ResumeSound and
    // StopSound do the same.
    if (index >= 0 && sounds[std::size_t(index)]->loaded) sounds[std::size_t(index)]->PauseSound();
}

void QVSoundManager::ResumeSound(const char* name)
{
    const int index = FindSoundByName(name);
    if (index >= 0 && sounds[std::size_t(index)]->loaded) sounds[std::size_t(index)]->ResumeSound();
}

void QVSoundManager::StopSound(const char* name)
{
    const int index = FindSoundByName(name);
    if (index >= 0 && sounds[std::size_t(index)]->loaded) sounds[std::size_t(index)]->StopSound();
}

bool QVSoundManager::IsDonePlaying(const char* name)
{
    const int index = FindSoundByName(name);
    // Unknown and never-loaded sounds count as done, so a caller waiting for a sound to end never
    // waits on one that never started.
    if (index < 0 || !sounds[std::size_t(index)]->loaded) return true;
    return sounds[std::size_t(index)]->IsDonePlaying();
}

void QVSoundManager::CleanupSounds()
{
    QVCallJournal::Write("QVSoundManager::CleanupSounds");
    FreeSounds();
}

void QVSoundManager::FreeSounds()
{
    // The task is removed first, so the scheduler cannot call Update over sounds being deleted;
    // the flag is cleared even when there is no scheduler.
    if (taskInserted) {
        if (KrSched* scheduler = Scheduler(); scheduler != nullptr) scheduler->remove(this);
        taskInserted = false;
    }
    for (auto& sound : sounds) {
        if (sound->loaded) {
            sound->StopSound();
            sound->CleanUp();
        }
    }
    sounds.clear();
}

void QVSoundManager::Destroy()
{
    QVCallJournal::Write("QVSoundManager::Destroy");
    FreeSounds();
}

void QVSoundManager::Update(void* data)
{
    auto* manager = static_cast<QVSoundManager*>(data);
    KrVector3 position(0, 0, 0);
    KrVector3 direction(0, 0, -1);
    // A missing camera service or a false answer leaves every listener where it was; the starting
    // vectors are what the service receives to fill.
    if (manager->services.camera == nullptr || !manager->services.camera(position, direction)) return;
    for (auto& sound : manager->sounds) {
        // Each loaded sound has its own DirectSound object, so each one's listener is moved
        // separately.
        if (sound->loaded) sound->Update(position, direction);
    }
}
