// Numbers in the text save game. A float is written with nine significant
// digits ("%.9g"), enough to read back the very same float: money in cents
// above $10,000, coordinates and large counters survive a save and a load.
// Whole numbers up to 999999 come out as they always did ("3", "123456"),
// and the shorter six-digit form of older saves still reads. The form does
// not follow the process's locale: the decimal point is always '.'.
#pragma once

#include <iosfwd>
#include <string_view>

// The text save game's one file name, for every part that saves or loads
// it: the player's save and load keys, the menu's "Load Game" and the
// shell's save game.
inline constexpr char SaveGameFileName[] = "SaveGame.txt";

// The save form of the number: "%.9g" in the classic locale, "inf",
// "-inf" and "nan" included.
void WriteSaveNumber(std::ostream& out, float value);

// The whole text as a number in the form above (any number of digits, an
// exponent, inf and nan); false, value untouched, for anything else.
bool ParseSaveNumber(std::string_view text, float* value);

// One blank-delimited word of the stream read as ParseSaveNumber reads it;
// a word that is not a number fails the stream and leaves value untouched.
bool ReadSaveNumber(std::istream& in, float* value);
