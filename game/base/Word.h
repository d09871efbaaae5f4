// The game's small owned string. Besides holding a text it reads and writes
// itself on text streams wrapped in its delimiter, so that texts with blanks
// survive the save game and the per-level stores. A word may have no text
// at all (the null word), which is written as "<NULL>".
//
// Every text written reads back the same. A text without the delimiter is
// written between two delimiters. One that holds the delimiter but no white
// space and does not start with it is written bare (it is read up to the
// next white space). Any other, and the text "<NULL>" itself, is written
// counted: two delimiters, its length in decimal, a colon and the text as
// it is, e.g. ""11:say "a b" for the text say "a b".
#pragma once

#include <iosfwd>

#include "game/base/LList.h"

class Word {
public:
    // The null word.
    Word() = default;
    // A copy of the text; a null text gives the null word.
    Word(const char* text);
    // Callers write Word(0) for an empty (not null) word; the integer carries
    // nothing else.
    explicit Word(int);
    Word(const Word& other);
    ~Word();

    // Copies the other word's text (a null other makes this word null); the
    // delimiter stays this word's own.
    Word& operator=(const Word& other);

    // Frees the text: the word becomes null.
    void DeleteData();
    // Takes ownership of text, which must come from new[] (or be null), and
    // frees the old text.
    void ChangeDataInto(char* text);

    operator char*() const { return Data; }
    bool IsNull() const { return Data == nullptr; }

    // Two null words are equal; a null word equals no text, not even "".
    bool operator==(const Word& other) const;
    bool operator!=(const Word& other) const { return !(*this == other); }

    // This word's text followed by the other's. A null side counts as empty;
    // two null words give a null word.
    Word operator+(const Word& other) const;

    static bool IsAWhiteSpace(int character);

    // Reads one word: leading white space is skipped; two delimiters and a
    // digit start the counted form (see the top); a word that starts with
    // the delimiter otherwise runs to the next delimiter (both dropped), any
    // other up to white space or the end of the stream. False, with the
    // stream failed, when the stream ends before a word starts, before a
    // closing delimiter or before a counted text's end, or when a count is
    // not followed by its colon; what was read of an unclosed word is kept.
    bool ParseOut(std::istream& in);

    // True when a word with this text is written bare (see the top).
    static bool WritesBare(const char* text, char delimiter);

    char Delimiter = '"';

private:
    friend std::istream& operator>>(std::istream& in, Word& word);

    // A counted length has at most this many digits.
    static constexpr int MaxCountDigits = 9;

    // ParseOut; counted tells whether the word was in the counted form.
    bool ReadOut(std::istream& in, bool* counted);
    // The counted form after its two delimiters.
    bool ReadCounted(std::istream& in, bool* counted);

    char* Data = nullptr;
};

// Reads a word; the text "<NULL>", unless counted, becomes the null word.
std::istream& operator>>(std::istream& in, Word& word);
// Writes the word in the form its text needs (see the top); the null word
// as "<NULL>" between delimiters.
std::ostream& operator<<(std::ostream& out, const Word& word);

// Reads words up to the terminator word (which is not kept) into a new list
// of new words; the caller owns the list and the words. A stream that ends
// or fails before the terminator ends the list there.
LList<Word*>* ReadWordsIntoList(std::istream& in, const Word& terminator);
