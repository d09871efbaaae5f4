// The save game: one text file in the data directory that holds the whole
// game, each component writing its own piece, in this order, with one blank
// after each of the first six:
//   1. the version word, "version1.3" in double quotes;
//   2. the script engine's state (its level, variables, scheduled entries
//      and the per-level stores of devices and creatures);
//   3. the backpack;
//   4. the current portal cell's name as a quoted word;
//   5. and 6. the player's position and orientation;
//   7. the game objects;
//   8. "look", the player's look up or down (radians, 0 level) and "X";
//      saves written before it end with the objects and load looking
//      straight ahead;
//   9. "pictures" and the script pictures on screen (see GemLevelLoad.h);
//      saves written before it end with the look, and load with the
//      pictures their level's LOADING shows.
// Loading reads every piece into memory first, in the same order, and puts
// them in place only when the whole file has read: the script engine's
// piece starts the saved level, with the backpack and the global variables
// put back before the level's LOADING runs, and the others then put the player and the objects
// back into it. A save cut short or damaged changes
// nothing. A scheduled entry past due (saved in the pass a trap scheduled
// it for the next) runs at the first pass after the load, with the saved
// pictures on screen: a save taken as the last screen came loads to the
// last screen, and its hold follows. An older build's save holds no
// pictures, and such an entry is dropped from it: the game loaded plays
// on.
//
// A save never touches the old file until the new one is written whole:
// the text goes into a file beside it that is then renamed over it, so a
// failed or interrupted save leaves the previous save as it was.
#pragma once

#include <iosfwd>

#include "game/base/SaveNumber.h"  // SaveGameFileName
#include "game/base/Word.h"

// The first piece of every save; a file that starts otherwise is refused.
extern const Word SaveGameVersion;

// Writes the game to the file and shows "Game Saved\n" through the script
// engine, or "Error Saving Game.\n" when the file could not be written (the
// old file then stays as it was). True when saved. A game that a load
// could not give back (GEM::CanBeSaved: a trap or a level load half done,
// which the player's F6 never meets) is not saved: "The game cannot be
// saved now.\n", and the old file stays.
bool SaveGameToFile(const char* fileName);

// Reads the game from the file; true when it was loaded. A missing file (or
// no name) and a save cut short or damaged show "Error Loading Game.\n", a
// file of another version "Invalid Save file version\n"; the game then
// stays exactly as it was.
bool LoadGameFromFile(const char* fileName);

// The file's text without the file: the pieces written to or read from a
// stream, for the two above and for tests. Writing gives false when the
// stream failed.
bool WriteSaveGame(std::ostream& out);
enum class SaveGameRead { Loaded, WrongVersion, Damaged };
SaveGameRead ReadSaveGame(std::istream& in);
