// A framed box for text: black inside its rectangle (edges included) with
// a frame in colour 255 around it, two pixels wide on the left and top
// and three on the right and bottom.
#pragma once

#include <cstdint>

#include "game/shell/QVImageRectBase.h"

class QVImageChat : public QVImageRectBase {
public:
    QVImageChat(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : QVImageRectBase(left, top, right, bottom)
    {}

    void DrawTo(QVScreenSpec* screen) override;

    static constexpr std::uint32_t FrameColour = 255;
};
