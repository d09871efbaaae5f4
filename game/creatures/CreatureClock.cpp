/*
 * Keeps a copy of the installed clock services in a file-local table; FrameCount calls the
 * installed counter, or returns 0 when none is set.
 */
#include "game/creatures/CreatureClock.h"

namespace {

CreatureClockServices clockServices;

}  // namespace

void CreatureClock::SetServices(const CreatureClockServices* services)
{
    clockServices = services != nullptr ? *services : CreatureClockServices{};
}

const CreatureClockServices& CreatureClock::Services() { return clockServices; }

std::uint32_t CreatureClock::FrameCount() { return clockServices.frameCount ? clockServices.frameCount() : 0u; }
