// An overlay image that is a rectangle: left and top edges from the base,
// plus right and bottom edges of its own. Moving it moves only the left
// and top edges, so a move changes its size; bars grow by their right
// edge. The edges may be anywhere in the 32-bit range: sizes are held to
// the range and draws are cut to the screen.
#pragma once

#include <cstdint>

#include "game/ui/QVImageBase.h"

struct vx_pixelmap;

class QVImageRectBase : public QVImageBase {
public:
    QVImageRectBase(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : QVImageBase(left, top), right(right), bottom(bottom)
    {}

    // right - x and bottom - y, held to the 32-bit range.
    std::int32_t Width() const override;
    std::int32_t Height() const override;
    void SetRight(std::int32_t newRight);

    std::int32_t GetRight() const { return right; }
    std::int32_t GetBottom() const { return bottom; }

protected:
    // Fills the pixels from (left, top) to (right, bottom), edges included,
    // counted from the pixelmap's top-left corner, cut to the pixelmap;
    // nothing when right < left or bottom < top.
    static void FillEdges(vx_pixelmap* target, std::int64_t left, std::int64_t top, std::int64_t right,
                          std::int64_t bottom, std::uint32_t colour);

    std::int32_t right;
    std::int32_t bottom;
};
