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
// "O", a count, the quoted "WILDDESTTEXT" with the text's identifier
// character, and a blank.
inline std::string WithoutTextRemovals(std::string text)
{
    const std::string removal = " \"WILDDESTTEXT";
    for (std::size_t at = text.find(removal); at != std::string::npos; at = text.find(removal, at)) {
        const std::size_t entry = text.rfind("O ", at);
        if (entry == std::string::npos) break;
        // The identifier, the closing quote and the blank follow.
        const std::size_t end = std::min(text.size(), at + removal.size() + 3);
        text.erase(entry, end - entry);
        at = entry;
    }
    return text;
}

// The game as a failed load must leave it.
inline std::string GameState() { return WithoutTextRemovals(GameText()); }

}  // namespace savetest
