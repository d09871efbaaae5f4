// Driver-visible: a driver module may include this header and call what it declares.
//
// The engine's basic types and result codes. Every engine header builds
// on these; they carry no behaviour of their own.
#pragma once

#include <cstddef>
#include <cstdint>

using vx_int8 = std::int8_t;
using vx_uint8 = std::uint8_t;
using vx_int16 = std::int16_t;
using vx_uint16 = std::uint16_t;
using vx_int32 = std::int32_t;
using vx_uint32 = std::uint32_t;
using vx_boolean = int;

// The engine computes in single-precision floats throughout.
using vx_scalar = float;

// Result code of engine operations: 0 for success, else one of the
// VX_ERROR_ numbers below.
using vx_error = vx_uint32;

constexpr vx_error VX_OK = 0;
constexpr vx_error VX_ERROR_TOKEN_NOT_HANDLED = 0x1001;
constexpr vx_error VX_ERROR_FAILED = 0x1002;  // failure, or nothing found
constexpr vx_error VX_ERROR_OUT_OF_MEMORY = 0x1003;
constexpr vx_error VX_ERROR_BUFFER_TOO_SMALL = 0x1004;
constexpr vx_error VX_ERROR_NOT_BEGUN = 0x1006;
constexpr vx_error VX_ERROR_ALREADY_BEGUN = 0x1007;
constexpr vx_error VX_ERROR_INCOMPATIBLE = 0x1008;  // not possible between the two pixelmaps

// An angle: 65536 units make one turn.
using vx_angle = vx_uint16;

// Method tables shared with driver modules are arrays of pointer-sized
// words: a method's slot number is its word index. VX_SLOT_AT checks that
// a table member sits at its slot. Tables that extend another table by
// derivation are not standard-layout, so their checks are made inside
// VX_SLOT_CHECKS_BEGIN / VX_SLOT_CHECKS_END, which let offsetof through
// (single, non-virtual derivation: the layout is the plain one).
#define VX_SLOT_AT(table, member, slot)                                                      \
    static_assert(offsetof(table, member) == static_cast<std::size_t>(slot) * sizeof(void*), \
                  #table "::" #member " is not at its slot")
#define VX_SLOT_CHECKS_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
#define VX_SLOT_CHECKS_END   _Pragma("GCC diagnostic pop")
