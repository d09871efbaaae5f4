// The base of every 2D overlay image: a position in pixels of the screen
// pixelmap, a visible flag, and the operations the image manager calls on
// every kind of image. Positions are measured like the screen's own
// coordinates; each draw subtracts the screen pixelmap's origin itself.
#pragma once

#include <cstdint>

class QVScreenSpec;

class QVImageBase {
public:
    QVImageBase(std::int32_t x, std::int32_t y) : x(x), y(y) {}
    virtual ~QVImageBase() = default;
    QVImageBase(const QVImageBase&) = delete;
    QVImageBase& operator=(const QVImageBase&) = delete;

    // Sets the left and top edges.
    virtual void MoveTo(std::int32_t newX, std::int32_t newY);
    // Draws into the screen spec's pixelmap when visible.
    virtual void DrawTo(QVScreenSpec* screen) = 0;
    virtual void Show(bool flag);
    virtual void Hide(bool flag);
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;

    std::int32_t GetX() const { return x; }
    std::int32_t GetY() const { return y; }
    bool IsVisible() const { return visible != 0; }

protected:
    std::int32_t x;
    std::int32_t y;
    std::uint8_t visible = 1;
};

// The image's left, top, right (x + Width), bottom (y + Height), width or
// height by selector (QVCoordinate): in pixels with the pixel bit, else as
// a fraction of the screen spec's width (left, right, width) or height
// (top, bottom, height), 0.0 while the screen has no pixelmap. A null
// image or a selector naming no coordinate gives 0.0.
float GetCoordinate(const QVImageBase* image, std::uint32_t selector, const QVScreenSpec& screen);
