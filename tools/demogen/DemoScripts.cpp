#include "tools/demogen/DemoScripts.h"

#include <cstddef>
#include <memory>

#include "game/gem/Gem.h"
#include "game/gem/GemScriptFile.h"
#include "tools/demogen/DemoFiles.h"
#include "tools/demogen/DemoLevel2.h"

namespace fs = std::filesystem;

namespace {

using Message = GEM::Grammar::Message;

// The global traps: text settings for every level, and what using an
// object does where no level says otherwise.
constexpr const char* StartUpScript = R"(// Velmorrow demo: the global traps, read at start and at every new game.
// A level's own trap for the same event hides these unless it passes the
// event down.

WHEN LOADING
BEGIN
  TEXTCOLOR 255 240 200
  TEXTTIME 4
END

WHEN USE key
BEGIN
  SAY BEGIN
The key fits no lock here.
END
END

WHEN USE gem
BEGIN
  SAY BEGIN
The gem is warm in your hand.
END
END
)";

// Level 1, the menu room: the menu opens over it, the script greets.
constexpr const char* MenuScript = R"(// Level 1: the menu room.

WHEN LOADING
BEGIN
  TEXTPOS 0.05 0.9
  SAY BEGIN
Velmorrow - a small demo
END
END
)";

// Level 2: the key and the gem, placed once per game; the dog notices the
// player only near it (within 2, or 5 ahead of it), so that it keeps to
// its round in the metal room until the player comes up to it there; the
// door opens as the player comes up to the doorway (not from the ladder
// beside it) and closes behind him; a hint after a few
// seconds, and word of what was found. The game is won when the player
// brings the key and the gem back to the doorway: the last screen shows,
// and the game stands still behind it until a key is pressed, which ends
// it at the menu.
constexpr const char* Demo2Script = R"(// Level 2: the stone cell (cell_a) and the metal cell (cell_b), joined by
// a doorway. The key waits in the stone cell and the gem in the metal
// one. They are placed once per game: PLACED is global, so a return to
// the level finds them where they were left. The hint, too, is given
// once per game (HINTED): a return runs LOADING again, and a hint
// scheduled then would come on top of the first. The gem sparkles until
// it is taken.

WHEN LOADING
BEGIN
  CREATECOORD doorway 0 2 0 cell_a
  CREATECOORD sparkle 11 0.6 -5 cell_b
  IF PLACED = 0 BEGIN
    CREATEOBJ key -11 0.05 5
    CREATEOBJ gem 11 0.35 -5
    DEFINE PLACED 1
  END
  CHECKINVENTORY gem
  IF HASITEM = 0 CREATEPARTICLESYS sparkle.pef sparkle 1 "NULL"
  SETBEASTDATA DOG rex visualDist 3
  SETBEASTDATA DOG rex nonvisualDist 2
  TEXTPOS 0.05 0.1
  IF HINTED = 0 BEGIN
    DEFINE HINTED 1
    SCHEDULE "hint" 3
  END
  PASSDOWN
END

WHEN ENTERRANGE doorway 2.5
BEGIN
  // A door open or opening stays so: played again from its start it
  // would first slam shut, on whoever stands in the doorway.
  IF DOOROPEN = 0 PLAYANIMATION PING door slide
  DEFINE DOOROPEN 1
  CHECKINVENTORY gem
  IF HASITEM = 1 BEGIN
    CHECKINVENTORY key
    IF HASITEM = 1 BEGIN
      SAY BEGIN
You have the key and the gem.
END
      SCHEDULE "won" 3
    END
  END
END

WHEN EXITRANGE doorway 8.5
BEGIN
  // The door shuts only when the player is out of its way: a body
  // touching the panel, even high in a jump, is nearer than 8.5.
  // Likewise a shut door is not played back from its open end.
  IF DOOROPEN = 1 BEGIN
    PLAYANIMATION PONG door slide
    DEFINE DOOROPEN 0
  END
END

WHEN ENTERRANGE gem 5
BEGIN
  SAY BEGIN
Something glitters in the metal room.
END
END

WHEN MOUSECLICK key
BEGIN
  IF PROXIMITY > 9 SAY BEGIN
The key is out of reach.
END
END

WHEN PICKUP key
BEGIN
  PLAYSOUND SND_pickup
  SAY BEGIN
You take the key.
END
END

WHEN PICKUP gem
BEGIN
  PLAYVIDEO gem.avi
  PLAYSOUND SND_pickup
  DESTROYPARTICLESYS 1
  SCHEDULE "gemfound" 1
END

WHEN SCHEDULED "hint"
BEGIN
  SAY BEGIN
Find the key and the gem.
END
END

WHEN SCHEDULED "gemfound"
BEGIN
  CHECKINVENTORY key
  IF HASITEM = 1 SAY BEGIN
You hold the key and the gem. Bring them to the door.
END
  ELSE SAY BEGIN
The gem is yours. The key is still out there.
END
END

// The last screen; on the next pass, once it is drawn, the game stands
// still behind it until a key goes down, and that key ends the game at
// the menu, where New Game starts afresh.
WHEN SCHEDULED "won"
BEGIN
  SHOWPICT "youwon.pix" 0 0
  SCHEDULE "over" 0
END

WHEN SCHEDULED "over"
BEGIN
  GETKEYSTROKE
  LOADLEVEL menu
END
)";

const DemoScript Scripts[] = {
    {"StartUp.GEM",
     StartUpScript,
     {{Message::Loading_Message, nullptr, 0}, {Message::Use_Message, "key", 0}, {Message::Use_Message, "gem", 0}},
     3,
     0},
    {"menu.GEM", MenuScript, {{Message::Loading_Message, nullptr, 0}}, 1, 0},
    {"demo2.GEM",
     Demo2Script,
     {{Message::Loading_Message, nullptr, 0},
      {Message::Enter_Range_Message, "doorway", 2.5f},
      {Message::Exit_Range_Message, "doorway", Demo2DoorShutsAt},
      {Message::Enter_Range_Message, "gem", 5},
      {Message::Mouse_Click_Message, "key", 0},
      {Message::Pickup_Message, "key", 0},
      {Message::Pickup_Message, "gem", 0},
      {Message::Scheduled_Message, "hint", 0},
      {Message::Scheduled_Message, "gemfound", 0},
      {Message::Scheduled_Message, "won", 0},
      {Message::Scheduled_Message, "over", 0}},
     11,
     3},
};

// The message the game raises for the trap.
std::unique_ptr<Message> MessageOf(const DemoTrap& trap)
{
    void* node = nullptr;
    switch (trap.type) {
    case Message::Enter_Range_Message: node = new Message::Enter_Range(trap.name, trap.distance); break;
    case Message::Exit_Range_Message: node = new Message::Exit_Range(trap.name, trap.distance); break;
    case Message::Mouse_Click_Message: node = new Message::Mouse_Click(trap.name); break;
    case Message::Pickup_Message: node = new Message::Pickup(trap.name); break;
    case Message::Scheduled_Message: node = new Message::Scheduled(trap.name); break;
    case Message::Use_Message: node = new Message::Use(trap.name); break;
    default: break;
    }
    return std::make_unique<Message>(trap.type, node);
}

const char* CheckScript(const fs::path& data, const DemoScript& script)
{
    GEM engine;
    GEM::TrapDictionary traps;
    LList<GEM::RangePollEntry*> polls;
    const bool read = GEM::ParseStream((data / script.file).string().c_str(), &traps, &polls, engine);
    const std::size_t pollCount = polls.GetSize();
    for (auto* cell = polls.GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
        delete cell->GetItem();
    if (!read) return "the script reader stops in it";
    if (traps.GetEntryList().GetSize() != script.count) return "it holds other traps than meant";
    if (pollCount != script.rangePolls) return "its range polls";
    for (std::size_t i = 0; i < script.count; ++i)
        if (traps.DefFromID(*MessageOf(script.traps[i])) == nullptr) return "an event finds no trap";
    return nullptr;
}

}  // namespace

bool DemoWriteScriptSet(const fs::path& data, std::span<const DemoScript> scripts, std::string& error)
{
    for (const DemoScript& script : scripts)
        if (!DemoWriteText(data / script.file, script.text, error)) return false;
    return true;
}

bool DemoCheckScriptSet(const fs::path& data, std::span<const DemoScript> scripts, std::string& error)
{
    for (const DemoScript& script : scripts) {
        if (const char* fault = CheckScript(data, script)) {
            error = std::string(script.file) + " does not read back: " + fault;
            return false;
        }
    }
    return true;
}

bool DemoWriteScripts(const fs::path& data, std::string& error) { return DemoWriteScriptSet(data, Scripts, error); }

bool DemoCheckScripts(const fs::path& data, std::string& error) { return DemoCheckScriptSet(data, Scripts, error); }
