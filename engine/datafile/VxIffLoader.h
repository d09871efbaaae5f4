// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// EA IFF pictures (forms "ILBM" and "PBM ") as new 8-bit indexed memory
// pixelmaps with their CMAP as the palette.
#pragma once

#include "engine/pixelmap/VxPixelmap.h"

// A new pixelmap named after the file, or null; problems are reported
// through VxFailure. Flags are not used.
vx_pixelmap* VxFmtIFFLoad(const char* name, vx_uint32 flags);
