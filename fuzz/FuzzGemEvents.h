// The object events the script harnesses raise, one bit of a byte each
// (bits 0 to 6; the eighth is each harness's own): USE, PICKUP,
// MOUSECLICK (from 3 away), COLLIDE, DROP, ENTERRANGE (within 5) and
// EXITRANGE (beyond 6), all naming the one object.
#pragma once

#include <cstdint>

#include "game/gem/Gem.h"

namespace fuzz {

inline void RaiseObjectEvents(std::uint8_t events, const char* name)
{
    if (events & 0x01) GameEngine.Use(name);
    if (events & 0x02) GameEngine.Pickup(name);
    if (events & 0x04) GameEngine.Mouse_Click(name, 3.0f);
    if (events & 0x08) GameEngine.Collide(name);
    if (events & 0x10) GameEngine.Drop(name);
    if (events & 0x20) GameEngine.Enter_Range(name, 5.0f);
    if (events & 0x40) GameEngine.Exit_Range(name, 6.0f);
}

}  // namespace fuzz
