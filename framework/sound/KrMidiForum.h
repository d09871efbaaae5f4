// The MIDI forum (forum 3 of the forum table): plays one loaded MIDI file
// on the output device the sequencer chooses. It registers its creator in
// the forum table.
//
// The file of a sound owner is its file name: the title keeps no media
// store from which a media id could give one.
#pragma once

#include "framework/KrForum.h"
#include "framework/sound/KrMidiSequencer.h"

class KrMidiFile;
struct KrSoundOwner;

class KrMidiForum : public KrForum {
public:
    static constexpr int ForumId = 3;

    KrMidiForum();
    ~KrMidiForum() override;

    // Reads the owner's MIDI file (replacing one loaded before): 0, or -1
    // when no device opened or the file cannot be read.
    int load(KrSoundOwner* owner);
    void unload();
    // Plays the loaded file, looping when the owner's loop flag is set.
    int play(KrSoundOwner* owner);
    int stop(KrSoundOwner* owner);
    int pause(KrSoundOwner* owner);
    int resume(KrSoundOwner* owner);
    // 0 (mute) to 10 (full).
    int setVolume(KrSoundOwner* owner, int volume);
    bool isDone(KrSoundOwner* owner);

    int getOpenResult() const { return openResult; }
    KrMidiFile* getFile() const { return file; }
    KrMidiSequencer& getSequencer() { return sequencer; }

private:
    int openResult;
    KrMidiFile* file;
    KrMidiSequencer sequencer;
};

extern KrMidiForum* theMidiForum;

KrForum* krCreateMidiForum();
