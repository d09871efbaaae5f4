// The pixelmap that the 2D overlays draw into this frame, and conversion
// between its pixels and screen fractions (0.0 at the left or top edge,
// 1.0 at the right or bottom edge). The overlay pass sets the global
// processScreenSpec to follow the host's back buffer; until then it has no
// pixelmap, and every size and fraction it gives is 0. Following, it
// measures the back buffer the host has at each use: the buffers a clip
// or a device switch frees and makes again are never measured after they
// went, and while the display is released the screen has no size.
#pragma once

#include <cstdint>

struct vx_pixelmap;

// Coordinate selector shared by images, text items, panel items and the
// screen spec: the low three bits name the coordinate, bit 3 asks for
// pixels instead of screen fractions.
enum QVCoordinate : std::uint32_t {
    QV_COORD_LEFT = 0,
    QV_COORD_TOP = 1,
    QV_COORD_RIGHT = 2,
    QV_COORD_BOTTOM = 3,
    QV_COORD_WIDTH = 4,
    QV_COORD_HEIGHT = 5,
    QV_COORD_PIXELS = 8,
};

class QVScreenSpec {
public:
    QVScreenSpec() = default;
    explicit QVScreenSpec(vx_pixelmap* pixelmap) : pixelmap(pixelmap) {}

    // The host's back buffer while following, else the pixelmap set.
    vx_pixelmap* GetPixelMap() const;
    // A pixelmap of the caller's (null: none); it stops following.
    void SetPixelMap(vx_pixelmap* pm)
    {
        pixelmap = pm;
        followHost = false;
    }
    // Measures the host's back buffer of each moment from now on.
    void FollowHostBackBuffer()
    {
        pixelmap = nullptr;
        followHost = true;
    }

    // The pixelmap's size; 0 without one.
    std::int32_t GetWidth() const;
    std::int32_t GetHeight() const;

    // Pixels to fractions of the width and height; 0.0 without a pixelmap.
    float PixelsToFractionX(float x) const;
    float PixelsToFractionY(float y) const;
    // Fractions to pixels, in place; unchanged without a pixelmap.
    void FractionsToPixels(float& x, float& y) const;
    // A fraction of the width or the height in pixels; 0.0 without a
    // pixelmap.
    float FractionToPixelX(float x) const;
    float FractionToPixelY(float y) const;

    // The screen's own coordinate by selector (see QVCoordinate); 0.0 for
    // a selector naming no coordinate.
    float GetCoordinate(std::uint32_t selector) const;

private:
    vx_pixelmap* pixelmap = nullptr;  // not owned
    bool followHost = false;
};

// The one screen spec of the game. Lifetime: the process.
extern QVScreenSpec processScreenSpec;
