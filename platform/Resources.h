// Resources: string tables, icons, cursors, accelerator tables and menus
// are compiled-in tables that the program registers at start-up (there is
// no resource section to read them from); message boxes go to the
// back-end (SDL's dialog, or the headless log).
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Win32Types.h"

namespace win32 {

// Copies string resource `id` into the buffer, cut to size - 1 characters;
// returns the number copied (0 when there is no such string).
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
// Turns a key message matching an entry of the table into WM_COMMAND
// (sent to the window); returns non-zero when it did.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, MSG* msg);

// Menus: a model of popups and items from which WM_COMMAND comes.
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t idOrPopup, LPCSTR text);
// Inserts before the item at a position (MF_BYPOSITION; a position past
// the end appends) or before the item with a command id (searching
// popups too).
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, std::uintptr_t idOrPopup, LPCSTR text);
// Takes an item out of its menu; RemoveMenu leaves an item's popup alive
// (the caller still holds it), DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT idOrPosition, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT idOrPosition, UINT flags);
// Returns the previous check state (MF_CHECKED or MF_UNCHECKED), or -1 (as
// a DWORD) when the item does not exist.
DWORD CheckMenuItem(HMENU menu, UINT idOrPosition, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT idOrPosition, UINT flags);
UINT GetMenuState(HMENU menu, UINT idOrPosition, UINT flags);
int GetMenuItemCount(HMENU menu);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringA(HMENU menu, UINT idOrPosition, LPSTR buffer, int size, UINT flags);
BOOL DrawMenuBar(HWND hwnd);
BOOL DestroyMenu(HMENU menu);

// Shows the box through the back-end. Its text also goes to standard
// error first, a line for each of its lines, so that a message is read
// even where no box can be shown (a display without the fonts a box
// needs, a run without a display) or the box is closed unread.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

}  // namespace win32

namespace platform {

// Registration of the program's compiled-in resources.
void RegisterString(win32::UINT id, std::string text);
void RegisterIcon(std::string name);
void RegisterAccelerators(std::string name, std::vector<win32::ACCEL> entries);

// A menu template: popups hold items; an item with id 0 and no text is a
// separator.
struct MenuTemplateItem {
    std::string text;
    win32::UINT id = 0;
    win32::UINT flags = 0;  // MF_CHECKED, MF_GRAYED
    std::vector<MenuTemplateItem> popup;
};
void RegisterMenu(win32::WORD id, std::vector<MenuTemplateItem> items);

// Chooses a menu item as the user would: posts WM_COMMAND with the item's
// id to the window that owns the menu, unless the item is disabled.
// Returns false when the window has no such enabled item.
bool ChooseMenuItem(win32::HWND hwnd, win32::UINT id);

// Forgets all registered resources (tests).
void ClearResources();

}  // namespace platform
