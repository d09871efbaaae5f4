// The panel mark-up. The first input byte chooses whether a 320 by 240
// screen exists (odd) or none (even: every size is 0 and fractions of it are
// not numbers); the rest is mark-up text. Each input runs twice: once with
// the panel's images kept here as plain rectangles, once through the real
// overlay image manager, every page drawn into a real 320 by 240 pixelmap
// (the pictures "f.pix" and "frame.pix" are 16 by 8; other names load
// nothing). Each line is parsed on its own: an
// item's text must be the tail of its line in its printable form (or the
// name of a picture that did not load, standing in for it), sound names stay within 255
// characters and hot keys are never lower-case letters. Then the whole text
// is laid out page by page, a click in the box turning each page: every
// page must take at least one line, and closing the panel must free every
// image (and picture) it made.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/display/KrDisplayHost.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QvText.h"
#include "game/ui/QVImageBase.h"
#include "game/ui/QVImageManager.h"
#include "game/ui/Rorivire.h"
#include "game/ui/RorivireItem.h"
#include "platform/Ascii.h"

namespace {

struct Image {
    bool box;
    std::int32_t x, y, right, bottom;
    bool visible;
};

std::vector<std::unique_ptr<Image>> g_images;

RorivireTestServices::Ticket Add(bool box, std::int32_t x, std::int32_t y, std::int32_t right, std::int32_t bottom)
{
    g_images.push_back(std::make_unique<Image>(Image{box, x, y, right, bottom, true}));
    return reinterpret_cast<RorivireTestServices::Ticket>(g_images.back().get());
}

// Tickets are the fake images themselves.
Image* Of(RorivireTestServices::Ticket ticket) { return reinterpret_cast<Image*>(ticket); }

RorivireTestServices Links()
{
    RorivireTestServices links;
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
    links.deleteImage = [](RorivireTestServices::Ticket ticket) {
        std::erase_if(g_images, [&](const std::unique_ptr<Image>& i) {
            return reinterpret_cast<RorivireTestServices::Ticket>(i.get()) == ticket;
        });
    };
    links.showImage = [](RorivireTestServices::Ticket ticket, bool flag) { Of(ticket)->visible = flag; };
    links.imageVisible = [](RorivireTestServices::Ticket ticket) { return Of(ticket)->visible; };
    links.moveImage = [](RorivireTestServices::Ticket ticket, std::int32_t x, std::int32_t y) {
        Of(ticket)->x = x;
        Of(ticket)->y = y;
    };
    links.setImageRight = [](RorivireTestServices::Ticket ticket, std::int32_t right) { Of(ticket)->right = right; };
    links.imageCoordinate = [](RorivireTestServices::Ticket ticket, std::uint32_t selector) {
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
            const int screenSize = horizontal ? processScreenSpec.GetWidth() : processScreenSpec.GetHeight();
            value = screenSize != 0 ? value / float(screenSize) : 0.0f;
        }
        return value;
    };
    // Only the box is ever under the mouse, so that every click turns the
    // page.
    links.mouseOverImage = [](RorivireTestServices::Ticket ticket) { return Of(ticket)->box; };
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

// The real images: the image manager's, with the harness's two pictures
// found by their names and every other name a picture that does not load
// (no file outside the harness's folder is read). Only the sounds stay
// quiet.
RorivireTestServices RealLinks()
{
    RorivireTestServices links;
    links.createPixelMap = [](const char* file, std::int32_t x, std::int32_t y) {
        const bool known = std::strcmp(file, "f.pix") == 0 || std::strcmp(file, "frame.pix") == 0;
        const std::string path = fuzz::ScratchPath(known ? file : "missing.pix");
        return processImageManager.CreatePixelMap(QVPixelMap::ImageFileSpec(QVPixelMap::PIX, path.c_str()), x, y);
    };
    links.playSound = [](const char*) {};
    return links;
}

// Draws the panel's box and every image of its page, as the overlay pass
// would, straight into the screen spec's pixelmap (there is no display host
// whose back buffer the manager's own pass would take).
void DrawPanel(const Rorivire& panel)
{
    const auto draw = [](Rorivire::Ticket ticket) {
        if (QVImageBase* image = processImageManager.GetImage(ticket)) image->DrawTo(&processScreenSpec);
    };
    draw(panel.GetWindow());
    for (auto* cell = panel.GetItemList().GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        const Rorivire::Item* item = cell->GetItem();
        for (Rorivire::Ticket ticket : {item->Ticket, item->AlternateTicket, item->CheckBoxPicOn, item->CheckBoxPicOff,
                                        item->SliderFrameImage, item->SliderBoxImage})
            draw(ticket);
    }
}

// Puts the host's mouse on the box's centre, so that a click turns the page.
void PointAtBox(const Rorivire& panel, bool real)
{
    if (!real) return;
    const auto pixel = [&](std::uint32_t selector) {
        return static_cast<std::int64_t>(
            processImageManager.GetCoordinate(panel.GetWindow(), selector | QV_COORD_PIXELS));
    };
    krHostSetMousePos(static_cast<int>((pixel(QV_COORD_LEFT) + pixel(QV_COORD_RIGHT)) / 2),
                      static_cast<int>((pixel(QV_COORD_TOP) + pixel(QV_COORD_BOTTOM)) / 2));
}

void Run(const std::string& text, vx_pixelmap* screen, bool real)
{
    processScreenSpec.SetPixelMap(screen);
    {
        const RorivireTestServices services = real ? RealLinks() : Links();
        Rorivire::SetTestServices(&services);
    }
    if (real) processImageManager.Init(&processScreenSpec);
    Rorivire::ResetShared();

    {
        Rorivire panel(0.1f, 0.1f, 0.9f, 0.5f, nullptr);
        for (const std::string& line : Lines(text)) {
            std::unique_ptr<Rorivire::Item> item(panel.ParseFromLine(line.c_str()));
            if (item->Text != nullptr) {
                // A text is shown in its printable form.
                const std::string shown = item->Text->GetText();
                const std::string printable = platform::PrintableText(line);
                // Or the name of a picture that did not load, standing in
                // for it.
                const bool tail = shown.size() <= printable.size() &&
                                  printable.compare(printable.size() - shown.size(), shown.size(), shown) == 0;
                const bool standIn =
                    line.find("&pict") != std::string::npos && printable.find(shown) != std::string::npos;
                if (!tail && !standIn) fuzz::Broken("an item's text is not the tail of its line");
            }
            if (item->HotKey >= 'a' && item->HotKey <= 'z') fuzz::Broken("a lower-case hot key");
            for (const char* sound : {panel.GetRolloverSound(), panel.GetClickSound()})
                if (sound != nullptr && std::strlen(sound) > 255) fuzz::Broken("a sound name longer than 255");
        }
        panel.ClearItems();

        panel.AddText(text.c_str());
        std::size_t left = ReservoirSize(panel);
        for (;;) {
            PointAtBox(panel, real);
            krHostSetLeftButton(1);
            panel.Update();
            if (real) DrawPanel(panel);
            const std::size_t now = ReservoirSize(panel);
            if (now == 0) break;
            if (now >= left) fuzz::Broken("a page took no line");
            if (!panel.GetMoreLine()->IsVisible()) fuzz::Broken("lines wait without the marker");
            left = now;
        }
    }
    krHostSetLeftButton(0);
    krHostSetMousePos(0, 0);
    if (!g_images.empty()) fuzz::Broken("a closed panel left images behind");
    if (real) {
        if (processImageManager.ImageCount() != 0) fuzz::Broken("a closed panel left images behind");
        if (processImageManager.PictureCount() != 0) fuzz::Broken("a closed panel left pictures loaded");
        processImageManager.Destroy();
    }
    if (Rorivire::OpenCount() != 0) fuzz::Broken("the open-panel count did not return to 0");
    Rorivire::SetTestServices(nullptr);
    processScreenSpec.SetPixelMap(nullptr);
}

// The engine, the two pictures in the harness's folder, and the screen
// pixelmap; once per process.
vx_pixelmap* Prepare()
{
    fuzz::QuietDiagnostics();
    if (VxBegin() != VX_OK) fuzz::Broken("engine begin failed");
    fuzz::ScratchFolder("rorivire_markup");
    vx_pixelmap* picture = VxPixelmapAllocate(VX_PMT_RGB_565, 16, 8, nullptr, 0);
    if (picture == nullptr) fuzz::Broken("no picture");
    VxPixelmapFill(picture, 0xF800);
    for (const char* name : {"f.pix", "frame.pix"})
        if (VxPixelmapSave(fuzz::ScratchPath(name).c_str(), picture) != 1u) fuzz::Broken("a picture was not written");
    VxPixelmapFree(picture);
    vx_pixelmap* screen = VxPixelmapAllocate(VX_PMT_RGB_565, 320, 240, nullptr, 0);
    if (screen == nullptr) fuzz::Broken("no screen");
    return screen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static vx_pixelmap* const screen = Prepare();
    fuzz::Input in(data, size);
    const bool hasScreen = (in.Byte() & 1) != 0;
    const std::string rest = in.Rest();
    const std::string text(rest.c_str());  // up to the first NUL, as a panel reads it

    vx_pixelmap fake{};
    fake.width = 320;
    fake.height = 240;
    Run(text, hasScreen ? &fake : nullptr, false);
    VxPixelmapFill(screen, 0);
    Run(text, hasScreen ? screen : nullptr, true);
    return 0;
}
