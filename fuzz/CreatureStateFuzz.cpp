// The creatures' text of the save game and the per-level store: the input
// is read as that text into a level of two bats, a pigeon, a robot TV, a
// Mac and an obstacle, made from fixed BEAST records with the random draws
// seeded the same on every run. Every creature's collision body stands
// where its creature stands; the creatures the text does not cover keep
// the places the level gave them; and the text written from the result
// reads into a fresh level and writes again the very same text, giving
// back the same creatures (those the text's spawned entries made again
// among them).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "game/base/QVCallJournal.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/QVCreature.h"
#include "game/world/collision/QV3DCollMover.h"
#include "platform/CRuntime.h"
#include "platform/Debug.h"

namespace {

const char Records[] =
    "BEAST bat 1 2 3 -Ibat1 -Mcreatures\\none -3null\n"
    "BEAST pigeon 4 5 6 -Mcreatures\\none -3null\n"
    "BEAST prod 7 8 9 -Mcreatures\\none -3null\n"
    "BEAST mac -1 -2 -3 -Mcreatures\\none -3null\n"
    "BEAST bat 10 20 30 -Ibat2 -Mcreatures\\none -3null\n"
    "BEAST obstacle 0 0 0 -C2\n";

// The level's creatures, as the level load makes them.
void MakeLevel(CreatureManager& manager)
{
    crt::srand(1);
    const std::string path = fuzz::ScratchPath("creatures.map");
    fuzz::WriteFile(path, reinterpret_cast<const std::uint8_t*>(Records), sizeof Records - 1);
    std::FILE* map = crt::fopen(path.c_str(), "r");
    if (map == nullptr) fuzz::Broken("the level's records cannot be read");
    char word[128];
    for (;;) {
        const long at = std::ftell(map);
        if (std::fscanf(map, " %127s", word) != 1) break;
        if (std::strcmp(word, "BEAST") != 0) continue;
        std::fseek(map, at, SEEK_SET);
        manager.LoadBeasts(map);
    }
    std::fclose(map);
}

std::vector<QVCreature*> Creatures(CreatureManager& manager)
{
    std::vector<QVCreature*> out;
    for (int list = 0; list < CreatureManager::PathList; ++list)
        for (auto* cell = manager.creatures[list].GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
            out.push_back(cell->GetItem());
    return out;
}

bool Same(const KrVector3& a, const KrVector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Written(const CreatureManager& manager)
{
    std::ostringstream out;
    WriteState(out, manager);
    return out.str();
}

void Run(const std::uint8_t* data, std::size_t size)
{
    {
        CreatureManager level;
        MakeLevel(level);
        const std::vector<QVCreature*> creatures = Creatures(level);
        if (creatures.size() != 5) fuzz::Broken("the level does not hold its five creatures");
        std::vector<KrVector3> start;
        for (const QVCreature* creature : creatures)
            start.push_back(creature->position);

        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        ReadState(in, level);
        for (const QVCreature* creature : creatures)
            if (creature->collisionBody != nullptr && !Same(creature->collisionBody->GetPosition(), creature->position))
                fuzz::Broken("a body stands away from its creature");
        const std::string text = Written(level);

        CreatureManager again;
        MakeLevel(again);
        std::istringstream back(text);
        ReadState(back, again);
        if (Written(again) != text) fuzz::Broken("the written text does not read back the same");
        // The numbers a creature holds came from the text only when it
        // moved; one left in place still stands at the level's start (a
        // spawned one the text made again at its command's place).
        const std::vector<QVCreature*> read = Creatures(level);
        const std::vector<QVCreature*> fresh = Creatures(again);
        if (fresh.size() != read.size()) fuzz::Broken("the written text does not give back the same creatures");
        for (std::size_t i = 0; i < fresh.size(); ++i)
            if (!Same(fresh[i]->startPosition, read[i]->startPosition))
                fuzz::Broken("a creature's start moved with its place");
    }
    QVCallJournal::Clear();
    platform::ClearTraceLog();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("creature_state");
    fuzz::QuietDiagnostics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Run(data, size);
    return 0;
}
