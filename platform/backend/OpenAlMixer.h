// The OpenAL Soft mixer: one device and one context for the process, a
// DirectSound buffer as one source playing an AL buffer of its bytes, or,
// played looping, a streaming queue of segments re-filled from the bytes
// as they play (so a ring written while it plays is heard); volume is the
// source's gain, pan its side position, frequency its pitch. Distances use
// AL's inverse-distance-clamped model with DirectSound's numbers (reference
// distance = minimum distance); muting beyond the maximum distance is a
// source gain of 0. Stereo buffers placed in 3D are down-mixed to mono when
// uploaded. OpenAL Soft's "null" output (ALSOFT_DRIVERS=null) serves
// machines without a sound card.
#pragma once

#include <chrono>
#include <memory>

#include "platform/mm/SoundMixer.h"

namespace platform {

// Opens the default device; null when it cannot be opened.
std::unique_ptr<SoundMixer> CreateOpenAlMixer();

// When the last device was opened and began to play, on the steady clock
// (the epoch's time point if none was): where a recording of the output
// (OpenAL Soft's wave-file back-end) starts, so that a time on the steady
// clock maps to an offset in it.
std::chrono::steady_clock::time_point OpenAlDeviceOpenTime();

// How many of the mixer's voices are playing now (0 with no device open),
// for a test that records the output and looks for the stretches in which
// nothing should be heard. Called on the thread that plays the sounds.
int OpenAlPlayingVoices();
// How many times a voice has been told to play: a short sound can start
// and end between two looks at the playing voices.
int OpenAlVoiceStarts();

}  // namespace platform
