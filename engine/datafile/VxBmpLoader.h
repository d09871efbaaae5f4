// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Windows and OS/2 BMP files as new memory pixelmaps: 4- and 8-bit images
// (raw, RLE8 and RLE4) as indexed pixelmaps with their palette as the
// map, and raw 24-bit images, pixels kept as blue, green, red. Rows run
// bottom to top, or top to bottom when the height is negative.
#pragma once

#include "engine/pixelmap/VxPixelmap.h"

// A new pixelmap named after the file, or null; problems are reported
// through VxFailure. Flags are not used.
vx_pixelmap* VxFmtBMPLoad(const char* name, vx_uint32 flags);
