// A filled bar: the rectangle from its left and top edges to its right
// and bottom edges, both included, in one colour of the screen
// pixelmap's pixel format.
#pragma once

#include <cstdint>

#include "game/ui/QVImageRectBase.h"

class QVImageBar : public QVImageRectBase {
public:
    QVImageBar(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::uint32_t colour)
        : QVImageRectBase(left, top, right, bottom), colour(colour)
    {}

    // Width + 1 by Height + 1 pixels from (x, y), cut to the screen.
    void DrawTo(QVScreenSpec* screen) override;

    std::uint32_t GetColour() const { return colour; }
    void SetColour(std::uint32_t value) { colour = value; }

private:
    std::uint32_t colour;
};
