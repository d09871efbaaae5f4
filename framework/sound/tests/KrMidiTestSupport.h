// Builders of Standard MIDI Files for the MIDI tests: chunks, headers,
// variable-length numbers and the usual events.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace krtest {

using Bytes = std::vector<std::uint8_t>;

// Writes a variable-length number: 7-bit groups taken low first, written high first with bit 7 set
// on all but the last. 128 gives 0x81 0x00; 0x0FFFFFFF gives FF FF FF 7F. Five groups cover any
// 32-bit value.
inline void appendVarLen(Bytes& out, std::uint32_t value)
{
    std::uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value);
    while (n > 1)
        out.push_back(groups[--n] | 0x80);
    out.push_back(groups[0]);
}

// Writes the low bytes of value, most significant first; higher bits are dropped, so 500000 in
// three bytes is 07 A1 20.
inline void appendBe(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The id's first four characters, a four-byte big-endian body length, then the body.
inline Bytes chunk(const char* id, const Bytes& body)
{
    Bytes out(id, id + 4);
    appendBe(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes header(int format, int tracks, int division)
{
    Bytes body;
    appendBe(body, format, 2);
    appendBe(body, tracks, 2);
    appendBe(body, division, 2);
    return chunk("MThd", body);
}

// A track body built event by event, each with its delta time.
class Track {
public:
    // Bytes go in as given, so tests can write running status or malformed events.
    Track& raw(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes)
    {
        appendVarLen(body, delta);
        body.insert(body.end(), bytes);
        return *this;
    }
    Track& tempo(std::uint32_t delta, std::uint32_t microsPerQuarter)
    {
        appendVarLen(body, delta);
        body.insert(body.end(), {0xFF, 0x51, 0x03});
        appendBe(body, microsPerQuarter, 3);
        return *this;
    }
    Track& end(std::uint32_t delta = 0) { return raw(delta, {0xFF, 0x2F, 0x00}); }
    Bytes chunk() const { return krtest::chunk("MTrk", body); }

    Bytes body;
};

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace krtest
