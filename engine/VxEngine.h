// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Engine begin and end. Begin sets up everything engine-wide in a fixed
// order: the default services, the resource classes, the anchor that
// engine-wide blocks hang under, the image and device lists, the tokens,
// the system configuration, the core and host images and the pixelmap
// library. End takes it all down again and frees the anchor, which frees
// every engine block left under it.
#pragma once

#include "engine/core/VxResource.h"
#include "engine/core/VxTypes.h"

// VX_ERROR_ALREADY_BEGUN when begun, else 0 (VX_ERROR_OUT_OF_MEMORY when
// the anchor or the device list cannot be allocated).
vx_error VxFwBegin();
// VX_ERROR_NOT_BEGUN when not begun, else 0. A screen still open from
// VxDevBegin is freed before the devices go.
vx_error VxFwEnd();
bool VxFwBegun();

// The resource classes that begin registers, in their order.
const vx_resource_class* VxFwResourceClasses(int* pcount);
