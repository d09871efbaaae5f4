#include "game/ui/QVImageRectBase.h"

#include <algorithm>
#include <limits>

#include "engine/pixelmap/VxPixelmap.h"

namespace {

// The edges may lie anywhere in the 32-bit range (a slider bar given in
// huge screen fractions is saturated at its ends), so their distance is
// taken in 64 bits and held to the range.
std::int32_t Span(std::int32_t from, std::int32_t to)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{to} - from, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int32_t QVImageRectBase::Width() const { return Span(x, right); }

std::int32_t QVImageRectBase::Height() const { return Span(y, bottom); }

void QVImageRectBase::SetRight(std::int32_t newRight) { right = newRight; }

void QVImageRectBase::FillEdges(vx_pixelmap* target, std::int64_t left, std::int64_t top, std::int64_t right,
                                std::int64_t bottom, std::uint32_t colour)
{
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, std::int64_t{target->width} - 1);
    bottom = std::min<std::int64_t>(bottom, std::int64_t{target->height} - 1);
    if (right < left || bottom < top) return;
    VxPixelmapRectangleFill(
        target, static_cast<std::int32_t>(left - target->origin_x), static_cast<std::int32_t>(top - target->origin_y),
        static_cast<std::int32_t>(right - left + 1), static_cast<std::int32_t>(bottom - top + 1), colour);
}
