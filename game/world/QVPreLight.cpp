/*
 * Journal-only prelighting: writes one journal line and notes a null map.
 */
#include "game/world/QVPreLight.h"

#include "framework/KrCallJournal.h"

void QVPreLight::PrelightLevel(QvLevelMap* map)
{
    krJournalCall("QVPreLight::PrelightLevel%s", map ? "" : " (no map)");
}
