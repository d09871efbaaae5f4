// Names for the cases of value-parameterised tests, which GoogleTest
// allows only letters, digits and underscores; shared by the tests of
// every module.
#pragma once

#include <cctype>
#include <string>

// A text as a case name: letters, digits and underscores are kept, blanks
// and commas become underscores, the usual signs are spelt out between
// underscores ("10-2" is "10_minus_2", "10 -2" is "10__minus_2") and any
// other byte is x and its two hex digits. A null text is "null" and an
// empty one "empty".
inline std::string CaseName(const char* text)
{
    if (text == nullptr) return "null";
    if (*text == '\0') return "empty";
    static const struct {
        char sign;
        const char* word;
    } kSigns[] = {{'+', "plus"}, {'-', "minus"}, {'*', "star"}, {'/', "slash"}, {'.', "dot"},
                  {'=', "eq"},   {'<', "lt"},    {'>', "gt"},   {'?', "query"}, {'"', "quote"}};
    static const char kHex[] = "0123456789ABCDEF";
    std::string name;
    bool afterSign = false;  // the name ends in a spelt-out sign and its '_'
    for (const char* p = text; *p != '\0'; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        const bool sign = !std::isalnum(ch) && ch != '_' && !std::isspace(ch) && ch != ',';
        if (!sign) {
            name += std::isalnum(ch) || ch == '_' ? *p : '_';
            afterSign = false;
            continue;
        }
        if (!name.empty() && !afterSign) name += '_';
        afterSign = true;
        const char* word = nullptr;
        for (const auto& s : kSigns)
            if (s.sign == *p) word = s.word;
        if (word != nullptr) {
            name += word;
        } else {
            name += 'x';
            name += kHex[ch >> 4];
            name += kHex[ch & 15];
        }
        name += '_';
    }
    return name;
}

// A whole number as part of a case name: "minus5" for -5.
inline std::string CaseNumber(long long n) { return n < 0 ? "minus" + std::to_string(-n) : std::to_string(n); }
