// An animated device: a named piece of level machinery (a door, a lift)
// with its actions, one of them current, and a moving sound that follows
// its first node. Read from a DEVICE record of the level's map file:
//
//   DEVICE <name>
//   action <name> <LOOP|PING_PONG|WAIT|PING|PONG|ONCE> <3DA file>
//   START-ACTION
//   MOVINGSOUND <sound>      (a leading "l" or "L": the rest loops)
//
// Any other word ends the record and is left in the file for the next
// reader. The current action's collidable parts (nodes without a capital
// "G" in their actor's name) carry the bodies standing on them and push
// the others; the device registers with the collision engine.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "game/base/AnimationAction.h"
#include "game/world/collision/QV3DCollDevice.h"

class QV3DAnimAction;
class QV3DAnimPoly;

class QV3DAnimDevice : public QV3DCollDevice {
public:
    // Actions and collidable parts kept per device and action; further
    // ones are warned about and dropped.
    static constexpr int MaxActions = 255;
    static constexpr int MaxParts = 255;

    // Reads one DEVICE record from the open level map file, sets the
    // collidable parts up and registers with the collision engine.
    explicit QV3DAnimDevice(std::FILE* map);
    ~QV3DAnimDevice() override;
    QV3DAnimDevice(const QV3DAnimDevice&) = delete;
    QV3DAnimDevice& operator=(const QV3DAnimDevice&) = delete;

    QV3DAnimAction* FindAction(const char* name) const;
    // Makes the action current and applies the state code (enACTION);
    // null for an unknown action (nothing changes).
    QV3DAnimAction* SetActionState(const char* name, int code);
    // -1 unknown; 0 waiting or stopped; 1 playing.
    int IsActionPlaying(const char* name) const;
    QV3DAnimAction* SetPauseFrame(const char* name, int frame);
    // The dispatcher's per-frame tick: steps the current action and moves
    // the sound.
    void Tick();
    // The collision pass's tick: the current action's collidable parts
    // that run push the bodies they touch.
    void CollisionTick() override;
    // The current action's collidable parts (empty without one).
    const std::vector<QV3DAnimPoly*>& CollidableParts() const override;

    std::string name;
    QV3DAnimAction* currentAction = nullptr;
    bool hasActions = false;
    std::vector<QV3DAnimAction*> actions;
    std::string movingSound;
    bool movingSoundLoops = false;

private:
    void UpdateSoundPosition();
};
