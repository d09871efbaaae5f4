/*
 * Fills the bar's rectangle in its colour, skipping hidden bars and screens without a pixelmap.
 */
#include "game/ui/QVImageBar.h"

#include "engine/pixelmap/VxPixelmap.h"
#include "game/base/QVScreenSpec.h"

void QVImageBar::DrawTo(QVScreenSpec* screen)
{
    if (!visible || screen == nullptr) return;
    vx_pixelmap* target = screen->GetPixelMap();
    if (target == nullptr) return;
    FillEdges(target, x, y, right, bottom, colour);
}
