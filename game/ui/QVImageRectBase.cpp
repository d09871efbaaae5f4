#include "game/ui/QVImageRectBase.h"

std::int32_t QVImageRectBase::Width() const { return right - x; }

std::int32_t QVImageRectBase::Height() const { return bottom - y; }

void QVImageRectBase::SetRight(std::int32_t newRight) { right = newRight; }
