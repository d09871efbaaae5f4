/*
 * Turns a media reference's first load reference into a host path and loads the matching engine
 * object from it. kr3dMediaFileName and kr3dResolveMediaFile form the shared first half of the
 * model, shade-table, texture and animation reads: a missing name, a path that does not fit the
 * buffer or a file that does not exist ends the read with null before any loader runs. The
 * scene-graph reference instead passes its name, unresolved, to the media-list reader. Its
 * destructor frees only the arrays that reader left on it.
 */
#include "framework/forum3d/Kr3dMediaRef.h"

#include <cstring>
#include <string>

#include "engine/datafile/VxModelDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/KrMemory.h"
#include "framework/KrTrace.h"
#include "framework/forum3d/Kr3dAnimationRegistry.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "platform/CRuntime.h"
#include "platform/FileSystem.h"

const char* kr3dMediaFileName(const KrMediaRef* ref)
{
    // Null for no reference, no first load reference, no data or a zero length, so callers never
    // receive an empty name.
    if (!ref) return nullptr;
    const KrLoadReference* load = ref->nextReference(nullptr);
    if (!load || !load->data || load->length == 0) return nullptr;
    return load->data;
}

bool kr3dResolveMediaFile(const char* fileName, char* path, std::size_t size)
{
    // Clearing first means every failing return, a null name included, leaves an empty text in a
    // nonzero buffer. A zero size leaves path untouched.
    if (size) path[0] = 0;
    if (!fileName || !size) return false;
    const std::string full = platform::ResolvePath(fileName);
    // The path must fit with its terminator: with size 1024 a resolved path of 1023 characters is
    // copied and one of 1024 is refused.
    if (full.size() >= size || !crt::exists(full.c_str())) return false;
    std::memcpy(path, full.c_str(), full.size() + 1);
    return true;
}

namespace {

constexpr std::size_t PathSize = 1024;

}  // namespace

Kr3dSceneGraphMediaRef::Kr3dSceneGraphMediaRef() = default;

Kr3dSceneGraphMediaRef::~Kr3dSceneGraphMediaRef()
{
    krTrace("Kr3dSceneGraphMediaRef destructor\n");
    // Only the arrays and the identifier copies are freed. The actors, models, materials and
    // pixelmaps they point at stay with their registries and tree.
    kr3dFreeSceneMediaArrays(this);
}

vx_actor** Kr3dSceneGraphMediaRef::read()
{
    // The name is the media list itself; each file named in it is found by
    // its loader.
    const char* list = kr3dMediaFileName(this);
    // A read that gives no actors only traces a warning. Whatever arrays the reader left on the
    // reference stay there, for the carrier to take or for the destructor to free.
    vx_actor** result = list ? kr3dReadSceneMedia(this, list) : nullptr;
    if (!result) krTrace("Kr3dSceneGraphMediaRef::Warning--no scene graph found in media file.\n");
    return result;
}

Kr3dAnimationRegistryMediaRef::~Kr3dAnimationRegistryMediaRef() = default;

std::uint8_t* Kr3dAnimationRegistryMediaRef::read()
{
    char path[PathSize];
    std::uint8_t* result = nullptr;
    // The block comes from Kr3dAnimationRegistry::load and belongs to the caller. This reference
    // keeps no pointer to it.
    if (kr3dResolveMediaFile(kr3dMediaFileName(this), path, sizeof path)) result = Kr3dAnimationRegistry::load(path);
    if (!result) std::printf("Kr3dAnimationRegistryMediaRef::Warning--No animation found in animation registry.\n");
    return result;
}

vx_model* Kr3dModelMediaRef::read()
{
    char path[PathSize];
    if (!kr3dResolveMediaFile(kr3dMediaFileName(this), path, sizeof path)) return nullptr;
    return VxModelLoad(path);
}

vx_pixelmap* Kr3dShadeTableMediaRef::read()
{
    char path[PathSize];
    if (!kr3dResolveMediaFile(kr3dMediaFileName(this), path, sizeof path)) return nullptr;
    vx_pixelmap* table = VxPixelmapLoad(path);
    // Registering the pixelmap as a table is what lets kr3dSetShadeMedia find it again by name
    // with VxTableFind, so each id is read only once.
    if (table) VxTableAdd(table);
    return table;
}

vx_pixelmap* Kr3dTextureMediaRef::read()
{
    char path[PathSize];
    if (!kr3dResolveMediaFile(kr3dMediaFileName(this), path, sizeof path)) return nullptr;
    vx_pixelmap* map = VxPixelmapLoad(path);
    if (map) VxMapAdd(map);
    return map;
}

// Each factory returns a new reference that the caller deletes. The carrier and the media helpers
// do this straight after reading.
KrMediaRef* krCreateSceneGraphMediaRef() { return new Kr3dSceneGraphMediaRef; }
KrMediaRef* krCreateAnimationRegistryMediaRef() { return new Kr3dAnimationRegistryMediaRef; }
KrMediaRef* krCreateModelMediaRef() { return new Kr3dModelMediaRef; }
KrMediaRef* krCreateShadeTableMediaRef() { return new Kr3dShadeTableMediaRef; }
KrMediaRef* krCreateTextureMediaRef() { return new Kr3dTextureMediaRef; }
