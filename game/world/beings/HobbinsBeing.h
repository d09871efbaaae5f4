// An object that can be hurt and healed: a health counter, clamped to its
// minimum and maximum, from 100 of 100 at birth. The player's statistics
// override the four changes; every caller goes through these virtual
// calls, so an override holds for all of them.
#pragma once

#include <cstdint>

#include "game/base/TraverseRuler.h"
#include "game/world/beings/HobbinsObj.h"

class HobbinsBeing : public HobbinsObj {
public:
    // Health 100 of 100 (minimum 0); writes the trace line "HobbinsBeing
    // constructor".
    explicit HobbinsBeing(GameObjID id);

    // A new maximum; the value is clamped to it and then set to it.
    virtual void GotoMaxHealth(int amount);
    // The value becomes the amount, clamped.
    virtual void GotoHealth(int amount);
    virtual void TakeDamage(int amount);
    virtual void Heal(int amount);
    virtual int Health();

protected:
    TraverseRuler health{100, 0, 100};
};
