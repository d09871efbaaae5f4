// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// GIF pictures (87a and 89a, interlaced or not) as new 8-bit indexed
// memory pixelmaps with their colour table as the palette. The first
// image of a file is read; extension blocks before it are passed over.
#pragma once

#include "engine/pixelmap/VxPixelmap.h"

// A new pixelmap named after the file, or null; problems are reported
// through VxFailure. Flags are not used.
vx_pixelmap* VxFmtGIFLoad(const char* name, vx_uint32 flags);
