#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxFont.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "platform/Input.h"

namespace {

using krtest::DisplayTest;

struct SizeCase {
    int configuration;
    int width, height;
};

TEST_F(DisplayTest, SelectSizeTakesTheRecordElseTheConfiguration)
{
    stage = new KrWindowStage;
    std::int32_t rect[4] = {9, 9, 9, 9};
    KrDeviceCall call{stage, nullptr, nullptr, nullptr, rect, nullptr, nullptr};
    EXPECT_EQ(krHostSelectSize(&call), 1);
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[2], 64);
    EXPECT_EQ(rect[3], 48);

    krHostSetDisplayRecord(nullptr);
    const SizeCase cases[] = {{0, 320, 240},    {4, 320, 240},    {5, 640, 480},    {7, 640, 480},
                              {8, 800, 600},    {10, 800, 600},   {11, 1024, 768},  {13, 1024, 768},
                              {14, 1280, 1024}, {16, 1280, 1024}, {17, 1600, 1200}, {18, 320, 240}};
    for (const SizeCase& c : cases) {
        stage->configuration = c.configuration;
        krHostSelectSize(&call);
        EXPECT_EQ(rect[2], c.width) << c.configuration;
        EXPECT_EQ(rect[3], c.height) << c.configuration;
    }
}

// The stop (the stage's end runs it) ends the engine, and with it the actor
// the 3D forum gave the host as its root: the host forgets it.
TEST_F(DisplayTest, StopForgetsTheForumRootWithTheEngine)
{
    ASSERT_EQ(openStage(), 0);
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    ASSERT_NE(root, nullptr);
    krHostSetRoot(reinterpret_cast<vx_object*>(root));
    KrHostState state{};
    EXPECT_EQ(krHostGetState(&state)->word[krHostWordNumber("Root")], reinterpret_cast<KrHostWord>(root));
    closeStage();
    EXPECT_EQ(krHostGetState(&state)->word[krHostWordNumber("Root")], 0u);
    EXPECT_EQ(krHostScreen(), nullptr);
}

// A start-up map may name any size; one no window can have is refused with
// a message before any window is made, and the host does not start.
TEST_F(DisplayTest, SizesNoWindowCanHaveAreRefusedWithAMessage)
{
    const SizeCase cases[] = {{0, 2147483647, 2147483647},
                              {0, 0, 0},
                              {0, -5, -5},
                              {0, 16385, 100},
                              {0, 100, 16385},
                              {0, 640, 0},
                              {0, -1, 480}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        platform::headless::ClearMessageBoxes();
        useRecord(c.width, c.height, 16, "WINDOWED");
        openStage();
        EXPECT_EQ(stage->window, nullptr);
        EXPECT_EQ(krHostBackBuffer(), nullptr);
        std::vector<std::string> texts;
        for (const auto& box : platform::headless::MessageBoxes())
            texts.push_back(box.text);
        EXPECT_EQ(texts, (std::vector<std::string>{"Failure: Cannot open a window of " + std::to_string(c.width) +
                                                   " x " + std::to_string(c.height) +
                                                   " pixels: width and height must be 1 to 16384."}));
        closeStage();
    }
    platform::headless::ClearMessageBoxes();
    useRecord(64, 48, 16, "WINDOWED");
    EXPECT_EQ(openStage(), 0);
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());
}

TEST_F(DisplayTest, TheUnsupportedDepthPictureReplacesTheFrame)
{
    ASSERT_EQ(openStage(), 0);
    vx_pixelmap* deep = VxPixelmapAllocate(VX_PMT_RGB_888, 420, 40, nullptr, 0);
    ASSERT_NE(deep, nullptr);
    deep->origin_x = 210;
    deep->origin_y = 20;
    VxPixelmapFill(deep, 0x123456);
    KrDeviceCall call{stage, deep, nullptr, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(krHostPresent(&call), 0);

    const vx_font* font = VxFontDefault();
    const char text[] = "ONLY 8, 15, and 16 BIT SCREEN MODES ARE SUPPORTED";
    const int width = VxPixelmapTextWidth(deep, font, text);
    const int top = font->glyph_height / 2;
    int green = 0, other = 0;
    for (int y = -20; y < 20; ++y)
        for (int x = -210; x < 210; ++x) {
            const vx_uint32 v = VxPixelmapPixelQuery(deep, x, y);
            if (v == 0xFF00) {
                ++green;
                EXPECT_GE(x, -width / 2);
                EXPECT_LT(x, -width / 2 + width);
                EXPECT_GE(y, top);
                EXPECT_LT(y, top + font->glyph_height);
            } else if (v != 0 && v != 0xFFFFFF) {
                ++other;
            }
        }
    EXPECT_GT(green, 50);
    EXPECT_EQ(other, 0);  // the old picture is gone
    // The crosshair on top, at the origin.
    EXPECT_EQ(VxPixelmapPixelQuery(deep, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(VxPixelmapPixelQuery(deep, 0, -2), 0xFFFFFFu);
    VxPixelmapFree(deep);

    // The supported depths keep their picture.
    vx_pixelmap* back = krHostBackBuffer();
    VxPixelmapFill(back, 0x001F);
    KrDeviceCall own{stage, back, nullptr, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(krHostPresent(&own), 0);
    EXPECT_EQ(VxPixelmapPixelQuery(back, -20, 10), 0x001Fu);
}

TEST_F(DisplayTest, TrueColourScreensLightMaterialsWithIndexedMaps)
{
    stage = new KrWindowStage;
    vx_material* indexed = VxMaterialAllocate("indexed");
    vx_material* direct = VxMaterialAllocate("direct");
    ASSERT_NE(indexed, nullptr);
    indexed->colour_map = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
    direct->colour_map = VxPixelmapAllocate(VX_PMT_RGB_565, 4, 4, nullptr, 0);
    indexed->flags = 0;
    direct->flags = 0;
    VxMaterialAdd(indexed);
    VxMaterialAdd(direct);
    ASSERT_EQ(stage->open(), 0);
    EXPECT_EQ(indexed->flags & VX_MATF_LIGHT, VX_MATF_LIGHT);
    EXPECT_EQ(direct->flags & VX_MATF_LIGHT, 0u);
}

TEST_F(DisplayTest, ToggleFullScreenRestartsTheDevice)
{
    useRecord(64, 48, 16, "WINDOWED", "3dfx_win");
    ASSERT_EQ(openStage(), 0);
    EXPECT_FALSE(platform::IsFullScreen(stage->window));
    KrHostState state;
    krHostGetState(&state);
    ASSERT_EQ(krHostToggleFullScreen(&state), 0);
    EXPECT_TRUE(platform::IsFullScreen(stage->window));
    ASSERT_NE(krHostBackBuffer(), nullptr);
    EXPECT_EQ(krHostBackBuffer()->origin_x, krHostBackBuffer()->width / 2);
    krHostGetState(&state);
    ASSERT_EQ(krHostToggleFullScreen(&state), 0);
    EXPECT_FALSE(platform::IsFullScreen(stage->window));
    EXPECT_EQ(krHostScreen()->width, 64);
    // The stage's surface took the new buffers at once.
    vx_pixelmap* back = nullptr;
    stage->surface.getBackBuffer(&back);
    EXPECT_EQ(back, krHostBackBuffer());
    paint();
    EXPECT_FALSE(frames().empty());

    // A restart ends and begins the engine and starts the device again.
    platform::headless::ClearFrames();
    EXPECT_EQ(krHostRestart(), 0);
    stage->surface.getBackBuffer(&back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back, krHostBackBuffer());
    paint();
    EXPECT_FALSE(frames().empty());
}

// The window and the forum's root, read by name rather than by slot.
TEST_F(DisplayTest, WindowAndRootAreReadByName)
{
    useRecord(64, 48, 16, "WINDOWED", "3dfx_win");
    ASSERT_EQ(openStage(), 0);
    KrHostState state;
    krHostGetState(&state);
    ASSERT_NE(krHostWindow(), nullptr);
    EXPECT_EQ(krHostWindow(), reinterpret_cast<win32::HWND>(state.word[krHostWordNumber("Window")]));
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    krHostSetRoot(reinterpret_cast<vx_object*>(root));
    EXPECT_EQ(krHostRoot(), root);
    krHostSetRoot(nullptr);
    EXPECT_EQ(krHostRoot(), nullptr);
    VxActorFree(root);
}

// The cursor clip takes the game window's client area in screen
// coordinates; without a window it leaves the clip as it was.
TEST_F(DisplayTest, TheCursorIsClippedToTheWindowsClientArea)
{
    const win32::RECT elsewhere{1, 2, 3, 4};
    win32::ClipCursor(&elsewhere);
    krHostClipCursorToWindow();
    win32::RECT clip{};
    win32::GetClipCursor(&clip);
    EXPECT_EQ((std::vector<long>{clip.left, clip.top, clip.right, clip.bottom}), (std::vector<long>{1, 2, 3, 4}));

    useRecord(64, 48, 16, "WINDOWED", "3dfx_win");
    ASSERT_EQ(openStage(), 0);
    ASSERT_NE(krHostWindow(), nullptr);
    win32::RECT client{};
    ASSERT_TRUE(win32::GetClientRect(krHostWindow(), &client));
    win32::POINT corner{0, 0};
    win32::ClientToScreen(krHostWindow(), &corner);
    krHostClipCursorToWindow();
    win32::GetClipCursor(&clip);
    EXPECT_EQ((std::vector<long>{clip.left, clip.top, clip.right, clip.bottom}),
              (std::vector<long>{corner.x, corner.y, corner.x + client.right, corner.y + client.bottom}));
    EXPECT_EQ(client.right, 64);
    EXPECT_EQ(client.bottom, 48);
    win32::ClipCursor(nullptr);
}

// The host's calls into the game's device menu, in order.
std::vector<std::string> g_menuCalls;

TEST_F(DisplayTest, TheHostCallsTheDeviceMenuAtItsSteps)
{
    static const KrHostMenuHooks hooks{
        [](KrHostState* s) {
            // The window exists when the menu is built.
            g_menuCalls.push_back(s && s->word[krHostWordNumber("Window")] ? "build" : "build without window");
            return 0;
        },
        [] { g_menuCalls.push_back("destroy"); },
        [] { g_menuCalls.push_back("clear user options"); },
        [](KrHostState* s) {
            g_menuCalls.push_back(s->word[krHostWordNumber("FullScreen")] ? "checks full" : "checks window");
        },
    };
    g_menuCalls.clear();
    krHostSetMenuHooks(&hooks);
    useRecord(64, 48, 16, "WINDOWED", "3dfx_win");
    ASSERT_EQ(openStage(), 0);
    ASSERT_EQ(krHostToggleFullScreen(nullptr), 0);
    ASSERT_EQ(krHostRestart(), 0);
    closeStage();
    krHostSetMenuHooks(nullptr);
    EXPECT_EQ(g_menuCalls, (std::vector<std::string>{"build", "checks full", "clear user options", "destroy"}));
}

TEST(KrDisplayHost, StateCopiesWordsWholeAndResetSetsTheStartValues)
{
    krHostSetDeviceNumber(0x1203);
    krHostSetFullScreen(0, 800, 600);
    krHostSetSizedBackBuffer(1, 0x1234, 0xABCD);
    krHostSetMousePos(-3, 70000);
    KrHostState state;
    krHostGetState(&state);
    EXPECT_EQ(state.word[krHostWordNumber("DeviceNumber")], 0x1203u);
    EXPECT_EQ(state.word[krHostWordNumber("FullScreenWidth")], 800u);
    EXPECT_EQ(state.word[krHostWordNumber("SizedWidth")], 0x1234u);
    EXPECT_EQ(state.word[krHostWordNumber("BitsAndSizedHeight")] >> 16, 0xABCDu);
    EXPECT_EQ(state.word[krHostWordNumber("Sized")], 1u);
    int x = 0, y = 0;
    krHostGetMousePos(x, y);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 70000);

    KrHostWord device[KrHostStateWords];
    for (KrHostWord& w : device)
        w = 7;
    EXPECT_EQ(krHostReset(device), 0);
    krHostGetState(&state);
    EXPECT_EQ(state.word[krHostWordNumber("DeviceNumber")], 0u);
    EXPECT_EQ(state.word[krHostWordNumber("FullScreen")], 1u);
    EXPECT_EQ(state.word[krHostWordNumber("FullScreenWidth")], 0u);
    EXPECT_EQ(state.word[krHostWordNumber("FullScreenHeight")], 0u);
    EXPECT_EQ(state.word[krHostWordNumber("Sized")], 0u);
    EXPECT_EQ(state.word[krHostWordNumber("SizedWidth")], 100u);
    EXPECT_EQ(state.word[krHostWordNumber("BitsAndSizedHeight")] >> 16, 100u);
    EXPECT_EQ(state.word[krHostWordNumber("Started")], 0u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(device[i], 0u) << i;
    EXPECT_EQ(device[4], 7u);
    krHostSetMousePos(0, 0);
}

// Outside the host the state is read by name: each accessor gives back
// what its setter put in the state.
TEST(KrDisplayHost, TheAccessorsReadWhatTheSettersSet)
{
    const int bits = krHostBitsPerPixel();
    krHostSetFullScreen(1, 800, 600);
    krHostSetSizedBackBuffer(1, 320, 200);
    krHostSetDeviceNumber(0x1203);
    krHostSetBitsPerPixel(15);
    vx_pixelmap* palette = VxPixelmapAllocate(VX_PMT_INDEX_8, 1, 1, nullptr, 0);
    krHostSetPalette(palette);
    int width = 0, height = 0;
    krHostGetFullScreenSize(width, height);
    EXPECT_EQ(krHostFullScreen(), 1);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(krHostGetSizedBackBuffer(width, height), 1);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(krHostDeviceIndex(), 3);  // the low byte: the name table's index
    EXPECT_EQ(krHostBitsPerPixel(), 15);
    EXPECT_EQ(krHostPalette(), palette);

    krHostSetFullScreen(0, 0, 0);
    krHostSetSizedBackBuffer(0, 100, 100);
    krHostSetPalette(nullptr);
    VxPixelmapFree(palette);
    EXPECT_EQ(krHostFullScreen(), 0);
    EXPECT_EQ(krHostGetSizedBackBuffer(width, height), 0);
    EXPECT_EQ(krHostPalette(), nullptr);
    krHostSetBitsPerPixel(bits);
    EXPECT_EQ(krHostReset(nullptr), 0);
}

// The device record the surface takes holds the owner's window and device
// context where the host reads them; the layout's names are the host's.
TEST(KrDisplayHost, ANewDeviceRecordHoldsTheWindowAndTheDeviceContext)
{
    auto* window = reinterpret_cast<win32::HWND>(0x1000);
    auto* context = reinterpret_cast<win32::DeviceContext*>(0x2000);
    KrHostWord* record = krHostNewDeviceRecord(window, context);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[krHostWordNumber("DeviceWindow")], 0x1000u);
    EXPECT_EQ(record[krHostWordNumber("DeviceContext")], 0x2000u);
    for (int i = 0; i < KrHostStateWords; ++i) {
        if (i != krHostWordNumber("DeviceWindow") && i != krHostWordNumber("DeviceContext")) {
            EXPECT_EQ(record[i], 0u) << i;
        }
    }
    delete[] record;
    EXPECT_EQ(krHostWordNumber("Window"), 16);
    EXPECT_EQ(krHostWordNumber("Root"), 25);
    EXPECT_EQ(krHostWordNumber("window"), -1);
    EXPECT_EQ(krHostWordNumber(nullptr), -1);
}

TEST(KrDisplayHost, TheFirstMouseDeltaIsNoMovement)
{
    krHostForgetMousePoll();  // as in a new process, whatever polled before
    krHostSetMousePos(50, 60);
    krHostSetLeftButton(1);
    krHostSetRightButton(0);
    int dx = 11, dy = 12, buttons = 0;
    krHostGetMouseDelta(dx, dy, buttons);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(buttons, 1);
    krHostSetMousePos(53, 58);
    krHostSetRightButton(1);
    krHostGetMouseDelta(dx, dy, buttons);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, -2);
    EXPECT_EQ(buttons, 3);
    // Movement adds to what the caller holds.
    krHostSetMousePos(54, 58);
    krHostGetMouseDelta(dx, dy, buttons);
    EXPECT_EQ(dx, 4);
    EXPECT_EQ(dy, -2);
    krHostSetLeftButton(0);
    krHostSetRightButton(0);
    EXPECT_EQ(krHostLeftButton(), 0);
    krHostSetMousePos(0, 0);
}

// Steps: P press, R release, S a pass done, T the flag taken by a handler
// (set to 0), p and r the other button's press and release. The flags the
// passes read are compared after each step, left then right.
TEST(KrDisplayHost, AClickBetweenTwoPassesStaysSetUntilAPassHasSeenIt)
{
    const struct {
        const char* steps;
        const char* left;
        const char* right;
    } cases[] = {
        {"PRS", "110", "000"},        // a quick click: held for one pass
        {"PSR", "110", "000"},        // a press a pass saw: released at once
        {"PRSS", "1100", "0000"},     //
        {"PRTS", "1100", "0000"},     // taken by a handler: stays taken
        {"PRPS", "1111", "0000"},     // pressed again before the pass: still down
        {"PRPRS", "11110", "00000"},  // two quick clicks in one pass: one click
        {"PSTRS", "11000", "00000"},  // taken while held, released after
        {"PpRrS", "11110", "01110"},  // both buttons, each released unseen
        {"PpSRr", "11100", "01110"},  // both seen, then released
        {"RS", "00", "00"},           // a release without a press
    };
    for (const auto& c : cases) {
        krHostSetLeftButton(0);
        krHostSetRightButton(0);
        krHostReleaseButton(0);
        krHostReleaseButton(1);
        krHostButtonsSeen();
        std::string left, right;
        for (const char* step = c.steps; *step != '\0'; ++step) {
            switch (*step) {
            case 'P': krHostPressButton(0); break;
            case 'R': krHostReleaseButton(0); break;
            case 'p': krHostPressButton(1); break;
            case 'r': krHostReleaseButton(1); break;
            case 'S': krHostButtonsSeen(); break;
            case 'T': krHostSetLeftButton(0); break;
            }
            left += char('0' + krHostLeftButton());
            right += char('0' + krHostRightButton());
        }
        EXPECT_EQ(left, c.left) << c.steps;
        EXPECT_EQ(right, c.right) << c.steps;
    }
    // Held follows the presses and releases, not the flags.
    krHostPressButton(0);
    krHostReleaseButton(0);
    EXPECT_EQ(krHostLeftButton(), 1);
    EXPECT_FALSE(krHostButtonHeld(0));
    krHostPressButton(1);
    krHostSetRightButton(0);
    EXPECT_TRUE(krHostButtonHeld(1));
    krHostReleaseButton(1);
    EXPECT_FALSE(krHostButtonHeld(1));
    EXPECT_FALSE(krHostButtonHeld(2));
    krHostButtonsSeen();
    EXPECT_EQ(krHostLeftButton(), 0);
}

TEST(KrDisplayHost, CounterAndDeviceNames)
{
    const std::uint32_t f = krHostCounterFrequency();
    EXPECT_NE(f, 0u);
    EXPECT_EQ(krHostCounterFrequency(), f);
    const std::uint32_t a = krHostCounter();
    EXPECT_GE(krHostCounter() - a, 0u);
    krHostSetDeviceName(3, "a-very-long-device-name-indeed");
    EXPECT_STREQ(krHostDeviceName(3), "a-very-long-device-");
    krHostSetDeviceName(3, "");
    krHostSetDeviceName(10, "x");
    EXPECT_STREQ(krHostDeviceName(10), "");
}

// The device the host starts: the table's entry at the device index, the
// display record's device while that entry is empty.
TEST(KrDisplayHost, TheCurrentDeviceNameIsTheTablesOrElseTheRecords)
{
    krHostSetDeviceNumber(0x0102);
    krHostSetDisplayRecord(nullptr);
    EXPECT_STREQ(krHostCurrentDeviceName(), "");
    KrDisplayRecord record{};
    std::strcpy(record.device, "3dfx_win");
    krHostSetDisplayRecord(&record);
    EXPECT_STREQ(krHostCurrentDeviceName(), "3dfx_win");
    krHostSetDeviceName(2, "DDRAW");
    EXPECT_STREQ(krHostCurrentDeviceName(), "DDRAW");
    krHostSetDeviceName(1, "headless");
    EXPECT_STREQ(krHostCurrentDeviceName(), "DDRAW");
    krHostSetDeviceName(2, "");
    krHostSetDeviceName(1, "");
    krHostSetDeviceNumber(0);
    krHostSetDisplayRecord(nullptr);
}

}  // namespace
