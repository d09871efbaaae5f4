/*
 * Keeps the backpack as a linked list of heap entries, each owning a copied name, with new items
 * added at the head so position 0 is always the newest. AddItem and RemoveItem keep freeSpace and
 * itemCount in step with the list, and Find walks it head to tail comparing names with qv_strcmp.
 * The menu builder and the option lookup both count from the head, so letter "a" and position 0
 * name the same entry. SerializeFrom reads into a separate backpack and hands its entries over
 * through TakeFrom only once the whole form has been read.
 */
#include "game/ui/QVBackpack.h"

#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#include "game/base/QVCallJournal.h"
#include "game/base/QVStrUtil.h"
#include "game/base/Word.h"

// The one global backpack; its destructor frees whatever entries are left at program end.
QVBackpack gameBackpack;

namespace {

// Shared by every backpack; every member stays null until SetServices copies a table in.
QVBackpackServices services;

char* CopyText(const std::string& text) { return qv_strdup(text.c_str()); }

}  // namespace

void QVBackpack::SetServices(const QVBackpackServices* given)
{
    // A null pointer puts back the default table rather than keeping the old one.
    services = given != nullptr ? *given : QVBackpackServices{};
}

const QVBackpackServices& QVBackpack::Services() { return services; }

QVBackpack::~QVBackpack() { FreeEntries(); }

void QVBackpack::FreeEntries()
{
    // Remove gives the cell to continue from, so the loop advances while unlinking; names and
    // entries are freed by hand because the list holds only pointers. freeSpace and itemCount are
    // left for the caller to reset.
    for (LCell<Entry*>* cell = items.GetHead(); cell != nullptr; cell = items.Remove(cell)) {
        delete[] cell->GetItem()->name;
        delete cell->GetItem();
    }
}

LCell<QVBackpack::Entry*>* QVBackpack::Find(const char* name) const
{
    // The first match from the newest entry wins; AddItem never makes a second entry for a name
    // already carried.
    for (LCell<Entry*>* cell = items.GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
        if (qv_strcmp(cell->GetItem()->name, name) == 0) return cell;
    return nullptr;
}

bool QVBackpack::AddItem(const char* name, std::int32_t size)
{
    // With 3 free, adding an item of size 4 fails and nothing changes; a size of 0 fits even in a
    // full backpack.
    if (size < 0 || freeSpace < size) return false;
    // A carried item only gains a unit; a new one goes to the head and becomes the newest.
    if (LCell<Entry*>* cell = Find(name)) {
        ++cell->GetItem()->count;
    } else {
        items.AddAtHead(new Entry{qv_strdup(name), size, 1});
        ++itemCount;
    }
    freeSpace -= size;
    return true;
}

bool QVBackpack::RemoveItem(const char* name)
{
    LCell<Entry*>* cell = Find(name);
    if (cell == nullptr) return false;
    Entry* entry = cell->GetItem();
    freeSpace += entry->size;
    // The last unit unlinks and frees the entry, so any name pointer handed out earlier by
    // GetNames or GetNewestName stops being valid.
    if (entry->count < 2) {
        items.Remove(cell);
        delete[] entry->name;
        delete entry;
        --itemCount;
    } else {
        --entry->count;
    }
    return true;
}

bool QVBackpack::HasItem(const char* name) const { return Find(name) != nullptr; }

std::int32_t QVBackpack::GetCount(const char* name) const
{
    LCell<Entry*>* cell = Find(name);
    return cell != nullptr ? cell->GetItem()->count : 0;
}

std::int32_t QVBackpack::GetPosition(const char* name) const
{
    std::int32_t position = 0;
    // Counts cells from the head, the same order the menu letters use, so "a" + position is the
    // item's option letter while position is below MenuItems.
    for (LCell<Entry*>* cell = items.GetHead(); cell != nullptr; cell = cell->GetCellTailwise(), ++position)
        if (qv_strcmp(cell->GetItem()->name, name) == 0) return position;
    return -1;
}

const char* QVBackpack::GetNewestName() const { return items.IsEmpty() ? nullptr : items.GetHead()->GetItem()->name; }

const char* QVBackpack::GetOldestName() const { return items.IsEmpty() ? nullptr : items.GetTail()->GetItem()->name; }

std::int32_t QVBackpack::GetNames(const char** names, std::int32_t n) const
{
    std::int32_t copied = 0;
    // names must have room for n pointers; n of 0 or less copies nothing.
    for (LCell<Entry*>* cell = items.GetHead(); cell != nullptr && copied < n; cell = cell->GetCellTailwise())
        names[copied++] = cell->GetItem()->name;
    return copied;
}

void QVBackpack::Reset()
{
    QVCallJournal::Write("QVBackpack::Reset");
    FreeEntries();
    // Only the free space and count are reset; capacity keeps its value.
    freeSpace = Capacity;
    itemCount = 0;
}

char* QVBackpack::BuildInventoryMenu() const
{
    std::string menu;
    // For a head entry "gem" carried 4 times with no picture, the first option reads
    // "&optiona&centergem\n&centerx4\n"; one unit leaves the second line empty but still ends it,
    // so every option takes two lines.
    char letter = 'a';
    // Letters stop after "y", so items past the 25th are not offered.
    for (LCell<Entry*>* cell = items.GetHead(); cell != nullptr && letter < 'a' + MenuItems;
         cell = cell->GetCellTailwise(), ++letter) {
        const Entry* entry = cell->GetItem();
        const char* picture = services.inventoryFileName != nullptr ? services.inventoryFileName(entry->name) : nullptr;
        // The text "NULL" counts as no picture, falling back to the item's name.
        if (picture != nullptr && std::strcmp(picture, "NULL") == 0) picture = nullptr;
        menu += "&option";
        menu += letter;
        if (picture != nullptr) {
            menu += "&center &pict ..\\Media\\Objects\\Inventory\\";
            menu += picture;
        } else {
            menu += "&center";
            if (entry->name != nullptr) menu += entry->name;
        }
        menu += '\n';
        if (entry->count >= 2) menu += "&centerx" + std::to_string(entry->count);
        menu += '\n';
    }
    // Added even when the backpack is empty, so the menu always has an option.
    menu += "&center&optionz<none>\n";
    return CopyText(menu);
}

char* QVBackpack::GetItemNameForOption(char letter) const
{
    if (letter == 'z') return qv_strdup("<none>");
    const int position = letter - 'a';
    // A letter before "a" gives a negative position and so no item; otherwise the cell at that
    // index from the head, as in the menu.
    LCell<Entry*>* cell = position >= 0 ? items[static_cast<std::size_t>(position)] : nullptr;
    const char* name = cell != nullptr ? cell->GetItem()->name : nullptr;
    return qv_strdup(name != nullptr ? name : "");
}

void QVBackpack::SerializeTo(std::ostream& out) const
{
    // The stored capacity is written, but reading back accepts only Capacity.
    out << capacity << ' ' << freeSpace << ' ' << itemCount << ' ';
    for (LCell<Entry*>* cell = items.GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        const Entry* entry = cell->GetItem();
        // Word writes the name as a quoted word so names with spaces read back whole.
        out << "O " << Word(entry->name) << ' ' << entry->size << ' ' << entry->count << ' ';
    }
    out << 'X';
}

bool QVBackpack::SerializeFrom(std::istream& in)
{
    // Read into a backpack of its own, which becomes this one only when the
    // whole form has read.
    QVBackpack read;
    auto damaged = [&in] {
        in.setstate(std::ios::failbit);
        return false;
    };
    std::int32_t readCapacity = 0;
    std::int32_t readItemCount = 0;
    // A failed read already leaves the stream failed, so no setstate is needed here.
    if (!(in >> readCapacity >> read.freeSpace >> readItemCount)) return false;
    // damaged() fails the stream for forms that read but hold impossible numbers.
    if (readCapacity != Capacity || read.freeSpace < 0) return damaged();
    // Each entry starts with one character ("O" when written here); "X" ends
    // the list. A save cut short never reaches its "X": the end of the
    // stream, or any read that fails, ends the reading as a failure.
    // The free space and the sizes of every unit carried together are what
    // removing them all would leave free; it must be a free space too.
    std::int64_t space = read.freeSpace;
    for (;;) {
        char mark = 0;
        if (!(in >> mark)) return false;
        if (mark == 'X') break;
        Word name;
        std::int32_t size = 0;
        std::int32_t count = 0;
        if (!(in >> name >> size >> count)) return false;
        if (size < 0 || count < 1) return damaged();
        // For "50 41 2 O rope 1 1 O gem 2 4 X": 41 + 1 + 8 = 50. The 64-bit sum keeps size times
        // count from overflowing before the check.
        space += static_cast<std::int64_t>(size) * count;
        if (space > INT32_MAX) return damaged();
        // AddAtTail keeps the written order, so the head stays the newest.
        read.items.AddAtTail(new Entry{qv_strdup(static_cast<const char*>(name)), size, count});
    }
    // The entries read are what the backpack holds, so a damaged count can
    // never send a reader of the names past the end of the list.
    read.itemCount = static_cast<std::int32_t>(read.items.GetSize());
    // Every early return above leaves this backpack untouched; the local one frees what it read
    // when it goes.
    TakeFrom(read);
    return true;
}

void QVBackpack::TakeFrom(QVBackpack& other)
{
    // Taking from itself would free the entries before moving them, so it does nothing.
    if (&other == this) return;
    FreeEntries();
    // The entry pointers move rather than being copied, each unlinked from other so it has one
    // owner.
    for (LCell<Entry*>* cell = other.items.GetHead(); cell != nullptr; cell = other.items.Remove(cell))
        items.AddAtTail(cell->GetItem());
    capacity = other.capacity;
    freeSpace = other.freeSpace;
    itemCount = other.itemCount;
    // other's list is already empty; Reset brings its counts back to match.
    other.Reset();
}
