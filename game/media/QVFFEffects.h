// The force-feedback companion of the DirectInput reader. The game creates
// no effect; the class only starts effects (nothing to start) and releases
// whatever effects a device holds.
#pragma once

#include "platform/DInput.h"

class QVFFEffects {
public:
    virtual ~QVFFEffects() = default;

    // Always succeeds.
    bool StartEffects();
    // Releases every effect the device has created.
    void ReleaseAllEffects(win32::IDirectInputDevice2A* device);
    // The enumeration callback: releases the effect and goes on.
    static win32::BOOL ReleaseEffect(win32::IDirectInputEffect* effect, void* ref);
};
