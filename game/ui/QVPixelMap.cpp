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

bool SameNoCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

}  // namespace

std::uint32_t QVPixelMap::ImageFileSpec::TypeOfExtension(const char* extension)
{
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
    if (fileName == nullptr || other.fileName == nullptr) return fileName == other.fileName;
    return std::strcmp(fileName, other.fileName) == 0;
}

QVPixelMap::QVPixelMap(const ImageFileSpec& spec) { Load(spec); }

QVPixelMap::~QVPixelMap() { Free(); }

void QVPixelMap::Free()
{
    if (pixelmap == nullptr) return;
    pixelmap = nullptr;
    holds.LetGoAll();
}

void QVPixelMap::Load(const ImageFileSpec& spec)
{
    Free();
    const char* name = spec.GetFileName();
    std::FILE* test = name != nullptr ? crt::fopen(name, "rb") : nullptr;
    if (test == nullptr) {
        VxWarning("Could not load file %s.\n", name != nullptr ? name : "");
        return;
    }
    std::fclose(test);
    vx_pixelmap* loaded = nullptr;
    switch (spec.GetType()) {
    case BMP: loaded = VxFmtBMPLoad(name, 0); break;
    case GIF: loaded = VxFmtGIFLoad(name, 0); break;
    case IFF: loaded = VxFmtIFFLoad(name, 0); break;
    case TGA: loaded = VxFmtTGALoad(name, 0); break;
    default: loaded = VxPixelmapLoad(name); break;
    }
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
    x -= target->origin_x;
    y -= target->origin_y;
    VxPixelmapRectangleCopy(target, x, y, pixelmap, 0, 0, pixelmap->width, pixelmap->height);
}
