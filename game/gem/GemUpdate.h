// The engine's per-pass update and what it drives: scheduled entries (a
// text to raise as SCHEDULED after a count of passes), the five-second
// event, the range polls, the script texts on screen and the panels.
//
// A pass of the update is the engine's unit of time, a tick; game code
// converts seconds at GEM::TicksPerSecond.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "game/gem/Gem.h"
#include "game/gem/GemGrammar.h"

class Word;

// One scheduled entry: the text to raise and the ticks still to wait.
class GEM::MiniSMPT {
public:
    // A copy of text (a null text is empty).
    MiniSMPT(const char* text, std::int32_t frames);
    MiniSMPT(const MiniSMPT&) = delete;
    MiniSMPT& operator=(const MiniSMPT&) = delete;

    // Counts one tick down (never below the smallest count); true when the
    // entry is due.
    bool Tick();
    bool Done() const { return FramesToCompletion < 1; }

    // The save game's form: the count, a blank, the text as a quoted word.
    void SerializeTo(std::ostream& out) const;
    // Reads that form; false, with the stream failed, when it is cut or is
    // not a count and a quoted word.
    bool SerializeFrom(std::istream& in);

    std::int32_t FramesToCompletion;
    Grammar::Characters EventCharacters;
};

// Reads a text of the save game: a word as Word writes it with double
// quotes ("<NULL>" in quotes is no text). False, with the stream failed,
// when the next word is bare without holding a quote, or is cut short.
bool GemReadQuotedWord(std::istream& in, Word* word);
