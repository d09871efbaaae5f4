/*
 * Keeps a being's health in its counter: the setters clamp it themselves, while damage and healing
 * rely on the counter's own operators.
 */
#include "game/world/beings/HobbinsBeing.h"

#include "framework/KrTrace.h"

HobbinsBeing::HobbinsBeing(GameObjID id) : HobbinsObj(id) { krTrace("HobbinsBeing constructor\n"); }

void HobbinsBeing::GotoMaxHealth(int amount)
{
    health.SetMaximum(amount);
    health.LockBetweenMinAndMax();
    // Fills to the new maximum, so raising the maximum also restores full health.
    health.SetValue(health.GetMaximum());
}

void HobbinsBeing::GotoHealth(int amount)
{
    health.SetValue(amount);
    health.LockBetweenMinAndMax();
}

void HobbinsBeing::TakeDamage(int amount) { health -= amount; }

void HobbinsBeing::Heal(int amount) { health += amount; }

int HobbinsBeing::Health() { return health.GetValue(); }
