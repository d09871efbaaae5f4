// Letter-case helpers for the names that Windows compares without case
// (window classes, resources, registry keys).
#pragma once

#include <cctype>
#include <string>

namespace platform {

inline std::string AsciiLower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace platform
