/*
 * Tests of the engine's begin and end on the VxEngine fixture, where the engine is already begun
 * when each test starts. Begin and end refuse to repeat. End takes down the resource anchor, the
 * class registry, the image list and the device list, and a later begin starts afresh. Other tests
 * check which resource classes begin registers and in what order. They also check that begin
 * starts tokens, system configuration, the device list, the host and the pixelmap library. Last,
 * they check that end frees the scratchpad, listed devices and every resource under the anchor.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/core/VxFile.h"
#include "engine/core/VxResource.h"
#include "engine/core/VxScratch.h"
#include "engine/device/VxDevice.h"
#include "engine/device/VxHost.h"
#include "engine/device/VxImage.h"
#include "engine/device/VxObject.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/tests/VxTestSupport.h"
#include "engine/token/VxSysConfig.h"
#include "engine/token/VxToken.h"

namespace {

TEST_F(VxEngine, BeginTwiceAndEndTwice)
{
    // The fixture has begun the engine, so this begin is refused rather than restarting it.
    EXPECT_EQ(VxFwBegin(), VX_ERROR_ALREADY_BEGUN);
    EXPECT_NE(VxResAnchorQuery(), nullptr);
    EXPECT_EQ(VxFwEnd(), VX_OK);
    // A second end finds nothing begun and changes nothing.
    EXPECT_EQ(VxFwEnd(), VX_ERROR_NOT_BEGUN);
    EXPECT_EQ(VxResAnchorQuery(), nullptr);
    EXPECT_EQ(VxResClassIndexQuery(VX_RES_CLASS_IMAGE), nullptr);
    EXPECT_TRUE(VxListEmpty(VxImageListQuery()));
    EXPECT_EQ(VxDevListQuery(nullptr), nullptr);
    // A second begin after an end starts afresh.
    EXPECT_EQ(VxFwBegin(), VX_OK);
    EXPECT_EQ(VxResClassCount("PIXEL*"), 2);  // the pixelmap library's own
}

TEST_F(VxEngine, RegistersTheResourceClassesInOrder)
{
    // The classes begin registers, in registration order, each with its number, identifier and
    // alignment.
    const struct {
        vx_uint8 number;
        const char* identifier;
        vx_int32 alignment;
    } expected[] = {
        {VX_RES_CLASS_REGISTRY, "REGISTRY", 0},
        {VX_RES_CLASS_ANCHOR, "ANCHOR", 0},
        {VX_RES_CLASS_RESOURCE_CLASS, "RESOURCE_CLASS", 0},
        {VX_RES_CLASS_SCRATCH, "SCRATCH,", 16},
        {VX_RES_CLASS_STRING, "STRING", 1},
        {VX_RES_CLASS_FILE, "FILE", 0},
        {VX_RES_CLASS_POOL, "POOL", 16},
        {VX_RES_CLASS_EXCEPTION_HANDLER, "EXCEPTION_HANDLER", 0},
        {VX_RES_CLASS_TOKEN, "TOKEN", 0},
        {VX_RES_CLASS_TOKEN_MAP, "TOKEN_MAP", 8},
        {VX_RES_CLASS_DATAFILE, "DATAFILE", 0},
        {VX_RES_CLASS_LEXER, "LEXER", 0},
        {VX_RES_CLASS_OBJECT_LIST, "OBJECT_LIST", 0},
        {VX_RES_CLASS_OBJECT_LIST_ENTRY, "OBJECT_LIST_ENTRY", 0},
        {VX_RES_CLASS_APPLICATION, "APPLICATION", 0},
        {VX_RES_CLASS_IMAGE, "IMAGE", 0},
        {VX_RES_CLASS_IMAGE_ARENA, "IMAGE_ARENA", 0},
        {VX_RES_CLASS_IMAGE_SECTIONS, "IMAGE_SECTIONS", 0},
        {VX_RES_CLASS_IMAGE_NAMES, "IMAGE_NAMES", 0},
        {VX_RES_CLASS_OBJECT, "OBJECT", 0},
        {VX_RES_CLASS_OBJECT_DATA, "OBJECT_DATA", 16},
        {VX_RES_CLASS_DRIVER, "DRIVER", 0},
        {VX_RES_CLASS_FMT_RESULTS, "FMT_RESULTS", 0},
        {VX_RES_CLASS_TOKEN_VALUE, "TOKEN_VALUE", 0},
        {VX_RES_CLASS_TOKEN_TEMPLATE, "TOKEN_TEMPLATE", 0},
    };
    int count = 0;
    const vx_resource_class* classes = VxFwResourceClasses(&count);
    // The engine's own table holds exactly these 25 entries; the registry as a whole counts two
    // more, the pixelmap library's.
    ASSERT_EQ(count, static_cast<int>(std::size(expected)));
    EXPECT_EQ(VxResClassCount(nullptr), count + 2);  // and the pixelmap library's two
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(classes[i].res_class, expected[i].number);
        EXPECT_STREQ(classes[i].identifier, expected[i].identifier);
        EXPECT_EQ(classes[i].alignment, expected[i].alignment);
        // The index query must give back the very entry in the engine's table, not an equal copy.
        EXPECT_EQ(VxResClassIndexQuery(expected[i].number), &classes[i]);
    }
    // Files, images and objects each have their own free callback. Of the four classes matching
    // TOKEN* (TOKEN, TOKEN_MAP, TOKEN_VALUE, TOKEN_TEMPLATE), the last registered, TOKEN_TEMPLATE
    // at index 24, is the one found.
    EXPECT_EQ(VxResClassIndexQuery(VX_RES_CLASS_FILE)->free_cb, &VxFileFreeCallback);
    EXPECT_EQ(VxResClassIndexQuery(VX_RES_CLASS_IMAGE)->free_cb, &VxImageFreeCallback);
    EXPECT_EQ(VxResClassIndexQuery(VX_RES_CLASS_OBJECT)->free_cb, &VxObjectFreeCallback);
    // The registry is searched newest first.
    EXPECT_EQ(VxResClassFind("TOKEN*"), &classes[24]);
}

TEST_F(VxEngine, BeginStartsTokensConfigurationAndDeviceList)
{
    EXPECT_STREQ(VxTokenIdentifier(VX_TOKEN_WIDTH_I32), "WIDTH_I32");
    char path[16];
    EXPECT_EQ(VxSystemConfigQueryString(VX_TOKEN_DEFAULT_DEVICE_STR, path, sizeof path), VX_OK);
    vx_int32 slots = 0;
    const vx_device_slot* list = VxDevListQuery(&slots);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(slots, 16);
    EXPECT_EQ(VxResClass(const_cast<vx_device_slot*>(list)), VX_RES_CLASS_DRIVER);
    // The device list hangs under the anchor, so freeing the anchor at end frees it too.
    EXPECT_TRUE(VxResIsChild(VxResAnchorQuery(), const_cast<vx_device_slot*>(list)));
    vx_uint16 selector = 0;
    EXPECT_EQ(HostSelectorReal(&selector), VX_OK);
    EXPECT_EQ(HostBegin(), VX_ERROR_ALREADY_BEGUN);  // begun by the engine
}

TEST_F(VxEngine, PixelmapLibraryBeginsWithTheEngineAndItsImageLeadsTheList)
{
    ASSERT_NE(VxPixelmapRoot(), nullptr);
    std::vector<std::string> order;
    // The walk stops before the node whose next is null, so that end node is never read as an
    // image.
    for (vx_node* n = VxImageListQuery()->head; n->next; n = n->next)
        order.emplace_back(reinterpret_cast<vx_image*>(n)->identifier);
    // Newest first: the pixelmap library's image, then the host's, then the core's.
    EXPECT_EQ(order, (std::vector<std::string>{"VXPMAP1", "VXHOST1", "VXCORE1"}));
    VxFwEnd();
    EXPECT_EQ(VxPixelmapRoot(), nullptr);
    EXPECT_TRUE(VxListEmpty(VxImageListQuery()));
}

TEST_F(VxEngine, EndReleasesTheScratchpadEvenWhileItIsHeld)
{
    ASSERT_NE(VxScratchAllocate(64), nullptr);
    EXPECT_EQ(VxFwEnd(), VX_OK);
    // Ending while the scratchpad is held reports no failure and leaves nothing allocated from it.
    EXPECT_TRUE(rec.failures.empty());
    EXPECT_EQ(VxScratchInquire(), 0u);
    ASSERT_EQ(VxFwBegin(), VX_OK);
    void* block = VxScratchAllocate(32);  // not refused as busy, and a fresh block
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(VxResIsChild(VxResAnchorQuery(), block));
    VxScratchFree(block);
}

// Number of frees made through the counting dispatch.
int g_objectFrees = 0;
void CountFree(vx_object*) { ++g_objectFrees; }

vx_object* g_staticDevice = nullptr;
// A device begin that hands back the prepared object, so the device list holds a known object.
vx_object* StaticBegin(const char*) { return g_staticDevice; }

TEST_F(VxEngine, EndRemovesDevicesAndFreesEverythingUnderTheAnchor)
{
    // A zeroed dispatch with only its free slot set.
    vx_object_dispatch counting{};
    counting.free = CountFree;
    // An object block under the anchor is released through its own slot
    // when the anchor goes.
    auto* block = static_cast<vx_object*>(VxResAllocate(VxResAnchorQuery(), sizeof(vx_object), VX_RES_CLASS_OBJECT));
    block->dispatch = &counting;
    // A device in the list is freed through its slot by end.
    vx_object device{&counting};
    g_staticDevice = &device;
    vx_object* added = nullptr;
    ASSERT_EQ(VxDevAddStatic(&added, StaticBegin, nullptr), VX_OK);
    // Reset after the add so only frees made by end are counted: the object block under the anchor
    // and the listed device, two in all.
    g_objectFrees = 0;
    EXPECT_EQ(VxFwEnd(), VX_OK);
    EXPECT_EQ(g_objectFrees, 2);
}

}  // namespace
