// Letter-case helpers for the names that Windows compares without case
// (window classes, resources, registry keys), and the printable form of a
// text that goes to a terminal or a message box.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace platform {

inline std::string AsciiLower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The text as a terminal or a box may show it: line feeds, tabs and the
// printable ASCII characters stand as they are; any other byte (a control
// character, an escape sequence's ESC, a byte over 127) is written as
// \xNN, so that a name read from a damaged file shows what it holds and
// cannot drive the terminal.
inline std::string PrintableText(std::string_view text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x20 && byte < 0x7F) || c == '\n' || c == '\t') {
            shown += c;
            continue;
        }
        shown += "\\x";
        shown += Hex[byte >> 4];
        shown += Hex[byte & 0xF];
    }
    return shown;
}

}  // namespace platform
