/*
 * Turns fixed tables of name/address pairs into image records of the static kind, so that code
 * resolving exports by name or ordinal can find the engine core and host entry points. Two tables
 * are defined here, one for the core and one for the host layer, and handed out with their element
 * counts by the two accessors. VxStaticImageAdd copies a table into resource-allocated arrays,
 * keeping function addresses in table order and the names in sorted order with a map back to table
 * positions. It then attaches the image to the anchor and registers it, while VxStaticImageRemove
 * unregisters an image before freeing it.
 */
#include "engine/device/VxStaticImage.h"

#include <algorithm>
#include <iterator>

#include "engine/VxEngine.h"
#include "engine/core/VxDiag.h"
#include "engine/core/VxFile.h"
#include "engine/core/VxList.h"
#include "engine/core/VxMem.h"
#include "engine/core/VxRegistry.h"
#include "engine/core/VxResource.h"
#include "engine/core/VxScratch.h"
#include "engine/core/VxStdLib.h"
#include "engine/device/VxDevice.h"
#include "engine/device/VxHost.h"
#include "engine/device/VxObject.h"
#include "engine/token/VxSysConfig.h"
#include "engine/token/VxToken.h"
#include "engine/token/VxTokenValue.h"

namespace {

// Expands to one initialiser whose name is the function's identifier prefixed with "_" and whose
// address is the function cast to void*. VX_EXPORT(VxAddHead) gives {"_VxAddHead", &VxAddHead},
// and an identifier that already starts with "_", such as _M_vx_object_query, gets a second one:
// "__M_vx_object_query".
#define VX_EXPORT(fn)                         \
    {                                         \
        "_" #fn, reinterpret_cast<void*>(&fn) \
    }

// Entries need not be in name order, because VxStaticImageAdd sorts the names itself. Table
// position does fix each export's slot in the functions array, so inserting or reordering entries
// moves the slot of every entry after it.
const vx_image_export kCore[] = {
    VX_EXPORT(VxAddHead),
    VX_EXPORT(VxAddTail),
    VX_EXPORT(VxAllocatorQuery),
    VX_EXPORT(VxAllocatorSet),
    VX_EXPORT(VxAssert),
    VX_EXPORT(VxDevAdd),
    VX_EXPORT(VxDevAddStatic),
    VX_EXPORT(VxDevBegin),
    VX_EXPORT(VxDevBeginOld),
    VX_EXPORT(VxDevBeginVar),
    VX_EXPORT(VxDevCheckAdd),
    VX_EXPORT(VxDevContainedCount),
    VX_EXPORT(VxDevContainedFind),
    VX_EXPORT(VxDevContainedFindMany),
    VX_EXPORT(VxDevCount),
    VX_EXPORT(VxDevEnd),
    VX_EXPORT(VxDevFind),
    VX_EXPORT(VxDevFindMany),
    VX_EXPORT(VxDevLastBeginQuery),
    VX_EXPORT(VxDevLastBeginSet),
    VX_EXPORT(VxDevPaletteEntrySet),
    VX_EXPORT(VxDevPaletteSet),
    VX_EXPORT(VxDevRemove),
    VX_EXPORT(VxDeviceEnum),
    VX_EXPORT(VxDiagHandlerQuery),
    VX_EXPORT(VxDiagHandlerSet),
    VX_EXPORT(VxFailure),
    VX_EXPORT(VxFatal),
    VX_EXPORT(VxFileAdvance),
    VX_EXPORT(VxFileAttributes),
    VX_EXPORT(VxFileClose),
    VX_EXPORT(VxFileEof),
    VX_EXPORT(VxFileGetChar),
    VX_EXPORT(VxFileGetLine),
    VX_EXPORT(VxFileOpenRead),
    VX_EXPORT(VxFileOpenWrite),
    VX_EXPORT(VxFilePrintf),
    VX_EXPORT(VxFilePutChar),
    VX_EXPORT(VxFilePutLine),
    VX_EXPORT(VxFileRead),
    VX_EXPORT(VxFileWrite),
    VX_EXPORT(VxFilesystemQuery),
    VX_EXPORT(VxFilesystemSet),
    VX_EXPORT(VxFormatFacilityFind),
    VX_EXPORT(VxFwBegin),
    VX_EXPORT(VxFwEnd),
    VX_EXPORT(VxImageDereference),
    VX_EXPORT(VxImageLookupName),
    VX_EXPORT(VxImageLookupOrdinal),
    VX_EXPORT(VxImageReference),
    VX_EXPORT(VxInsert),
    VX_EXPORT(VxLastErrorGet),
    VX_EXPORT(VxLastErrorSet),
    VX_EXPORT(VxListEmpty),
    VX_EXPORT(VxLogPrintf),
    VX_EXPORT(VxMemAlign),
    VX_EXPORT(VxMemAllocate),
    VX_EXPORT(VxMemCalloc),
    VX_EXPORT(VxMemFree),
    VX_EXPORT(VxMemInquire),
    VX_EXPORT(VxMemStrDup),
    VX_EXPORT(VxNamePatternMatch),
    VX_EXPORT(VxNewList),
    VX_EXPORT(VxObjectContainerFree),
    VX_EXPORT(VxObjectFree),
    VX_EXPORT(VxObjectListAllocate),
    VX_EXPORT(VxOutputFacilityEnum),
    VX_EXPORT(VxPrimitiveLibraryFind),
    VX_EXPORT(VxPrimitiveLibraryListFind),
    VX_EXPORT(VxRegistryAdd),
    VX_EXPORT(VxRegistryAddMany),
    VX_EXPORT(VxRegistryClear),
    VX_EXPORT(VxRegistryCount),
    VX_EXPORT(VxRegistryEnum),
    VX_EXPORT(VxRegistryFind),
    VX_EXPORT(VxRegistryFindMany),
    VX_EXPORT(VxRegistryNew),
    VX_EXPORT(VxRegistryRemove),
    VX_EXPORT(VxRegistryRemoveMany),
    VX_EXPORT(VxRemHead),
    VX_EXPORT(VxRemTail),
    VX_EXPORT(VxRemove),
    VX_EXPORT(VxRendererFacilityFind),
    VX_EXPORT(VxRendererFacilityListFind),
    VX_EXPORT(VxResAdd),
    VX_EXPORT(VxResAllocate),
    VX_EXPORT(VxResCheck),
    VX_EXPORT(VxResChildEnum),
    VX_EXPORT(VxResClass),
    VX_EXPORT(VxResClassAdd),
    VX_EXPORT(VxResClassCount),
    VX_EXPORT(VxResClassFind),
    VX_EXPORT(VxResClassRemove),
    VX_EXPORT(VxResDump),
    VX_EXPORT(VxResFree),
    VX_EXPORT(VxResFreeNoCallback),
    VX_EXPORT(VxResIsChild),
    VX_EXPORT(VxResRemove),
    VX_EXPORT(VxResSize),
    VX_EXPORT(VxResSizeTotal),
    VX_EXPORT(VxResStrDup),
    VX_EXPORT(VxScratchAllocate),
    VX_EXPORT(VxScratchFlush),
    VX_EXPORT(VxScratchFree),
    VX_EXPORT(VxScratchInquire),
    VX_EXPORT(VxScratchString),
    VX_EXPORT(VxScratchStringSize),
    VX_EXPORT(VxSimpleAddHead),
    VX_EXPORT(VxSimpleInsert),
    VX_EXPORT(VxSimpleNewList),
    VX_EXPORT(VxSimpleRemHead),
    VX_EXPORT(VxSimpleRemove),
    VX_EXPORT(VxStringToTokenValue),
    VX_EXPORT(VxSystemConfigQuery),
    VX_EXPORT(VxSystemConfigQueryString),
    VX_EXPORT(VxSystemConfigSet),
    VX_EXPORT(VxSystemConfigSetString),
    VX_EXPORT(VxTVTemplateAllocate),
    VX_EXPORT(VxTVTemplateFree),
    VX_EXPORT(VxTokenCount),
    VX_EXPORT(VxTokenCreate),
    VX_EXPORT(VxTokenFind),
    VX_EXPORT(VxTokenFindMany),
    VX_EXPORT(VxTokenIdentifier),
    VX_EXPORT(VxTokenType),
    VX_EXPORT(VxTokenValueCompare),
    VX_EXPORT(VxTokenValueComparePartial),
    VX_EXPORT(VxTokenValueDump),
    VX_EXPORT(VxTokenValueQuery),
    VX_EXPORT(VxTokenValueQueryAll),
    VX_EXPORT(VxTokenValueQueryAllSize),
    VX_EXPORT(VxTokenValueQueryMany),
    VX_EXPORT(VxTokenValueQueryManySize),
    VX_EXPORT(VxTokenValueSet),
    VX_EXPORT(VxTokenValueSetMany),
    VX_EXPORT(VxUAssert),
    VX_EXPORT(VxWarning),
    VX_EXPORT(_M_vx_object_query),
    VX_EXPORT(_M_vx_object_queryBuffer),
    VX_EXPORT(_M_vx_object_queryMany),
    VX_EXPORT(_M_vx_object_queryManySize),
    VX_EXPORT(_M_vx_object_queryAll),
    VX_EXPORT(_M_vx_object_queryAllSize),
    VX_EXPORT(_M_vx_object_container_addFront),
    VX_EXPORT(_M_vx_object_container_removeFront),
    VX_EXPORT(_M_vx_object_container_remove),
    VX_EXPORT(_M_vx_object_container_find),
    VX_EXPORT(_M_vx_object_container_findMany),
    VX_EXPORT(_M_vx_object_container_count),
    VX_EXPORT(_M_vx_object_container_tokensMatchBegin),
    VX_EXPORT(_M_vx_object_container_tokensMatch),
    VX_EXPORT(_M_vx_object_container_tokensMatchEnd),
};

// Built the same way as kCore. Its own table positions give the host image's function slots.
const vx_image_export kHost[] = {
    VX_EXPORT(HostExceptionHook),
    VX_EXPORT(HostExceptionUnhook),
    VX_EXPORT(HostFarBlockFill),
    VX_EXPORT(HostFarBlockRead),
    VX_EXPORT(HostFarBlockWrite),
    VX_EXPORT(HostFarByteRead),
    VX_EXPORT(HostFarByteWrite),
    VX_EXPORT(HostFarDWordRead),
    VX_EXPORT(HostFarDWordWrite),
    VX_EXPORT(HostFarWordRead),
    VX_EXPORT(HostFarWordWrite),
    VX_EXPORT(HostInfo),
    VX_EXPORT(HostInterruptHook),
    VX_EXPORT(HostInterruptUnhook),
    VX_EXPORT(HostLock),
    VX_EXPORT(HostRealAllocate),
    VX_EXPORT(HostRealBlockRead),
    VX_EXPORT(HostRealBlockWrite),
    VX_EXPORT(HostRealByteRead),
    VX_EXPORT(HostRealByteWrite),
    VX_EXPORT(HostRealDWordRead),
    VX_EXPORT(HostRealDWordWrite),
    VX_EXPORT(HostRealFree),
    VX_EXPORT(HostRealStringRead),
    VX_EXPORT(HostRealWordRead),
    VX_EXPORT(HostRealWordWrite),
    VX_EXPORT(HostSelectorAllocate),
    VX_EXPORT(HostSelectorAllocateAlias),
    VX_EXPORT(HostSelectorAllocateLinear),
    VX_EXPORT(HostSelectorAllocatePhysical),
    VX_EXPORT(HostSelectorBaseQuery),
    VX_EXPORT(HostSelectorBaseSet),
    VX_EXPORT(HostSelectorCS),
    VX_EXPORT(HostSelectorDS),
    VX_EXPORT(HostSelectorES),
    VX_EXPORT(HostSelectorFree),
    VX_EXPORT(HostSelectorLimitQuery),
    VX_EXPORT(HostSelectorLimitSet),
    VX_EXPORT(HostSelectorReal),
    VX_EXPORT(HostSelectorSS),
    VX_EXPORT(HostUnlock),
};

#undef VX_EXPORT

}  // namespace

vx_image* VxStaticImageAdd(const char* identifier, const vx_image_export* exports, vx_uint32 count)
{
    // Allocated with no parent; the image is attached to the anchor only at the end, once every
    // allocation has succeeded.
    auto* image = static_cast<vx_image*>(VxResAllocate(nullptr, sizeof(vx_image), VX_RES_CLASS_IMAGE));
    if (!image) return nullptr;
    image->identifier = VxResStrDup(image, identifier);
    image->kind = VX_IMAGE_KIND_STATIC;
    // Starts with one reference, held by the caller that adds the image.
    image->ref_count = 1;
    // Together with the table-order functions array, this makes table index 0 the first ordinal.
    image->ordinal_base = 1;
    image->n_functions = count;
    image->n_names = count;
    // With count 0 no arrays are allocated, and the loops and the sort below do nothing.
    if (count > 0) {
        // All three arrays are allocated with image as the parent argument. The error paths
        // therefore release only the image itself.
        image->functions = static_cast<void**>(
            VxResAllocate(image, static_cast<vx_uint32>(count * sizeof(void*)), VX_RES_CLASS_IMAGE_NAMES));
        image->names = static_cast<const char**>(
            VxResAllocate(image, static_cast<vx_uint32>(count * sizeof(char*)), VX_RES_CLASS_IMAGE_NAMES));
        image->name_ordinals = static_cast<vx_uint16*>(
            VxResAllocate(image, static_cast<vx_uint32>(count * sizeof(vx_uint16)), VX_RES_CLASS_IMAGE_NAMES));
    }
    // The 0xFFFF limit keeps every table index representable in the vx_uint16 name_ordinals
    // entries, so the cast below never truncates. Any failed allocation, including the identifier
    // copy, frees what was built and returns null.
    if (!image->identifier || (count > 0 && (!image->functions || !image->names || !image->name_ordinals)) ||
        count > 0xFFFF) {
        VxResFree(image);
        return nullptr;
    }
    // name_ordinals starts as the identity permutation 0..count-1, and the sort then reorders it.
    // The sort's comparator reads exports through these indices, so this fill must come first.
    for (vx_uint32 i = 0; i < count; ++i) {
        image->functions[i] = exports[i].address;
        image->name_ordinals[i] = static_cast<vx_uint16>(i);
    }
    // The lookup searches the names by byte value.
    std::sort(image->name_ordinals, image->name_ordinals + count,
              [&](vx_uint16 a, vx_uint16 b) { return VxStrCmp(exports[a].name, exports[b].name) < 0; });
    // names[i] is the i-th name in sorted order, and name_ordinals[i] is its table index. For
    // exports {"_b", B} and {"_a", A}, functions is [B, A], name_ordinals sorts to [1, 0] and
    // names becomes ["_a", "_b"], so "_a" leads through index 1 to A. A failed copy discards the
    // whole image.
    for (vx_uint32 i = 0; i < count; ++i) {
        image->names[i] = VxResStrDup(image, exports[image->name_ordinals[i]].name);
        if (!image->names[i]) {
            VxResFree(image);
            return nullptr;
        }
    }
    // When no anchor is returned, the image stays without a parent.
    if (void* anchor = VxResAnchorQuery()) VxResAdd(anchor, image);
    // Registration is the last step, so a failed add never leaves a partly built image registered.
    VxImageAdd(image);
    return image;
}

// Unregistering before VxResFree means the registry never holds a freed record.
void VxStaticImageRemove(vx_image* image)
{
    if (!image) return;
    VxImageRemove(image);
    VxResFree(image);
}

// pcount must be non-null. The count comes from std::size at compile time, so it always matches
// the table.
const vx_image_export* VxStaticImageCoreExports(vx_uint32* pcount)
{
    *pcount = static_cast<vx_uint32>(std::size(kCore));
    return kCore;
}

const vx_image_export* VxStaticImageHostExports(vx_uint32* pcount)
{
    *pcount = static_cast<vx_uint32>(std::size(kHost));
    return kHost;
}
