// Script texts for the parser tests, each in a heap block of exactly its
// own size so that AddressSanitizer catches any read past the closing NUL.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

// A script snippet on one line, for test names and failure messages.
inline std::string Printable(const char* text)
{
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        switch (*p) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '"': out += '\''; break;
        default: out += *p; break;
        }
    }
    return out.empty() ? "(empty)" : out;
}

class ScriptText {
public:
    explicit ScriptText(const std::string& text) : size(text.size()), bytes(new char[text.size() + 1])
    {
        std::memcpy(bytes.get(), text.c_str(), text.size() + 1);
        cursor = bytes.get();
    }

    const char** Cursor() { return &cursor; }
    // How many characters the parse consumed.
    std::size_t Consumed() const { return static_cast<std::size_t>(cursor - bytes.get()); }
    std::size_t Size() const { return size; }
    std::string Rest() const { return cursor; }

    // Parses with a fresh rule node.
    template <class Rule>
    bool Parse(Rule& rule)
    {
        return rule.Parse(&cursor);
    }

private:
    std::size_t size;
    std::unique_ptr<char[]> bytes;
    const char* cursor;
};
