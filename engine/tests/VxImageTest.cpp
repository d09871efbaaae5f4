/*
 * Tests the image list and its lookups on image records built by hand with VxResAllocate rather
 * than loaded from files. Each test registers the IMAGE resource class, starts an empty list and
 * builds images that share one fixture export table: three functions from ordinal base 5 and three
 * names sorted by byte. The cases cover list order and wildcard find, name lookup with hints and
 * underscore retries, ordinal bounds, reference counting that releases imports, static images,
 * freeing, and platform libraries loaded by file name.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/VxResource.h"
#include "engine/core/VxScratch.h"
#include "engine/device/VxImage.h"
#include "engine/tests/VxTestSupport.h"

namespace {

int g_fnA, g_fnB, g_fnC;

class VxImages : public ::testing::Test {
protected:
    DiagRecorder rec;
    vx_resource_class imageClass{0, "IMAGE", VX_RES_CLASS_IMAGE, VxImageFreeCallback, 0};

    // Exports: ordinals 5, 6, 7; names sorted by byte value.
    void* functions[3] = {&g_fnA, &g_fnB, &g_fnC};
    // Sorted by byte value: 'A' (0x41) < '_' (0x5F) < 'b' (0x62).
    const char* names[3] = {"Alpha", "_VxDrv1Begin", "beta"};
    // Alpha → index 2 (&g_fnC, ordinal 7), _VxDrv1Begin → 0 (&g_fnA, ordinal 5), beta → 1 (&g_fnB,
    // ordinal 6).
    vx_uint16 nameOrdinals[3] = {2, 0, 1};

    void SetUp() override
    {
        VxResClassIndexSet(VX_RES_CLASS_IMAGE, &imageClass);
        VxImageListBegin();
    }
    void TearDown() override { VxResClassIndexSet(VX_RES_CLASS_IMAGE, nullptr); }

    vx_image* NewImage(const char* identifier, vx_uint8 kind = VX_IMAGE_KIND_ENGINE)
    {
        // Allocated with no parent in the IMAGE class, so VxResFree goes through
        // VxImageFreeCallback.
        auto* image = static_cast<vx_image*>(VxResAllocate(nullptr, sizeof(vx_image), VX_RES_CLASS_IMAGE));
        // The copy of the identifier belongs to the image.
        image->identifier = VxResStrDup(image, identifier);
        image->kind = kind;
        image->ref_count = 1;
        image->ordinal_base = 5;
        image->n_functions = 3;
        // The tables point at fixture arrays, not at resource blocks.
        image->functions = functions;
        image->n_names = 3;
        image->names = names;
        image->name_ordinals = nameOrdinals;
        return image;
    }
};

TEST_F(VxImages, ListKeepsMostRecentAtHead)
{
    vx_image* a = NewImage("softrend");
    vx_image* b = NewImage("softprim");
    EXPECT_EQ(VxImageAdd(a), 1);
    EXPECT_EQ(VxImageAdd(b), 1);
    EXPECT_EQ(VxImageListQuery()->head, &b->node);
    // The wildcard finds b first because it is at the head; the search ignores case, as "SOFTREND"
    // shows.
    EXPECT_EQ(VxImageFind("soft*"), b);
    EXPECT_EQ(VxImageFind("SOFTREND"), a);
    EXPECT_EQ(VxImageFind("ddraw"), nullptr);
    EXPECT_EQ(VxImageRemove(b), 1);
    EXPECT_EQ(VxImageFind("soft*"), a);
    EXPECT_EQ(VxImageRemove(a), 1);
    EXPECT_TRUE(VxListEmpty(VxImageListQuery()));
    // Removing from the list does not free; both images are still freed here.
    VxResFree(a);
    VxResFree(b);
}

TEST_F(VxImages, LookupByNameHintAndUnderscoreRetries)
{
    vx_image* image = NewImage("softrend");
    const struct {
        const char* name;
        vx_uint32 hint;
        // The hint is an index into names and is tried first; a wrong or out-of-range hint falls
        // back to the search, e.g. hint 2 names "beta", not "Alpha".
        void* expected;
    } cases[] = {
        {"Alpha", 0, &g_fnC},                                     // hint hits
        {"Alpha", 2, &g_fnC},                                     // hint names another export: searched
        {"beta", 99, &g_fnB},                                     // hint out of range: searched
        {"_VxDrv1Begin", 1, &g_fnA}, {"VxDrv1Begin", 0, &g_fnA},  // found with "_" put in front
        {"_beta", 0, &g_fnB},                                     // found without its "_"
        {"alpha", 0, nullptr},                                    // byte comparison: case matters
        {"_gamma", 0, nullptr},      {"gamma", 0, nullptr},      {"", 0, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VxImageLookupName(image, c.name, c.hint), c.expected) << c.name;
    VxResFree(image);
}

TEST_F(VxImages, UnderscoreRetryIsBoundedByTheScratchString)
{
    vx_image* image = NewImage("softrend");
    // A name the scratch string cannot hold with a "_" in front is not
    // retried rather than written past the buffer.
    const std::string longName(VxScratchStringSize() + 100, 'x');
    // Longer than the scratch string, so there is no "_" retry.
    EXPECT_EQ(VxImageLookupName(image, longName.c_str(), 0), nullptr);
    // Size − 2 characters, plus "_" and the terminator, fill the scratch string exactly, so the
    // retry runs and finds nothing.
    const std::string fits(VxScratchStringSize() - 2, 'y');
    EXPECT_EQ(VxImageLookupName(image, fits.c_str(), 0), nullptr);
    // A name that lives in the scratch string itself is retried correctly.
    char* scratch = VxScratchString();
    // The retry must read the name before it writes "_VxDrv1Begin" into the same buffer.
    std::snprintf(scratch, VxScratchStringSize(), "%s", "VxDrv1Begin");
    EXPECT_EQ(VxImageLookupName(image, scratch, 0), &g_fnA);
    VxResFree(image);
}

TEST_F(VxImages, LookupByOrdinal)
{
    vx_image* image = NewImage("softrend");
    const struct {
        vx_uint32 ordinal;
        void* expected;
    } cases[] = {{5, &g_fnA},  {6, &g_fnB},  {7, &g_fnC},          {8, nullptr},
                 {4, nullptr}, {0, nullptr}, {0xFFFFFFFF, nullptr}};
    // Only 5, 6 and 7 fall in range; 0xFFFFFFFF must not wrap into it.
    for (const auto& c : cases)
        EXPECT_EQ(VxImageLookupOrdinal(image, c.ordinal), c.expected) << c.ordinal;
    // Ordinal base plus the function count is one past the last.
    EXPECT_EQ(VxImageLookupOrdinal(image, image->ordinal_base + image->n_functions), nullptr);
    VxResFree(image);
}

TEST_F(VxImages, DereferenceFreesAtZeroAndReleasesImports)
{
    vx_image* base = NewImage("base");
    base->ref_count = 2;  // its own load and one importer
    vx_image* user = NewImage("user");
    // Made a child of user, so it is freed with user.
    void* importBlock = VxResAllocate(user, sizeof(vx_image*), VX_RES_CLASS_IMAGE_NAMES);
    user->imports = static_cast<vx_image**>(importBlock);
    user->imports[0] = base;
    user->n_imports = 1;
    VxImageAdd(base);
    VxImageAdd(user);

    // Two holds: the first dereference leaves user loaded and base untouched.
    user->ref_count = 2;
    VxImageDereference(user);
    EXPECT_EQ(VxImageFind("user"), user);
    EXPECT_EQ(base->ref_count, 2);

    VxImageDereference(user);  // unloads user and drops its import
    EXPECT_EQ(VxImageFind("user"), nullptr);
    EXPECT_EQ(base->ref_count, 1);
    EXPECT_EQ(VxImageFind("base"), base);

    // base drops from 1 to 0 and leaves the list.
    VxImageDereference(base);
    EXPECT_TRUE(VxListEmpty(VxImageListQuery()));
}

TEST_F(VxImages, StaticImagesStayAtZero)
{
    vx_image* core = NewImage("VXCORE1", VX_IMAGE_KIND_STATIC);
    VxImageAdd(core);
    // The count goes 1 → 0 → −1, yet the static image stays listed and unfreed; the test removes
    // and frees it itself.
    VxImageDereference(core);
    VxImageDereference(core);
    EXPECT_EQ(core->ref_count, -1);
    EXPECT_EQ(VxImageFind("VXCORE1"), core);
    VxImageRemove(core);
    VxResFree(core);
}

TEST_F(VxImages, FreeingAnImageUnlinksItAndDereferencesImports)
{
    vx_image* base = NewImage("base");
    vx_image* user = NewImage("user");
    user->imports = static_cast<vx_image**>(VxResAllocate(user, sizeof(vx_image*), VX_RES_CLASS_IMAGE_NAMES));
    user->imports[0] = base;
    user->n_imports = 1;
    VxImageAdd(base);
    VxImageAdd(user);
    // Freeing user unlinks it and drops base from 1 to 0, so base goes too and the list ends
    // empty.
    VxResFree(user);  // as when the anchor goes at engine end
    EXPECT_TRUE(VxListEmpty(VxImageListQuery()));
}

TEST_F(VxImages, PlatformImagesGoThroughTheLibraryLoader)
{
    // Returned with one reference but not yet listed; the test adds it.
    vx_image* image = VxImagePlatformLoad("libm.so.6");
    if (!image) GTEST_SKIP() << "no libm.so.6 on this host";
    EXPECT_EQ(image->kind, VX_IMAGE_KIND_PLATFORM);
    EXPECT_EQ(image->ref_count, 1);
    EXPECT_STREQ(image->identifier, "libm.so.6");
    VxImageAdd(image);
    auto cosine = reinterpret_cast<double (*)(double)>(VxImageLookupName(image, "cos", 0));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    // "_cos" finds cos once the underscore is dropped.
    EXPECT_EQ(VxImageLookupName(image, "_cos", 0), reinterpret_cast<void*>(cosine));
    EXPECT_EQ(VxImageLookupName(image, "no_such_entry", 0), nullptr);
    // Platform images offer no lookup by ordinal.
    EXPECT_EQ(VxImageLookupOrdinal(image, 1), nullptr);
    VxImageDereference(image);
    EXPECT_TRUE(VxListEmpty(VxImageListQuery()));

    EXPECT_EQ(VxImagePlatformLoad("no-such-driver-module"), nullptr);
}

}  // namespace
