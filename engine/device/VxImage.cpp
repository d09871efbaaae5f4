/*
 * Keeps the engine-wide list of image records and answers references to images by name.
 * VxImageReference returns a listed image with its count raised; otherwise it tries the engine
 * loader and the platform loader in an order set by the name's extension, then trims the
 * identifier, puts the record under the resource anchor and at the head of the list. While a load
 * is under way its name sits on a stack of PendingLoad entries, which VxImageLoading checks so the
 * loader can stop an import cycle before it recurses. Lookups search an image's sorted export
 * names or its ordinal table, or ask the platform loader for platform images. Dereference and the
 * free callback release platform libraries, unlink records and drop the references an image holds
 * on its imports.
 */
#include "engine/device/VxImage.h"

#include <cstring>

#include "engine/core/VxRegistry.h"
#include "engine/core/VxResource.h"
#include "engine/core/VxScratch.h"
#include "engine/core/VxStdLib.h"
#include "engine/device/VxImageLoader.h"
#include "engine/token/VxSysConfig.h"
#include "engine/token/VxToken.h"
#include "platform/Module.h"

namespace {

vx_list g_images;
bool g_listReady = false;

// Creates the list on first use, so Find and Add work even before the engine has called
// VxImageListBegin.
vx_list* List()
{
    if (!g_listReady) VxImageListBegin();
    return &g_images;
}

// A record counts as listed only while both links are set; VxImageRemove clears them, so a record
// unlinked once is never unlinked a second time by the free callback.
bool Linked(const vx_image* image) { return image->node.next != nullptr && image->node.prev != nullptr; }

// The hint is tried first; otherwise a binary search over the names, which must be sorted by
// VxStrCmp. With names {"a","b","c"}, looking up "bb" goes lo 0 hi 3, mid 1 ("b" < "bb") so lo 2,
// mid 2 ("c" > "bb") so hi 2; the loop ends with found still 3, so the result is null.
void* LookupExact(vx_image* image, const char* name, vx_uint32 hint)
{
    if (image->kind == VX_IMAGE_KIND_PLATFORM) {
        if (!image->module) return nullptr;
        return reinterpret_cast<void*>(win32::GetProcAddress(image->module, name));
    }
    // An engine image without an export directory leaves these tables null, so every name lookup
    // on it gives null.
    if (!image->names || !image->name_ordinals || !image->functions) return nullptr;
    vx_uint32 found = image->n_names;
    if (hint < image->n_names && VxStrCmp(image->names[hint], name) == 0) {
        found = hint;
    } else {
        vx_uint32 lo = 0, hi = image->n_names;
        while (lo < hi) {
            const vx_uint32 mid = lo + (hi - lo) / 2;
            const int c = VxStrCmp(image->names[mid], name);
            if (c == 0) {
                found = mid;
                break;
            }
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
    }
    if (found == image->n_names) return nullptr;
    // The name's entry indexes functions directly, not offset by ordinal_base; an exported slot
    // whose address was zero is null and so also gives null.
    const vx_uint32 index = image->name_ordinals[found];
    return index < image->n_functions ? image->functions[index] : nullptr;
}

bool EndsWithDriverExtension(const char* name, std::size_t length)
{
    // Names shorter than four characters cannot carry one of the extensions.
    if (length < 4) return false;
    const char* ext = name + length - 4;
    return VxStrICmp(ext, ".dll") == 0 || VxStrICmp(ext, ".bdd") == 0 || VxStrICmp(ext, ".bed") == 0;
}

constexpr vx_uint32 kNameSize = 260;
constexpr vx_uint32 kPathSize = 512;

// The platform loader, on the name itself and then along the search path.
vx_image* PlatformCandidate(const char* name)
{
    // The name as given is tried first; a name holding a folder separator or a drive colon is not
    // searched for along the path.
    if (vx_image* image = VxImagePlatformLoad(name)) return image;
    if (VxStrChr(const_cast<char*>(name), '/') || VxStrChr(const_cast<char*>(name), '\\') ||
        VxStrChr(const_cast<char*>(name), ':'))
        return nullptr;
    char path[kPathSize];
    // The path is split at each ";" in place and empty entries are skipped: "drv;;lib" tries
    // "drv/name" and then "lib/name".
    VxSystemConfigQueryString(VX_TOKEN_VXENGINE_PATH_STR, path, sizeof path);
    for (char* folder = path; *folder;) {
        char* end = VxStrChr(folder, ';');
        if (end) *end = '\0';
        if (*folder) {
            char full[kPathSize + kNameSize];
            VxSprintfN(full, sizeof full, "%s/%s", folder, name);
            // The identifier was duplicated from "folder/name", which is longer than name, so
            // writing name into that buffer fits.
            if (vx_image* image = VxImagePlatformLoad(full)) {
                // The record is named after the module, not the folder.
                VxSprintfN(image->identifier, static_cast<vx_uint32>(VxStrLen(image->identifier) + 1), "%s", name);
                return image;
            }
        }
        if (!end) break;
        folder = end + 1;
    }
    return nullptr;
}

// A reference whose load is under way. An engine image resolves its
// imports before it joins the list, so the names being loaded are kept
// here, innermost first, for the loader to recognise an import cycle.
struct PendingLoad {
    const char* name;            // as searched for, extension cut off
    char identifier[kNameSize];  // what the record will be called
    const PendingLoad* outer;
};
// The innermost pending load; each entry lives in a VxImageReference call frame and is unlinked
// before that call returns.
const PendingLoad* g_pending = nullptr;

// The name a reference searches for: given without a trailing ".dll",
// ".bdd" or ".bed". False when it does not fit.
bool SearchName(const char* given, char (&name)[kNameSize])
{
    if (!given) return false;
    // A result of sizeof name or more is taken as a name that did not fit.
    if (static_cast<vx_uint32>(VxSprintfN(name, sizeof name, "%s", given)) >= sizeof name) return false;
    const std::size_t length = VxStrLen(name);
    // Only one extension is cut, case-insensitively: "VIDEO.BDD" becomes "VIDEO", "x.bed.dll"
    // becomes "x.bed".
    if (EndsWithDriverExtension(name, length)) name[length - 4] = '\0';
    return true;
}

vx_image* EngineCandidate(const char* name, const char* extension)
{
    char file[kNameSize + 8];
    VxSprintfN(file, sizeof file, "%s%s", name, extension);
    return VxImageLoaderLoad(file);
}

}  // namespace

vx_image* VxImageReference(const char* given)
{
    char name[kNameSize];
    if (!SearchName(given, name)) return nullptr;
    // An image already listed only gains a count; nothing is loaded.
    if (vx_image* image = VxImageFind(name)) {
        ++image->ref_count;
        return image;
    }

    // Pushed before any loader runs, so the references made while the loader resolves imports can
    // see this name through VxImageLoading.
    PendingLoad pending{name, {}, g_pending};
    VxSprintfN(pending.identifier, sizeof pending.identifier, "%s", name);
    if (char* cut = VxStrChr(pending.identifier, '.')) *cut = '\0';
    g_pending = &pending;
    const char* dot = VxStrChr(name, '.');
    vx_image* image = nullptr;
    // Example: "vga" tries the engine loader on "vga.BDD", the platform loader on "vga", then the
    // engine loader on "vga.DLL"; "net.sys" tries the platform loader and then the engine loader
    // on "net.sys".
    if (!dot) {
        image = EngineCandidate(name, ".BDD");
        if (!image) image = PlatformCandidate(name);
        if (!image) image = EngineCandidate(name, ".DLL");
    } else if (VxStrICmp(dot, ".bdd") == 0 || VxStrICmp(dot, ".bed") == 0) {
        image = EngineCandidate(name, "");
        if (!image) image = PlatformCandidate(name);
    } else {
        image = PlatformCandidate(name);
        if (!image) image = EngineCandidate(name, "");
    }
    // Popped on both the success and failure paths before anything returns.
    g_pending = pending.outer;
    if (!image) return nullptr;

    // Whatever loaded it, the identifier ends at its first dot: "net.sys" is listed as "net".
    if (char* cut = VxStrChr(image->identifier, '.')) *cut = '\0';
    if (void* anchor = VxResAnchorQuery()) VxResAdd(anchor, image);
    VxImageAdd(image);
    return image;
}

bool VxImageLoading(const char* given)
{
    char name[kNameSize];
    // A name already in the list is not loading, whether or not its load began earlier.
    if (!SearchName(given, name) || VxImageFind(name)) return false;
    for (const PendingLoad* p = g_pending; p; p = p->outer)
        if (VxStrICmp(name, p->name) == 0 || VxNamePatternMatch(name, p->identifier)) return true;
    return false;
}

void VxImageListBegin()
{
    VxNewList(&g_images);
    g_listReady = true;
}

vx_list* VxImageListQuery() { return List(); }

vx_image* VxImageFind(const char* pattern)
{
    // Walks from the head until the node with no next link; the cast relies on node being the
    // record's first member.
    for (vx_node* n = List()->head; n->next; n = n->next) {
        auto* image = reinterpret_cast<vx_image*>(n);
        if (VxNamePatternMatch(pattern, image->identifier)) return image;
    }
    return nullptr;
}

int VxImageAdd(vx_image* image)
{
    // Added at the head, so VxImageFind prefers the most recently added of two records that match
    // the same pattern.
    VxAddHead(List(), &image->node);
    return 1;
}

int VxImageRemove(vx_image* image)
{
    if (Linked(image)) VxRemove(&image->node);
    image->node.next = nullptr;
    image->node.prev = nullptr;
    return 1;
}

void* VxImageLookupName(vx_image* image, const char* name, vx_uint32 hint)
{
    if (!image || !name) return nullptr;
    if (void* p = LookupExact(image, name, hint)) return p;
    // One retry each way, never chained: "_x" would otherwise try "x",
    // which would try "_x" again without end.
    if (name[0] == '_') return LookupExact(image, name + 1, image->n_names);
    const std::size_t length = VxStrLen(name);
    char* scratch = VxScratchString();
    // The underscored name must fit the scratch string with its terminator.
    if (length + 2 > VxScratchStringSize()) return nullptr;
    std::memmove(scratch + 1, name, length + 1);  // name may be the scratch string itself
    scratch[0] = '_';
    // "foo" is retried as "_foo"; the prefixed name goes straight to LookupExact and is not
    // retried again.
    return LookupExact(image, scratch, image->n_names);
}

void* VxImageLookupOrdinal(vx_image* image, vx_uint32 ordinal)
{
    if (!image || image->kind == VX_IMAGE_KIND_PLATFORM || !image->functions) return nullptr;
    const vx_uint32 index = ordinal - image->ordinal_base;  // below the base wraps to a large index
    // With ordinal_base 1 and three functions, ordinal 3 gives index 2; ordinal 0 and ordinal 4
    // give null.
    if (ordinal < image->ordinal_base || index >= image->n_functions) return nullptr;
    return image->functions[index];
}

void VxImageDereference(vx_image* image)
{
    if (!image) return;
    // Static images are never freed here, whatever their count; they stay listed.
    if (--image->ref_count > 0 || image->kind == VX_IMAGE_KIND_STATIC) return;
    // The module is cleared after release so the free callback does not release it a second time.
    if (image->kind == VX_IMAGE_KIND_PLATFORM && image->module) {
        win32::FreeLibrary(image->module);
        image->module = nullptr;
    }
    VxImageRemove(image);
    VxResFree(image);
}

void VxImageFreeCallback(void* block, vx_uint8, vx_uint32)
{
    auto* image = static_cast<vx_image*>(block);
    if (image->kind == VX_IMAGE_KIND_PLATFORM && image->module) {
        win32::FreeLibrary(image->module);
        image->module = nullptr;
    }
    if (Linked(image)) VxImageRemove(image);
    // The import array is detached before dereferencing, so a free reached again through those
    // dereferences finds no imports to release twice.
    vx_image** imports = image->imports;
    const vx_uint32 count = image->n_imports;
    image->imports = nullptr;
    image->n_imports = 0;
    for (vx_uint32 i = 0; i < count; ++i)
        VxImageDereference(imports[i]);
}

vx_image* VxImagePlatformLoad(const char* name)
{
    win32::HMODULE module = win32::LoadLibraryA(name);
    if (!module) return nullptr;
    // A root block with no parent; VxImageReference later places it under the anchor.
    auto* image = static_cast<vx_image*>(VxResAllocate(nullptr, sizeof(vx_image), VX_RES_CLASS_IMAGE));
    if (!image) {
        win32::FreeLibrary(module);
        return nullptr;
    }
    image->identifier = VxResStrDup(image, name);
    image->kind = VX_IMAGE_KIND_PLATFORM;
    image->ref_count = 1;
    image->module = module;
    // Checked after kind and module are set, so freeing the record here lets the class free
    // callback release the library.
    if (!image->identifier) {
        VxResFree(image);
        return nullptr;
    }
    return image;
}
