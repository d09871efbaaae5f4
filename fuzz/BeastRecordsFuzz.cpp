// BEAST and PATH records of a level map file: the input is written as the
// map file and read whole in text mode, each record handed to a creature
// manager as the level load hands it over (the file put back to the
// record's token). Every hand-over moves on through the file; each list
// count is its list's length; every path keeps 1 to 100 points and a name
// of at most 127 characters and is found by its name; every obstacle is
// in the obstacle registry with a radius above 0, and none is left there
// once the manager is gone. The paths' names are then given to the BEAST
// command as kinds and modes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxStdLib.h"
#include "framework/steer/KrObstacle.h"
#include "framework/steer/KrPath.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/MapText.h"
#include "game/base/QVCallJournal.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/CreaturePath.h"
#include "game/creatures/QVObstacle.h"
#include "platform/CRuntime.h"
#include "platform/Debug.h"

namespace {

template <class T>
int Length(const LList<T>& list)
{
    int n = 0;
    for (auto* cell = list.GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
        ++n;
    return n;
}

void Check(const CreatureManager& m)
{
    for (int list = 0; list < CreatureManager::PathList; ++list)
        if (m.count[list] != Length(m.creatures[list])) fuzz::Broken("a creature count is not its list's length");
    if (m.count[CreatureManager::PathList] != Length(m.paths)) fuzz::Broken("the path count");
    if (m.count[CreatureManager::ObstacleList] != Length(m.obstacles)) fuzz::Broken("the obstacle count");
    for (auto* cell = m.paths.GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        const CreaturePath* path = cell->GetItem();
        if (path->path == nullptr || path->path->count < 1 || path->path->count > CreatureManager::MaxPathPoints)
            fuzz::Broken("a path's point count");
        if (std::strlen(path->name) > static_cast<std::size_t>(CreatureManager::TextMax))
            fuzz::Broken("a path's name is too long");
        KrPath* found = nullptr;
        if (!m.FindPath(path->name, &found) || found == nullptr) fuzz::Broken("a path not found by its name");
    }
    for (auto* cell = m.obstacles.GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        const QVObstacle* o = cell->GetItem();
        if (!(o->radius > 0.0f)) fuzz::Broken("an obstacle without a radius above 0");
        bool registered = false;
        for (int i = 0; i < Obstacle::registry.getCount(); ++i)
            registered = registered || Obstacle::registry.get(i) == &o->entry;
        if (!registered) fuzz::Broken("an obstacle outside the registry");
    }
}

void Run(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::ScratchPath("level.map");
    fuzz::WriteFile(path, data, size);
    const int registered = Obstacle::registry.getCount();
    {
        CreatureManager manager;
        if (std::FILE* map = crt::fopen(path.c_str(), "r")) {
            char word[128];
            for (;;) {
                const long at = std::ftell(map);
                if (std::fscanf(map, " %127s", word) != 1) break;
                std::fscanf(map, "%*[^ \t\n\v\f\r]");
                const bool beast = maptext::StartsWithNoCase(word, "BEAST");
                if (!beast && VxStrICmp(word, "PATH") != 0) continue;
                const long after = std::ftell(map);
                std::fseek(map, at, SEEK_SET);
                if (beast)
                    manager.LoadBeasts(map);
                else
                    manager.LoadPaths(map);
                if (std::ftell(map) < after) fuzz::Broken("a record read did not move past its token");
            }
            std::fclose(map);
        }
        Check(manager);
        std::vector<std::string> names;
        for (auto* cell = manager.paths.GetHead(); cell != nullptr && names.size() < 8; cell = cell->GetCellTailwise())
            names.push_back(cell->GetItem()->name);
        for (const std::string& name : names)
            manager.SpawnCreature(name.c_str(), name.c_str(), 1.0f, 2.0f, 3.0f, name.c_str(), name.c_str(),
                                  name.c_str(), name.c_str());
        manager.SpawnCreature("obstacle", "o", 0.0f, 0.0f, 0.0f, "", "", "", names.empty() ? "" : names[0].c_str());
        Check(manager);
    }
    if (Obstacle::registry.getCount() != registered) fuzz::Broken("an obstacle outlived its manager");
    QVCallJournal::Clear();
    platform::ClearTraceLog();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("beast_records");
    fuzz::QuietDiagnostics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Run(data, size);
    return 0;
}
