/*
 * Plays one MIDI file for the sound owners through a sequencer opened at construction. load reads
 * the owner's file into a KrMidiFile; play, stop, pause, resume and setVolume pass on to the
 * sequencer; and unload detaches the file from the sequencer before deleting it.
 */
#include "framework/sound/KrMidiForum.h"

#include <new>

#include "framework/sound/KrMidiFile.h"
#include "framework/sound/KrSoundOwner.h"

KrMidiForum* theMidiForum = nullptr;

namespace {

// The forum table finds this forum's creator once the forum is linked in.
const bool registered = (krRTForumTable[KrMidiForum::ForumId].creator = krCreateMidiForum, true);

}  // namespace

KrMidiForum::KrMidiForum() : openResult(-1), file(nullptr)
{
    (void)registered;
    theMidiForum = this;
    // openResult stays nonzero when no device opened, and load then refuses every file.
    openResult = sequencer.open(KrMidiSequencer::ChooseDevice);
}

KrMidiForum::~KrMidiForum()
{
    // Closing first stops the timer and the device before the file is deleted.
    sequencer.close();
    unload();
    if (theMidiForum == this) theMidiForum = nullptr;
}

int KrMidiForum::load(KrSoundOwner* owner)
{
    if (openResult != 0 || !owner || !owner->fileName) return -1;
    KrMidiFile* loaded = KrMidiFile::open(owner->fileName);
    // The new file is read before the old one is unloaded, so a failed load keeps the old file.
    if (!loaded) return -1;
    unload();
    file = loaded;
    return 0;
}

void KrMidiForum::unload()
{
    if (!file) return;
    // The sequencer lets go first, so no timer step reads a freed file.
    sequencer.forgetFile();
    delete file;
    file = nullptr;
}

int KrMidiForum::play(KrSoundOwner* owner)
{
    if (!file) return 0;
    sequencer.setLoop(owner && owner->loop);
    sequencer.play(file);
    return 0;
}

int KrMidiForum::stop(KrSoundOwner*)
{
    sequencer.stop();
    return 0;
}

int KrMidiForum::pause(KrSoundOwner*)
{
    sequencer.pause();
    return 0;
}

int KrMidiForum::resume(KrSoundOwner*)
{
    sequencer.resume();
    return 0;
}

int KrMidiForum::setVolume(KrSoundOwner*, int volume)
{
    sequencer.setVolume(volume);
    return 0;
}

// Also true when nothing was ever played.
bool KrMidiForum::isDone(KrSoundOwner*) { return !sequencer.isPlaying(); }

KrForum* krCreateMidiForum() { return new (std::nothrow) KrMidiForum; }
