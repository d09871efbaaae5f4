// A picture copied whole into the screen at its position. The picture is
// shared: the image manager's picture list owns it.
#pragma once

#include <cstdint>

#include "game/ui/QVImageBase.h"

class QVPixelMap;

class QVImagePixelMap : public QVImageBase {
public:
    QVImagePixelMap(QVPixelMap* picture, std::int32_t x, std::int32_t y) : QVImageBase(x, y), picture(picture) {}

    void DrawTo(QVScreenSpec* screen) override;
    // The picture's size; 0 without a loaded picture.
    std::int32_t Width() const override;
    std::int32_t Height() const override;

    QVPixelMap* GetPicture() const { return picture; }

private:
    QVPixelMap* picture;  // not owned
};
