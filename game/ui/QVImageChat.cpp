#include "game/ui/QVImageChat.h"

#include "engine/pixelmap/VxPixelmap.h"
#include "game/base/QVScreenSpec.h"

void QVImageChat::DrawTo(QVScreenSpec* screen)
{
    if (!visible || screen == nullptr) return;
    vx_pixelmap* target = screen->GetPixelMap();
    if (target == nullptr) return;
    const std::int32_t left = x - target->origin_x;
    const std::int32_t top = y - target->origin_y;
    VxPixelmapRectangleFill(target, left - 2, top - 2, Width() + 5, Height() + 5, FrameColour);
    VxPixelmapRectangleFill(target, left, top, Width() + 1, Height() + 1, 0);
}
