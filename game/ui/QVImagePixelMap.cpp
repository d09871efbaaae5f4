/*
 * Draws a shared picture at the image's position when the image is shown, and reports the
 * picture's size; a missing picture draws nothing and measures 0 by 0.
 */
#include "game/ui/QVImagePixelMap.h"

#include "game/base/QVScreenSpec.h"
#include "game/ui/QVPixelMap.h"

// The picture's own draw subtracts the screen's origin.
void QVImagePixelMap::DrawTo(QVScreenSpec* screen)
{
    if (!visible || screen == nullptr || picture == nullptr) return;
    picture->Draw(*screen, x, y);
}

std::int32_t QVImagePixelMap::Width() const { return picture != nullptr ? picture->GetWidth() : 0; }

std::int32_t QVImagePixelMap::Height() const { return picture != nullptr ? picture->GetHeight() : 0; }
