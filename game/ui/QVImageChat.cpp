/*
 * Draws the chat box in two fills: the frame colour over an enlarged rectangle, then black over
 * the box.
 */
#include "game/ui/QVImageChat.h"

#include "engine/pixelmap/VxPixelmap.h"
#include "game/base/QVScreenSpec.h"

void QVImageChat::DrawTo(QVScreenSpec* screen)
{
    if (!visible || screen == nullptr) return;
    vx_pixelmap* target = screen->GetPixelMap();
    if (target == nullptr) return;
    // The frame: from (x - 2, y - 2), Width + 5 by Height + 5 pixels.
    FillEdges(target, std::int64_t{x} - 2, std::int64_t{y} - 2, std::int64_t{right} + 2, std::int64_t{bottom} + 2,
              FrameColour);
    // Filling the inside second leaves only the two-pixel border in the frame colour.
    FillEdges(target, x, y, right, bottom, 0);
}
