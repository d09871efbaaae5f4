// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// The engine's own loader for 32-bit i386 PE images: it checks the
// headers, maps the sections into an arena, resolves the imports against
// other images, applies the base relocations and reads the export table.
//
// This program runs as a 64-bit process, where i386 code cannot run. The
// loader therefore does every step of a load (so that images are checked
// and their exports known) but never hands a mapped i386 image out as a
// runnable image: VxImageLoaderLoad always ends with null and the caller
// goes on to its next candidate (the platform loader).
#pragma once

#include "engine/core/VxTypes.h"
#include "engine/device/VxImage.h"

// One import slot of a mapped image. The image's own 32-bit slot cannot
// hold a 64-bit address, so the full address is kept here; the slot in
// the arena receives it only when it fits in 32 bits and is 0 otherwise.
struct vx_image_import_slot {
    vx_uint32 rva;
    void* address;
};

// What a mapping produced beyond the image record.
struct vx_image_map_info {
    vx_uint32 preferred_base;
    vx_uint32 entry_rva;
    vx_uint32 image_size;
    vx_uint32 n_relocations;  // fix-ups applied
    vx_uint32 n_import_slots;
    vx_image_import_slot* import_slots;  // in a child block of the image
};

// Maps the image file name: a new root record of the engine kind with
// count 1, identifier name, its sections, arena, imports (taken with
// VxImageReference) and exports; not yet in the image list. Null when the
// file is missing, too short, not an i386 PE image or corrupt (corrupt
// images are reported by VxWarning "Corrupt image %s: %s"; so is an import
// of an image whose load is under way, an import cycle), or when an
// import cannot be resolved (reported by VxFailure). Every table, fix-up,
// import slot and export must lie in the bytes the sections mapped (a
// section maps its virtual size, or its raw size when it has none). info,
// when given, receives the details of the mapping.
vx_image* VxImageLoaderMap(const char* name, vx_image_map_info* info);

// The loader as a load candidate: maps the image and then releases it
// again, since its code cannot run here. Always null.
vx_image* VxImageLoaderLoad(const char* name);
