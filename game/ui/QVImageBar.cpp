#include "game/ui/QVImageBar.h"

#include "engine/pixelmap/VxPixelmap.h"
#include "game/base/QVScreenSpec.h"

void QVImageBar::DrawTo(QVScreenSpec* screen)
{
    if (!visible || screen == nullptr) return;
    vx_pixelmap* target = screen->GetPixelMap();
    if (target == nullptr) return;
    const std::int32_t left = x - target->origin_x;
    const std::int32_t top = y - target->origin_y;
    VxPixelmapRectangleFill(target, left, top, Width() + 1, Height() + 1, colour);
}
