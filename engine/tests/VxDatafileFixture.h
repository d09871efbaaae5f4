// Pieces for writing datafile fixtures by hand, byte by
// byte in the binary encoding (big-endian fields, NUL-ended names, chunk
// headers of id and length) and line by line in the text encoding.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxTypes.h"

namespace vxdf {

inline std::string B32(vx_uint32 v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
inline std::string B16(vx_uint16 v) { return {char(v >> 8), char(v)}; }
inline std::string B8(vx_uint8 v) { return std::string(1, char(v)); }
inline std::string F(float f)
{
    vx_uint32 u;
    std::memcpy(&u, &f, 4);
    return B32(u);
}
inline std::string Z(const char* s) { return std::string(s) + std::string(1, '\0'); }
inline std::string Chunk(vx_uint32 id, vx_uint32 length) { return B32(id) + B32(length); }

// One member line of a text structure: type, value and member name.
inline std::string Line(const char* type, const std::string& value, const char* name)
{
    char line[200];
    std::snprintf(line, sizeof line, "    %-10s%-40s # %s\n", type, value.c_str(), name);
    return line;
}
inline std::string TextChunk(const char* name, int length)
{
    char line[64];
    std::snprintf(line, sizeof line, "*%-16s %d\n", name, length);
    return line;
}
inline std::string Struct(const char* name) { return std::string("  struct    ") + name + "\n"; }

// The chunk ids of a binary file, in order.
inline std::vector<vx_uint32> ChunkIds(const std::string& file)
{
    std::vector<vx_uint32> ids;
    auto at = [&](std::size_t i) {
        return vx_uint32(vx_uint8(file[i])) << 24 | vx_uint32(vx_uint8(file[i + 1])) << 16 |
               vx_uint32(vx_uint8(file[i + 2])) << 8 | vx_uint32(vx_uint8(file[i + 3]));
    };
    for (std::size_t i = 0; i + 8 <= file.size(); i += 8 + at(i + 4))
        ids.push_back(at(i));
    return ids;
}

}  // namespace vxdf
