// The panel pictures of the menu: the input is a picture file, written as
// the main menu's "New Game" picture and read through the real overlay
// image manager as the menu's mark-up line reads it. Whatever the bytes,
// the option keeps its place and its click area: either the picture
// loaded (and has a size), or its roll-over picture or a plain text stands
// in for it after one warning that names the file. The page is drawn into
// a real 320 by 240 pixelmap, and closing the panel frees every image and
// picture it made.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/VxDiag.h"
#include "engine/core/VxLevelBudget.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QvText.h"
#include "game/ui/QVImageBase.h"
#include "game/ui/QVImageManager.h"
#include "game/ui/Rorivire.h"
#include "game/ui/RorivireItem.h"

namespace {

int g_warnings = 0;
void CountWarning(const char*) { ++g_warnings; }
void IgnoreFailure(const char*) {}
vx_diaghandler g_handler{"panel pictures", CountWarning, IgnoreFailure};

RorivireTestServices RealLinks()
{
    RorivireTestServices links;
    links.createPixelMap = [](const char* file, std::int32_t x, std::int32_t y) {
        return processImageManager.CreatePixelMap(QVPixelMap::ImageFileSpec(QVPixelMap::PIX, file), x, y);
    };
    links.playSound = [](const char*) {};
    return links;
}

vx_pixelmap* Prepare()
{
    if (VxBegin() != VX_OK) fuzz::Broken("engine begin failed");
    fuzz::ScratchFolder("panel_pictures");
    vx_pixelmap* picture = VxPixelmapAllocate(VX_PMT_RGB_565, 16, 8, nullptr, 0);
    if (picture == nullptr) fuzz::Broken("no picture");
    VxPixelmapFill(picture, 0xF800);
    if (VxPixelmapSave(fuzz::ScratchPath("new2.pix").c_str(), picture) != 1u) fuzz::Broken("no roll-over picture");
    VxPixelmapFree(picture);
    vx_pixelmap* screen = VxPixelmapAllocate(VX_PMT_RGB_565, 320, 240, nullptr, 0);
    if (screen == nullptr) fuzz::Broken("no screen");
    return screen;
}

// The option as the menu writes it, with or without its roll-over picture.
void Run(const std::string& line, bool withAlternate, vx_pixelmap* screen)
{
    processScreenSpec.SetPixelMap(screen);
    const RorivireTestServices services = RealLinks();
    Rorivire::SetTestServices(&services);
    processImageManager.Init(&processScreenSpec);
    Rorivire::ResetShared();
    {
        Rorivire panel(0.25f, 0.2f, 0.75f, 0.8f, nullptr);
        g_warnings = 0;
        std::unique_ptr<Rorivire::Item> item(panel.ParseFromLine(line.c_str()));
        // A text's width is measured on the display's back buffer, which
        // this harness has none of: a text that holds something counts.
        const bool clickable =
            item->Text != nullptr
                ? item->Text->GetText() != nullptr && item->Text->GetText()[0] != '\0'
                : processImageManager.GetCoordinate(item->Ticket, QV_COORD_WIDTH | QV_COORD_PIXELS) > 0.0f;
        if (!clickable) fuzz::Broken("the option has nothing to click");
        // A loaded picture keeps its roll-over beside it; a stand-in is the
        // roll-over picture itself, or a text.
        const bool standIn = withAlternate ? item->AlternateTicket == nullptr : item->Text != nullptr;
        if (standIn && g_warnings == 0) fuzz::Broken("a picture that did not load was not named");
        for (Rorivire::Ticket ticket : {panel.GetWindow(), item->Ticket, item->AlternateTicket})
            if (QVImageBase* image = processImageManager.GetImage(ticket)) image->DrawTo(&processScreenSpec);
    }
    if (processImageManager.ImageCount() != 0) fuzz::Broken("a closed panel left images behind");
    if (processImageManager.PictureCount() != 0) fuzz::Broken("a closed panel left pictures loaded");
    processImageManager.Destroy();
    Rorivire::SetTestServices(nullptr);
    processScreenSpec.SetPixelMap(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input is a level of its own, with the level's memory budget whole.
    VxLevelBudgetNewLevel();
    static vx_pixelmap* const screen = Prepare();
    vx_diaghandler* previous = VxDiagHandlerSet(&g_handler);
    const std::string picture = fuzz::ScratchPath("new1.pix");
    fuzz::WriteFile(picture, data, size);
    const std::string alternate = fuzz::ScratchPath("new2.pix");
    VxPixelmapFill(screen, 0);
    Run("&option<a> &center&pict" + picture + " &center&altpict" + alternate, true, screen);
    Run("&option<a> &center&pict" + picture, false, screen);
    VxDiagHandlerSet(previous);
    return 0;
}
