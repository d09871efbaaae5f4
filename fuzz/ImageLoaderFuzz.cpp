// The engine's i386 image loader: the input is written as "fuzzimage.bdd"
// in the harness's own folder, which is the configuration's whole search
// path, and mapped by its full name. Imports resolve by name through the
// image list and the search path as in the game: a static image "VXCORE1"
// (functions 1 and 2, the name "_Helper" for function 2) is listed, and an
// image may name itself. A mapped image has its exports looked up by name
// and by ordinal and is freed; afterwards no reference to another image
// may be left and the image list must be as before.
#include <cstdint>
#include <string>

#include "engine/core/VxResource.h"
#include "engine/device/VxImage.h"
#include "engine/device/VxImageLoader.h"
#include "engine/token/VxSysConfig.h"
#include "engine/token/VxToken.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Registry.h"

namespace {

vx_resource_class g_imageClass{0, "IMAGE", VX_RES_CLASS_IMAGE, VxImageFreeCallback, 0};
int g_helper, g_byOrdinal;
void* g_functions[2] = {&g_byOrdinal, &g_helper};
const char* g_names[1] = {"_Helper"};
vx_uint16 g_nameOrdinals[1] = {1};
vx_image g_core{};
std::string g_path;

std::size_t Listed()
{
    std::size_t n = 0;
    for (vx_node* node = VxImageListQuery()->head; node->next; node = node->next)
        ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("image_loader");
    fuzz::QuietDiagnostics();
    platform::ReloadRegistry();
    VxResClassIndexSet(VX_RES_CLASS_IMAGE, &g_imageClass);
    VxImageListBegin();
    g_core.identifier = const_cast<char*>("VXCORE1");
    g_core.kind = VX_IMAGE_KIND_STATIC;
    g_core.ref_count = 1;
    g_core.ordinal_base = 1;
    g_core.n_functions = 2;
    g_core.functions = g_functions;
    g_core.n_names = 1;
    g_core.names = g_names;
    g_core.name_ordinals = g_nameOrdinals;
    VxImageAdd(&g_core);
    VxTokenBegin();
    if (VxSystemConfigBegin() != VX_OK) fuzz::Broken("configuration begin failed");
    VxSystemConfigSetString(VX_TOKEN_VXENGINE_PATH_STR, fuzz::ScratchFolder("image_loader").c_str());
    g_path = fuzz::ScratchPath("fuzzimage.bdd");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::WriteFile(g_path, data, size);
    const std::size_t listed = Listed();
    vx_image_map_info info;
    if (vx_image* image = VxImageLoaderMap(g_path.c_str(), &info)) {
        if (image->ref_count != 1 || Listed() != listed) fuzz::Broken("a new mapping is counted or listed");
        if (info.n_import_slots && !info.import_slots) fuzz::Broken("import slots without their table");
        for (vx_uint32 i = 0; i < image->n_names; ++i) {
            const bool present = image->functions[image->name_ordinals[i]] != nullptr;
            if (present && !VxImageLookupName(image, image->names[i], i)) fuzz::Broken("an exported name is not found");
            VxImageLookupName(image, image->names[i], image->n_names - 1 - i);
        }
        for (vx_uint32 i = 0; i <= image->n_functions && i < 4096; ++i)
            VxImageLookupOrdinal(image, image->ordinal_base + i);
        VxImageLookupName(image, "Helper", 0);
        VxImageLookupName(image, "_Helper", 0xFFFFFFFFu);
        VxResFree(image);
    }
    if (g_core.ref_count != 1) fuzz::Broken("a reference to the static image was kept");
    if (Listed() != listed) fuzz::Broken("the image list changed");
    return 0;
}
