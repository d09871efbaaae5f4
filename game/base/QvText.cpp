/*
 * Text items are laid out in fractions of the host's back buffer and drawn straight into it by one
 * presentation-phase task each, which SetText inserts at most once and the destructor removes.
 * Each Draw first refreshes the mouse-over flag and then, while the item is shown, draws either
 * its text or, as a marquee, a second copy that rotates one character at a time. Marquee timing
 * uses the class-wide lastRotation, so all marquee items share one clock. Colours are turned into
 * the back buffer's pixel format at each draw, so a palette or format change is picked up on the
 * next pass.
 */
#include "game/base/QvText.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/pixelmap/VxFont.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/KrColorTable.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/QVScreenSpec.h"
#include "platform/Ascii.h"
#include "platform/CRuntime.h"

// Shared by every item: in a pass, the first marquee item drawn after more than 500 clock units
// moves on and resets it, so other marquee items drawn right after it wait for the next interval.
long QvText::lastRotation = 0;

namespace {

const vx_font* TextFont() { return VxFontProportional7x9(); }

// Null before a title or scheduler exists; SetText and the destructor then skip task handling.
KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

// Copies the terminating null too; the caller frees the copy with delete[].
char* CopyText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

float Clamp01(float v)
{
    if (v > 1.0f) return 1.0f;
    if (v < 0.0f) return 0.0f;
    return v;
}

// Whether the phase already holds a draw task of this item.
bool HasDrawTask(KrSchedPhase* phase, const void* item)
{
    for (const KrSchedItem* task = phase->next; task != nullptr; task = task->next)
        if (task->tag == item && task->callback == &QvText::DrawTask) return true;
    return false;
}

}  // namespace

int QvText::GetFontHeight() { return TextFont()->glyph_height; }

QvText::QvText()
{
    // Height becomes a fraction of the back buffer's rows: a 9-pixel glyph on 480 rows gives
    // 0.01875. It stays 0 without a back buffer.
    if (vx_pixelmap* back = krHostBackBuffer(); back != nullptr && back->height != 0)
        height = static_cast<float>(GetFontHeight()) / static_cast<float>(back->height);
}

QvText::~QvText()
{
    // Takes the task away before the texts are freed, so no later pass reaches this item through
    // it.
    if (KrSched* scheduler = Scheduler(); scheduler != nullptr) scheduler->remove(this);
    delete[] text;
    delete[] scroll;
}

void QvText::SetText(const char* newText)
{
    if (newText == nullptr) return;
    // What a file gave may hold any byte: shown as the message boxes and
    // standard error show it, never as blanks the font has no glyph for.
    const std::string shown = platform::PrintableText(newText);
    // Both copies are replaced, so a marquee restarts from the new text's first character.
    delete[] text;
    delete[] scroll;
    text = CopyText(shown);
    scroll = CopyText(shown);
    // One draw task per item, however often the text changes: a task per
    // call would draw the item once more every pass for each message.
    KrSched* scheduler = Scheduler();
    if (scheduler == nullptr || krThePresentationPhase == nullptr) return;
    if (HasDrawTask(krThePresentationPhase, this)) return;
    scheduler->insertFunc(krThePresentationPhase, &QvText::DrawTask, this, this, 1, 1, nullptr);
}

void QvText::SetPosition(float newX, float newY)
{
    x = Clamp01(newX);
    y = Clamp01(newY);
}

void QvText::SetColor(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    red = r;
    green = g;
    blue = b;
}

bool QvText::Show(bool flag)
{
    visible = flag ? 1 : 0;
    return flag;
}

void QvText::SetMarquee(bool flag) { marquee = flag ? 1 : 0; }

float QvText::GetWidth() const
{
    vx_pixelmap* back = krHostBackBuffer();
    if (back == nullptr || back->width == 0 || text == nullptr) return 0.0f;
    // The pixel width is narrowed to 16 bits before it is divided by the buffer's width.
    const auto pixels = static_cast<std::int16_t>(VxPixelmapTextWidth(back, TextFont(), text));
    return static_cast<float>(pixels) / static_cast<float>(back->width);
}

float QvText::GetCoordinate(std::uint32_t selector) const
{
    float value = 0.0f;
    bool horizontal = true;
    // Only the low three bits choose the value; the pixel bit is tested separately, and any other
    // choice gives 0.
    switch (selector & 7u) {
    case QV_COORD_LEFT: value = x; break;
    case QV_COORD_TOP: value = y, horizontal = false; break;
    case QV_COORD_RIGHT: value = GetRight(); break;
    case QV_COORD_BOTTOM: value = GetBottom(), horizontal = false; break;
    case QV_COORD_WIDTH: value = GetWidth(); break;
    case QV_COORD_HEIGHT: value = height, horizontal = false; break;
    default: return 0.0f;
    }
    if ((selector & QV_COORD_PIXELS) != 0)
        value *= static_cast<float>(horizontal ? processScreenSpec.GetWidth() : processScreenSpec.GetHeight());
    return value;
}

std::uint32_t QvText::StillColour() const
{
    const std::uint32_t r = std::min(red, 255u), g = std::min(green, 255u), b = std::min(blue, 255u);
    // Each channel keeps its top bits: (255, 128, 0) gives 31<<11 | 32<<5 | 0 = 0xFC00.
    return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
}

std::uint32_t QvText::MarqueeColour() const { return (red << 16) | (green << 8) | blue; }

std::uint32_t QvText::ColourFor(const vx_pixelmap* target) const { return PixelValue(target, red, green, blue); }

std::uint32_t QvText::PixelValue(const vx_pixelmap* target, std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    const std::uint32_t r = std::min(red, 255u), g = std::min(green, 255u), b = std::min(blue, 255u);
    // A null target is treated as 0xRRGGBB.
    switch (target != nullptr ? static_cast<int>(target->type) : static_cast<int>(VX_PMT_RGB_888)) {
    case VX_PMT_RGB_565: return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    // White gives 31<<10 | 31<<5 | 31 = 0x7FFF.
    case VX_PMT_RGB_555: return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    case VX_PMT_INDEX_8: {
        // The palette's entries are its rows, 0xRRGGBB each, as the
        // display reads them.
        vx_pixelmap* palette = target->map != nullptr ? target->map : krHostPalette();
        if (palette == nullptr) return 0;
        KrColorData colours[KrColorTable::MaxEntries];
        const int count = std::min<int>(palette->height, KrColorTable::MaxEntries);
        for (int i = 0; i < count; ++i) {
            // Row i is queried at column 0 and row i in the palette's origin-relative coordinates,
            // so entry i is the palette's i-th row whatever its origin.
            const vx_uint32 entry = VxPixelmapPixelQuery(palette, -palette->origin_x, i - palette->origin_y);
            colours[i] = {static_cast<std::uint8_t>(entry >> 16), static_cast<std::uint8_t>(entry >> 8),
                          static_cast<std::uint8_t>(entry), 0};
        }
        const KrColorData wanted{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                 static_cast<std::uint8_t>(b), 0};
        // Only the first count entries are searched, at most MaxEntries rows of the palette.
        return static_cast<std::uint32_t>(KrColorTable::findNearestIndex(colours, count, &wanted));
    }
    default: return r << 16 | g << 8 | b;
    }
}

void QvText::DrawTask(void* item) { static_cast<QvText*>(item)->Draw(); }

void QvText::UpdateMouseOver()
{
    mouseOver = 0;
    if (!visible) return;
    vx_pixelmap* back = krHostBackBuffer();
    vx_pixelmap* screen = krHostScreen();
    if (back == nullptr || screen == nullptr || screen->width == 0 || screen->height == 0) return;
    int mx = 0, my = 0;
    krHostGetMousePos(mx, my);
    const float w = static_cast<float>(back->width);
    const float h = static_cast<float>(back->height);
    // The mouse position is mapped from screen pixels to back-buffer pixels: x 320 on a 640-wide
    // screen with a 320-wide buffer gives 160.
    const auto sx = static_cast<std::int32_t>(static_cast<float>(mx) * w / static_cast<float>(screen->width));
    const auto sy = static_cast<std::int32_t>(static_cast<float>(my) * h / static_cast<float>(screen->height));
    const auto fx = static_cast<float>(sx), fy = static_cast<float>(sy);
    // The comparisons are strict, so a pointer on the item's exact edge does not count as over it.
    if (x * w < fx && fx < (x + GetWidth()) * w && y * h < fy && fy < (y + height) * h) mouseOver = 1;
}

void QvText::Draw()
{
    UpdateMouseOver();
    if (!visible) return;
    vx_pixelmap* back = krHostBackBuffer();
    if (back == nullptr || text == nullptr) return;
    // Fractions become pixels, then the origin is subtracted because drawing coordinates are
    // relative to the buffer's origin.
    const auto px = static_cast<std::int32_t>(static_cast<float>(back->width) * x) - back->origin_x;
    const auto py = static_cast<std::int32_t>(static_cast<float>(back->height) * y) - back->origin_y;
    if (marquee) {
        const long now = crt::clock();
        if (now - lastRotation > 500) {
            const std::size_t length = std::strlen(scroll);
            if (length > 1) {
                const char first = scroll[0];
                // Rotates left by one character: "abc" becomes "bca". A text of one character or
                // none stays as it is.
                std::memmove(scroll, scroll + 1, length - 1);
                scroll[length - 1] = first;
            }
            lastRotation = now;
        }
        VxPixelmapText(back, px, py, ColourFor(back), TextFont(), scroll);
    } else {
        VxPixelmapText(back, px, py, ColourFor(back), TextFont(), text);
    }
}
