/*
 * Defines the device interface's virtual destructor out of line, defaulted.
 */
#include "game/world/collision/QV3DCollDevice.h"

QV3DCollDevice::~QV3DCollDevice() = default;
