// An overlay image that is a rectangle: left and top edges from the base,
// plus right and bottom edges of its own. Moving it moves only the left
// and top edges, so a move changes its size; bars grow by their right
// edge.
#pragma once

#include <cstdint>

#include "game/ui/QVImageBase.h"

class QVImageRectBase : public QVImageBase {
public:
    QVImageRectBase(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : QVImageBase(left, top), right(right), bottom(bottom)
    {}

    std::int32_t Width() const override;
    std::int32_t Height() const override;
    void SetRight(std::int32_t newRight);

    std::int32_t GetRight() const { return right; }
    std::int32_t GetBottom() const { return bottom; }

protected:
    std::int32_t right;
    std::int32_t bottom;
};
