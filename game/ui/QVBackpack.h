// What the player carries. Every item has a name, the space one unit of it
// takes and the number of units carried; the sizes of all units together
// may not pass the backpack's capacity of 50. The newest item sits at the
// head of the list: it is the first the inventory menu offers ("a") and
// the carousel counts positions from it. The player's pick-up and drop,
// the script commands, the inventory carousel and the right-click panel
// use the one global backpack, and the save game writes it and reads it
// back.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "game/base/LList.h"

// What the backpack reaches above its level, installed by the shell
// (game/shell/Wiring.cpp). A null member is the default.
struct QVBackpackServices {
    // How the menu finds an item's inventory picture (the game objects'
    // InventoryFileNameFromGameObjectName): a file name under
    // "..\Media\Objects\Inventory\", or null (or "NULL") for none. Null:
    // no item has a picture.
    const char* (*inventoryFileName)(const char* name) = nullptr;
};

class QVBackpack {
public:
    static constexpr std::int32_t Capacity = 50;
    // Options "a" to "y": "z" belongs to the menu's closing "<none>", so
    // no more items than these are offered at once.
    static constexpr int MenuItems = 25;

    QVBackpack() = default;
    virtual ~QVBackpack();
    QVBackpack(const QVBackpack&) = delete;
    QVBackpack& operator=(const QVBackpack&) = delete;

    // One more unit of the named item (names compare with qv_strcmp, so a
    // null name is a name of its own). False, with nothing changed, when
    // the free space is smaller than size, or size is negative (no unit
    // makes room).
    bool AddItem(const char* name, std::int32_t size);
    // One unit fewer, its size back to the free space; the item goes when
    // its last unit does. False when it is not carried.
    bool RemoveItem(const char* name);
    bool HasItem(const char* name) const;
    // Units carried of the item; 0 when it is not carried.
    std::int32_t GetCount(const char* name) const;
    // The item's place from the head (the newest) counting from 0; -1 when
    // it is not carried.
    std::int32_t GetPosition(const char* name) const;
    // The names at the head and the tail; null when the backpack is empty.
    const char* GetNewestName() const;
    const char* GetOldestName() const;
    // Copies up to n name pointers, head first, into names (which stay the
    // backpack's); the number copied.
    std::int32_t GetNames(const char** names, std::int32_t n) const;

    std::int32_t GetCapacity() const { return capacity; }
    std::int32_t GetFreeSpace() const { return freeSpace; }
    // The number of different items.
    std::int32_t GetItemCount() const { return itemCount; }

    // Empty, all 50 free.
    void Reset();

    // The inventory panel's mark-up: an option per item from the head
    // ("a" onward, at most MenuItems of them), its inventory picture
    // centred or else its name, under it "x<count>" when more than one unit
    // is carried, and last the option "z" "<none>". A new text; free it
    // with delete[].
    char* BuildInventoryMenu() const;
    // Puts the menu into a text panel: its items cleared, then the mark-up
    // added. Any panel with ClearItems() and AddText(text) will do.
    template <class Panel>
    void FillPanel(Panel* panel) const
    {
        char* menu = BuildInventoryMenu();
        panel->ClearItems();
        panel->AddText(menu);
        delete[] menu;
    }
    // The name of the item the menu offers under letter: "<none>" for "z",
    // an empty text when the letter names no item. A new text; free it with
    // delete[].
    char* GetItemNameForOption(char letter) const;

    // The save form: capacity, free space and item count, then each item
    // head first as "O " name (a quoted word) size count, and "X" to end:
    //   50 41 2 O "rope" 1 1 O "gem" 2 4 X
    void SerializeTo(std::ostream& out) const;
    // Reads the save form in place of what the backpack holds, keeping the
    // order. A form cut short or damaged gives false, with the stream
    // failed, and leaves the backpack as it was. Damaged is also a form of
    // numbers no backpack could come to hold: a capacity other than 50,
    // negative free space, an item without a unit or of negative size, or
    // units whose sizes and the free space together pass what 32 bits hold
    // (the free space their removal would leave). The item count written
    // beside the entries is only a copy of their number and is not
    // believed.
    bool SerializeFrom(std::istream& in);
    // Takes over all that other holds, which is left empty.
    void TakeFrom(QVBackpack& other);

    // The services (a copy of the given table; null: every member null).
    static void SetServices(const QVBackpackServices* services);
    static const QVBackpackServices& Services();

private:
    struct Entry {
        char* name;
        std::int32_t size;
        std::int32_t count;
    };

    LCell<Entry*>* Find(const char* name) const;
    void FreeEntries();

    std::int32_t capacity = Capacity;
    std::int32_t freeSpace = Capacity;
    std::int32_t itemCount = 0;
    LList<Entry*> items;
};

// The player's backpack. Lifetime: the game (a new game empties it).
extern QVBackpack gameBackpack;
