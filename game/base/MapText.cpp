/*
 * Line reading, word reading, section seeking and in-place tokenizing over a stdio file and a
 * copied line, plus clamped number parsing. FindSection rewinds and scans with ReadWord, and
 * ReadLine then takes the section's lines for Tokens to split.
 */
#include "game/base/MapText.h"

#include <climits>
#include <cstring>

#include "engine/core/VxStdLib.h"

namespace maptext {

namespace {

constexpr std::size_t WordMax = 255;

}  // namespace

bool ReadLine(std::FILE* file, std::string& line)
{
    line.clear();
    int c;
    while ((c = std::getc(file)) != EOF) {
        // Characters past LineMax are still consumed up to the line feed, so the next call starts
        // on the next line.
        if (line.size() < LineMax) line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return !line.empty() || c != EOF;
}

bool ReadWord(std::FILE* file, std::string& word)
{
    word.clear();
    int c;
    while ((c = std::getc(file)) != EOF && VxIsSpace(c)) {}
    // The whitespace character that ends the word is consumed too.
    while (c != EOF && !VxIsSpace(c)) {
        if (word.size() < WordMax) word.push_back(static_cast<char>(c));
        c = std::getc(file);
    }
    return !word.empty();
}

bool FindSection(std::FILE* file, const char* name, std::size_t length)
{
    std::rewind(file);
    std::string word;
    while (ReadWord(file, word)) {
        if (VxStrNICmp(word.c_str(), name, length) == 0) return true;
    }
    return false;
}

// The copy keeps the line's terminating zero, so text.size() - 1 indexes that terminator.
Tokens::Tokens(const std::string& line) : text(line.c_str(), line.c_str() + line.size() + 1) {}

const char* Tokens::Next(const char* separators)
{
    std::size_t end = text.size() - 1;
    while (pos < end && std::strchr(separators, text[pos]))
        ++pos;
    // A zero found here was written by an earlier Next, or was inside the line, and ends the
    // tokens too.
    if (pos >= end || text[pos] == '\0') return nullptr;
    std::size_t start = pos;
    while (pos < end && text[pos] != '\0' && !std::strchr(separators, text[pos]))
        ++pos;
    // For "a,b" split at ",", the first call zeroes the comma and yields "a". The second stops at
    // the terminator without stepping past it and yields "b", and the third returns null.
    text[pos] = '\0';
    if (pos < end) ++pos;
    return &text[start];
}

void Tokens::Skip(const char* characters)
{
    std::size_t end = text.size() - 1;
    while (pos < end && text[pos] != '\0' && std::strchr(characters, text[pos]))
        ++pos;
}

std::int32_t ToInt(const char* text)
{
    long value = VxStrToL(text, nullptr, 10);
    // The result is clamped to the 32-bit range, so "3000000000" gives INT_MAX.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<std::int32_t>(value);
}

float ToFloat(const char* text) { return VxStrToF(text, nullptr); }

bool StartsWithNoCase(const char* text, const char* prefix)
{
    return VxStrNICmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace maptext
