// The owner of a sound that a sound forum plays: the object a caller
// registers with the sampled-sound or the MIDI forum.
#pragma once

class KrSampleRecord;

struct KrSoundOwner {
    int loop = 0;                      // non-zero: the sound plays looping
    int mediaId = 0;                   // the sound's media id
    KrSampleRecord* record = nullptr;  // set by the sampled-sound forum
    const char* fileName = nullptr;    // the file the sound is read from
    int maxBufferBytes = 0;            // 0: the forum's default
};
