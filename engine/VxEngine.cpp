#include "engine/VxEngine.h"

#include <iterator>

#include "engine/core/VxDiag.h"
#include "engine/core/VxFile.h"
#include "engine/core/VxMem.h"
#include "engine/core/VxScratch.h"
#include "engine/datafile/VxDatafile.h"
#include "engine/device/VxDevice.h"
#include "engine/device/VxHost.h"
#include "engine/device/VxImage.h"
#include "engine/device/VxObject.h"
#include "engine/device/VxStaticImage.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/token/VxSysConfig.h"
#include "engine/token/VxToken.h"

namespace {

// The order is the registration order; REGISTRY and ANCHOR come first
// because allocation needs them before anything is registered.
vx_resource_class g_classes[] = {
    {0, "REGISTRY", VX_RES_CLASS_REGISTRY, nullptr, 0},
    {0, "ANCHOR", VX_RES_CLASS_ANCHOR, nullptr, 0},
    {0, "RESOURCE_CLASS", VX_RES_CLASS_RESOURCE_CLASS, nullptr, 0},
    {0, "SCRATCH,", VX_RES_CLASS_SCRATCH, nullptr, 16},
    {0, "STRING", VX_RES_CLASS_STRING, nullptr, 1},
    {0, "FILE", VX_RES_CLASS_FILE, VxFileFreeCallback, 0},
    {0, "POOL", VX_RES_CLASS_POOL, nullptr, 16},
    {0, "EXCEPTION_HANDLER", VX_RES_CLASS_EXCEPTION_HANDLER, nullptr, 0},
    {0, "TOKEN", VX_RES_CLASS_TOKEN, nullptr, 0},
    {0, "TOKEN_MAP", VX_RES_CLASS_TOKEN_MAP, nullptr, 8},
    {0, "DATAFILE", VX_RES_CLASS_DATAFILE, nullptr, 0},
    {0, "LEXER", VX_RES_CLASS_LEXER, nullptr, 0},
    {0, "OBJECT_LIST", VX_RES_CLASS_OBJECT_LIST, nullptr, 0},
    {0, "OBJECT_LIST_ENTRY", VX_RES_CLASS_OBJECT_LIST_ENTRY, nullptr, 0},
    {0, "APPLICATION", VX_RES_CLASS_APPLICATION, nullptr, 0},
    {0, "IMAGE", VX_RES_CLASS_IMAGE, VxImageFreeCallback, 0},
    {0, "IMAGE_ARENA", VX_RES_CLASS_IMAGE_ARENA, nullptr, 0},
    {0, "IMAGE_SECTIONS", VX_RES_CLASS_IMAGE_SECTIONS, nullptr, 0},
    {0, "IMAGE_NAMES", VX_RES_CLASS_IMAGE_NAMES, nullptr, 0},
    {0, "OBJECT", VX_RES_CLASS_OBJECT, VxObjectFreeCallback, 0},
    {0, "OBJECT_DATA", VX_RES_CLASS_OBJECT_DATA, nullptr, 16},
    {0, "DRIVER", VX_RES_CLASS_DRIVER, nullptr, 0},
    {0, "FMT_RESULTS", VX_RES_CLASS_FMT_RESULTS, nullptr, 0},
    {0, "TOKEN_VALUE", VX_RES_CLASS_TOKEN_VALUE, nullptr, 0},
    {0, "TOKEN_TEMPLATE", VX_RES_CLASS_TOKEN_TEMPLATE, nullptr, 0},
};

bool g_begun = false;
void* g_anchor = nullptr;
vx_image* g_coreImage = nullptr;
vx_image* g_hostImage = nullptr;

vx_image* AddBuiltIn(const char* identifier, const vx_image_export* (*table)(vx_uint32*))
{
    vx_uint32 count = 0;
    const vx_image_export* exports = table(&count);
    return VxStaticImageAdd(identifier, exports, count);
}

// The pixelmap library starts a fresh image list of its own before adding
// its image; the images already listed are put back behind it, so the list
// still runs newest first.
void PixelmapBegin()
{
    vx_list listed;
    VxNewList(&listed);
    while (vx_node* node = VxRemHead(VxImageListQuery()))
        VxAddTail(&listed, node);
    VxPixelmapBegin();
    while (vx_node* node = VxRemHead(&listed))
        VxAddTail(VxImageListQuery(), node);
}

void Clear()
{
    VxResStateClear();
    VxImageListBegin();
    g_anchor = nullptr;
    g_coreImage = nullptr;
    g_hostImage = nullptr;
    g_begun = false;
    VxDiagCoreEndSet(nullptr);
}

vx_error StateBegin()
{
    // The queries hand out the defaults when the host installed nothing.
    VxDiagHandlerSet(VxDiagHandlerQuery());
    VxFilesystemSet(VxFilesystemQuery());
    VxAllocatorSet(VxAllocatorQuery());

    VxResStateClear();
    VxResClassIndexSet(VX_RES_CLASS_REGISTRY, &g_classes[0]);
    VxResClassIndexSet(VX_RES_CLASS_ANCHOR, &g_classes[1]);
    g_anchor = VxResAllocate(nullptr, 4, VX_RES_CLASS_ANCHOR);
    if (!g_anchor) {
        Clear();
        return VX_ERROR_OUT_OF_MEMORY;
    }
    VxResAnchorSet(g_anchor);
    for (vx_resource_class& c : g_classes)
        VxResClassAdd(&c);

    VxImageListBegin();
    if (VxDevListBegin() != VX_OK) {
        VxResFree(g_anchor);
        Clear();
        return VX_ERROR_OUT_OF_MEMORY;
    }
    VxTokenBegin();
    VxSystemConfigBegin();
    DfWriteModeSet(VX_DF_MODE_BINARY);
    g_coreImage = AddBuiltIn(VX_IMAGE_CORE, VxStaticImageCoreExports);
    return VX_OK;
}

}  // namespace

vx_error VxFwBegin()
{
    if (g_begun) return VX_ERROR_ALREADY_BEGUN;
    const vx_error r = StateBegin();
    if (r != VX_OK) return r;
    g_hostImage = AddBuiltIn(VX_IMAGE_HOST, VxStaticImageHostExports);
    HostBegin();
    PixelmapBegin();
    // A failure under the default handler ends the engine before exiting.
    VxDiagCoreEndSet(VxFwEnd);
    g_begun = true;
    return VX_OK;
}

vx_error VxFwEnd()
{
    if (!g_begun) return VX_ERROR_NOT_BEGUN;
    // A failure reported on the way down must not end the engine again.
    g_begun = false;
    VxDiagCoreEndSet(nullptr);

    // The open screen belongs to a device whose code is about to go.
    VxDevEnd();
    vx_int32 slots = 0;
    vx_device_slot* list = VxDevListQuery(&slots);
    for (vx_int32 i = 0; list && i < slots; ++i)
        if (list[i].device) VxDevRemove(list[i].device);
    VxPixelmapEnd();
    VxStaticImageRemove(g_hostImage);
    HostEnd();
    VxStaticImageRemove(g_coreImage);
    VxDevListEnd();

    // The scratchpad is a block under the anchor: it goes now whether or
    // not a caller still holds it, so it must not stay marked in use.
    VxScratchFree(nullptr);
    VxScratchFlush();
    VxSystemConfigEnd();
    VxTokenEnd();
    VxResFree(g_anchor);
    Clear();
    return VX_OK;
}

bool VxFwBegun() { return g_begun; }

const vx_resource_class* VxFwResourceClasses(int* pcount)
{
    *pcount = static_cast<int>(std::size(g_classes));
    return g_classes;
}
