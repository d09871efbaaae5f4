// A text per level: the animated devices and the creatures each keep one
// store, so that a level left and entered again (or restored from the save
// game) comes back as the player left it. Each component writes its own
// text; the store only keys it by level number, at most one per level, and
// carries the whole store in the save game:
//   O 1 'door open' O 3 'gate shut' X
// An empty store is the single "X".
#pragma once

#include <cstdint>
#include <iosfwd>

#include "game/base/PDictionary.h"
#include "game/base/Word.h"

class LevelStateStore {
public:
    // The texts are written as words between apostrophes.
    static constexpr char Delimiter = '\'';

    LevelStateStore() = default;
    LevelStateStore(const LevelStateStore&) = delete;
    LevelStateStore& operator=(const LevelStateStore&) = delete;

    // Stores a copy of the text for the current level; an older text of
    // that level goes, and the new entry is the last.
    void Put(const char* text);
    // A new copy of the current level's text (the caller deletes it), or
    // null when the level has none.
    Word* Get() const;
    // Empties the store (a new game).
    void Clear();
    // The number of levels with a text.
    std::size_t Count() const { return entries.GetEntryList().GetSize(); }

    // The save form, entries in the order they were put.
    void Write(std::ostream& out) const;
    // Empties the store and reads the save form. A stream that ends or
    // fails before the closing "X" (a cut or damaged save) ends the reading
    // with false and the stream failed; the entries read whole stay. With
    // a check, a text it refuses (one its component never writes) ends the
    // reading the same way: the save is damaged.
    bool Read(std::istream& in, bool (*check)(const char* text) = nullptr);
    // Takes over the entries of other, in their order, in place of this
    // store's; other is left empty. A save is read into stores of its own
    // first and taken over once all of it has read.
    void TakeFrom(LevelStateStore& other);

    // The level the texts are put and got for: the game's current level
    // (GameLevel.h).
    static std::int32_t CurrentLevel();

private:
    void PutFor(std::int32_t level, const Word& text);

    PDictionary<std::int32_t, Word> entries;
};

// The animated devices' store: each level's device state text
// (QV3DAnimDispatch::SaveState), emptied for a new game. Lifetime: the
// game.
extern LevelStateStore gameDeviceStore;
