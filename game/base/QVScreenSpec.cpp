/*
 * Sizes and conversions all resolve the pixelmap through GetPixelMap on every call. They fall back
 * to 0 when it is null.
 */
#include "game/base/QVScreenSpec.h"

#include "engine/pixelmap/VxPixelmap.h"
#include "framework/display/KrDisplayHost.h"

QVScreenSpec processScreenSpec;

// The back buffer is fetched anew on each call, so a size is never read from one freed since the
// last call.
vx_pixelmap* QVScreenSpec::GetPixelMap() const { return followHost ? krHostBackBuffer() : pixelmap; }

std::int32_t QVScreenSpec::GetWidth() const
{
    const vx_pixelmap* pixels = GetPixelMap();
    return pixels != nullptr ? pixels->width : 0;
}

std::int32_t QVScreenSpec::GetHeight() const
{
    const vx_pixelmap* pixels = GetPixelMap();
    return pixels != nullptr ? pixels->height : 0;
}

float QVScreenSpec::PixelsToFractionX(float x) const
{
    const std::int32_t width = GetWidth();
    return width != 0 ? x / static_cast<float>(width) : 0.0f;
}

float QVScreenSpec::PixelsToFractionY(float y) const
{
    const std::int32_t height = GetHeight();
    return height != 0 ? y / static_cast<float>(height) : 0.0f;
}

void QVScreenSpec::FractionsToPixels(float& x, float& y) const
{
    // Unlike FractionToPixelX, this leaves x and y as given when there is no pixelmap, rather than
    // zeroing them.
    if (GetPixelMap() == nullptr) return;
    x *= static_cast<float>(GetWidth());
    y *= static_cast<float>(GetHeight());
}

float QVScreenSpec::FractionToPixelX(float x) const
{
    return GetPixelMap() != nullptr ? static_cast<float>(GetWidth()) * x : 0.0f;
}

float QVScreenSpec::FractionToPixelY(float y) const
{
    return GetPixelMap() != nullptr ? static_cast<float>(GetHeight()) * y : 0.0f;
}

float QVScreenSpec::GetCoordinate(std::uint32_t selector) const
{
    // Without the pixels bit, the right edge and the width are 1.0, as screen fractions.
    const bool pixels = (selector & QV_COORD_PIXELS) != 0;
    const float width = pixels ? static_cast<float>(GetWidth()) : 1.0f;
    const float height = pixels ? static_cast<float>(GetHeight()) : 1.0f;
    // QV_COORD_RIGHT | QV_COORD_PIXELS is 10, and 10 & 7 is 2, which gives the width in pixels.
    // Low values 6 and 7 fall to the default.
    switch (selector & 7u) {
    case QV_COORD_LEFT:
    case QV_COORD_TOP: return 0.0f;
    case QV_COORD_RIGHT:
    case QV_COORD_WIDTH: return width;
    case QV_COORD_BOTTOM:
    case QV_COORD_HEIGHT: return height;
    default: return 0.0f;
    }
}
