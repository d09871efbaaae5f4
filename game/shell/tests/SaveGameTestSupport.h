// What the save tests compare a game by: the text a save of it gives. A
// load that fails must leave that text as it was, but for one thing: the
// error it shows on screen, like every script text, schedules its own
// removal, and scheduled entries are saved.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>

#include "game/shell/SaveGame.h"

namespace savetest {

// The whole game as a save writes it; empty when it cannot be written.
inline std::string GameText()
{
    std::ostringstream out;
    return WriteSaveGame(out) ? out.str() : std::string();
}

// The save text without the scheduled removals of on-screen texts: each is
// "O", a count, the word "WILDDESTTEXT" with the text's identifier
// character, and a blank. The word is quoted, bare when the identifier is
// the quote itself, or counted (""13:) when it is white space.
inline std::string WithoutTextRemovals(std::string text)
{
    const std::string removal = "WILDDESTTEXT";
    const std::string counted = "\"\"13:";
    for (std::size_t at = text.find(removal); at != std::string::npos; at = text.find(removal, at)) {
        std::size_t end = at + removal.size() + 1;  // past the identifier
        if (at >= counted.size() && text.compare(at - counted.size(), counted.size(), counted) == 0) {
        } else if (at > 0 && text[at - 1] == '"') {
            ++end;  // the closing quote
        }
        const std::size_t entry = text.rfind("O ", at);
        if (entry == std::string::npos || end > text.size()) break;
        text.erase(entry, std::min(text.size(), end + 1) - entry);  // and the blank after it
        at = entry;
    }
    return text;
}

// The game as a failed load must leave it.
inline std::string GameState() { return WithoutTextRemovals(GameText()); }

}  // namespace savetest
