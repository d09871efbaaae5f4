// One small title file in each byte order, written out byte by byte:
//
//   offset  chunk
//        0  form "KRRT" (size 102, data from 12)
//       12    "hdr "  size 8: 1, 2
//       28    "toc "  size 12: count 1, {key 10, offset 48}
//       48    "grp "  size 3: 'a' 'b' 'c', pad
//       60    "LIST" "MRFL" (size 42, data from 72)
//       72      "info" size 12: 1, 2, 3
//       92      "mref" size 13: kind 0, length 5, "hello", pad
//      114  end
#pragma once

#include <cstdint>
#include <vector>

namespace krtest {

inline const std::vector<std::uint8_t>& ppBigEndianTitle()
{
    static const std::vector<std::uint8_t> bytes = {
        'P', 'P', 'B', 'E', 0,   0, 0, 102, 'K', 'R', 'R', 'T',                            // form
        'h', 'd', 'r', ' ', 0,   0, 0, 8,   0,   0,   0,   1,   0, 0, 0, 2,                // hdr
        't', 'o', 'c', ' ', 0,   0, 0, 12,  0,   0,   0,   1,   0, 0, 0, 10, 0, 0, 0, 48,  // toc
        'g', 'r', 'p', ' ', 0,   0, 0, 3,   'a', 'b', 'c', 0,                              // grp + pad
        'L', 'I', 'S', 'T', 0,   0, 0, 42,  'M', 'R', 'F', 'L',                            // media list
        'i', 'n', 'f', 'o', 0,   0, 0, 12,  0,   0,   0,   1,   0, 0, 0, 2,  0, 0, 0, 3,   // info
        'm', 'r', 'e', 'f', 0,   0, 0, 13,  0,   0,   0,   0,   0, 0, 0, 5,                // mref header
        'h', 'e', 'l', 'l', 'o', 0,                                                        // text + pad
    };
    return bytes;
}

inline const std::vector<std::uint8_t>& ppLittleEndianTitle()
{
    static const std::vector<std::uint8_t> bytes = {
        'E', 'L', 'P', 'P', 102, 0, 0, 0, 'T', 'R', 'R', 'K',                            // form
        ' ', 'r', 'd', 'h', 8,   0, 0, 0, 1,   0,   0,   0,   2,  0, 0, 0,               // hdr
        ' ', 'c', 'o', 't', 12,  0, 0, 0, 1,   0,   0,   0,   10, 0, 0, 0, 48, 0, 0, 0,  // toc
        ' ', 'p', 'r', 'g', 3,   0, 0, 0, 'a', 'b', 'c', 0,                              // grp + pad
        'T', 'S', 'I', 'L', 42,  0, 0, 0, 'L', 'F', 'R', 'M',                            // media list
        'o', 'f', 'n', 'i', 12,  0, 0, 0, 1,   0,   0,   0,   2,  0, 0, 0, 3,  0, 0, 0,  // info
        'f', 'e', 'r', 'm', 13,  0, 0, 0, 0,   0,   0,   0,   5,  0, 0, 0,               // mref header
        'h', 'e', 'l', 'l', 'o', 0,                                                      // text + pad
    };
    return bytes;
}

}  // namespace krtest
