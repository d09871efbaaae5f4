// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Truevision TGA files as new memory pixelmaps: colour-mapped 8-bit
// images (raw and run-length) with their palette as the map, and true
// colour 15-, 16-, 24- and 32-bit images (raw and run-length), pixels kept
// in their file byte order.
#pragma once

#include "engine/pixelmap/VxPixelmap.h"

// Flags: 32-bit images become "VX_PMT_RGBA_8888" instead of
// "VX_PMT_RGBX_888".
constexpr vx_uint32 VX_FMT_TGA_ALPHA = 8;

// A new pixelmap named after the file, or null; problems are reported
// through VxFailure.
vx_pixelmap* VxFmtTGALoad(const char* name, vx_uint32 flags);
