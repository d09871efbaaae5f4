#include "game/world/effects/QVPreLight.h"

#include "game/base/KrCallJournal.h"

void QVPreLight::PrelightLevel(QvLevelMap* map)
{
    krJournalCall("QVPreLight::PrelightLevel%s", map ? "" : " (no map)");
}
