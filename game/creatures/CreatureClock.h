// The game's frame clock as the creatures and the player read it: one
// count per scheduler pass, the clock of their delays and timers. The
// counter itself is the render tick's, above the creatures; the shell
// installs it here (game/shell/Wiring.cpp).
#pragma once

#include <cstdint>

struct CreatureClockServices {
    // The passes counted so far. Null: the clock stands at 0.
    std::uint32_t (*frameCount)() = nullptr;
};

class CreatureClock {
public:
    // The services (a copy of the given table; null: every member null).
    static void SetServices(const CreatureClockServices* services);
    static const CreatureClockServices& Services();

    // The current frame number.
    static std::uint32_t FrameCount();
};
