// The root of every object that takes part in play: fixed elements,
// creatures, the player's statistics and projectiles. It carries the
// object's kind (GameObjID), fixed for its life, and the calls the rest of
// the game makes on any object without knowing its kind.
#pragma once

#include <cstdint>

// The kinds of objects. Callers pass plain numbers as well: fixed elements
// pass 1, a creature made without a kind 10, and the player 0, which is how
// the collision engine recognises the player's body.
enum GameObjID : std::int32_t {
    GenericCritter,
    RatCritter,
    BirdCritter,
    EndCritter,
    GenericBullet,
    IceCubeBullet,
    EndBullet,
    FixedSolidObj,
    OurHero,
    NumOfGameObjs,
};

class HobbinsObj {
public:
    // Writes the trace line "HobbinsObj constructor".
    explicit HobbinsObj(GameObjID id);
    virtual ~HobbinsObj() = default;
    HobbinsObj(const HobbinsObj&) = delete;
    HobbinsObj& operator=(const HobbinsObj&) = delete;

    // Enters a state of the object's own; the base does nothing and
    // returns 0.
    virtual int GoIntoState(int state);
    // A grenade hit the object; the base ignores it.
    virtual void HitByGrenade();

    // Deletes the object through its virtual destructor; null is ignored.
    static void Suicide(HobbinsObj* object);

    std::int32_t GetGameObjID() const { return gameObjID; }

private:
    const std::int32_t gameObjID;
};
