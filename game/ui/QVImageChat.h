// A framed box for text: black inside its rectangle (edges included) with
// a frame in colour 255 around it. The frame is filled first from two
// pixels above and left of the box, Width + 5 by Height + 5 pixels, so it
// shows two pixels wide on every side.
#pragma once

#include <cstdint>

#include "game/ui/QVImageRectBase.h"

class QVImageChat : public QVImageRectBase {
public:
    QVImageChat(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : QVImageRectBase(left, top, right, bottom)
    {}

    void DrawTo(QVScreenSpec* screen) override;

    static constexpr std::uint32_t FrameColour = 255;
};
