#include "game/creatures/PlayerStats.h"

#include "game/base/KrCallJournal.h"
#include "game/base/SettingStorage.h"

PlayerStats::PlayerStats() : HobbinsBeing(static_cast<GameObjID>(0))
{
    // The save information starts from the new player's counts.
    SetSaveInfo(ammunition[0], ammunition[1], ammunition[2], lives + 1);
}

void PlayerStats::InitPlayStats()
{
    krJournalCall("PlayerStats::InitPlayStats");
    currentWeapon = 0;
    lifeStatus = enHERO_ALIVE;
}

void PlayerStats::ResetWeapons()
{
    krJournalCall("PlayerStats::ResetWeapons");
    ammunition[0] = 50;
    ammunition[1] = 0;
    ammunition[2] = 0;
}

void PlayerStats::HideStatusImages() { krJournalCall("PlayerStats::HideStatusImages"); }

void PlayerStats::ShowStatusImages() { krJournalCall("PlayerStats::ShowStatusImages"); }
