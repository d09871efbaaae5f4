// The level's power-ups: trigger zones made from the POWERUP records of
// its map file. Each acts while the player stands in its ring (between its
// minimum and maximum distance, by the fast length estimate): a pick-up
// model goes into the backpack once, a device plays an action, an
// up-draft lifts the player, the gravity changes, a red text shows, or a
// set of actors is switched on and off (looked up by name each time it
// acts, so an actor freed since, a game object taken, is simply not
// found). Each power-up runs one task of its own in the game-logic phase.
//
// The map is a part of the level's record (WorldLevel.h); its construction
// and destruction are written to the call journal (QVCallJournal.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/math/KrVector.h"
#include "game/media/QVMediaHolds.h"
#include "game/world/beings/HobbinsObj.h"

class QvLevelMap;
class QvText;
class QVRendProp;
struct QvLvlPowerUp;
struct vx_actor;

enum powerUpId : std::int32_t {
    genericPowerUp = 0,
    proximityPowerUp = 1,
    animationPowerUp = 2,
    upDraftPowerUp = 3,
    gravityPowerUp = 4,
    textPowerUp = 5,
    renderPowerUp = 6,
    NUM_OF_POWERUPS = 7,
};

// What the power-ups reach above the world, installed by the shell's
// wiring. Null members: no up-draft, no gravity change. A power-up acts
// round the player's place (PlayerPlace.h; nothing acts without a player),
// and a pick-up goes into the backpack (QVBackpack.h) itself.
struct PowerUpServices {
    void (*applyUpdraft)() = nullptr;
    void (*setGravity)(float strength) = nullptr;
};

class powerup : public HobbinsObj {
public:
    // The size a picked-up model takes in the backpack.
    static constexpr std::int32_t BackpackSize = 2;
    // Beyond this the player's x is out of any level: nothing acts.
    static constexpr float PlayerBound = 1000000.0f;

    // A ring of radius 5 from 0, at the origin.
    powerup();
    // Copies the strings (null: none).
    powerup(powerUpId kind, const KrVector3& where, float maxRad, float minRad, const char* s1, const char* s2);
    // Leaves the list of power-ups, removes its task and frees its actor
    // (which leaves the level's ladders first, should it be one) with the
    // model, its text and its render prop. A model that another
    // actor of the tree shows (a media loader borrowed it by its name)
    // stays registered and is not freed under it.
    ~powerup() override;

    // The ring's radii come from the map file's minRad and maxRad, read as
    // its numbers are (QvLevelMap::ReadFiniteNumber): one that is not
    // finite keeps its default (0 and 5) with a warning naming the file. A
    // ring of NaN given by code holds no place.
    //
    // Sets the power-up up for its kind and schedules its update; a
    // proximity power-up whose model does not load warns and gets
    // neither an actor nor a task. A gravity's strength (String1) is read
    // as the map file's numbers are (QvLevelMap::ReadFiniteNumber): one
    // that is not finite is refused with a warning naming mapFile, and the
    // power-up keeps the gravity of one without a strength, 0.
    void init(const std::string& mapFile = std::string());
    // One pass: the distance to the player and, in the ring, the act.
    static void update(void* self);
    void Update();
    void ApplyPowerUpToHero();

    // Every power-up of that kind gets that maximum radius.
    static void setCollisionRadius(powerUpId kind, float value);
    void MoveTo(const KrVector3& where) { position = where; }

    // The animation word's action code: "PLAY_ONCE" 4, "PING_PONG" 3,
    // "LOOP" 2, "PING" 5, "PONG" 6, anything else 0.
    static int AnimationCode(const char* word);
    // The kind of a Type name (compared exactly); -1 for none.
    static int KindOfName(const char* name);

    powerUpId whatAmI = genericPowerUp;
    char* powerUpStr = nullptr;
    float collisionRadiusMax = 5.0f;
    float collisionRadiusMin = 0.0f;
    std::int32_t destinationID = 0;
    KrVector3 dummyVelocity{0.0f, 0.0f, 0.0f};
    KrVector3 StartPos{0.0f, 0.0f, 0.0f};
    KrVector3 position{0.0f, 0.0f, 0.0f};
    char* string1 = nullptr;
    char* string2 = nullptr;
    vx_actor* pActor = nullptr;  // own: freed at the gate; its model is held in modelHold
    QVMediaHolds modelHold;
    void* PictureTicket = nullptr;
    float gravityStr = 0.0f;
    QvText* textObject = nullptr;
    QVRendProp* rendObject = nullptr;
    std::int32_t timeToFadeAway = 0;
    powerup* next = nullptr;
    // Whether the update task runs (a proximity power-up ends its own).
    bool scheduled = false;

    // The up-draft's height, shared by all of them.
    static std::int32_t mThermal_Height;
    static powerup* listOfPowerups;

    static void SetServices(const PowerUpServices* services);
    static const PowerUpServices& Services();

private:
    void AddMeTolist();
    void RemoveMeFromList();
    void Schedule();
    void Unschedule();
};

class PowerUpMap {
public:
    // Makes a power-up of each POWERUP record of the map (none without a
    // map); a record of no known Type is skipped with a warning.
    explicit PowerUpMap(QvLevelMap* map);
    // The same from records already read from the map file named (for
    // the warnings).
    explicit PowerUpMap(const std::vector<QvLvlPowerUp>& records, const std::string& mapFile = std::string());
    virtual ~PowerUpMap();
    PowerUpMap(const PowerUpMap&) = delete;
    PowerUpMap& operator=(const PowerUpMap&) = delete;

    std::int32_t Count() const { return numPups; }
    powerup* At(int i) const { return powerUpList[static_cast<std::size_t>(i)].get(); }

private:
    void Make(const std::vector<QvLvlPowerUp>& records, const std::string& mapFile);

    std::vector<std::unique_ptr<powerup>> powerUpList;
    std::int32_t numPups = 0;
};
