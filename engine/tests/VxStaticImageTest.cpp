#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "engine/core/VxResource.h"
#include "engine/device/VxDevice.h"
#include "engine/device/VxHost.h"
#include "engine/device/VxImage.h"
#include "engine/device/VxObject.h"
#include "engine/device/VxStaticImage.h"
#include "engine/tests/VxTestSupport.h"

namespace {

TEST_F(VxEngine, StaticImagesExportThePublicNamesWithUnderscore)
{
    vx_image* core = VxImageFind(VX_IMAGE_CORE);
    vx_image* host = VxImageFind(VX_IMAGE_HOST);
    ASSERT_NE(core, nullptr);
    ASSERT_NE(host, nullptr);
    // The host image is added after the core image, so it is nearer the head.
    EXPECT_EQ(VxImageListQuery()->head->next, &host->node);
    EXPECT_EQ(core->kind, VX_IMAGE_KIND_STATIC);
    EXPECT_EQ(host->kind, VX_IMAGE_KIND_STATIC);
    EXPECT_TRUE(VxResIsChild(VxResAnchorQuery(), core));

    const struct {
        vx_image* image;
        const char* name;
        void* address;
    } cases[] = {
        {core, "_VxResAllocate", reinterpret_cast<void*>(&VxResAllocate)},
        {core, "VxResAllocate", reinterpret_cast<void*>(&VxResAllocate)},  // found with "_" put in front
        {core, "_VxDevBegin", reinterpret_cast<void*>(&VxDevBegin)},
        {core, "__M_vx_object_query", reinterpret_cast<void*>(&_M_vx_object_query)},
        {core, "_HostInfo", nullptr},  // a host export is not in the core image
        {host, "_HostInfo", reinterpret_cast<void*>(&HostInfo)},
        {host, "HostSelectorReal", reinterpret_cast<void*>(&HostSelectorReal)},
        {host, "_VxResAllocate", nullptr},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(VxImageLookupName(cases[i].image, cases[i].name, 0), cases[i].address);
    }
    // The names are sorted by byte value, which the lookup's search needs.
    for (vx_uint32 i = 1; i < core->n_names; ++i)
        EXPECT_LT(std::strcmp(core->names[i - 1], core->names[i]), 0);
    for (vx_uint32 i = 0; i < core->n_names; ++i)
        EXPECT_EQ(core->names[i][0], '_');
    // Ordinals follow the table from 1.
    vx_uint32 count = 0;
    const vx_image_export* table = VxStaticImageCoreExports(&count);
    EXPECT_EQ(core->n_functions, count);
    EXPECT_EQ(VxImageLookupOrdinal(core, 1), table[0].address);
    EXPECT_EQ(VxImageLookupOrdinal(core, count + 1), nullptr);
    // A static image is never unloaded by dereferencing.
    VxImageDereference(core);
    EXPECT_EQ(VxImageFind(VX_IMAGE_CORE), core);
}

}  // namespace
