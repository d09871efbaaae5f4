// The action and loop codes shared by node animation, animated devices,
// flip-books, power-ups and the script's animation commands. Only WAIT to
// PONG are loop types; STOP, PAUSE and RESUME are commands.
#pragma once

#include <cstdint>

enum enACTION : std::int32_t {
    enACTION_NULL = 0,
    WAIT = 1,
    LOOP = 2,
    PING_PONG = 3,
    PLAY_ONCE = 4,
    PING = 5,
    PONG = 6,
    STOP = 7,
    PAUSE = 8,
    RESUME = 9,
};
