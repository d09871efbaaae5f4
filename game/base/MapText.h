// The text syntax the game's map files share ("startup.map" and the level
// map files): a section starts after the first blank-separated word that
// names it, letter case aside, compared over a given length; its lines are
// read one at a time, at most 254 characters of each, and split into
// tokens at a set of separator characters, the first token being the key.
// The readers of both kinds of map file build on these pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace maptext {

// Longest line a section reader looks at; the rest of a longer line is
// dropped.
constexpr std::size_t LineMax = 254;

// Reads one line with its line feed (when it has one). False at the end of
// the file when nothing was read.
bool ReadLine(std::FILE* file, std::string& line);

// Reads the next blank-separated word (white space of any kind ends it;
// only its first 255 characters are kept). False at the end of the file
// when no word was left.
bool ReadWord(std::FILE* file, std::string& word);

// Goes back to the start of the file and reads words until one matches
// name over its first length characters, letter case aside (so a longer
// word that begins with the name matches too when length is the name's
// own length). The file then stands just after that word's first
// separator. False when the file ends first.
bool FindSection(std::FILE* file, const char* name, std::size_t length);

// strtok on a line of its own: each call yields the next token up to one
// of the separators given, or null.
class Tokens {
public:
    explicit Tokens(const std::string& line);
    const char* Next(const char* separators);
    // Steps over any of the given characters, so that the next token
    // starts at the first character that is none of them.
    void Skip(const char* characters);

private:
    std::string text;
    std::size_t pos = 0;
};

// atoi, held to the 32-bit range.
std::int32_t ToInt(const char* text);
// atof.
float ToFloat(const char* text);

// True when text begins with prefix, letter case aside.
bool StartsWithNoCase(const char* text, const char* prefix);

}  // namespace maptext
