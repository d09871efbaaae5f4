// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Images linked into the program: the engine core ("VXCORE1"), the host
// layer ("VXHOST1") and the pixelmap library ("VXPMAP1"). Each is an image
// record of the static kind whose export table lists the library's public
// operations under their names with a leading "_", so that images mapped
// by the engine loader resolve their imports against them and drivers
// find engine entry points by name. Engine begin adds the core and host
// images and engine end removes them; the pixelmap library adds its own
// image record from its begin.
#pragma once

#include "engine/core/VxTypes.h"
#include "engine/device/VxImage.h"

constexpr const char* VX_IMAGE_CORE = "VXCORE1";
constexpr const char* VX_IMAGE_PIXELMAP = "VXPMAP1";
constexpr const char* VX_IMAGE_HOST = "VXHOST1";

// One export: its name (with the leading "_") and its address.
struct vx_image_export {
    const char* name;
    void* address;
};

// A static image named identifier over the exports (names are copied and
// sorted by byte value; ordinals follow the table from 1), count 1, under
// the anchor and at the head of the image list. Null when it cannot be
// allocated.
vx_image* VxStaticImageAdd(const char* identifier, const vx_image_export* exports, vx_uint32 count);
// Unlinks and frees a static image; null is ignored.
void VxStaticImageRemove(vx_image* image);

// The built-in tables.
const vx_image_export* VxStaticImageCoreExports(vx_uint32* pcount);
const vx_image_export* VxStaticImageHostExports(vx_uint32* pcount);
