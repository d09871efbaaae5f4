#include "game/base/SaveNumber.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// Round-trip precision of a float.
constexpr int SignificantDigits = 9;

}  // namespace

void WriteSaveNumber(std::ostream& out, float value)
{
    // to_chars writes what printf's "%.9g" writes, but never reads the
    // locale (nor does the stream see a float to format its own way).
    char text[48];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, SignificantDigits);
    out << std::string_view(text, static_cast<std::size_t>(written.ptr - text));
}

bool ParseSaveNumber(std::string_view text, float* value)
{
    // from_chars takes no leading '+', which "%g" never writes; it is
    // allowed here so that a hand-edited save still reads.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    float parsed = 0.0f;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size()) return false;
    *value = parsed;
    return true;
}

bool ReadSaveNumber(std::istream& in, float* value)
{
    std::string word;
    if (!(in >> word)) return false;
    if (ParseSaveNumber(word, value)) return true;
    in.setstate(std::ios::failbit);
    return false;
}
