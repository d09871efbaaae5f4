// The image-file loaders (TGA, BMP, IFF, GIF): the input's first byte
// picks the loader (its value modulo 4, in that order) and, for TGA, bit
// value 8 of it is the flags argument; the rest is written as a file in
// the harness's own folder and loaded by its full name. A pixelmap that
// comes back must be named after the file and have a palette of 256
// entries or none when it is indexed, and none otherwise; both are freed,
// and the pixelmap root must hold what it held before the load.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/VxLevelBudget.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxBmpLoader.h"
#include "engine/datafile/VxGifLoader.h"
#include "engine/datafile/VxIffLoader.h"
#include "engine/datafile/VxTgaLoader.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/token/VxToken.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string g_path;

vx_uint32 CountChildren()
{
    vx_uint32 n = 0;
    VxResChildEnum(
        VxPixelmapRoot(),
        [](void*, void* count) -> vx_uint32 {
            ++*static_cast<vx_uint32*>(count);
            return 0;
        },
        &n);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("image_files");
    fuzz::QuietDiagnostics();
    VxTokenBegin();
    if (VxPixelmapBegin() != VX_OK) fuzz::Broken("pixelmap begin failed");
    // Ended at exit, so that the leak check sees only what a load left.
    std::atexit([] {
        VxPixelmapEnd();
        VxTokenEnd();
    });
    g_path = fuzz::ScratchPath("picture.img");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input is a level of its own, with the level's memory budget whole.
    VxLevelBudgetNewLevel();
    fuzz::Input in(data, size);
    const vx_uint8 choice = in.Byte();
    fuzz::WriteFile(g_path, in.RestData(), in.RestSize());
    const vx_uint32 before = CountChildren();
    vx_pixelmap* pm = nullptr;
    switch (choice % 4) {
    case 0: pm = VxFmtTGALoad(g_path.c_str(), choice & 8); break;
    case 1: pm = VxFmtBMPLoad(g_path.c_str(), 0); break;
    case 2: pm = VxFmtIFFLoad(g_path.c_str(), 0); break;
    default: pm = VxFmtGIFLoad(g_path.c_str(), 0); break;
    }
    if (pm) {
        if (!pm->identifier || g_path != pm->identifier) fuzz::Broken("a picture not named after its file");
        if (pm->type == VX_PMT_INDEX_8) {
            if (pm->map && (pm->map->type != VX_PMT_RGBX_888 || pm->map->height != 256))
                fuzz::Broken("a palette that is not 256 entries");
        } else if (pm->map) {
            fuzz::Broken("a palette on a true colour picture");
        }
        // The corners are readable (every pixel would make large
        // pictures slow).
        if (pm->width > 0 && pm->height > 0)
            for (int y : {0, pm->height - 1})
                for (int x : {0, pm->width - 1})
                    VxPixelmapPixelQuery(pm, x, y);
        if (pm->map) VxPixelmapFree(pm->map);
        VxPixelmapFree(pm);
    }
    if (CountChildren() != before) fuzz::Broken("a load left a pixelmap behind");
    return 0;
}
