#include "game/world/Fixelem.h"

#include <string>

#include "framework/Kr3dWorldServices.h"
#include "framework/KrCallJournal.h"

namespace {

std::string& StartCell()
{
    static std::string name;
    return name;
}

}  // namespace

void LoadLevelFixelem(QvLevelMap* map)
{
    krJournalCall("LoadLevelFixelem%s", map ? "" : " (no map)");
    QVPortalRenderer::SetCurrentCell(StartCell().empty() ? nullptr : StartCell().c_str());
}

void UnloadLevelFixelem()
{
    krJournalCall("UnloadLevelFixelem");
    QVPortalRenderer::SetCurrentCell(nullptr);
}

void SetFixelemStartCell(const char* name) { StartCell() = name ? name : ""; }
