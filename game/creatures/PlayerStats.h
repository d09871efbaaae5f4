// What the game counts about the player: the life status that drives
// death and resurrection, the lives, the three weapons' ammunition, the
// money and the heads-up status images. Exactly one instance exists, as a
// base of the player (FollowCam).
//
// This is the stand-in that serves until the creatures are built: it keeps
// the counts and draws no images; the image and weapon calls are written
// to the call journal (KrCallJournal.h).
#pragma once

#include <cstdint>

#include "game/world/beings/HobbinsBeing.h"

enum enHERO_LIFE_STATUS {
    enHERO_ALIVE = 0,
    enHERO_DYING = 1,
    enHERO_DEAD = 2,
    enHERO_DEATH_TRIGGERED = 3,
    enHERO_SUSPENDED = 4,
};

// The player is the being with GameObjID 0.
class PlayerStats : public HobbinsBeing {
public:
    PlayerStats();

    enHERO_LIFE_STATUS GetLifeStatus() const { return lifeStatus; }
    void SetLifeStatus(enHERO_LIFE_STATUS status) { lifeStatus = status; }
    // For each (re)start of play: alive, first weapon.
    void InitPlayStats();
    // Ammunition of the three weapons to 50, 0 and 0.
    void ResetWeapons();
    void HideStatusImages();
    void ShowStatusImages();

    enHERO_LIFE_STATUS lifeStatus = enHERO_ALIVE;
    // 1 when the current death began with a fall out of the world, 0 when
    // it began otherwise (health gone, crushed).
    std::int32_t fellToDeath = 0;
    // The frame at which a dying player becomes dead.
    std::int32_t deadlineFrame = 0;
    std::int32_t lives = 3;
    std::int32_t ammunition[3] = {50, 0, 0};
    std::int32_t currentWeapon = 0;
    float money = 0.0f;
};
