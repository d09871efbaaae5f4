/*
 * Releases a device's created effects by enumerating them through a callback; starting effects
 * does nothing and reports success.
 */
#include "game/media/QVFFEffects.h"

using namespace win32;

bool QVFFEffects::StartEffects() { return true; }

void QVFFEffects::ReleaseAllEffects(IDirectInputDevice2A* device)
{
    if (device) device->EnumCreatedEffectObjects(&QVFFEffects::ReleaseEffect, this, 0);
}

BOOL QVFFEffects::ReleaseEffect(IDirectInputEffect* effect, void*)
{
    if (effect) effect->Release();
    return DIENUM_CONTINUE;
}
