// A small dictionary from an identity to a definition, kept as a list in
// insertion order and searched linearly with the identity's operator==. The
// dictionary owns both halves of every entry. Dictionaries in the game hold
// a handful of entries, and callers depend on the order (the newest
// replacement goes to the tail), so a list serves better than a map.
#pragma once

#include "game/base/LList.h"

template <class Identity, class Definition>
class PDictionary {
public:
    struct Entry {
        Entry(Identity* identity, Definition* definition) : identity(identity), definition(definition) {}
        ~Entry()
        {
            delete identity;
            delete definition;
        }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        Identity* identity;
        Definition* definition;
    };

    PDictionary() = default;
    PDictionary(const PDictionary&) = delete;
    PDictionary& operator=(const PDictionary&) = delete;
    ~PDictionary() { RemoveAllEntries(); }

    // Takes ownership of both. An entry with an equal identity is deleted
    // first; the new entry always goes to the tail. True when no equal entry
    // was there.
    bool AddEntry(Identity* identity, Definition* definition)
    {
        bool replaced = RemoveID(*identity);
        listEntries.AddAtTail(new Entry(identity, definition));
        return !replaced;
    }

    // The definition of the first entry whose identity equals id, or null;
    // it stays owned by the dictionary.
    Definition* DefFromID(const Identity& id) const
    {
        LCell<Entry*>* cell = FindCell(id);
        return cell != nullptr ? cell->GetItem()->definition : nullptr;
    }

    // Deletes the first entry whose identity equals id; true when there was
    // one.
    bool RemoveID(const Identity& id)
    {
        LCell<Entry*>* cell = FindCell(id);
        if (cell == nullptr) return false;
        delete cell->GetItem();
        listEntries.Remove(cell);
        return true;
    }

    void RemoveAllEntries()
    {
        LCell<Entry*>* cell = listEntries.GetHead();
        while (cell != nullptr) {
            delete cell->GetItem();
            cell = listEntries.Remove(cell);
        }
    }

    // Moves every entry, in order, to the tail of the other dictionary,
    // without looking for equal identities there; this one is left empty.
    void MoveAllEntriesTo(PDictionary& other)
    {
        LCell<Entry*>* cell = listEntries.GetHead();
        while (cell != nullptr) {
            other.listEntries.AddAtTail(cell->GetItem());
            cell = listEntries.Remove(cell);
        }
    }

    // For walking the entries in order (saving, listing); the entries stay
    // owned by the dictionary.
    const LList<Entry*>& GetEntryList() const { return listEntries; }

private:
    LCell<Entry*>* FindCell(const Identity& id) const
    {
        for (LCell<Entry*>* cell = listEntries.GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
            if (*cell->GetItem()->identity == id) return cell;
        return nullptr;
    }

    LList<Entry*> listEntries;
};
