// Driver-visible: a driver module may include this header and call what it declares.
//
// Code images: the engine-wide list of loaded images, their reference
// counts, and the lookup of their exported entry points by name and by
// ordinal. An image is either linked into the program (static), loaded by
// the platform's library loader, or mapped by the engine's own loader.
//
// An image record is a block of class IMAGE; its sections, arena and
// tables are child blocks, so freeing the record frees its whole load.
#pragma once

#include <cstddef>

#include "engine/core/VxList.h"
#include "engine/core/VxTypes.h"

namespace win32 {
struct Module;
}

constexpr vx_uint8 VX_IMAGE_KIND_ENGINE = 1;
constexpr vx_uint8 VX_IMAGE_KIND_STATIC = 2;
constexpr vx_uint8 VX_IMAGE_KIND_PLATFORM = 3;

// One mapped section of an engine-loaded image.
struct vx_image_section {
    char name[9];
    vx_uint32 virtual_address;  // relative to the arena
    vx_uint32 virtual_size;
    vx_uint32 raw_offset;  // in the file
    vx_uint32 raw_size;
    vx_uint32 characteristics;
    vx_uint8* base;  // in the arena
};

struct vx_image {
    vx_node node;
    char* identifier;
    vx_uint8 kind;
    vx_int32 ref_count;

    vx_uint32 ordinal_base;
    vx_uint32 n_functions;
    void** functions;
    vx_uint32 n_names;
    const char** names;        // sorted by byte value
    vx_uint16* name_ordinals;  // index into functions, per name

    vx_uint32 n_imports;
    vx_image** imports;

    vx_uint32 n_sections;
    vx_image_section* sections;  // class IMAGE_SECTIONS
    vx_uint8* arena;             // class IMAGE_ARENA
    void* name_table;            // class IMAGE_NAMES

    win32::Module* module;  // platform images
};

// The image list: created at engine begin (and on first use), most
// recently added image at the head.
void VxImageListBegin();
vx_list* VxImageListQuery();
// The first image from the head whose identifier matches pattern
// (VxNamePatternMatch); its count is not touched. Null when none does.
vx_image* VxImageFind(const char* pattern);

// A loaded image whose identifier matches name, its count increased; else
// the image is loaded. ".dll", ".bdd" and ".bed" at the end of name are
// cut off first; the rest of the name chooses the order of the candidates
// (no extension: the engine loader on name.BDD, the platform loader on
// name, the engine loader on name.DLL; any other extension: platform
// loader first; ".bdd" or ".bed": engine loader first). The new record
// gets the name up to its first "." as identifier, goes under the anchor
// and to the head of the list. Null when no candidate loads.
//
// The platform loader tries the name as given and then in each folder of
// the configuration's VXENGINE_PATH_STR, so driver modules are found on
// the engine's search path like every other engine file.
vx_image* VxImageReference(const char* name);

// True when a reference to name would land on an image whose load is under
// way (name is not in the list, but it or the identifier it would match
// is being loaded): an image importing it would close an import cycle.
bool VxImageLoading(const char* name);

// Put the record at the head of the list / unlink it; both return 1.
int VxImageAdd(vx_image* image);
int VxImageRemove(vx_image* image);

// The exported address of name, or null. A hint below the number of names
// is tried first; otherwise the sorted names are searched. A name that is
// not found is tried once more without a leading "_", or with one put in
// front; the retried names are never retried themselves.
void* VxImageLookupName(vx_image* image, const char* name, vx_uint32 hint);
// The address of the exported function with that ordinal, or null (always
// null for platform images, whose loader has no ordinals).
void* VxImageLookupOrdinal(vx_image* image, vx_uint32 ordinal);

// Count minus one; at zero or below a non-static image is unloaded,
// unlinked and freed.
void VxImageDereference(vx_image* image);

// The free callback of class IMAGE: dereferences every image the freed one
// imported, releases a platform library still held and unlinks the record
// from the image list.
void VxImageFreeCallback(void* block, vx_uint8 res_class, vx_uint32 size);

// Loads name through the platform's library loader into a new root record
// of kind 3 (identifier: name, count 1, not yet in the list). Null when the
// loader cannot load it.
vx_image* VxImagePlatformLoad(const char* name);
