/*
 * Tests the Rorivire panel as a whole. Opening draws its box, clips the cursor to the box and
 * centres the cursor there; panels close in reverse order and hand back the previous clip. AddText
 * splits text into reservoir lines, and each Update lays out as many as fit, then shows the more
 * marker and waits for a click in the box to turn the page. The tests drive roll-over sounds,
 * mouse, hot-key and keyboard choices, check boxes and sliders, and a callback that deletes its
 * own panel. They also draw through the real image manager and make a headless run through window
 * messages and the scheduler. The PanelTest fake services write each effect to the journal.
 */
#include "game/ui/Rorivire.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/display/KrDisplayHost.h"
#include "game/shell/Main.h"
#include "game/ui/QVImageManager.h"
#include "game/ui/QVSelector.h"
#include "game/ui/tests/RorivireTestSupport.h"
#include "platform/Clock.h"
#include "platform/Window.h"

namespace {

using namespace rorivire_test;

// Stands in for a selection callback. It logs the chosen identifier and returns true, which Update
// passes back in the tests below.
bool Record(const char* identifier)
{
    journal.push_back(std::string("notify ") + identifier);
    return true;
}

using RorivireTest = PanelTest;

TEST_F(RorivireTest, OpeningHoldsTheCursorInTheBox)
{
    win32::RECT before{};
    win32::GetClipCursor(&before);
    Rorivire panel(0.1f, 0.1f, 0.9f, 0.9f, nullptr);
    EXPECT_EQ(Rorivire::OpenCount(), 1);

    ASSERT_EQ(images.size(), 1u);
    const Image* box = Of(panel.GetWindow());
    EXPECT_EQ(box->kind, "box");
    // The box in client pixels: 0.1 and 0.9 of 320 by 240.
    EXPECT_EQ(box->x, 32);
    EXPECT_EQ(box->y, 24);
    EXPECT_EQ(box->right, 288);
    EXPECT_EQ(box->bottom, 216);

    // The box in screen coordinates: the window's corner, a border in and a
    // caption down.
    win32::HWND active = win32::GetActiveWindow();
    ASSERT_NE(active, nullptr);
    win32::RECT w{}, k{};
    win32::GetWindowRect(active, &w);
    win32::GetClientRect(active, &k);
    // The border is half the difference between window and client width: a 328-wide window around
    // a 320 client gives 4. The caption is the remaining height difference after one border.
    const int border = ((w.right - w.left) - k.right) / 2;
    const int caption = (w.bottom - w.top) - k.bottom - border;
    const win32::RECT& r = panel.GetRect();
    EXPECT_EQ(r.left, w.left + border + 32);
    EXPECT_EQ(r.top, w.top + caption + 24);
    EXPECT_EQ(r.right, w.left + border + 288);
    EXPECT_EQ(r.bottom, w.top + caption + 216);
    win32::POINT client{0, 0};
    win32::ClientToScreen(active, &client);
    EXPECT_EQ(r.left - 32, client.x) << "the border and caption arithmetic finds the client area";
    EXPECT_EQ(r.top - 24, client.y);

    // GetPrevRect keeps the clip in force before the panel opened, for restoring on close.
    EXPECT_EQ(panel.GetPrevRect().left, before.left);
    EXPECT_EQ(panel.GetPrevRect().bottom, before.bottom);
    win32::RECT clip{};
    win32::GetClipCursor(&clip);
    EXPECT_EQ(clip.left, r.left);
    EXPECT_EQ(clip.top, r.top);
    EXPECT_EQ(clip.right, r.right);
    EXPECT_EQ(clip.bottom, r.bottom);
    win32::POINT cursor{};
    win32::GetCursorPos(&cursor);
    // The cursor is moved to the box's centre.
    EXPECT_EQ(cursor.x, (r.left + r.right) / 2);
    EXPECT_EQ(cursor.y, (r.top + r.bottom) / 2);
    EXPECT_EQ(journal, std::vector<std::string>{"leave crosshair"});

    const QvText* more = panel.GetMoreLine();
    EXPECT_STREQ(more->GetText(), " << more >> ");
    EXPECT_FALSE(more->IsVisible());
    EXPECT_TRUE(more->IsMarquee());
    EXPECT_FLOAT_EQ(more->GetX(), 0.1f);
    // The marker sits at the box's left, one 9-pixel line above the box's bottom.
    EXPECT_FLOAT_EQ(more->GetY(), 0.9f - 9.0f / 240.0f);
    EXPECT_FLOAT_EQ(panel.GetY(), 0.1f);
    // 255 * 3: the panel's colour starts white.
    EXPECT_EQ(panel.GetR() + panel.GetG() + panel.GetB(), 765u);
}

// Before the first overlay pass the screen spec names no screen: a panel
// opened then (the menu of the first level) is measured against the back
// buffer, not collapsed into the corner.
TEST_F(RorivireTest, APanelOpenedBeforeTheFirstOverlayPassMeasuresTheBackBuffer)
{
    processScreenSpec.SetPixelMap(nullptr);
    Rorivire panel(0.1f, 0.1f, 0.9f, 0.9f, nullptr);
    // Opening stores the back buffer in the screen spec, so later code measures against it too.
    EXPECT_EQ(processScreenSpec.GetPixelMap(), krHostBackBuffer());
    const Image* box = Of(panel.GetWindow());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->x, 32);
    EXPECT_EQ(box->y, 24);
    EXPECT_EQ(box->right, 288);
    EXPECT_EQ(box->bottom, 216);
}

TEST_F(RorivireTest, NestedPanelsGiveTheClipBackLastInFirstOut)
{
    auto outer = std::make_unique<Rorivire>(0.1f, 0.1f, 0.9f, 0.9f, nullptr);
    const win32::RECT outerRect = outer->GetRect();
    auto inner = std::make_unique<Rorivire>(0.3f, 0.3f, 0.6f, 0.6f, nullptr);
    EXPECT_EQ(Rorivire::OpenCount(), 2);
    // The inner panel records the outer panel's clip as its previous one.
    EXPECT_EQ(inner->GetPrevRect().left, outerRect.left);
    EXPECT_EQ(inner->GetPrevRect().bottom, outerRect.bottom);

    inner.reset();
    EXPECT_EQ(Rorivire::OpenCount(), 1);
    win32::RECT clip{};
    win32::GetClipCursor(&clip);
    // Closing the inner panel restores the outer panel's clip.
    EXPECT_EQ(clip.left, outerRect.left);
    EXPECT_EQ(clip.top, outerRect.top);
    EXPECT_EQ(clip.right, outerRect.right);
    EXPECT_EQ(clip.bottom, outerRect.bottom);
    // Each opening logs a leave; closing the inner panel logs nothing more.
    EXPECT_EQ(journal, (std::vector<std::string>{"leave crosshair", "leave crosshair"}));

    outer.reset();
    EXPECT_EQ(Rorivire::OpenCount(), 0);
    // Only the last panel to close enters crosshair mode and clips to the client area.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"leave crosshair", "leave crosshair", "enter crosshair", "clip to client"}));
    EXPECT_TRUE(images.empty()) << "every box and picture is freed";
}

// Without hooks the panels drive the selector's pointer mode and clip:
// opening leaves crosshair mode, closing the last panel enters it again and
// clips the cursor to the client area.
TEST_F(RorivireTest, WithoutHooksTheLastPanelToCloseEntersCrosshairMode)
{
    RorivireTestServices links = FakeLinks();
    links.enterCrosshairMode = nullptr;
    links.leaveCrosshairMode = nullptr;
    links.clipCursorToClient = nullptr;
    Rorivire::SetTestServices(&links);
    // Starts in crosshair mode so the first opening has a mode to leave.
    EnterCrosshairMode();
    auto outer = std::make_unique<Rorivire>(0.1f, 0.1f, 0.9f, 0.9f, nullptr);
    EXPECT_FALSE(IsCrosshairMode());
    auto inner = std::make_unique<Rorivire>(0.3f, 0.3f, 0.6f, 0.6f, nullptr);
    inner.reset();
    EXPECT_FALSE(IsCrosshairMode()) << "the outer panel is still open";
    outer.reset();
    EXPECT_TRUE(IsCrosshairMode());
    EXPECT_EQ(krHostCrosshairMode(), 1);
    win32::RECT clip{};
    win32::GetClipCursor(&clip);
    win32::RECT window{}, client{};
    win32::HWND active = win32::GetActiveWindow();
    ASSERT_NE(active, nullptr);
    win32::GetWindowRect(active, &window);
    win32::GetClientRect(active, &client);
    // ClientClipRect gives the rectangle the clip should match: the client area in screen
    // coordinates.
    const win32::RECT expected = ClientClipRect(window, client.right, client.bottom);
    EXPECT_EQ(clip.left, expected.left);
    EXPECT_EQ(clip.top, expected.top);
    EXPECT_EQ(clip.right, expected.right);
    EXPECT_EQ(clip.bottom, expected.bottom);
}

TEST_F(RorivireTest, TextIsSplitIntoReservoirLines)
{
    Rorivire panel(0.1f, 0.1f, 0.9f, 0.9f, nullptr);
    panel.AddText("a\n\nb c\n");
    panel.AddText("last");
    panel.AddText("");
    panel.AddText(nullptr);
    // Lines split on '\n' and empty inner lines are kept. A trailing newline, an empty string and
    // null add no line.
    EXPECT_EQ(reservoir(panel), (std::vector<std::string>{"a", "", "b c", "last"}));
    // AddText only fills the reservoir; nothing is laid out until Update.
    EXPECT_TRUE(panel.GetItemList().IsEmpty()) << "nothing is laid out before Update";
    panel.ClearReservoir();
    EXPECT_TRUE(reservoir(panel).empty());
}

TEST_F(RorivireTest, ThreeLinesThatDoNotFitArePaged)
{
    // 24 to 60 pixels: the marker stands at 0.25 - 9 / 240.
    Rorivire panel(0.1f, 0.1f, 0.9f, 0.25f, nullptr);
    panel.AddText("one\ntwo\nthree");
    // Lines are 9 pixels plus a 0.005 gap, and the marker stands at 0.25 - 0.0375 = 0.2125. After
    // two lines Y is 0.1 + 2 * 0.0425 = 0.185. A third would reach 0.2225, past the marker, so it
    // waits and Update returns false.
    EXPECT_FALSE(panel.Update());
    EXPECT_EQ(texts(panel), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(reservoir(panel), std::vector<std::string>{"three"});
    EXPECT_TRUE(panel.GetMoreLine()->IsVisible());
    EXPECT_NEAR(panel.GetY(), 0.1f + 2 * (9.0f / 240.0f + 0.005f), 1e-6f);

    // Not without a click, and not with a click outside the box.
    panel.Update();
    krHostSetMousePos(10, 40);
    krHostSetLeftButton(1);
    panel.Update();
    EXPECT_EQ(texts(panel), (std::vector<std::string>{"one", "two"}));
    // A click outside the box is left in the host, not consumed.
    EXPECT_EQ(krHostLeftButton(), 1);

    krHostSetMousePos(288, 60);  // the corner is inside
    panel.Update();
    // A click inside the box is consumed, the page is cleared, and the waiting line goes to the
    // top.
    EXPECT_EQ(krHostLeftButton(), 0);
    EXPECT_EQ(texts(panel), std::vector<std::string>{"three"});
    EXPECT_FLOAT_EQ(panel.GetItemList().GetHead()->GetItem()->Text->GetY(), 0.1f);
    EXPECT_TRUE(reservoir(panel).empty());
    EXPECT_FALSE(panel.GetMoreLine()->IsVisible());
}

TEST_F(RorivireTest, WaitEndsThePageAndATallLineWaitsForTheNext)
{
    pictureSizes["tall.pix"] = {20, 30};
    Rorivire panel(0.1f, 0.1f, 0.9f, 0.25f, nullptr);
    panel.AddText("first\n&wait\nsecond\n&pict tall.pix\nthird");
    panel.Update();
    // "&wait" becomes a textless item and ends the page at once.
    EXPECT_EQ(texts(panel), (std::vector<std::string>{"first", "<no text>"}));
    EXPECT_TRUE(panel.GetMoreLine()->IsVisible());

    krHostSetMousePos(100, 40);
    krHostSetLeftButton(1);
    // "second" sits at 0.1 and moves Y to 0.1425, about 34 pixels. The 30-pixel picture would end
    // near 64, past the marker at 51.
    panel.Update();
    // The picture (30 pixels) does not fit below "second" and waits...
    EXPECT_EQ(texts(panel), std::vector<std::string>{"second"});
    EXPECT_EQ(reservoir(panel), (std::vector<std::string>{"&pict tall.pix", "third"}));

    krHostSetLeftButton(1);
    panel.Update();
    // ...and on a page of its own it is placed though it reaches below the
    // marker: it could never fit better.
    EXPECT_EQ(texts(panel), std::vector<std::string>{"<no text>"});
    EXPECT_EQ(reservoir(panel), std::vector<std::string>{"third"});
    EXPECT_TRUE(panel.GetMoreLine()->IsVisible());

    krHostSetLeftButton(1);
    panel.Update();
    EXPECT_EQ(texts(panel), std::vector<std::string>{"third"});
}

// The roll-over sound plays when the lit item changes, not on every pass. Lighting follows the
// mouse a pass later, so each step runs several frames. LastLitIndex is static, shared by every
// panel.
TEST_F(RorivireTest, TheRollOverSoundPlaysOncePerChange)
{
    Rorivire panel(0.1f, 0.1f, 0.9f, 0.9f, Record);
    panel.AddText("&rollsndSND_roll &clicksndSND_click\n&o<a>Apple\n&o<b>Banana\nplain");
    frame(panel);
    const auto list = items(panel);
    ASSERT_EQ(list.size(), 4u);
    journal.clear();

    pointAt(list[1]);
    for (int i = 0; i < 4; ++i)
        frame(panel);
    EXPECT_EQ(journal, std::vector<std::string>{"sound SND_roll"});
    EXPECT_EQ(Rorivire::LastLitIndex(), 1);
    EXPECT_EQ(list[1]->Text->MarqueeColour(), 0xFFFFFFu);
    EXPECT_EQ(list[2]->Text->MarqueeColour(), 0xC8C8C8u);
    // Only options light and dim; plain text keeps its colour.
    EXPECT_EQ(list[3]->Text->MarqueeColour(), 0xFFFFFFu) << "plain text is not an option";

    pointAt(list[2]);
    for (int i = 0; i < 4; ++i)
        frame(panel);
    EXPECT_EQ(journal, (std::vector<std::string>{"sound SND_roll", "sound SND_roll"}));
    EXPECT_EQ(Rorivire::LastLitIndex(), 2);
    EXPECT_EQ(list[1]->Text->MarqueeColour(), 0xC8C8C8u);

    pointAt(list[3]);
    for (int i = 0; i < 3; ++i)
        frame(panel);
    // Pointing at plain text lights nothing, so coming back to an option counts as a change and
    // plays the sound again.
    EXPECT_EQ(Rorivire::LastLitIndex(), -1);
    pointAt(list[2]);
    for (int i = 0; i < 3; ++i)
        frame(panel);
    EXPECT_EQ(journal, (std::vector<std::string>{"sound SND_roll", "sound SND_roll", "sound SND_roll"}));
}

TEST_F(RorivireTest, AClickChoosesTheLitOption)
{
    Rorivire panel(0.1f, 0.1f, 0.9f, 0.9f, Record);
    panel.AddText("&rollsndSND_roll &clicksndSND_click\n&o<a>Apple\n&o<bee>Banana\nplain");
    frame(panel);
    const auto list = items(panel);
    pointAt(list[2]);
    frame(panel);
    frame(panel);
    journal.clear();

    krHostSetLeftButton(1);
    // A click on the lit option plays the click sound, then calls the callback; Update returns the
    // callback's result and consumes the button.
    EXPECT_TRUE(panel.Update());
    EXPECT_EQ(krHostLeftButton(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"sound SND_click", "notify bee"}));

    // A click on plain text chooses nothing and is left for the page.
    journal.clear();
    pointAt(list[3]);
    frame(panel);
    frame(panel);
    krHostSetLeftButton(1);
    // A click on plain text chooses nothing, logs nothing and makes Update return false.
    EXPECT_FALSE(panel.Update());
    EXPECT_TRUE(journal.empty());
}

TEST_F(RorivireTest, WithoutACallbackAClickOnlySounds)
{
    Rorivire panel(0.1f, 0.1f, 0.9f, 0.9f, nullptr);
    panel.AddText("&clicksndSND_click\n&o<a>Apple");
    frame(panel);
    pointAt(items(panel)[1]);
    frame(panel);
    frame(panel);
    krHostSetLeftButton(1);
    // With no callback there is nothing to report, so Update returns false after the sound.
    EXPECT_FALSE(panel.Update());
    EXPECT_EQ(journal.back(), "sound SND_click");
}

TEST_F(RorivireTest, AHotKeySelectsOnlyInThePassItWentDown)
{
    Rorivire panel(0.1f, 0.1f, 0.9f, 0.9f, Record);
    panel.AddText("&o<a>&hotkey a Apple\n&hotkey b no option\n&o<c>&hotkeyc Cherry");
    frame(panel);
    journal.clear();

    platform::headless::QueueKey('C', true);
    frame(panel);  // selected, but nothing chooses it
    krHostSetLeftButton(1);
    // The hot key selected Cherry in the previous pass, so a click now chooses nothing.
    EXPECT_FALSE(panel.Update()) << "the key went down a pass earlier";
    krHostSetLeftButton(0);
    platform::headless::QueueKey('C', false);
    frame(panel);

    platform::headless::QueueKey('C', true);
    krHostSetLeftButton(1);
    // Key down and click in the same Update choose the option and report it.
    EXPECT_TRUE(panel.Update());
    EXPECT_EQ(journal, std::vector<std::string>{"notify c"});

    // A hot key on a line that is no option has nothing to report.
    journal.clear();
    platform::headless::QueueKey('B', true);
    krHostSetLeftButton(1);
    // The hot key line has no option identifier, so nothing is reported.
    EXPECT_FALSE(panel.Update());
    EXPECT_TRUE(journal.empty());
}

class RorivireKeysTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // A zero step keeps the clock still except through AdvanceClock, so the tests set every
        // interval themselves; the clock starts well past zero before any press.
        platform::headless::SetClockStep(0);
        platform::headless::AdvanceClock(1000);
    }
    static void press(int key)
    {
        platform::headless::QueueKey(key, true);
        platform::headless::QueueKey(key, false);
    }
};

TEST_F(RorivireKeysTest, StepsComeAtMostEvery300Milliseconds)
{
    Rorivire panel(0.1f, 0.1f, 0.9f, 0.9f, Record);
    panel.AddText("&o<a>Apple\n&o<b>Banana\n&o<c>Cherry");
    frame(panel);
    const auto list = items(panel);

    press(KeyDown);
    frame(panel);
    // A step moves the mouse to the centre of the next item; the item lights on the following
    // pass.
    EXPECT_EQ(mouse(), centre(list[0]));
    frame(panel);  // lit now
    EXPECT_EQ(Rorivire::LastLitIndex(), 0);

    platform::headless::AdvanceClock(299);
    press(KeyDown);
    frame(panel);
    // 299 ms after the last step is too soon; 2 more make it 301 and the next press steps.
    EXPECT_EQ(mouse(), centre(list[0])) << "a second press within 300 ms does not step";

    platform::headless::AdvanceClock(2);
    press(KeyDown);
    frame(panel);
    EXPECT_EQ(mouse(), centre(list[1]));
    frame(panel);

    platform::headless::AdvanceClock(301);
    press(KeyUp);
    frame(panel);
    EXPECT_EQ(mouse(), centre(list[0]));
    frame(panel);

    platform::headless::AdvanceClock(301);
    press(KeyUp);
    frame(panel);
    // Up from the first item wraps to the last.
    EXPECT_EQ(mouse(), centre(list[2])) << "wraps to the last item";
    frame(panel);

    journal.clear();
    platform::headless::AdvanceClock(301);
    press(KeyReturn);
    EXPECT_TRUE(panel.Update());
    // The use key chooses the lit option.
    EXPECT_EQ(journal, std::vector<std::string>{"notify c"});
}

TEST_F(RorivireKeysTest, UpFromNothingGoesToTheLastItem)
{
    Rorivire panel(0.1f, 0.1f, 0.9f, 0.9f, Record);
    panel.AddText("&o<a>Apple\n&o<b>Banana\n&o<c>Cherry");
    frame(panel);
    press(KeyUp);
    frame(panel);
    // With nothing lit, up goes to the last item.
    EXPECT_EQ(mouse(), centre(items(panel)[2]));
}

TEST_F(RorivireKeysTest, ASingleItemDoesNotStep)
{
    Rorivire panel(0.1f, 0.1f, 0.9f, 0.9f, Record);
    panel.AddText("&o<a>Only");
    frame(panel);
    krHostSetMousePos(5, 6);
    press(KeyDown);
    frame(panel);
    platform::headless::AdvanceClock(301);
    press(KeyUp);
    frame(panel);
    // A single item gives no step, so the mouse stays where it was.
    EXPECT_EQ(mouse(), std::make_pair(5, 6));
}

TEST_F(RorivireKeysTest, StepsPassOverItemsOutsideTheBoxAndEmptyLines)
{
    // 16 pixels wide: the long line's centre lies outside.
    Rorivire panel(0.1f, 0.1f, 0.15f, 0.9f, Record);
    panel.AddText("&o<a>a line far too long for this box\n\n&o<b>b");
    frame(panel);
    const auto list = items(panel);
    press(KeyDown);
    frame(panel);
    // The long line's centre lies outside the box, so the step passes over it to the empty line.
    EXPECT_EQ(mouse(), centre(list[1])) << "the empty line lies inside the box";
    frame(panel);
    platform::headless::AdvanceClock(301);
    press(KeyDown);
    frame(panel);
    EXPECT_EQ(mouse(), centre(list[2])) << "the keyboard moves on from a line the mouse cannot be over";
}

TEST_F(RorivireKeysTest, UseTogglesACheckBox)
{
    pictureSizes["on.pix"] = {16, 16};
    pictureSizes["off.pix"] = {16, 16};
    Rorivire panel(0.1f, 0.1f, 0.9f, 0.9f, Record);
    panel.AddText("&chkpic on.pix off.pix music Music\nother");
    frame(panel);
    const Rorivire::Item* box = items(panel)[0];
    krHostSetMousePos(Of(box->CheckBoxPicOff)->x + 1, Of(box->CheckBoxPicOff)->y + 1);
    journal.clear();
    EXPECT_FALSE(panel.Checked("music"));
    // The use key over the box toggles it without calling the callback, and Update returns false.
    press(KeyReturn);
    EXPECT_FALSE(panel.Update());
    EXPECT_TRUE(panel.Checked("music"));
    krHostSetLeftButton(1);
    EXPECT_FALSE(panel.Update());
    EXPECT_FALSE(panel.Checked("music")) << "a click toggles back";
    EXPECT_TRUE(journal.empty());
    panel.SetChecked("music", true);
    EXPECT_TRUE(panel.Checked("music"));
    // An unknown name reads as unchecked.
    EXPECT_FALSE(panel.Checked("nothing"));
}

TEST_F(RorivireTest, AClickOnASliderSetsItsFill)
{
    pictureSizes["frame.pix"] = {60, 12};
    Rorivire panel(0.1f, 0.1f, 0.9f, 0.9f, Record);
    // Two sliders share the name "volume"; each bar has offsets 0, 2 to 50, 8.
    panel.AddText("&slider frame.pix 0 2 50 8 volume Volume\n&slider frame.pix 0 2 50 8 volume again");
    frame(panel);
    const Rorivire::Item* slider = items(panel)[0];
    const Image* bar = Of(slider->SliderBoxImage);
    const int left = bar->x;
    const int full = slider->SliderBarMaxWidth;
    ASSERT_GT(full, 0);
    journal.clear();

    // A quarter of the bar's width in from its left sets the fill to about a quarter.
    krHostSetMousePos(left + full / 4, Of(slider->SliderFrameImage)->y + 1);
    krHostSetLeftButton(1);
    EXPECT_FALSE(panel.Update());
    EXPECT_NEAR(panel.Percentage("volume"), 0.25f, 0.03f);
    // An unknown slider name reads -1.
    EXPECT_EQ(panel.Percentage("brightness"), -1.0f);

    krHostSetMousePos(Of(slider->SliderFrameImage)->x, Of(slider->SliderFrameImage)->y + 1);
    krHostSetLeftButton(1);
    panel.Update();
    // A click left of the bar's start clamps the fill to empty.
    EXPECT_EQ(panel.Percentage("volume"), 0.0f) << "left of the bar clamps to empty";

    // SetPercentage sets every slider with the name, so both bars end full.
    panel.SetPercentage("volume", 1.0f);
    for (const Rorivire::Item* item : items(panel))
        EXPECT_EQ(Of(item->SliderBoxImage)->right, Of(item->SliderBoxImage)->x + item->SliderBarMaxWidth);
    EXPECT_TRUE(journal.empty());
}

// A callback that closes the panel it was called from, as the script
// engine's selection panel does.
Rorivire* g_selfClosing = nullptr;
// Deletes the panel from inside that panel's Update and returns false; Update must not touch the
// panel after the callback returns.
bool CloseOwnPanel(const char* identifier)
{
    journal.push_back(std::string("notify ") + identifier);
    delete g_selfClosing;
    g_selfClosing = nullptr;
    return false;
}

TEST_F(RorivireTest, ACallbackMayDeleteItsOwnPanel)
{
    g_selfClosing = new Rorivire(0.1f, 0.1f, 0.9f, 0.9f, CloseOwnPanel);
    g_selfClosing->AddText("&clicksndSND_click\n&o<z>Zed\nmore lines\nafter it");
    frame(*g_selfClosing);
    pointAt(items(*g_selfClosing)[1]);
    frame(*g_selfClosing);
    frame(*g_selfClosing);
    krHostSetLeftButton(1);
    // Keeps the pointer, because the callback nulls the global during Update.
    Rorivire* panel = g_selfClosing;
    EXPECT_FALSE(panel->Update());
    EXPECT_EQ(g_selfClosing, nullptr);
    // The deletion ran the full close: the count is back to 0 and the clip to the client area
    // comes last.
    EXPECT_EQ(Rorivire::OpenCount(), 0);
    EXPECT_EQ(journal.back(), "clip to client");
    EXPECT_TRUE(images.empty());
}

// With no image hooks the panel's box and pictures are the image manager's:
// drawn in the overlay pass, lit under the mouse, freed with the panel.
TEST_F(RorivireTest, WithoutImageHooksThePanelDrawsThroughTheImageManager)
{
    {
        const RorivireTestServices services = WithRealImages(FakeLinks());
        Rorivire::SetTestServices(&services);
    }
    vx_pixelmap* back = krHostBackBuffer();
    // The back buffer is RGB 565, so the saved pictures use that format too.
    ASSERT_EQ(back->type, VX_PMT_RGB_565);
    QVImageManagerOpen(nullptr);

    // Two 20 by 10 pictures in the back buffer's format: red and green.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("rorivire-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string red = (folder / "red.pix").string(), green = (folder / "green.pix").string();
    // 0xF800 is full red in 565 and 0x07E0 full green.
    for (const auto& [file, colour] : {std::make_pair(red, 0xF800u), std::make_pair(green, 0x07E0u)}) {
        vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_RGB_565, 20, 10, nullptr, 0);
        ASSERT_NE(pm, nullptr);
        VxPixelmapFill(pm, colour);
        ASSERT_EQ(VxPixelmapSave(file.c_str(), pm), 1u);
        VxPixelmapFree(pm);
    }
    // Converts screen coordinates to the pixel map's own through its origin.
    const auto pixel = [&](int x, int y) { return VxPixelmapPixelQuery(back, x - back->origin_x, y - back->origin_y); };
    const auto draw = [&] {
        // A fill no drawing produces, so unchanged pixels are told apart from drawn ones.
        VxPixelmapFill(back, 0x1234);
        processImageManager.DrawAll();
    };

    {
        Rorivire panel(0.1f, 0.1f, 0.9f, 0.9f, Record);
        // The red file serves as both the option's picture and the slider's frame; the green file
        // is the alternate picture.
        panel.AddText(("&o<a>&pict " + red + " &altpict " + green + "\n&slider " + red + " 0 2 10 6 s").c_str());
        frame(panel);
        ASSERT_EQ(items(panel).size(), 2u);
        draw();
        EXPECT_EQ(pixel(30, 22), 255u) << "the box's frame";
        EXPECT_EQ(pixel(33, 100), 0u) << "the box is black inside";
        EXPECT_EQ(pixel(32, 24), 0xF800u) << "the picture at the box's corner";
        // 51, 33 is the last pixel of the 20 by 10 picture placed at 32, 24.
        EXPECT_EQ(pixel(51, 33), 0xF800u);
        const Rorivire::Item* slider = items(panel)[1];
        EXPECT_NEAR(slider->SliderBarMaxWidth, 10, 1);
        EXPECT_FLOAT_EQ(slider->PercentFilled(), 1.0f);
        panel.SetPercentage("s", 0.0f);
        EXPECT_FLOAT_EQ(panel.Percentage("s"), 0.0f);

        // 40, 30 lies over the picture, so the next pass lights the option.
        krHostSetMousePos(40, 30);
        frame(panel);
        draw();
        EXPECT_EQ(pixel(32, 24), 0x07E0u) << "lit: the alternate picture shows";
        EXPECT_EQ(processImageManager.PictureCount(), 2u);
    }
    // Leaving the scope closed the panel, and the manager now holds no images or pictures.
    EXPECT_EQ(processImageManager.ImageCount(), 0u);
    EXPECT_EQ(processImageManager.PictureCount(), 0u);
    QVImageManagerClose();
    std::filesystem::remove_all(folder);
}

// Slider bars given in huge pixel numbers reach the ends of the 32-bit
// range. Laid out and drawn through the image manager, their sizes stay
// within the range and only what lies on the screen is filled; a bar whose
// bottom lies above its top fills nothing.
TEST_F(RorivireTest, SliderBarsAtTheEndsOfTheRangeAreMeasuredAndDrawnOnTheScreenOnly)
{
    {
        const RorivireTestServices services = WithRealImages(FakeLinks());
        Rorivire::SetTestServices(&services);
    }
    QVImageManagerOpen(nullptr);
    vx_pixelmap* back = krHostBackBuffer();
    // White: the bar's colour in the 565 format.
    constexpr vx_uint32 BarColour = (15u << 11) | (31u << 5) | 31u;
    // lit counts the back buffer's pixels in the bar's colour after drawing.
    struct Case {
        const char* line;
        float width, height;  // pixels
        int lit;
    };
    // The bar's corner is at (35, 24): the box's left plus 0.01, the box's
    // top; 10 pixels are 45 and 34.
    const Case cases[] = {
        {"&slider f.pix 0 0 10 -1e30 s", 10.0f, -2147483648.0f, 0},
        {"&slider f.pix 0 0 1e30 10 s", 2147483647.0f - 35.0f, 10.0f, (320 - 35) * 11},
        {"&slider f.pix -1e30 0 10 10 s", 2147483647.0f, 10.0f, 46 * 11},
        {"&slider f.pix 0 -1e30 10 1e30 s", 10.0f, 2147483647.0f, 11 * 240},
    };
    // Worked cases, with the bar's corner at 35, 24. A bottom of -1e30 clamps to the int32
    // minimum, so the height is -2147483648 and nothing fills. A right of 1e30 clamps to the
    // maximum, making the width 2147483647 - 35; columns 35 to 319 and rows 24 to 34 give 285 *
    // 11. A left of -1e30 makes the width 45 minus the minimum, clamped to the maximum; columns 0
    // to 45 give 46 * 11. A top of -1e30 with a bottom of 1e30 clamps the height; 11 columns over
    // all 240 rows fill.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Rorivire panel(0.1f, 0.1f, 0.9f, 0.9f, Record);
        panel.AddText(c.line);
        frame(panel);
        ASSERT_EQ(items(panel).size(), 1u);
        Rorivire::Ticket bar = items(panel)[0]->SliderBoxImage;
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(processImageManager.GetCoordinate(bar, QV_COORD_WIDTH | QV_COORD_PIXELS), c.width);
        EXPECT_FLOAT_EQ(processImageManager.GetCoordinate(bar, QV_COORD_HEIGHT | QV_COORD_PIXELS), c.height);
        VxPixelmapFill(back, 0x1234);
        processImageManager.DrawAll();
        int lit = 0;
        for (int y = 0; y < back->height; ++y)
            for (int x = 0; x < back->width; ++x)
                lit += VxPixelmapPixelQuery(back, x - back->origin_x, y - back->origin_y) == BarColour;
        EXPECT_EQ(lit, c.lit);
    }
    EXPECT_EQ(processImageManager.ImageCount(), 0u);
    QVImageManagerClose();
}

struct NotifyCase {
    bool (*callback)(const char*);
    const char* identifier;
    bool result;
    std::vector<std::string> journal;
};

TEST_F(RorivireTest, NotifyCallbacksPassTheChoiceOn)
{
    // The chat callback schedules "RORIVIRESELECTED" followed by the identifier and returns false.
    // The object callback logs "object b" for "bx" and returns true. The error callback logs
    // nothing and returns true.
    const NotifyCase cases[] = {
        {NotifyGlobalGEMOfChatMessage, "yes", false, {"schedule RORIVIRESELECTEDyes 0"}},
        {NotifyGlobalGEMOfObjectPicked, "bx", true, {"object b"}},
        {NotifyQVErrors, "e", true, {}},
    };
    for (const NotifyCase& c : cases) {
        journal.clear();
        EXPECT_EQ(c.callback(c.identifier), c.result) << c.identifier;
        EXPECT_EQ(journal, c.journal) << c.identifier;
    }
}

// The whole road in a headless run: window messages from a script of
// mouse and key input move the host's pointer and buttons, the owner runs
// the panel in the game-logic phase and deletes it when it is done, and
// the text items draw in the presentation phase.
class RorivireRunTest : public PanelTest {
protected:
    Rorivire* panel = nullptr;
    int closed = 0;

    void SetUp() override
    {
        PanelTest::SetUp();
        // Registers the main message table's handlers for mouse moves and left button changes, so
        // dispatched window messages update the host's pointer and button.
        for (std::uint32_t message : {win32::WM_MOUSEMOVE, win32::WM_LBUTTONDOWN, win32::WM_LBUTTONUP})
            for (const KrEventEntry& e : MainMessageTable)
                if (e.message == message) title.eventMgr->addHandler(message, e.handler, nullptr);
        // Owner runs in the actor phase on each scheduler pass.
        title.scheduler->insertFunc(krTheActorPhase, &RorivireRunTest::Owner, this, this, 1, 1, nullptr);
    }
    void TearDown() override
    {
        // Owner is removed from the scheduler before the panel it uses is deleted.
        title.scheduler->remove(this);
        delete panel;
        PanelTest::TearDown();
    }
    static void Owner(void* data)
    {
        auto* self = static_cast<RorivireRunTest*>(data);
        // The owner deletes the panel once Update returns true, which Record's true makes happen
        // on a choice.
        if (self->panel != nullptr && self->panel->Update()) {
            delete self->panel;
            self->panel = nullptr;
            ++self->closed;
        }
    }
    void open(const char* text)
    {
        // 0.2 to 0.8 by 0.2 to 0.45 is 64, 48 to 256, 108 pixels.
        panel = new Rorivire(0.2f, 0.2f, 0.8f, 0.45f, Record);
        panel->AddText(text);
    }
    // Writes and loads an input script; times count from now.
    void script(const std::vector<std::string>& lines)
    {
        const std::string path = QEL_BINARY_DIR "/rorivire-run.input";
        std::ofstream out(path);
        const unsigned now = win32::timeGetTime();
        for (const std::string& line : lines) {
            const auto blank = line.find(' ');
            // The leading number is an offset from now; it is written as an absolute time and the
            // rest of the line is kept.
            out << now + std::stoul(line.substr(0, blank)) << line.substr(blank) << '\n';
        }
        out.close();
        ASSERT_TRUE(platform::headless::LoadInputScript(path));
    }
    // Scheduler passes, 10 virtual milliseconds apart, until the input is
    // used up and the panel is gone or the limit is reached.
    void run(int passes)
    {
        for (int i = 0; i < passes; ++i) {
            // Each pass moves virtual time 10 ms, dispatches queued messages, then runs the
            // game-logic and presentation phases in that order.
            platform::headless::AdvanceClock(10);
            win32::MSG msg;
            while (win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE))
                win32::DispatchMessageA(&msg);
            title.scheduler->runPhase(krTheActorPhase);
            title.scheduler->runPhase(krThePresentationPhase);
        }
    }
};

// The first line sets only sounds and becomes a textless item; "&wait" ends the first page after
// the heading.
constexpr const char* RunText =
    "&rollsndSND_rollover &clicksndSND_click\n"
    "&center&yellow Choose a fruit\n"
    "&wait\n"
    "&white&o<a>&hotkey a Apple\n"
    "&o<b>&hotkey b Banana\n"
    "&o<c>&hotkey c Cherry\n"
    "&o<d>Date\n"
    "&o<e>Elderberry\n"
    "&o<f>Fig";

TEST_F(RorivireRunTest, APanelIsPagedAndChosenFromByMouseAndByKeys)
{
    platform::headless::SetClockStep(0);
    open(RunText);
    run(3);
    ASSERT_NE(panel, nullptr);
    // The sound line's item has empty text, and "<no text>" is the wait item.
    EXPECT_EQ(texts(*panel), (std::vector<std::string>{"", " Choose a fruit", "<no text>"}));
    EXPECT_TRUE(panel->GetMoreLine()->IsVisible());

    // Box: 64, 48 to 256, 108. A click in it turns the page; Banana then
    // stands at y 0.2425, pixels 58 to 67, from x 64.
    script({"50 mouse 150 80", "100 button 0 down", "120 button 0 up", "300 mouse 75 62", "400 button 0 down",
            "420 button 0 up"});
    // Lines are 0.0425 apart from 0.2, so Banana's top is 0.2425, about 58 pixels, and 75, 62 lies
    // over it.
    run(25);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(texts(*panel), (std::vector<std::string>{" Apple", " Banana", " Cherry", "Date", "Elderberry"}));
    // Fig does not fit above the marker and waits in the reservoir.
    EXPECT_EQ(reservoir(*panel), std::vector<std::string>{"&o<f>Fig"});
    run(30);
    EXPECT_EQ(panel, nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"leave crosshair", "sound SND_rollover", "sound SND_click", "notify b",
                                                 "enter crosshair", "clip to client"}));

    // By keys: two steps down reach Apple (the sound line comes first), a
    // third Banana, and the use key chooses it.
    journal.clear();
    open("&rollsndSND_rollover &clicksndSND_click\n&o<a>Apple\n&o<b>Banana\n&o<c>Cherry");
    run(3);
    // Key 40 is the Windows down-arrow code and 13 is Return. The presses are 400 ms apart, more
    // than the 300 ms between steps. Each step to an option plays the roll-over sound, while the
    // sound line plays none.
    script({"0 mouse 250 100", "20 key 40 down", "40 key 40 up", "400 key 40 down", "420 key 40 up", "800 key 40 down",
            "820 key 40 up", "1200 key 13 down", "1220 key 13 up"});
    run(140);
    EXPECT_EQ(panel, nullptr);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(journal, (std::vector<std::string>{"leave crosshair", "sound SND_rollover", "sound SND_rollover",
                                                 "sound SND_click", "notify b", "enter crosshair", "clip to client"}));

    // A hot key and the use key in the same pass choose at once.
    journal.clear();
    open("&clicksndSND_click\n&o<a>&hotkey a Apple\n&o<c>&hotkey c Cherry");
    run(3);
    // Return (13) and 'C' (67) go down at the same time, so they reach the same pass.
    script({"0 mouse 250 100", "400 key 13 down", "400 key 67 down", "420 key 13 up", "420 key 67 up"});
    run(45);
    EXPECT_EQ(panel, nullptr);
    // That panel sets no roll-over sound, so only the click sound is logged.
    EXPECT_EQ(journal, (std::vector<std::string>{"leave crosshair", "sound SND_click", "notify c", "enter crosshair",
                                                 "clip to client"}));
}

}  // namespace
