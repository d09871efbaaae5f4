// The panel mark-up. The first input byte chooses whether a 320 by 240
// screen exists (odd) or none (even: every size is 0 and fractions of it are
// not numbers); the rest is mark-up text. Each line is parsed on its own:
// an item's text must be the tail of its line, sound names stay within 255
// characters and hot keys are never lower-case letters. Then the whole text
// is laid out page by page, a click in the box turning each page: every
// page must take at least one line, and closing the panel must free every
// image it made.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrDisplayHost.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QvText.h"
#include "game/ui/Rorivire.h"
#include "game/ui/RorivireItem.h"

namespace {

struct Image {
    bool box;
    std::int32_t x, y, right, bottom;
    bool visible;
};

std::vector<std::unique_ptr<Image>> g_images;

RorivireLinks::Ticket Add(bool box, std::int32_t x, std::int32_t y, std::int32_t right, std::int32_t bottom)
{
    g_images.push_back(std::make_unique<Image>(Image{box, x, y, right, bottom, true}));
    return reinterpret_cast<RorivireLinks::Ticket>(g_images.back().get());
}

// Tickets are the fake images themselves.
Image* Of(RorivireLinks::Ticket ticket) { return reinterpret_cast<Image*>(ticket); }

RorivireLinks Links()
{
    RorivireLinks links;
    links.createBox = [](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        return Add(true, l, t, r, b);
    };
    links.createBar = [](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::uint32_t) {
        return Add(false, l, t, r, b);
    };
    links.createPixelMap = [](const char* file, std::int32_t x, std::int32_t y) {
        if (std::strlen(file) > 255) fuzz::Broken("a picture name longer than 255 characters");
        // Placed anywhere, even at the ends of the range.
        const auto edge = [](std::int32_t v, int size) {
            return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{v} + size, INT32_MAX));
        };
        return Add(false, x, y, edge(x, 16), edge(y, 8));
    };
    links.deleteImage = [](RorivireLinks::Ticket ticket) {
        std::erase_if(g_images, [&](const std::unique_ptr<Image>& i) {
            return reinterpret_cast<RorivireLinks::Ticket>(i.get()) == ticket;
        });
    };
    links.showImage = [](RorivireLinks::Ticket ticket, bool flag) { Of(ticket)->visible = flag; };
    links.imageVisible = [](RorivireLinks::Ticket ticket) { return Of(ticket)->visible; };
    links.moveImage = [](RorivireLinks::Ticket ticket, std::int32_t x, std::int32_t y) {
        Of(ticket)->x = x;
        Of(ticket)->y = y;
    };
    links.setImageRight = [](RorivireLinks::Ticket ticket, std::int32_t right) { Of(ticket)->right = right; };
    links.imageCoordinate = [](RorivireLinks::Ticket ticket, std::uint32_t selector) {
        const Image* image = Of(ticket);
        const float values[] = {float(image->x),
                                float(image->y),
                                float(image->right),
                                float(image->bottom),
                                float(std::int64_t{image->right} - image->x),
                                float(std::int64_t{image->bottom} - image->y)};
        if ((selector & 7u) > 5) return 0.0f;
        float value = values[selector & 7u];
        if ((selector & QV_COORD_PIXELS) == 0) {
            const bool horizontal = (selector & 7u) % 2 == 0;
            const int screenSize = horizontal ? ScreenSpec.GetWidth() : ScreenSpec.GetHeight();
            value = screenSize != 0 ? value / float(screenSize) : 0.0f;
        }
        return value;
    };
    // Only the box is ever under the mouse, so that every click turns the
    // page.
    links.mouseOverImage = [](RorivireLinks::Ticket ticket) { return Of(ticket)->box; };
    links.playSound = [](const char*) {};
    return links;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            if (i < text.size() || i > start) lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

std::size_t ReservoirSize(const Rorivire& panel)
{
    std::size_t n = 0;
    for (auto* cell = panel.GetReservoir().GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
        ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::QuietDiagnostics();
    fuzz::Input in(data, size);
    vx_pixelmap screen{};
    screen.width = 320;
    screen.height = 240;
    ScreenSpec.SetPixelMap((in.Byte() & 1) ? &screen : nullptr);
    const std::string rest = in.Rest();
    const std::string text(rest.c_str());  // up to the first NUL, as a panel reads it
    SetRorivireLinks(Links());
    Rorivire::ResetShared();

    {
        Rorivire panel(0.1f, 0.1f, 0.9f, 0.5f, nullptr);
        for (const std::string& line : Lines(text)) {
            std::unique_ptr<Rorivire::Item> item(panel.ParseFromLine(line.c_str()));
            if (item->Text != nullptr) {
                const std::string shown = item->Text->GetText();
                if (shown.size() > line.size() || line.compare(line.size() - shown.size(), shown.size(), shown) != 0)
                    fuzz::Broken("an item's text is not the tail of its line");
            }
            if (item->HotKey >= 'a' && item->HotKey <= 'z') fuzz::Broken("a lower-case hot key");
            for (const char* sound : {panel.GetRolloverSound(), panel.GetClickSound()})
                if (sound != nullptr && std::strlen(sound) > 255) fuzz::Broken("a sound name longer than 255");
        }
        panel.ClearItems();

        panel.AddText(text.c_str());
        std::size_t left = ReservoirSize(panel);
        for (;;) {
            krHostSetLeftButton(1);
            panel.Update();
            const std::size_t now = ReservoirSize(panel);
            if (now == 0) break;
            if (now >= left) fuzz::Broken("a page took no line");
            if (!panel.GetMoreLine()->IsVisible()) fuzz::Broken("lines wait without the marker");
            left = now;
        }
    }
    krHostSetLeftButton(0);
    if (!g_images.empty()) fuzz::Broken("a closed panel left images behind");
    if (Rorivire::OpenCount() != 0) fuzz::Broken("the open-panel count did not return to 0");
    SetRorivireLinks(RorivireLinks{});
    ScreenSpec.SetPixelMap(nullptr);
    return 0;
}
