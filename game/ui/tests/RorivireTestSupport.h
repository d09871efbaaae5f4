// What the panel tests share: a display with a 320 by 240 back buffer as the
// screen spec, overlay images kept in a list of plain rectangles (pictures
// take their size from a table, 40 by 20 when not listed), and a journal of
// the sounds, pointer-mode changes and notifications the panels cause.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/KrKeyboardPoll.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "game/base/KeyBindings.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QvText.h"
#include "game/ui/Rorivire.h"
#include "game/ui/RorivireItem.h"
#include "platform/Input.h"
#include "platform/backend/HeadlessBackend.h"

namespace rorivire_test {

// One fake overlay image. Its address is the ticket the panel holds, so it must never move. x and
// y are the top-left corner, and right and bottom are absolute edges, not sizes.
struct Image {
    std::string kind;  // "box", "bar" or "picture"
    std::string file;
    // A picture's right and bottom come from its position plus the size in the table. Boxes and
    // bars keep the edges they were given.
    int x = 0, y = 0, right = 0, bottom = 0;
    bool visible = true;
    std::uint32_t colour = 0;
};

// Owns every live fake image. Each one sits behind a unique_ptr, so growing the vector never moves
// an Image, and a ticket stays valid until deleteImage erases it.
inline std::vector<std::unique_ptr<Image>> images;
// Maps a picture file name to its width and height. A test fills this before the panel creates the
// picture.
inline std::map<std::string, std::pair<int, int>> pictureSizes;
// Records each side effect as one string, in the order it happened, for tests to compare against,
// for example "schedule " plus the name and the seconds.
inline std::vector<std::string> journal;

// Tickets are the fake images themselves.
inline Image* Of(RorivireTestServices::Ticket ticket) { return reinterpret_cast<Image*>(ticket); }

// Moves the image into the owned list and returns its address as the ticket, so Of turns the
// ticket back into the same Image.
inline RorivireTestServices::Ticket Add(Image image)
{
    images.push_back(std::make_unique<Image>(std::move(image)));
    return reinterpret_cast<RorivireTestServices::Ticket>(images.back().get());
}

// Builds services whose image hooks work on the fake list and whose sound, pointer, clipping,
// schedule and selection hooks only append to the journal.
inline RorivireTestServices FakeLinks()
{
    RorivireTestServices links;
    links.createBox = [](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        return Add(Image{"box", "", l, t, r, b});
    };
    links.createBar = [](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::uint32_t colour) {
        return Add(Image{"bar", "", l, t, r, b, true, colour});
    };
    links.createPixelMap = [](const char* file, std::int32_t x, std::int32_t y) {
        // An unlisted picture placed at (10, 5) is 40 by 20, so it spans to right 50 and bottom
        // 25.
        auto size = std::make_pair(40, 20);
        if (auto found = pictureSizes.find(file); found != pictureSizes.end()) size = found->second;
        return Add(Image{"picture", file, x, y, x + size.first, y + size.second});
    };
    links.deleteImage = [](RorivireTestServices::Ticket ticket) {
        // Erasing the unique_ptr destroys the image. A ticket that is not in the list leaves the
        // list as it was.
        std::erase_if(images, [&](const std::unique_ptr<Image>& i) {
            return reinterpret_cast<RorivireTestServices::Ticket>(i.get()) == ticket;
        });
    };
    links.showImage = [](RorivireTestServices::Ticket ticket, bool flag) { Of(ticket)->visible = flag; };
    links.imageVisible = [](RorivireTestServices::Ticket ticket) { return Of(ticket)->visible; };
    links.moveImage = [](RorivireTestServices::Ticket ticket, std::int32_t x, std::int32_t y) {
        Image* image = Of(ticket);
        // Only a picture keeps its size when moved: one at (10,5)-(50,25) moved to (30,15) ends at
        // (70,35). A box or bar keeps its right and bottom, so moving it changes its width and
        // height.
        if (image->kind == "picture") {
            image->right += x - image->x;
            image->bottom += y - image->y;
        }
        image->x = x;
        image->y = y;
    };
    // Only the right edge changes, so the width becomes right minus x.
    links.setImageRight = [](RorivireTestServices::Ticket ticket, std::int32_t right) { Of(ticket)->right = right; };
    links.imageCoordinate = [](RorivireTestServices::Ticket ticket, std::uint32_t selector) {
        const Image* image = Of(ticket);
        float value = 0.0f;
        bool horizontal = true;
        // The low three bits pick the edge or extent, and other bits such as QV_COORD_PIXELS pick
        // the unit. A selector outside the six cases gives 0.
        switch (selector & 7u) {
        case QV_COORD_LEFT: value = float(image->x); break;
        case QV_COORD_TOP: value = float(image->y), horizontal = false; break;
        case QV_COORD_RIGHT: value = float(image->right); break;
        case QV_COORD_BOTTOM: value = float(image->bottom), horizontal = false; break;
        case QV_COORD_WIDTH: value = float(image->right - image->x); break;
        case QV_COORD_HEIGHT: value = float(image->bottom - image->y), horizontal = false; break;
        default: return 0.0f;
        }
        // Without the pixel flag, the value becomes a fraction of the screen. Horizontal values
        // divide by the width and vertical ones by the height, so a left edge of 160 on the
        // 320-wide screen gives 0.5.
        if (selector & QV_COORD_PIXELS) return value;
        // As the image manager: fractions of no screen are 0.
        const int size = horizontal ? processScreenSpec.GetWidth() : processScreenSpec.GetHeight();
        return size != 0 ? value / float(size) : 0.0f;
    };
    // Every edge is inclusive, so a pointer exactly on the right or bottom edge counts as over the
    // image. The visible flag is not consulted.
    links.mouseOverImage = [](RorivireTestServices::Ticket ticket) {
        const Image* image = Of(ticket);
        int mx = 0, my = 0;
        krHostGetMousePos(mx, my);
        return image->x <= mx && mx <= image->right && image->y <= my && my <= image->bottom;
    };
    links.playSound = [](const char* name) { journal.push_back(std::string("sound ") + name); };
    links.enterCrosshairMode = [] { journal.push_back("enter crosshair"); };
    links.leaveCrosshairMode = [] { journal.push_back("leave crosshair"); };
    links.clipCursorToClient = [] { journal.push_back("clip to client"); };
    links.slipSchedule = [](const char* name, int seconds) {
        journal.push_back("schedule " + std::string(name) + " " + std::to_string(seconds));
    };
    links.objectSelected = [](char c) { journal.push_back(std::string("object ") + c); };
    return links;
}

// The links with every image hook back to the real image manager.
inline RorivireTestServices WithRealImages(RorivireTestServices links)
{
    // Only the image hooks are cleared. The sound, pointer, schedule and selection fakes of the
    // given links stay, so the journal still records them.
    links.createBox = nullptr;
    links.createBar = nullptr;
    links.createPixelMap = nullptr;
    links.deleteImage = nullptr;
    links.showImage = nullptr;
    links.imageVisible = nullptr;
    links.moveImage = nullptr;
    links.setImageRight = nullptr;
    links.imageCoordinate = nullptr;
    links.mouseOverImage = nullptr;
    return links;
}

// Action keys the tests press.
constexpr int KeyDown = 40, KeyUp = 38, KeyReturn = 13;

// Each test starts with a fresh 320 by 240 stage whose back buffer is the screen spec, empty fake
// lists and journal, the fake services, reset shared panel state, default bindings plus the three
// action keys, and no pending input.
class PanelTest : public krtest::DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        // This size is what imageCoordinate divides by when it returns fractions.
        useRecord(320, 240, 16, "WINDOWED");
        ASSERT_EQ(openStage(), 0);
        // Any message box the headless backend raised while opening the stage is reported as a
        // failure with its text, but set-up goes on.
        for (const auto& box : platform::headless::MessageBoxes())
            ADD_FAILURE() << box.text;
        ASSERT_NE(krHostBackBuffer(), nullptr);
        processScreenSpec.SetPixelMap(krHostBackBuffer());
        // These are cleared before the fake services are installed, so no image, size or journal
        // entry from an earlier test survives.
        images.clear();
        pictureSizes.clear();
        journal.clear();
        {
            const RorivireTestServices services = FakeLinks();
            Rorivire::SetTestServices(&services);
        }
        Rorivire::ResetShared();
        RestoreDefaultKeyBindings();
        // Down, Up and Return select the next item, select the previous item and use the item.
        BindActionKey(ACTION_SELECT_NEXT, KeyDown);
        BindActionKey(ACTION_SELECT_LAST, KeyUp);
        BindActionKey(ACTION_USE_ITEM, KeyReturn);
        ClearCheatKeys();
        // Pending key taps are dropped and the pointer goes to (0, 0) with the left button up, so
        // a test's first frame sees only the input the test gives.
        krFlushAsyncKeys();
        krHostSetLeftButton(0);
        krHostSetMousePos(0, 0);
        win32::ClipCursor(nullptr);
    }

    void TearDown() override
    {
        // Undoes the global changes of SetUp, leaving services, screen spec, bindings, cheat keys,
        // cursor clip, input and headless state at their defaults for the next test.
        Rorivire::SetTestServices(nullptr);
        processScreenSpec.SetPixelMap(nullptr);
        RestoreDefaultKeyBindings();
        ClearCheatKeys();
        win32::ClipCursor(nullptr);
        platform::input::Reset();
        platform::headless::Reset();
        DisplayTest::TearDown();
    }

    // The presentation pass: text items draw and learn whether the mouse is
    // over them.
    void present() { title.scheduler->runPhase(krThePresentationPhase); }
    // One frame as the owner runs it: the panel, then the drawing; the
    // keys tapped before it are seen by then.
    bool frame(Rorivire& panel)
    {
        // Drawing runs only while the panel goes on; a frame that returns done skips the
        // presentation pass. krKeysSeen runs after both steps.
        const bool done = panel.Update();
        if (!done) present();
        krKeysSeen();
        return done;
    }

    // Returns the panel's items in list order, head to tail.
    static std::vector<const Rorivire::Item*> items(const Rorivire& panel)
    {
        std::vector<const Rorivire::Item*> out;
        for (auto* cell = panel.GetItemList().GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
            out.push_back(cell->GetItem());
        return out;
    }
    static std::vector<std::string> texts(const Rorivire& panel)
    {
        std::vector<std::string> out;
        for (const Rorivire::Item* item : items(panel))
            out.push_back(item->Text != nullptr ? item->Text->GetText() : "<no text>");
        return out;
    }
    // Returns the reservoir's entries head to tail, as strings.
    static std::vector<std::string> reservoir(const Rorivire& panel)
    {
        std::vector<std::string> out;
        for (auto* cell = panel.GetReservoir().GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
            out.push_back(cell->GetItem());
        return out;
    }
    // An item's centre in pixels, truncated, as the keyboard steps place
    // the mouse.
    static std::pair<int, int> centre(const Rorivire::Item* item)
    {
        const float l = item->GetCoordinate(QV_COORD_LEFT | QV_COORD_PIXELS);
        const float r = item->GetCoordinate(QV_COORD_RIGHT | QV_COORD_PIXELS);
        const float t = item->GetCoordinate(QV_COORD_TOP | QV_COORD_PIXELS);
        const float b = item->GetCoordinate(QV_COORD_BOTTOM | QV_COORD_PIXELS);
        // The result is truncated toward zero: left 10 and right 25 give x = 17.
        return {int((l + r) / 2), int((t + b) / 2)};
    }
    static void pointAt(const Rorivire::Item* item)
    {
        const auto [x, y] = centre(item);
        // Placing the pointer at the centre makes mouseOverImage and the text items' hover test
        // see it over the item.
        krHostSetMousePos(x, y);
    }
    static std::pair<int, int> mouse()
    {
        // Reads the current pointer position, for example to check that a keyboard step put it at
        // an item's centre.
        int x = 0, y = 0;
        krHostGetMousePos(x, y);
        return {x, y};
    }
};

}  // namespace rorivire_test
