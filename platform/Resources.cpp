/*
 * Holds the program's compiled-in resources in one process-wide Store and answers the
 * Windows-style resource, menu and message-box calls from it. Strings, icons, accelerator tables
 * and menu templates come in through the platform Register functions and are found again by
 * LoadStringA, LoadIconA, LoadAcceleratorsA and LoadMenuA. Icon and accelerator names are compared
 * in lower case, and integer ids are keyed as "#" followed by the number. Menus are heap records
 * whose handles are kept in the store's set, and each call that takes a menu handle checks that
 * set before touching the record. Items are found by position, or by command id through a
 * depth-first search of popups. ChooseMenuItem and TranslateAcceleratorA turn a choice into
 * WM_COMMAND.
 */
#include "platform/Resources.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "platform/Ascii.h"
#include "platform/Backend.h"
#include "platform/Input.h"
#include "platform/Window.h"

namespace win32 {

// Keeps the name as it was registered, case included; lookups go through the lower-case key in
// Store instead.
struct Icon {
    std::string name;
};
// Only the id of the system cursor that was asked for.
struct Cursor {
    WORD id = 0;
};
// The entries are tested in order by TranslateAcceleratorA, and the first one that matches wins.
struct AccelTable {
    std::vector<ACCEL> entries;
};
// Items are kept in display order. A menu reached through an item's popup is destroyed along with
// its parent by DestroyMenu and DeleteMenu.
struct Menu {
    struct Item {
        std::string text;
        UINT id = 0;
        UINT flags = 0;
        // When this is non-null the item is a submenu, and its id and any text are never matched
        // by a command-id search.
        HMENU popup = nullptr;
    };
    std::vector<Item> items;
};

}  // namespace win32

namespace {

using namespace win32;

// The maps hold the records through unique_ptr, so a handle from LoadIconA or LoadAcceleratorsA
// stays valid only until the same name is registered again or ClearResources runs.
struct Store {
    std::map<UINT, std::string> strings;
    std::map<std::string, std::unique_ptr<Icon>> icons;  // by lower-case name
    std::map<std::string, std::unique_ptr<AccelTable>> accelerators;
    std::map<WORD, std::vector<platform::MenuTemplateItem>> menuTemplates;
    // Holds every live menu. CreateMenu adds to it, and DestroyMenu and ClearResources remove from
    // it and delete the record.
    std::set<HMENU> menus;
};

// The store is a function-local static, so it is built on first use whatever the order in which
// files are initialised.
Store& R()
{
    static Store store;
    return store;
}

// For example, MAKEINTRESOURCEA(101) becomes "#101" and "MainIcon" becomes "mainicon", so a lookup
// by id and a lookup by name fall into the same maps.
std::string NameKey(LPCSTR name)
{
    if (!name) return "";
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    return platform::AsciiLower(name);
}

// Both a null handle and one not in the set give false, so callers dereference only handles
// recorded as live.
bool LiveMenu(HMENU menu) { return menu && R().menus.count(menu) != 0; }

// Finds an item by command id (searching popups too) or by position.
Menu::Item* FindItem(HMENU menu, UINT idOrPosition, UINT flags)
{
    if (!LiveMenu(menu)) return nullptr;
    // By position, any item can be returned, including separators and popups, and only the top
    // level of the menu is indexed.
    if (flags & MF_BYPOSITION) {
        if (idOrPosition >= menu->items.size()) return nullptr;
        return &menu->items[idOrPosition];
    }
    for (auto& item : menu->items) {
        // Separators and popup items never match a command id, and because the search is
        // depth-first in display order, a duplicate id resolves to its earliest occurrence.
        if (!item.popup && item.id == idOrPosition && !(item.flags & MF_SEPARATOR)) return &item;
        if (item.popup)
            if (Menu::Item* inner = FindItem(item.popup, idOrPosition, flags)) return inner;
    }
    return nullptr;
}

// The menu and index of an item by position, or by command id searching
// popups too; false when there is none.
bool FindSlot(HMENU menu, UINT idOrPosition, UINT flags, HMENU& owner, std::size_t& index)
{
    // Uses the same matching rules as FindItem, but reports the menu that owns the item and its
    // index, so callers can insert into or erase from a nested popup. owner and index are written
    // only on success.
    if (!LiveMenu(menu)) return false;
    if (flags & MF_BYPOSITION) {
        if (idOrPosition >= menu->items.size()) return false;
        owner = menu;
        index = idOrPosition;
        return true;
    }
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const Menu::Item& item = menu->items[i];
        if (!item.popup && item.id == idOrPosition && !(item.flags & MF_SEPARATOR)) {
            owner = menu;
            index = i;
            return true;
        }
        if (item.popup && FindSlot(item.popup, idOrPosition, flags, owner, index)) return true;
    }
    return false;
}

// An item as AppendMenuA and InsertMenuA describe it; false for a popup
// that is not a live menu.
bool MakeItem(UINT flags, std::uintptr_t idOrPopup, LPCSTR text, Menu::Item& item)
{
    // Position is a lookup mode and the popup is kept in the pointer, so neither bit is stored.
    // MF_POPUP|MF_CHECKED (0x18) stores 0x08, and GetMenuState adds MF_POPUP back.
    item.flags = flags & ~(MF_POPUP | MF_BYPOSITION);
    if (flags & MF_POPUP) {
        item.popup = reinterpret_cast<HMENU>(idOrPopup);
        // Rejecting a popup that is not live keeps items from pointing at destroyed or unknown
        // menus.
        if (!LiveMenu(item.popup)) return false;
    } else {
        item.id = UINT(idOrPopup);
    }
    if (text && !(flags & MF_SEPARATOR)) item.text = text;
    return true;
}

// Builds each popup before it is attached. Template flags such as MF_CHECKED and MF_GRAYED pass
// straight into AppendMenuA. The returned tree is new and belongs to the caller until DestroyMenu.
HMENU BuildMenu(const std::vector<platform::MenuTemplateItem>& items)
{
    HMENU menu = CreateMenu();
    for (const auto& t : items) {
        if (!t.popup.empty()) {
            AppendMenuA(menu, MF_POPUP | t.flags, reinterpret_cast<std::uintptr_t>(BuildMenu(t.popup)), t.text.c_str());
        } else if (t.id == 0 && t.text.empty()) {
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuA(menu, MF_STRING | t.flags, t.id, t.text.c_str());
        }
    }
    return menu;
}

}  // namespace

namespace win32 {

// A stored "Hello" with size 4 copies "Hel" and returns 3. An unknown id still writes an empty
// string so that the buffer is terminated.
int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    auto it = R().strings.find(id);
    if (it == R().strings.end()) {
        buffer[0] = '\0';
        return 0;
    }
    int n = std::min<int>(int(it->second.size()), size - 1);
    std::memcpy(buffer, it->second.data(), std::size_t(n));
    buffer[n] = '\0';
    return n;
}

HICON LoadIconA(HINSTANCE, LPCSTR name)
{
    auto it = R().icons.find(NameKey(name));
    return it == R().icons.end() ? nullptr : it->second.get();
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    // Only the system cursors exist; the game asks for the arrow.
    if (instance || !name || !IS_INTRESOURCE(name)) return nullptr;
    // Nodes of a std::map do not move, so the handle for an id stays the same on every call. Any
    // id below 0x10000 gets a record, not only the arrow.
    static std::map<WORD, Cursor> cursors;
    WORD id = WORD(reinterpret_cast<std::uintptr_t>(name));
    Cursor& c = cursors[id];
    c.id = id;
    return &c;
}

HACCEL LoadAcceleratorsA(HINSTANCE, LPCSTR name)
{
    auto it = R().accelerators.find(NameKey(name));
    return it == R().accelerators.end() ? nullptr : it->second.get();
}

// The high bit 0x8000 of GetKeyState marks a key that is held down. A virtual-key entry matches
// only key-down messages and needs the exact modifier state, so FVIRTKEY|FCONTROL with 'S' fires
// on Ctrl+S but not on Ctrl+Shift+S. A character entry compares wParam only and ignores the
// modifiers.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, MSG* msg)
{
    if (!table || !msg || !hwnd) return 0;
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !charMsg) return 0;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    for (const ACCEL& a : table->entries) {
        if (a.fVirt & FVIRTKEY) {
            if (!keyDown || a.key != msg->wParam) continue;
            if (bool(a.fVirt & FSHIFT) != shift || bool(a.fVirt & FCONTROL) != control || bool(a.fVirt & FALT) != alt)
                continue;
        } else {
            if (!charMsg || a.key != msg->wParam) continue;
        }
        // The command goes in the low word of wParam and 1 in the high word; lParam is 0. Only the
        // first matching entry is sent.
        SendMessageA(hwnd, WM_COMMAND, MAKELPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

// Only integer ids are accepted. Each call builds a fresh tree from the template, so two loads
// give independent menus.
HMENU LoadMenuA(HINSTANCE, LPCSTR name)
{
    if (!name || !IS_INTRESOURCE(name)) return nullptr;
    auto it = R().menuTemplates.find(WORD(reinterpret_cast<std::uintptr_t>(name)));
    return it == R().menuTemplates.end() ? nullptr : BuildMenu(it->second);
}

HMENU CreateMenu()
{
    HMENU menu = new Menu;
    R().menus.insert(menu);
    return menu;
}

// Popups and menu bars are the same record, so either can be attached or shown as the other.
HMENU CreatePopupMenu() { return CreateMenu(); }

BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t idOrPopup, LPCSTR text)
{
    if (!LiveMenu(menu)) return FALSE;
    Menu::Item item;
    if (!MakeItem(flags, idOrPopup, text, item)) return FALSE;
    menu->items.push_back(std::move(item));
    return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, std::uintptr_t idOrPopup, LPCSTR text)
{
    if (!LiveMenu(menu)) return FALSE;
    Menu::Item item;
    if (!MakeItem(flags, idOrPopup, text, item)) return FALSE;
    if (flags & MF_BYPOSITION) {
        // The position is clamped, so position 10 on a three-item menu inserts at index 3, which
        // appends.
        const std::size_t at = std::min<std::size_t>(position, menu->items.size());
        menu->items.insert(menu->items.begin() + std::ptrdiff_t(at), std::move(item));
        return TRUE;
    }
    HMENU owner = nullptr;
    std::size_t index = 0;
    // By command id, the item goes into whichever popup holds the match, just before it.
    if (!FindSlot(menu, position, MF_BYCOMMAND, owner, index)) return FALSE;
    owner->items.insert(owner->items.begin() + std::ptrdiff_t(index), std::move(item));
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT idOrPosition, UINT flags)
{
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!FindSlot(menu, idOrPosition, flags, owner, index)) return FALSE;
    // The erased item's popup stays in the live set without a parent, so whoever holds it must
    // destroy it.
    owner->items.erase(owner->items.begin() + std::ptrdiff_t(index));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT idOrPosition, UINT flags)
{
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!FindSlot(menu, idOrPosition, flags, owner, index)) return FALSE;
    // The popup handle is read before the erase, because the item is gone afterwards.
    HMENU popup = owner->items[index].popup;
    owner->items.erase(owner->items.begin() + std::ptrdiff_t(index));
    if (popup) DestroyMenu(popup);
    return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT idOrPosition, UINT flags)
{
    Menu::Item* item = FindItem(menu, idOrPosition, flags);
    if (!item) return DWORD(-1);
    DWORD previous = item->flags & MF_CHECKED;
    // Only the MF_CHECKED bit of flags is applied. Since MF_UNCHECKED is 0, passing it clears the
    // check. The return value is 0 or 8.
    item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT idOrPosition, UINT flags)
{
    Menu::Item* item = FindItem(menu, idOrPosition, flags);
    if (!item) return -1;
    // The previous state is 0 to 3, made from the grayed and disabled bits. A missing item gives
    // -1.
    BOOL previous = BOOL(item->flags & (MF_GRAYED | MF_DISABLED));
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

UINT GetMenuState(HMENU menu, UINT idOrPosition, UINT flags)
{
    Menu::Item* item = FindItem(menu, idOrPosition, flags);
    if (!item) return UINT(-1);
    UINT state = item->flags;
    // For a popup of three items with no other flags, the result is 0x10 | (3 << 8) = 0x310.
    if (item->popup) state |= MF_POPUP | (UINT(item->popup->items.size()) << 8);
    return state;
}

int GetMenuItemCount(HMENU menu) { return LiveMenu(menu) ? int(menu->items.size()) : -1; }

HMENU GetSubMenu(HMENU menu, int position)
{
    // A non-popup item also gives null, because its popup field is null.
    if (!LiveMenu(menu) || position < 0 || std::size_t(position) >= menu->items.size()) return nullptr;
    return menu->items[std::size_t(position)].popup;
}

int GetMenuStringA(HMENU menu, UINT idOrPosition, LPSTR buffer, int size, UINT flags)
{
    Menu::Item* item = FindItem(menu, idOrPosition, flags);
    if (!item) return 0;
    // With no buffer, the call returns the full text length so the caller can size one; with a
    // buffer, the text is cut to size - 1.
    if (!buffer || size <= 0) return int(item->text.size());
    int n = std::min<int>(int(item->text.size()), size - 1);
    std::memcpy(buffer, item->text.data(), std::size_t(n));
    buffer[n] = '\0';
    return n;
}

// There is nothing to redraw, so the result depends only on the window being valid.
BOOL DrawMenuBar(HWND hwnd) { return IsWindow(hwnd); }

BOOL DestroyMenu(HMENU menu)
{
    if (!LiveMenu(menu)) return FALSE;
    // Each popup is destroyed before its parent. A popup reached a second time is no longer live,
    // so it is not deleted twice.
    for (auto& item : menu->items)
        if (item.popup) DestroyMenu(item.popup);
    R().menus.erase(menu);
    delete menu;
    return TRUE;
}

// The text and caption shown in their printable form: a name taken from a
// damaged file can hold any byte.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    const std::string shown = platform::PrintableText(text ? text : "");
    std::string lines = shown;
    // The echoed copy always ends in a newline, and stderr is flushed before the box, which may
    // block.
    if (lines.empty() || lines.back() != '\n') lines += '\n';
    std::fputs(lines.c_str(), stderr);
    std::fflush(stderr);
    // A null caption is shown as "Error". The back-end's answer is returned unchanged.
    return platform::GetBackend().ShowMessageBox(platform::NativeWindowOf(owner), shown,
                                                 platform::PrintableText(caption ? caption : "Error"), type);
}

}  // namespace win32

namespace platform {

void RegisterString(win32::UINT id, std::string text) { R().strings[id] = std::move(text); }

// Registering a name that already exists frees the old Icon, and any handle LoadIconA gave for it.
void RegisterIcon(std::string name)
{
    auto icon = std::make_unique<Icon>();
    icon->name = name;
    R().icons[platform::AsciiLower(name)] = std::move(icon);
}

void RegisterAccelerators(std::string name, std::vector<win32::ACCEL> entries)
{
    auto table = std::make_unique<AccelTable>();
    table->entries = std::move(entries);
    R().accelerators[platform::AsciiLower(name)] = std::move(table);
}

// The template is stored by value, so menus already built from an earlier template are left
// unchanged.
void RegisterMenu(win32::WORD id, std::vector<MenuTemplateItem> items) { R().menuTemplates[id] = std::move(items); }

bool ChooseMenuItem(win32::HWND hwnd, win32::UINT id)
{
    HMENU menu = GetMenu(hwnd);
    Menu::Item* item = FindItem(menu, id, MF_BYCOMMAND);
    if (!item || (item->flags & (MF_GRAYED | MF_DISABLED))) return false;
    // The message is posted, not sent, so WM_COMMAND comes through the message loop. Its wParam is
    // the bare id, with a high word of 0 rather than the accelerator's 1.
    return PostMessageA(hwnd, WM_COMMAND, id, 0) != FALSE;
}

void ClearResources()
{
    // Iterates over a copy, because erasing from the set during its own loop would invalidate the
    // iterator. No recursion is needed here, since every popup is itself in the set.
    for (HMENU menu : std::vector<HMENU>(R().menus.begin(), R().menus.end())) {
        R().menus.erase(menu);
        delete menu;
    }
    R().strings.clear();
    R().icons.clear();
    R().accelerators.clear();
    R().menuTemplates.clear();
}

}  // namespace platform
