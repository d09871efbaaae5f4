/*
 * Tests the device menu in two ways. DeviceMenuModel builds it without a window or display, from
 * devices described in g_fake and handed over through fake enumerators. It reads the Win32 menus
 * back as text to check the layout, the command ids, the startup item, the device names given to
 * the host and the failure reports. DeviceMenuDisplay opens a headless stage and sends choices
 * through the window's message queue, checking mode switches, window sizes, commands and a failed
 * start. The ids relied on are 700 onward for modes (fifty to a device), 400 onward for user
 * options, and 40001 to 40021 for the resource's items.
 */
#include "game/ui/DeviceMenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/tests/VxTestSupport.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "game/screens/MenuCommands.h"
#include "game/shell/Main.h"

namespace {

using namespace win32;

// Reads a menu back: items by their texts, pop-ups with their items in
// brackets, separators as "-", a checked item with a "*".
std::string Shape(HMENU menu)
{
    // Walks the items by position and recurses into pop-ups; the pop-up test comes first, so a
    // pop-up is written as its text with its items in brackets. Texts longer than the 64-byte
    // buffer come back cut short.
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (i) out += ",";
        char text[64] = {};
        GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        if (HMENU popup = GetSubMenu(menu, i))
            out += std::string(text) + "[" + Shape(popup) + "]";
        else if (state & MF_SEPARATOR)
            out += "-";
        else
            out += std::string(text) + ((state & MF_CHECKED) ? "*" : "");
    }
    return out;
}

std::string TextOf(int id)
{
    char text[64] = {};
    if (GetMenuStringA(DeviceMenuBar(), UINT(id), text, sizeof text, MF_BYCOMMAND) <= 0) return "<none>";
    return text;
}

bool IsChecked(int id) { return (GetMenuState(DeviceMenuBar(), UINT(id), MF_BYCOMMAND) & MF_CHECKED) != 0; }

// ---- devices the tests describe ----

struct FakeMode {
    int width, height, bits;
    bool fullscreen;
};
struct FakeDevice {
    std::string identifier;
    const char* title;
    std::vector<FakeMode> modes;
};
// The enumerators are plain functions, so the devices they report and the count of devices visited
// are globals, which SetUp empties.
std::vector<FakeDevice> g_fake;
int g_devicesVisited = 0;

vx_error FakeDevices(vx_device_enum_cbfn callback, void* arg)
{
    for (const FakeDevice& d : g_fake) {
        // Counted before the callback answers, so a device the callback refuses still counts:
        // eleven devices give eleven visits though only ten are listed.
        ++g_devicesVisited;
        if (callback(d.identifier.c_str(), 1, "creator", d.title, "product", "1.0", "", arg)) break;
    }
    return VX_OK;
}

vx_error FakeFacilities(const char* device, vx_output_facility_enum_cbfn callback, void* arg)
{
    for (const FakeDevice& d : g_fake) {
        if (d.identifier != device) continue;
        for (const FakeMode& m : d.modes) {
            vx_output_facility_mode mode{};
            mode.width = m.width;
            mode.height = m.height;
            mode.pixel_bits = m.bits;
            mode.fullscreen = m.fullscreen;
            if (callback("mode", &mode, arg)) return VX_OK;
        }
        return VX_OK;
    }
    return VX_ERROR_FAILED;
}

const DeviceMenuEnumerators kFake{FakeDevices, FakeFacilities};

// The menu built without a window or a display, from described devices.
class DeviceMenuModel : public ::testing::Test {
protected:
    KrHostState state{};
    std::optional<DiagRecorder> recorder;

    void SetUp() override
    {
        // Registered anew for each test, since FailuresAreReportedAndReturn4098 clears the
        // resources to make the menu load fail.
        RegisterDeviceMenuResource();
        g_fake.clear();
        g_devicesVisited = 0;
        SetDeviceMenuEnumerators(&kFake);
        recorder.emplace();
        krHostSetDisplayRecord(nullptr);
        krHostSetDeviceNumber(0);
        krHostSetFullScreen(1, 0, 0);
    }
    void TearDown() override
    {
        // Besides destroying the menus and restoring the default enumerators, every device name
        // slot is blanked so names from one test cannot show in the next.
        DestroyDeviceMenus();
        SetDeviceMenuEnumerators(nullptr);
        recorder.reset();
        for (int i = 0; i < KrHostDeviceNames; ++i)
            krHostSetDeviceName(i, "");
    }
    // krHostGetState fills the fixture's state and returns what BuildDeviceMenu takes; the result
    // is 0 or DeviceMenuFailed.
    int build() { return BuildDeviceMenu(krHostGetState(&state)); }
    // The depth and full-screen size the menu handed to the host.
    static void expectHostMode(int bits, int width, int height)
    {
        int fullScreenWidth = 0, fullScreenHeight = 0;
        krHostGetFullScreenSize(fullScreenWidth, fullScreenHeight);
        EXPECT_EQ(krHostBitsPerPixel(), bits);
        EXPECT_EQ(fullScreenWidth, width);
        EXPECT_EQ(fullScreenHeight, height);
    }
};

TEST_F(DeviceMenuModel, FullScreenModesGoIntoDepthMenusAndTheLowestSmallestIsTheStartup)
{
    // Depth pop-ups appear in the order their depths are first met (16, 8, 15, 24); 32 is not a
    // listed depth, so its mode is dropped.
    g_fake = {{"3dfx_win",
               "Window Display",
               {{800, 600, 16, true},
                {640, 480, 16, true},
                {640, 480, 32, true},  // not a listed depth: adds nothing
                {512, 384, 8, true},
                {320, 240, 8, true},
                {400, 300, 15, true},
                {1024, 768, 24, true}}}};
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(Shape(DeviceMenuPopup()),
              "Window Display[16 bits per pixel[800x600x16,640x480x16],8 bits per pixel[512x384x8,320x240x8*],"
              "15 bits per pixel[400x300x15],24 bits per pixel[1024x768x24]]");
    // The unlisted depth took no id: the modes are numbered 700 to 705.
    EXPECT_EQ(TextOf(700), "800x600x16");
    EXPECT_EQ(TextOf(702), "512x384x8");
    EXPECT_EQ(TextOf(705), "1024x768x24");
    EXPECT_EQ(TextOf(706), "<none>");
    // 703 is 320x240x8: the lowest depth and, within it, the smallest size.
    EXPECT_EQ(DeviceMenuStartupId(), 703);
    // The host takes the depth from the item, the size 640 x 480 without
    // a display record.
    expectHostMode(8, 640, 480);
    EXPECT_STREQ(krHostDeviceName(0), "3dfx_win");
}

TEST_F(DeviceMenuModel, AWindowedModeIsTheStartupItemAndTheRecordGivesTheSize)
{
    // The record gives the host's size, 320 x 200; its bitDepth of 16 does not set the depth,
    // which comes from the chosen item (15).
    KrDisplayRecord record{};
    record.width = 320;
    record.height = 200;
    record.bitDepth = 16;
    krHostSetDisplayRecord(&record);
    g_fake = {{"DDRAW", "DirectDraw Display", {{640, 480, 8, true}, {0, 0, 15, true}}},
              {"other", nullptr, {{0, 0, 16, false}}}};
    ASSERT_EQ(build(), 0);
    // Without a size a facility is the windowed one; a device without a
    // description is "Not specified".
    EXPECT_EQ(
        Shape(DeviceMenuPopup()),
        "DirectDraw Display[8 bits per pixel[640x480x8],Windowed ( 15 bpp )*],Not specified[Windowed ( 16 bpp )]");
    // 701 is the first device's windowed item after its one full-screen mode at 700; the second
    // device's block starts at 750.
    EXPECT_EQ(DeviceMenuStartupId(), 701);
    EXPECT_EQ(TextOf(750), "Windowed ( 16 bpp )");
    expectHostMode(15, 320, 200);
    EXPECT_STREQ(krHostDeviceName(1), "other");
}

TEST_F(DeviceMenuModel, MenuBarHasTheResourcePopupsWithDeviceSecond)
{
    g_fake = {{"headless", "Headless Display", {{0, 0, 16, false}}}};
    ASSERT_EQ(build(), 0);
    HMENU bar = DeviceMenuBar();
    EXPECT_EQ(Shape(bar),
              "&File[E&xit],&Device[Headless Display[Windowed ( 16 bpp )*]],"
              "&View[&Normal,-,&Stretch 100x100,&Stretch 200x200,&Stretch 300x300],"
              "&Options[Mip Mapping,Bi-linear Filtering,Tri-linear Filtering,Two Sided,Texture Mapping,"
              "Perspective Texture,Subdivision,Light,Pre-Light,Smooth,Dither,Fog,-,Solid,Wireframe,Points],"
              "&Help[&About]");
    // Help, at position 4, is right-justified; user options later insert Special before it.
    EXPECT_EQ(GetMenuState(bar, 4, MF_BYPOSITION) & MF_RIGHTJUSTIFY, MF_RIGHTJUSTIFY);
    // The ids don't follow menu order: Mip Mapping is 40013 yet sits before Bi-linear Filtering at
    // 40006.
    const std::vector<std::pair<int, const char*>> ids = {{40001, "E&xit"},
                                                          {40002, "&Normal"},
                                                          {40003, "&Stretch 100x100"},
                                                          {40004, "&Stretch 200x200"},
                                                          {40005, "&Stretch 300x300"},
                                                          {40013, "Mip Mapping"},
                                                          {40006, "Bi-linear Filtering"},
                                                          {40014, "Tri-linear Filtering"},
                                                          {40007, "Two Sided"},
                                                          {40008, "Texture Mapping"},
                                                          {40015, "Perspective Texture"},
                                                          {40016, "Subdivision"},
                                                          {40017, "Light"},
                                                          {40018, "Pre-Light"},
                                                          {40019, "Smooth"},
                                                          {40020, "Dither"},
                                                          {40021, "Fog"},
                                                          {40009, "Solid"},
                                                          {40010, "Wireframe"},
                                                          {40011, "Points"},
                                                          {40012, "&About"}};
    for (const auto& [id, text] : ids)
        EXPECT_EQ(TextOf(id), text) << id;
}

TEST_F(DeviceMenuModel, ElevenDevicesListTenAndStopTheWalk)
{
    for (int i = 0; i < 11; ++i)
        g_fake.push_back({"dev" + std::to_string(i), "Device", {{0, 0, 16, false}, {640, 480, 16, true}}});
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(DeviceMenuDeviceCount(), 10);
    EXPECT_EQ(GetMenuItemCount(DeviceMenuPopup()), 10);
    EXPECT_EQ(g_devicesVisited, 11);  // the eleventh was seen and refused
    EXPECT_STREQ(krHostDeviceName(9), "dev9");
    // The tenth device owns ids from 700 + 9 x 50 = 1150; 1200 would start the eleventh's block
    // and is absent.
    EXPECT_EQ(TextOf(1150), "Windowed ( 16 bpp )");
    EXPECT_EQ(TextOf(1151), "640x480x16");
    EXPECT_EQ(TextOf(1200), "<none>");
}

TEST_F(DeviceMenuModel, LongIdentifiersKeepNineteenCharactersAndTheNextNameIntact)
{
    // A 20-character identifier, a short one after it, and a 300-character one with no modes.
    g_fake = {{"ABCDEFGHIJKLMNOPQRST", "Long", {{0, 0, 16, false}}},
              {"second", "Short", {{0, 0, 16, false}}},
              {std::string(300, 'x'), "Very long", {}}};
    ASSERT_EQ(build(), 0);
    // Identifiers keep 19 characters; the second name stays whole, so the cut does not spill into
    // the next slot.
    EXPECT_STREQ(krHostDeviceName(0), "ABCDEFGHIJKLMNOPQRS");
    EXPECT_STREQ(krHostDeviceName(1), "second");
    EXPECT_EQ(std::strlen(krHostDeviceName(2)), 19u);
    // A device without modes still has its (empty) pop-up.
    EXPECT_EQ(Shape(DeviceMenuPopup()), "Long[Windowed ( 16 bpp )*],Short[Windowed ( 16 bpp )],Very long[]");
}

TEST_F(DeviceMenuModel, ADeviceListsAtMostFiftyModes)
{
    FakeDevice d{"many", "Many", {}};
    for (int i = 0; i < 60; ++i)
        d.modes.push_back({320 + i, 240, 16, true});
    g_fake = {d, {"next", "Next", {{0, 0, 8, false}}}};
    ASSERT_EQ(build(), 0);
    // Only fifty of the sixty modes are listed, ids 700 to 749; 749 is mode 49, 320 + 49 = 369
    // wide.
    EXPECT_EQ(TextOf(749), "369x240x16");
    EXPECT_EQ(TextOf(750), "Windowed ( 8 bpp )");  // the next device's first mode
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(GetSubMenu(DeviceMenuPopup(), 0), 0)), 50);
}

TEST_F(DeviceMenuModel, FailuresAreReportedAndReturn4098)
{
    // With g_fake empty no device is enumerated, so building fails with exactly one recorded
    // failure.
    ASSERT_EQ(build(), DeviceMenuFailed);
    ASSERT_EQ(DiagRecorder::failures.size(), 1u);
    EXPECT_EQ(DiagRecorder::failures[0], "Failure: Could not load any VxEngine devices. Cannot continue.");

    // With the menus destroyed and the resources cleared, the menu resource cannot load; building
    // fails with its own message and leaves no bar.
    DestroyDeviceMenus();
    DiagRecorder::failures.clear();
    platform::ClearResources();
    ASSERT_EQ(build(), DeviceMenuFailed);
    ASSERT_EQ(DiagRecorder::failures.size(), 1u);
    EXPECT_EQ(DiagRecorder::failures[0], "Failure: Could not load VxEngine demo framework menu.");
    EXPECT_EQ(DeviceMenuBar(), nullptr);
}

// ---- user options ----

std::vector<int> g_called;
// Each instantiation is a distinct plain function recording its N, so the order in which options
// ran can be checked.
template <int N>
void Option()
{
    g_called.push_back(N);
}

TEST_F(DeviceMenuModel, UserOptionsGoIntoSpecialUpToThirtyOne)
{
    g_fake = {{"headless", "Headless Display", {{0, 0, 16, false}}}};
    ASSERT_EQ(build(), 0);
    g_called.clear();
    ASSERT_EQ(AddUserOption("First", Option<1>), 0);
    ASSERT_EQ(AddUserOption("Second", Option<2>), 0);
    HMENU bar = DeviceMenuBar();
    char text[32];
    // Special now takes position 4, pushing Help to position 5.
    GetMenuStringA(bar, 4, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Special");
    EXPECT_EQ(Shape(GetSubMenu(bar, 4)), "First,Second");
    // User option ids are 400 plus their index, so the second is 401.
    EXPECT_EQ(TextOf(401), "Second");
    // With the first two this makes UserOptionMax options, the last at 430; one more is refused
    // and reported, leaving 31.
    for (int i = 2; i < UserOptionMax; ++i)
        ASSERT_EQ(AddUserOption("More", Option<3>), 0) << i;
    EXPECT_EQ(TextOf(430), "More");
    EXPECT_TRUE(DiagRecorder::failures.empty());
    EXPECT_EQ(AddUserOption("One too many", Option<4>), DeviceMenuFailed);
    ASSERT_EQ(DiagRecorder::failures.size(), 1u);
    EXPECT_EQ(DiagRecorder::failures[0], "Failure: Too many user options");
    EXPECT_EQ(UserOptionCount(), 31);

    KrHostState s;
    // The state read once serves the later calls; 401 then 400 runs Second's callback before
    // First's.
    HandleMenuCommand(krHostGetState(&s), 401);
    HandleMenuCommand(&s, 400);
    EXPECT_EQ(g_called, (std::vector<int>{2, 1}));

    // Clearing empties the pop-up and forgets the callbacks but keeps Special on the bar, so new
    // options reuse 400 and the bar still has six items.
    ClearUserOptionsMenu();
    EXPECT_EQ(UserOptionCount(), 0);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 4)), 0);
    HandleMenuCommand(&s, 401);  // no callback any more: nothing
    EXPECT_EQ(g_called.size(), 2u);
    // Options added again reuse the ids from 400 in the same pop-up.
    ASSERT_EQ(AddUserOption("Again", Option<5>), 0);
    EXPECT_EQ(TextOf(400), "Again");
    EXPECT_EQ(GetMenuItemCount(bar), 6);
}

// ---- with the display ----

// The host builds the menu with the window; the stage runs the headless
// device, listed beside the engine's test device.
class DeviceMenuDisplay : public krtest::DisplayTest {
protected:
    void SetUp() override
    {
        krtest::DisplayTest::SetUp();
        InstallDeviceMenu();
        // A 64 x 48 windowed record naming headless then testdev; 64 x 48 is the size the Normal
        // view returns to.
        useRecord(64, 48, 16, "WINDOWED", "headless;testdev");
        // The main window's command handler, as the game's table has it.
        for (const KrEventEntry& e : MainMessageTable)
            if (e.message == WM_COMMAND) title.eventMgr->addHandler(e.message, e.handler, e.object);
    }
    void TearDown() override
    {
        krtest::DisplayTest::TearDown();
        krHostSetMenuHooks(nullptr);
        DestroyDeviceMenus();
        SetDeviceMenuEnumerators(nullptr);
        for (int i = 0; i < KrHostDeviceNames; ++i)
            krHostSetDeviceName(i, "");
    }

    // Sends a menu choice through the window's message queue.
    void choose(int id)
    {
        // The helper queues the choice; only this window's WM_COMMAND messages are then drained,
        // so the command has been handled when choose returns.
        ASSERT_TRUE(platform::ChooseMenuItem(stage->window, UINT(id))) << id;
        MSG msg;
        while (PeekMessageA(&msg, stage->window, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            DispatchMessageA(&msg);
    }
};

TEST_F(DeviceMenuDisplay, TheWindowGetsTheDeviceMenuOfTheEngineDevices)
{
    // No enumerators are set here, so the menu lists the engine's own devices.
    ASSERT_EQ(openStage(), 0);
    HMENU bar = GetMenu(stage->window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, DeviceMenuBar());
    EXPECT_EQ(Shape(DeviceMenuPopup()),
              "Headless Display[Windowed ( 16 bpp )*],"
              "Test Device[16 bits per pixel[640x480x16],8 bits per pixel[320x200x8],Windowed ( 16 bpp )]");
    // Test Device's block starts at 750: its two full-screen modes, then its windowed one.
    EXPECT_EQ(TextOf(750), "640x480x16");
    EXPECT_EQ(TextOf(751), "320x200x8");
    EXPECT_EQ(TextOf(752), "Windowed ( 16 bpp )");
    EXPECT_EQ(DeviceMenuStartupId(), 700);
    EXPECT_STREQ(krHostDeviceName(0), "headless");
    EXPECT_STREQ(krHostDeviceName(1), "testdev");
    // The host started the first device with the menu's table.
    ASSERT_NE(krHostScreen(), nullptr);
    EXPECT_TRUE(stage->ready);

    // Closing the display takes the menu down with the window.
    closeStage();
    EXPECT_EQ(DeviceMenuBar(), nullptr);
}

TEST_F(DeviceMenuDisplay, ModeSwitchesRestartTheDisplayAndMoveTheCheck)
{
    // The ids are 700 windowed, 701 at 96 x 72 and 702 at 128 x 96; the enumerators are set before
    // openStage, which builds the menu.
    static const std::vector<FakeDevice> devices = {
        {"headless", "Headless Display", {{0, 0, 16, false}, {96, 72, 16, true}, {128, 96, 16, true}}},
        {"testdev", "Test Device", {{0, 0, 16, false}}}};
    g_fake = devices;
    SetDeviceMenuEnumerators(&kFake);
    ASSERT_EQ(openStage(), 0);
    ASSERT_EQ(DeviceMenuCurrentId(), 700);
    g_called.clear();
    ASSERT_EQ(AddUserOption("Option", Option<1>), 0);

    // Choosing 702 restarts in full screen at 128 x 96, moves the check and clears the user option
    // added before.
    choose(702);
    EXPECT_EQ(DeviceMenuCurrentId(), 702);
    EXPECT_TRUE(IsChecked(702));
    EXPECT_FALSE(IsChecked(700));
    EXPECT_EQ(UserOptionCount(), 0);  // cleared by the switch
    EXPECT_EQ(krHostFullScreen(), 1);
    ASSERT_NE(krHostBackBuffer(), nullptr);
    EXPECT_EQ(krHostBackBuffer()->width, 128);
    EXPECT_EQ(krHostBackBuffer()->height, 96);
    EXPECT_TRUE(stage->ready);
    EXPECT_EQ(stage->viewWidth, 128);
    paint();  // the stage presents through the new buffers

    // The host's full-screen toggle moves the check to the windowed item.
    ASSERT_EQ(krHostToggleFullScreen(nullptr), 0);
    EXPECT_TRUE(IsChecked(700));
    EXPECT_FALSE(IsChecked(702));
    ASSERT_EQ(krHostToggleFullScreen(nullptr), 0);
    EXPECT_TRUE(IsChecked(702));

    choose(700);
    EXPECT_EQ(krHostFullScreen(), 0);
    EXPECT_TRUE(IsChecked(700));
    EXPECT_TRUE(stage->ready);
    paint();
}

TEST_F(DeviceMenuDisplay, WindowSizesResizeTheBackBufferAndTheStage)
{
    ASSERT_EQ(openStage(), 0);
    const struct {
        int id;
        int width, height;
    } cases[] = {{40003, 100, 100}, {40004, 200, 200}, {40005, 300, 300}, {40002, 64, 48}};
    for (const auto& c : cases) {
        choose(c.id);
        ASSERT_NE(krHostBackBuffer(), nullptr);
        EXPECT_EQ(krHostBackBuffer()->width, c.width) << c.id;
        EXPECT_EQ(krHostBackBuffer()->height, c.height) << c.id;
        EXPECT_EQ(krHostDepthBuffer()->width, c.width) << c.id;
        int sizedWidth = 0, sizedHeight = 0;
        EXPECT_EQ(krHostGetSizedBackBuffer(sizedWidth, sizedHeight), 1) << c.id;
        EXPECT_EQ(sizedWidth, c.width) << c.id;
        EXPECT_EQ(stage->viewWidth, c.width) << c.id;
        EXPECT_EQ(stage->viewHeight, c.height) << c.id;
        EXPECT_TRUE(stage->ready) << c.id;
        paint();
    }
    EXPECT_FALSE(frames().empty());
}

TEST_F(DeviceMenuDisplay, CommandsReachTheirActionsThroughTheWindow)
{
    ASSERT_EQ(openStage(), 0);
    platform::headless::ClearMessageBoxes();
    // About (40012) shows exactly one box with the help text and title.
    choose(40012);
    const auto boxes = platform::headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, MenuHelpText);
    EXPECT_EQ(boxes[0].caption, MenuHelpTitle);

    g_called.clear();
    ASSERT_EQ(AddUserOption("Option", Option<9>), 0);
    choose(400);
    EXPECT_EQ(g_called, std::vector<int>{9});

    // Texture Mapping (40008) toggles: the first choice turns it off, the second turns it back on
    // and shows the check.
    choose(40008);
    EXPECT_EQ(MenuTexturingIsOn(), 0);
    choose(40008);
    EXPECT_EQ(MenuTexturingIsOn(), 1);
    EXPECT_TRUE(IsChecked(40008));

    // Exit (40001) posts WM_QUIT, found with no window filter.
    choose(40001);
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(DeviceMenuDisplay, AFailedStartIsReported)
{
    // A device the menu lists that the engine cannot start.
    g_fake = {{"headless", "Headless Display", {{0, 0, 16, false}}}, {"nosuchdevice", "Missing", {{0, 0, 16, false}}}};
    SetDeviceMenuEnumerators(&kFake);
    ASSERT_EQ(openStage(), 0);
    platform::headless::ClearMessageBoxes();
    // 750 is the windowed item of nosuchdevice; its start fails with a message box, the stage is
    // left not ready and the current item stays 700.
    choose(750);
    bool reported = false;
    for (const auto& box : platform::headless::MessageBoxes())
        reported = reported || box.text.find("Could not start device !") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_FALSE(stage->ready);
    EXPECT_EQ(DeviceMenuCurrentId(), 700);
}

}  // namespace
