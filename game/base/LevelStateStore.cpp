#include "game/base/LevelStateStore.h"

#include <istream>
#include <ostream>

#include "game/base/GameLevel.h"

LevelStateStore gameDeviceStore;

std::int32_t LevelStateStore::CurrentLevel() { return GameLevel::Current(); }

void LevelStateStore::PutFor(std::int32_t level, const Word& text)
{
    auto* copy = new Word(text);
    copy->Delimiter = Delimiter;
    // AddEntry deletes the level's older entry before appending.
    entries.AddEntry(new std::int32_t(level), copy);
}

void LevelStateStore::Put(const char* text) { PutFor(CurrentLevel(), Word(text)); }

Word* LevelStateStore::Get() const
{
    const Word* text = entries.DefFromID(CurrentLevel());
    return text != nullptr ? new Word(*text) : nullptr;
}

void LevelStateStore::Clear() { entries.RemoveAllEntries(); }

void LevelStateStore::TakeFrom(LevelStateStore& other)
{
    if (&other == this) return;
    Clear();
    other.entries.MoveAllEntriesTo(entries);
}

void LevelStateStore::Write(std::ostream& out) const
{
    for (const LCell<PDictionary<std::int32_t, Word>::Entry*>* cell = entries.GetEntryList().GetHead(); cell != nullptr;
         cell = cell->GetCellTailwise()) {
        const auto* entry = cell->GetItem();
        out << "O " << *entry->identity << ' ' << *entry->definition << ' ';
    }
    out << 'X';
}

bool LevelStateStore::Read(std::istream& in, bool (*check)(const char* text))
{
    Clear();
    // Each entry starts with one character ("O" when written here) and "X"
    // ends the store. A save cut short never gives its "X", so the end of
    // the stream or any read that fails ends the reading too.
    for (;;) {
        char mark = 0;
        if (!(in >> mark)) return false;
        if (mark == 'X') return true;
        std::int32_t level = 0;
        Word text;
        text.Delimiter = Delimiter;
        if (!(in >> level >> text)) return false;
        if (check != nullptr && !check(text)) {
            in.setstate(std::ios::failbit);
            return false;
        }
        PutFor(level, text);
    }
}
