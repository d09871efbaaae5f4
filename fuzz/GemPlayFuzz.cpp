// A level script played, saved and loaded. The input's first byte is the
// number of passes to play, the second chooses the events raised (one bit
// each), the third the object they name; the rest is the level's script,
// "cave.GEM" of the one-level game. The level starts as a new game, the
// passes run (scheduled entries fall due, FIVESECOND comes every fifth
// second of the headless clock, which the passes drive) with the chosen events raised
// at the start and after every sixteenth pass, and then the game is saved
// to "SaveGame.txt" and loaded: a running game can always be saved (an
// entry past due and a trap's picture are saved too). Every save the game
// writes must load, and the game loaded must be the game saved: written
// again it gives the same text (the scheduled entries come back in
// reverse order, so with two or more only the text after a second round
// is compared).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/FuzzCaveLevel.h"
#include "fuzz/FuzzGemEvents.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/QVCallJournal.h"
#include "game/gem/Gem.h"
#include "game/shell/SaveGame.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

long long passesPlayed = 0;

// The calendar the engine reads is the headless clock's, held still and
// moved on by the passes, TicksPerSecond to a second, from a second
// divisible by five for each input.
std::uint64_t clockStart = 0;

void StartTheClock() { clockStart = (platform::headless::ClockMicroseconds() / 5000000 + 1) * 5000000; }

void ClockToThePasses()
{
    const std::uint64_t at = clockStart + static_cast<std::uint64_t>(passesPlayed) * 1000000 /
                                              static_cast<std::uint64_t>(GEM::TicksPerSecond);
    const std::uint64_t now = platform::headless::ClockMicroseconds();
    if (at > now) platform::headless::AdvanceClock(static_cast<std::uint32_t>((at - now + 999) / 1000));
}

// The scheduled entries, for their count.
struct Schedule : GEM {
    using GEM::ScheduleList;
};

std::size_t ScheduledCount() { return (GameEngine.*(&Schedule::ScheduleList)).GetSize(); }

std::string Write()
{
    std::ostringstream out;
    if (!WriteSaveGame(out)) fuzz::Broken("a game cannot be written");
    return out.str();
}

// Saves to the file and loads it, as the player's keys do.
void SaveAndLoad(const std::string& file)
{
    if (!SaveGameToFile(file.c_str())) fuzz::Broken("a game cannot be saved");
    if (!LoadGameFromFile(file.c_str())) fuzz::Broken("a saved game does not load");
}

const char* const Names[] = {"key", "gem", "door", "doorway", "lamp", "x"};

void RaiseEvents(std::uint8_t events, const char* name)
{
    fuzz::RaiseObjectEvents(events, name);
    if (events & 0x80) GameEngine.Scheduled("hint");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("gem_play");
    fuzz::QuietDiagnostics();
    fuzz::InstallCaveLevel("gem_play");

    fuzz::CaveGame::Install();
    platform::headless::SetClockStep(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const int passes = in.Byte();
    const std::uint8_t events = in.Byte();
    const char* name = Names[in.Byte() % (sizeof Names / sizeof Names[0])];

    fuzz::CaveGame::Clear();
    passesPlayed = 0;
    StartTheClock();
    ClockToThePasses();
    fuzz::WriteFile(fuzz::ScratchPath("cave.GEM"), in.RestData(), in.RestSize());

    if (GameEngine.Load_Level_By_Number(1, GEM::LoadNew)) {
        RaiseEvents(events, name);
        for (int pass = 1; pass <= passes; ++pass, ++passesPlayed) {
            ClockToThePasses();
            GEM::Update(&GameEngine);
            if (pass % 16 == 0) RaiseEvents(events, name);
        }
    }

    const std::string file = fuzz::ScratchPath(SaveGameFileName);
    const std::string first = Write();
    const bool reversible = ScheduledCount() < 2;
    SaveAndLoad(file);
    const std::string second = Write();
    if (reversible && second != first) fuzz::Broken("a game loaded is written otherwise");
    SaveAndLoad(file);
    if (Write() != first) fuzz::Broken("a game loaded twice is written otherwise");
    QVCallJournal::Clear();
    return 0;
}
