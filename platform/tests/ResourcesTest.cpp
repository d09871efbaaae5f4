/*
 * Tests the resource layer: strings cut to a caller's buffer, menus loaded from registered
 * templates or built and edited with the menu calls, and accelerator tables turning keys into
 * WM_COMMAND. It also checks that message box texts are echoed to standard error with control
 * bytes escaped. The Shape helper flattens a menu tree into one string, so the result of a series
 * of edits can be compared in one assertion. The ResourceTest fixture comes from the test support
 * header.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/tests/PlatformTestSupport.h"

using namespace win32;

namespace {

TEST_F(ResourceTest, StringsAreCutToTheBuffer)
{
    platform::RegisterString(2, std::string(50, 'x'));
    char title[41];
    // A 41-byte buffer holds 40 characters and the NUL, so the 50-character string is cut to 40
    // and the copied count comes back.
    EXPECT_EQ(LoadStringA(nullptr, 2, title, sizeof title), 40);
    EXPECT_EQ(std::string(title), std::string(40, 'x'));
    EXPECT_EQ(LoadStringA(nullptr, 99, title, sizeof title), 0);
    // An unknown id still leaves an empty string behind.
    EXPECT_STREQ(title, "");
}

TEST_F(ResourceTest, MenusCheckEnableAndChooseItems)
{
    // Two popups; Display has three items, the middle one an empty separator with id 0.
    platform::RegisterMenu(
        103, {{"&Display", 0, 0, {{"640 x 480", 40001, MF_CHECKED, {}}, {"", 0, 0, {}}, {"800 x 600", 40002, 0, {}}}},
              {"&Help", 0, 0, {{"About", 40010, MF_GRAYED, {}}}}});
    HMENU menu = LoadMenuA(nullptr, MAKEINTRESOURCEA(103));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    HMENU display = GetSubMenu(menu, 0);
    EXPECT_EQ(GetMenuItemCount(display), 3);
    // CheckMenuItem answers the previous check state and, by command, finds items inside the bar's
    // popups.
    EXPECT_EQ(CheckMenuItem(menu, 40001, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 40002, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(menu, 40002, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // An unknown command id answers DWORD(-1).
    EXPECT_EQ(CheckMenuItem(menu, 49999, MF_CHECKED), DWORD(-1));
    char text[16];
    // 9 is the length of "800 x 600"; position 2 counts the separator.
    EXPECT_EQ(GetMenuStringA(display, 2, text, sizeof text, MF_BYPOSITION), 9);
    EXPECT_STREQ(text, "800 x 600");

    WNDCLASSA wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "QelMenuTest";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "QelMenuTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, menu, nullptr, nullptr);
    ASSERT_EQ(GetMenu(hwnd), menu);
    // The enabled item posts WM_COMMAND with its id in the low word, which the PeekMessageA below
    // takes.
    EXPECT_FALSE(platform::ChooseMenuItem(hwnd, 40010));  // greyed
    EXPECT_TRUE(platform::ChooseMenuItem(hwnd, 40002));
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(m.wParam), 40002);
    DestroyWindow(hwnd);
    UnregisterClassA("QelMenuTest", nullptr);
    EXPECT_TRUE(DestroyMenu(menu));
}

// Reads a menu back as text: items by their texts, popups in brackets,
// separators as "-".
std::string Shape(HMENU menu)
{
    std::string out;
    // GetMenuItemCount is read again on every pass; for a destroyed menu it answers -1 and the
    // loop body does not run.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (i) out += ",";
        char text[64];
        // The text is read before the popup check because a popup prints its text ahead of its
        // bracketed contents.
        GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        // Popups recurse, so nested menus show as nested brackets.
        if (HMENU popup = GetSubMenu(menu, i))
            out += std::string(text) + "[" + Shape(popup) + "]";
        else
            out += (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) ? "-" : text;
    }
    return out;
}

TEST_F(ResourceTest, MenusInsertRemoveAndDeleteItems)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 1, "Exit");
    AppendMenuA(bar, MF_POPUP, std::uintptr_t(file), "File");
    AppendMenuA(bar, MF_POPUP | MF_RIGHTJUSTIFY, std::uintptr_t(CreatePopupMenu()), "Help");
    HMENU device = CreatePopupMenu();
    ASSERT_TRUE(InsertMenuA(bar, 1, MF_BYPOSITION | MF_POPUP, std::uintptr_t(device), "Device"));
    // Past the end appends; by command inserts before the item, in its popup.
    ASSERT_TRUE(InsertMenuA(bar, 99, MF_BYPOSITION | MF_STRING, 7, "Last"));
    // Command 1 is Exit, so Open lands before it inside the File popup, not in the bar.
    ASSERT_TRUE(InsertMenuA(bar, 1, MF_BYCOMMAND | MF_STRING, 2, "Open"));
    EXPECT_EQ(Shape(bar), "File[Open,Exit],Device[],Help[],Last");
    // After Device was inserted at position 1, Help sits at position 2 and keeps its
    // MF_RIGHTJUSTIFY flag.
    EXPECT_EQ(GetMenuState(bar, 2, MF_BYPOSITION) & MF_RIGHTJUSTIFY, MF_RIGHTJUSTIFY);
    // No item has command 3, so the insert fails.
    EXPECT_FALSE(InsertMenuA(bar, 99, MF_BYCOMMAND, 3, "Nowhere"));
    // MF_POPUP needs a real menu handle, and 12345 is not one.
    EXPECT_FALSE(InsertMenuA(bar, 0, MF_BYPOSITION | MF_POPUP, 12345, "Not a menu"));

    // Removing a popup leaves it alive; deleting one destroys it.
    ASSERT_TRUE(RemoveMenu(bar, 1, MF_BYPOSITION));
    // A count of 0 rather than -1 shows that the removed popup still exists.
    EXPECT_EQ(GetMenuItemCount(device), 0);
    // Command 2 is Open, found inside the File popup.
    ASSERT_TRUE(DeleteMenu(bar, 2, MF_BYCOMMAND));
    EXPECT_EQ(Shape(bar), "File[Exit],Help[],Last");
    ASSERT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
    // The deleted File popup was destroyed, so its handle answers -1.
    EXPECT_EQ(GetMenuItemCount(file), -1);
    EXPECT_FALSE(RemoveMenu(bar, 5, MF_BYPOSITION));
    EXPECT_FALSE(DeleteMenu(bar, 40000, MF_BYCOMMAND));
    // Device left the bar when it was removed, so it has to be destroyed on its own.
    EXPECT_TRUE(DestroyMenu(device));
    EXPECT_TRUE(DestroyMenu(bar));
}

TEST_F(ResourceTest, AcceleratorsTurnKeysIntoCommands)
{
    platform::RegisterAccelerators("Qel", {ACCEL{FVIRTKEY, VK_F1, 500}});
    // Names match regardless of case, so "QEL" finds the table registered as "Qel".
    HACCEL table = LoadAcceleratorsA(nullptr, "QEL");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(LoadAcceleratorsA(nullptr, "Other"), nullptr);
    std::vector<WPARAM> commands;
    WNDCLASSA wc;
    wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        // The wParam kept in GWL_USERDATA lets the test see the command right after
        // TranslateAcceleratorA returns.
        if (msg == WM_COMMAND) SetWindowLongA(h, GWL_USERDATA, LONG_PTR(w));
        return DefWindowProcA(h, msg, w, l);
    };
    wc.lpszClassName = "QelAccelTest";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "QelAccelTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    MSG key{hwnd, WM_KEYDOWN, VK_F1, 1, 0, {}};
    EXPECT_EQ(TranslateAcceleratorA(hwnd, table, &key), 1);
    EXPECT_EQ(LOWORD(std::uintptr_t(GetWindowLongA(hwnd, GWL_USERDATA))), 500);
    MSG other{hwnd, WM_KEYDOWN, VK_F2, 1, 0, {}};
    // F2 is not in the table, so nothing is translated.
    EXPECT_EQ(TranslateAcceleratorA(hwnd, table, &other), 0);
    DestroyWindow(hwnd);
    UnregisterClassA("QelAccelTest", nullptr);
}

// A box's text reaches standard error whether or not the box can be
// shown, each of its lines as a line; the answer stays the box's. Bytes
// that a terminal would take for commands (an escape sequence, a carriage
// return, a byte over 127, as a damaged file's name may hold) are written
// as \xNN, both there and in the box.
TEST_F(ResourceTest, MessageBoxTextsAlsoGoToStandardError)
{
    // Each case pairs a box text with what standard error must receive: a newline is added where
    // the text has none, tabs pass through, and ESC, CR, 0x01, 0x7F and bytes over 127 become \xNN
    // in uppercase hex.
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"Error opening startup.map file", "Error opening startup.map file\n"},
        {"Failure: Error opening Map file x.map.\n", "Failure: Error opening Map file x.map.\n"},
        {"Unsuccesful GEM read.\nLast succesful GEM read was: LOADING.\n",
         "Unsuccesful GEM read.\nLast succesful GEM read was: LOADING.\n"},
        {"", "\n"},
        {"Failure: Error opening Map file \x1b[31mred\xe9\x7f.",
         "Failure: Error opening Map file \\x1B[31mred\\xE9\\x7F.\n"},
        {"a\rb\tc\x01", "a\\x0Db\tc\\x01\n"},
    };
    for (const auto& c : cases) {
        platform::headless::ClearMessageBoxes();
        // Standard error is captured around the single call, so the expected text covers just this
        // box.
        testing::internal::CaptureStderr();
        const int answer = MessageBoxA(nullptr, c.text, "Error\x1b", MB_OK | MB_ICONERROR);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written);
        EXPECT_EQ(answer, IDOK);
        const auto boxes = platform::headless::MessageBoxes();
        // A back end that keeps no record of boxes still has to write standard error, so only the
        // box comparison is skipped.
        if (boxes.empty()) continue;  // another back-end
        std::string written = c.written;
        // The box holds the escaped text without the newline added for standard error; e.g. "" is
        // written as "\n" but boxed as "".
        if (std::string(c.text).empty() || std::string(c.text).back() != '\n') written.pop_back();
        EXPECT_EQ(boxes.back().text, written);
        // The caption is escaped the same way as the text.
        EXPECT_EQ(boxes.back().caption, "Error\\x1B");
    }
    testing::internal::CaptureStderr();
    // A null text and a null caption still write one empty line.
    MessageBoxA(nullptr, nullptr, nullptr, MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n");
}

}  // namespace
