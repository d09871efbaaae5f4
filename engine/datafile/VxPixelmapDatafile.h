// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Memory pixelmaps (textures, palettes, lookup tables) in datafiles. A
// pixelmap is a record chunk, its palette nested as a pixelmap of its own
// followed by ADD_MAP, then its PIXELS: packed rows (or, with mip levels,
// the square levels one after another), each element most significant
// byte first. Files are written with the file type FILE_TYPE_PIXELMAP.
#pragma once

#include "engine/core/VxTypes.h"
#include "engine/pixelmap/VxPixelmap.h"

// The first pixelmap of the file, or null.
vx_pixelmap* VxPixelmapLoad(const char* name);
// Up to max pixelmaps into the array; returns how many were stored.
vx_uint32 VxPixelmapLoadMany(const char* name, vx_pixelmap** pixelmaps, vx_uint16 max);
// 1 when written, 0 when the file could not be opened or the pixelmap has
// no datafile form.
vx_uint32 VxPixelmapSave(const char* name, vx_pixelmap* pm);
// Writes the n pixelmaps of the array one after another into one file,
// which VxPixelmapLoadMany reads back in order; null entries and
// pixelmaps without a datafile form are passed over. Returns how many were
// written, 0 when the file could not be opened.
vx_uint32 VxPixelmapSaveMany(const char* name, vx_pixelmap** pixelmaps, vx_uint16 n);

// The element size by which a type's pixels are byte-swapped in a file,
// and the packed size of a row of width pixels; 0 for a type that has no
// datafile form.
vx_uint32 VxPixelmapFileElementSize(vx_uint8 type);
vx_uint32 VxPixelmapFileRowBytes(vx_uint8 type, vx_uint32 width);
