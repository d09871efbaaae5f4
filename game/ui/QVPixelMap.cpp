/*
 * Loads a picture file into an engine pixelmap and copies it into the screen. ImageFileSpec pairs
 * a format chosen from the file extension with its own copy of the file name, and compares by
 * both. Load first checks that the file opens, then calls the loader for the format under a
 * DamageWatch that counts engine failures. A pixelmap from a damaged read is freed, so the picture
 * stays empty and measures 0. A good pixelmap is registered with holds, and Free lets go of it.
 */
#include "game/ui/QVPixelMap.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/datafile/VxBmpLoader.h"
#include "engine/datafile/VxGifLoader.h"
#include "engine/datafile/VxIffLoader.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/datafile/VxTgaLoader.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QVStrUtil.h"
#include "platform/CRuntime.h"

namespace {

// Compares bytes without regard to case and is equal only when both strings end together, so "bm"
// does not match "bmp".
bool SameNoCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// While alive, the engine's failures are taken as the signs of a damaged
// picture file (cut short, a block longer than its chunk): they are
// counted instead of reported, so that the picture is left out as one the
// loader refused is. Warnings go on to the handler that was current.
class DamageWatch {
public:
    DamageWatch()
    {
        // The count is reset at each watch's start, and the handler that was current is saved so
        // the destructor can put it back.
        failures = 0;
        outer = VxDiagHandlerSet(&handler);
    }
    ~DamageWatch() { VxDiagHandlerSet(outer); }
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;
    bool Damaged() const { return failures > 0; }

private:
    // Static because the engine calls plain functions that get only the message, so the count and
    // the saved handler cannot live in the object.
    static inline int failures = 0;
    static inline vx_diaghandler* outer = nullptr;
    static void Failure(const char*) { ++failures; }
    static void Warning(const char* message)
    {
        if (outer != nullptr && outer->warning != nullptr) outer->warning(message);
    }
    vx_diaghandler handler{"picture damage", &DamageWatch::Warning, &DamageWatch::Failure};
};

}  // namespace

std::uint32_t QVPixelMap::ImageFileSpec::TypeOfExtension(const char* extension)
{
    // A missing extension, or any unlisted one, goes to the default loader, VxPixelmapLoad.
    if (extension == nullptr) return PIX;
    if (SameNoCase(extension, "bmp")) return BMP;
    if (SameNoCase(extension, "gif")) return GIF;
    if (SameNoCase(extension, "iff")) return IFF;
    if (SameNoCase(extension, "tga")) return TGA;
    return PIX;
}

QVPixelMap::ImageFileSpec::ImageFileSpec(const char* extension, const char* fileName)
    : type(TypeOfExtension(extension)), fileName(qv_strdup(fileName))
{}

QVPixelMap::ImageFileSpec::ImageFileSpec(std::uint32_t type, const char* fileName)
    : type(type), fileName(qv_strdup(fileName))
{}

QVPixelMap::ImageFileSpec::ImageFileSpec(const ImageFileSpec& other)
    : type(other.type), fileName(qv_strdup(other.fileName))
{}

QVPixelMap::ImageFileSpec& QVPixelMap::ImageFileSpec::operator=(const ImageFileSpec& other)
{
    if (this != &other) {
        // Copy first, then free, so the old name is dropped only once its replacement is in place.
        char* copy = qv_strdup(other.fileName);
        delete[] fileName;
        fileName = copy;
        type = other.type;
    }
    return *this;
}

QVPixelMap::ImageFileSpec::~ImageFileSpec() { delete[] fileName; }

bool QVPixelMap::ImageFileSpec::operator==(const ImageFileSpec& other) const
{
    if (type != other.type) return false;
    // Two null names are equal; a null name and a set one are not.
    if (fileName == nullptr || other.fileName == nullptr) return fileName == other.fileName;
    return std::strcmp(fileName, other.fileName) == 0;
}

QVPixelMap::QVPixelMap(const ImageFileSpec& spec) { Load(spec); }

QVPixelMap::~QVPixelMap() { Free(); }

void QVPixelMap::Free()
{
    if (pixelmap == nullptr) return;
    // The pixelmap is let go through holds, where Load registered it.
    pixelmap = nullptr;
    holds.LetGoAll();
}

void QVPixelMap::Load(const ImageFileSpec& spec)
{
    Free();
    const char* name = spec.GetFileName();
    // The file is opened only to test that it can be read, giving one clear warning instead of a
    // loader failure; it is closed again at once.
    std::FILE* test = name != nullptr ? crt::fopen(name, "rb") : nullptr;
    if (test == nullptr) {
        VxWarning("Could not load file %s.\n", name != nullptr ? name : "");
        return;
    }
    std::fclose(test);
    vx_pixelmap* loaded = nullptr;
    bool damaged = false;
    {
        // The watch lives only across the load, so the previous handler is back before the free
        // below.
        const DamageWatch watch;
        switch (spec.GetType()) {
        case BMP: loaded = VxFmtBMPLoad(name, 0); break;
        case GIF: loaded = VxFmtGIFLoad(name, 0); break;
        case IFF: loaded = VxFmtIFFLoad(name, 0); break;
        case TGA: loaded = VxFmtTGALoad(name, 0); break;
        default: loaded = VxPixelmapLoad(name); break;
        }
        // A file cut before its pixels gives a pixelmap without any.
        damaged = watch.Damaged() || (loaded != nullptr && loaded->pixels == nullptr);
    }
    // What a damaged file gave is not shown, whatever of it was read.
    if (damaged && loaded != nullptr) {
        // Freed directly, since it was never registered with holds.
        VxPixelmapFree(loaded);
        loaded = nullptr;
    }
    // Only a clean load is kept. Otherwise pixelmap stays null from Free above, and the picture
    // measures 0 and draws nothing.
    if (loaded == nullptr) return;
    pixelmap = loaded;
    holds.Register(pixelmap);
}

std::int32_t QVPixelMap::GetWidth() const { return pixelmap != nullptr ? pixelmap->width : 0; }

std::int32_t QVPixelMap::GetHeight() const { return pixelmap != nullptr ? pixelmap->height : 0; }

void QVPixelMap::Draw(const QVScreenSpec& screen, std::int32_t x, std::int32_t y) const
{
    vx_pixelmap* target = screen.GetPixelMap();
    if (target == nullptr || pixelmap == nullptr) return;
    // Screen coordinates become the target's own by subtracting its origin; the whole picture is
    // then copied from its top-left corner.
    x -= target->origin_x;
    y -= target->origin_y;
    VxPixelmapRectangleCopy(target, x, y, pixelmap, 0, 0, pixelmap->width, pixelmap->height);
}
