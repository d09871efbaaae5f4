/*
 * One file-scope pointer, set by Track, backs Tracked and Get, and Get copies the position only
 * while it is non-null.
 */
#include "game/base/PlayerPlace.h"

namespace {

const KrVector3* g_position = nullptr;

}  // namespace

void PlayerPlace::Track(const KrVector3* position) { g_position = position; }

const KrVector3* PlayerPlace::Tracked() { return g_position; }

bool PlayerPlace::Get(KrVector3& out)
{
    if (g_position == nullptr) return false;
    out = *g_position;
    return true;
}
