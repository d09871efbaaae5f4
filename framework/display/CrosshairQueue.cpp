#include "framework/display/CrosshairQueue.h"

#include <deque>
#include <string>

#include "engine/pixelmap/VxPixelmap.h"

namespace {

constexpr char kPlus[] =
    "  .  "
    "  .  "
    "....."
    "  .  "
    "  .  ";

std::deque<std::string>& queue()
{
    static std::deque<std::string> q;
    return q;
}

}  // namespace

void CrosshairQueue::Draw(int x, int y, vx_pixelmap* pixelmap)
{
    if (!pixelmap) return;
    const std::string& pattern = queue().empty() ? std::string(kPlus) : queue().front();
    for (int row = 0; row < Size; ++row)
        for (int col = 0; col < Size; ++col) {
            const std::size_t i = static_cast<std::size_t>(row * Size + col);
            // Pixels that fall outside the pixelmap are clipped by the set.
            if (i < pattern.size() && pattern[i] == '.')
                VxPixelmapPixelSet(pixelmap, x - Size / 2 + col, y - Size / 2 + row, 0xFFFFFF);
        }
}

void CrosshairQueue::Push(const char* pattern)
{
    if (!pattern) return;
    std::string p(pattern);
    if (p.size() > static_cast<std::size_t>(Size * Size)) p.resize(Size * Size);
    queue().push_back(std::move(p));
}

void CrosshairQueue::Pop()
{
    if (!queue().empty()) queue().pop_front();
}

int CrosshairQueue::Count() { return static_cast<int>(queue().size()); }

void CrosshairQueue::Clear() { queue().clear(); }
