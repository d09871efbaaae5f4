// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// What the image-file loaders (TGA, BMP, IFF, GIF) share: an input file
// that knows how far it has been read, so a loader can seek to an offset
// the file gives; the little- and big-endian fields of their headers; and
// the new pixelmaps and palettes, named after the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VxFile.h"
#include "engine/core/VxSwap.h"
#include "engine/pixelmap/VxPixelmap.h"

struct vx_image_file {
    vx_file* file;
    const char* name;
    std::uint64_t position;  // bytes from the start of the file
};

// Opens name for binary reading; reports "Could not open '%s' for
// reading" and returns false when it cannot.
bool VxImageFileOpen(vx_image_file* in, const char* name);
void VxImageFileClose(vx_image_file* in);
// Reads exactly size bytes; false on a short read (the position still
// counts what was read).
bool VxImageFileRead(vx_image_file* in, void* buffer, std::size_t size);
// The next byte, or -1 at the end of the file.
int VxImageFileByte(vx_image_file* in);
// Moves to a position counted from the start of the file.
void VxImageFileSeek(vx_image_file* in, std::uint64_t position);
void VxImageFileSkip(vx_image_file* in, std::uint64_t count);

// A memory pixelmap with its own (zeroed) pixels, named after the file;
// reports "Unable to allocate a %d x %d image for '%s'" and returns null
// when it cannot be made.
vx_pixelmap* VxImageFilePixelmap(vx_uint8 type, vx_int32 width, vx_int32 height, const char* name);
// A palette: 256 "VX_PMT_RGBX_888" entries (width 1, height 256), all 0,
// named after the file; null (reported as above) when it cannot be made.
vx_pixelmap* VxImageFilePalette(const char* name);
// Sets palette entry index (below 256) to blue, green, red and 0.
void VxImageFilePaletteEntry(vx_pixelmap* palette, int index, vx_uint8 blue, vx_uint8 green, vx_uint8 red);
// The address of row y of a pixelmap made by VxImageFilePixelmap.
vx_uint8* VxImageFileRow(vx_pixelmap* pm, vx_int32 y);
