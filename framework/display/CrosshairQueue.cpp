#include "framework/display/CrosshairQueue.h"

#include <cstring>

#include "engine/pixelmap/VxPixelmap.h"

const CrosshairGlyph CrosshairQueue::DefaultGlyph = {"  .    .  .....  .    .  ", 5, 5, -2, -2};

namespace {

// A doubly linked list of cells, head the oldest, tail the newest.
struct Cell {
    Cell* towardsHead;
    Cell* towardsTail;
    const CrosshairGlyph* glyph;
};

struct Stack {
    Cell* head = nullptr;
    Cell* tail = nullptr;
    int count = 0;
    // The cells still linked at exit are freed with the stack.
    ~Stack() { CrosshairQueue::Clear(); }
};

Stack& stack()
{
    static Stack s;
    return s;
}

}  // namespace

void CrosshairQueue::Draw(int x, int y, vx_pixelmap* pixelmap)
{
    if (pixelmap == nullptr) return;
    const CrosshairGlyph* glyph = stack().tail != nullptr ? stack().tail->glyph : &DefaultGlyph;
    if (glyph->pattern == nullptr || glyph->width <= 0 || glyph->height <= 0) return;
    // A pattern shorter than width x height leaves the rest transparent.
    const std::size_t length = std::strlen(glyph->pattern);
    for (std::int32_t row = 0; row < glyph->height; ++row)
        for (std::int32_t col = 0; col < glyph->width; ++col) {
            const std::size_t i =
                static_cast<std::size_t>(row) * static_cast<std::size_t>(glyph->width) + static_cast<std::size_t>(col);
            if (i >= length) return;
            // Pixels outside the pixelmap are clipped by the set.
            if (glyph->pattern[i] == '.')
                VxPixelmapPixelSet(pixelmap, x + glyph->xOffset + col, y + glyph->yOffset + row, 16777215);
        }
}

void CrosshairQueue::Push(const CrosshairGlyph* glyph)
{
    if (glyph == nullptr) return;
    Stack& s = stack();
    Cell* cell = new Cell{s.tail, nullptr, glyph};
    if (s.tail != nullptr)
        s.tail->towardsTail = cell;
    else
        s.head = cell;
    s.tail = cell;
    ++s.count;
}

const CrosshairGlyph* CrosshairQueue::Pop()
{
    Stack& s = stack();
    Cell* cell = s.tail;
    if (cell == nullptr) return nullptr;
    s.tail = cell->towardsHead;
    if (s.tail != nullptr)
        s.tail->towardsTail = nullptr;
    else
        s.head = nullptr;
    --s.count;
    const CrosshairGlyph* glyph = cell->glyph;
    delete cell;
    return glyph;
}

int CrosshairQueue::Count() { return stack().count; }

void CrosshairQueue::Clear()
{
    while (Pop() != nullptr) {}
}
