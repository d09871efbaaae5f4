/*
 * Holds the position and visibility setters and the coordinate query that turns an image's edges
 * into pixels or screen fractions.
 */
#include "game/ui/QVImageBase.h"

#include "game/base/QVScreenSpec.h"

void QVImageBase::MoveTo(std::int32_t newX, std::int32_t newY)
{
    x = newX;
    y = newY;
}

void QVImageBase::Show(bool flag) { visible = flag ? 1 : 0; }

// Hide(true) and Show(false) both clear the flag; Hide(false) shows the image.
void QVImageBase::Hide(bool flag) { visible = flag ? 0 : 1; }

float GetCoordinate(const QVImageBase* image, std::uint32_t selector, const QVScreenSpec& screen)
{
    if (image == nullptr) return 0.0f;
    float value = 0.0f;
    bool horizontal = true;
    // Only the low three bits pick the coordinate; the pixel bit is tested separately below.
    switch (selector & 7u) {
    case QV_COORD_LEFT: value = static_cast<float>(image->GetX()); break;
    case QV_COORD_TOP:
        value = static_cast<float>(image->GetY());
        horizontal = false;
        break;
    // Summed in 64 bits so a large x plus the width cannot overflow before becoming a float.
    case QV_COORD_RIGHT: value = static_cast<float>(std::int64_t{image->GetX()} + image->Width()); break;
    case QV_COORD_BOTTOM:
        value = static_cast<float>(std::int64_t{image->GetY()} + image->Height());
        horizontal = false;
        break;
    case QV_COORD_WIDTH: value = static_cast<float>(image->Width()); break;
    case QV_COORD_HEIGHT:
        value = static_cast<float>(image->Height());
        horizontal = false;
        break;
    default: return 0.0f;
    }
    if ((selector & QV_COORD_PIXELS) != 0) return value;
    return horizontal ? screen.PixelsToFractionX(value) : screen.PixelsToFractionY(value);
}
