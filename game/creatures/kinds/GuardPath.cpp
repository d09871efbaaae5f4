/*
 * The path guard's pass runs in order. Think passes the Alive gate, sets its top speed from the
 * clip slot and lets obstacle steering take the pass, then moves by the current slot. PlayClips
 * chains the next clip when the last one has ended, then hands over to ReactToPlayer while the
 * guard is aware. ReactToPlayer plays the reaction clips, queues the shot, and fires when the shot
 * clip reaches its firing frame. lastWarning, in crt::time seconds, paces the warnings from pass
 * to pass.
 */
#include "game/creatures/kinds/GuardPath.h"

#include <cmath>

#include "game/base/AnimationAction.h"
#include "game/creatures/CreatureMakers.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/CreatureModel.h"
#include "game/creatures/kinds/GuardCommon.h"
#include "game/world/anim/VtaSet.h"
#include "game/world/collision/QV3DCollMover.h"
#include "platform/CRuntime.h"

namespace {

// rand scaled by 32767: with rand in 0..32767 this lies in 0..1, so a test against WarningChance
// 0.03 passes about 3 times in 100.
float Draw() { return static_cast<float>(crt::rand()) / 32767.0f; }

}  // namespace

GuardPath::GuardPath() : QVWalker(CreatureManager::GuardPathKind)
{
    // The body keeps BodySize in its extra field; nothing is set when the walker has no collision
    // body.
    if (collisionBody != nullptr) collisionBody->extra = BodySize;
}

std::int32_t GuardPath::CurrentSlot() const { return vtaSet != nullptr ? vtaSet->currentSlot : 0; }

float GuardPath::PlayerSide() const
{
    if (posOfHero == nullptr || posOfHero->position == nullptr) return 0.0f;
    KrVector3 local;
    vehicle.worldToLocal(*posOfHero->position - position, local);
    return local.x;
}

void GuardPath::Think()
{
    if (!guards::Alive(*this)) return;
    // Slot 9 runs at 0.8; every other slot, and a guard without clips, walks at 0.4.
    vehicle.topSpeed = CurrentSlot() == RunSlot ? RunSpeed : WalkSpeed;
    // A true result means the guard steered this pass, so both the slot moves and the clip logic
    // wait for the next pass.
    if (SteerAroundOthers(false)) return;

    switch (CurrentSlot()) {
    case 0:
    case RunSlot:
        // Awareness above 1 means the player is noticed; up to 1 the guard patrols.
        if (awareness <= 1.0f)
            guards::FollowPathOrHold(*this, LookAhead);
        else
            seek.SeekPlayer();
        break;
    case 1:
        seek.HoldPosition();
        seek.StopTurning();
        vehicle.velocity.y = 0.0f;
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: guards::HoldAndFace(*this); break;
    case 8:
        seek.HoldPosition();
        vehicle.velocity.y = 0.0f;
        break;
    default: break;
    }
    // Without clips the guard only walks.
    if (vtaSet != nullptr) PlayClips();
}

void GuardPath::PlayClips()
{
    VtaSet& clips = *vtaSet;
    const std::int32_t slot = clips.currentSlot;
    // Only an ended clip with an empty queue is chained. LOOP clips never end, and the bounds keep
    // the slot tables indexed within range.
    if (clips.QueueEmpty() && clips.loopType != LOOP && slot >= 0 && slot < VtaSet::SlotCount) {
        const std::int32_t first = clips.slotFirstFrame[slot];
        // A PING clip has ended on its last frame: a clip starting at frame 40 with 10 frames ends
        // at currentFrame 49.
        const bool pingEnded = clips.loopType == PING && clips.currentFrame + 1 == first + clips.slotFrameCount[slot];
        const bool pingPongEnded =
            clips.loopType == PING_PONG && clips.currentFrame - 1 == first && clips.direction == 1;
        if (pingEnded || pingPongEnded) {
            // Awareness from 1.5 to 4, or at most 1, falls through to the looping walk clip.
            if (awareness > 4.0f)
                clips.QueueAnim(AlarmSlot, PING_PONG);
            else if (awareness > 1.0f && awareness < 1.5f)
                clips.QueueAnim(RunSlot, PING);
            else
                clips.QueueAnim(0, LOOP);
        }
    }
    // This runs on every aware pass, not only when a clip has ended.
    if (awareness > 1.0f) ReactToPlayer();
}

void GuardPath::ReactToPlayer()
{
    VtaSet& clips = *vtaSet;
    const std::int64_t now = crt::time();
    if (msSinceWallHit < WallReaction) {
        const float x = PlayerSide();
        // For example x = 0.1 picks slot 3, x = -0.2 slot 2, and x = 0.01 the alarm slot 1.
        const int slot = x < -SideMargin ? 2 : x > SideMargin ? 3 : AlarmSlot;
        clips.PlayNextQueued(slot, PLAY_ONCE);
        guards::HoldAndFace(*this);
    } else if (now > lastWarning + WarningPause) {
        if (awareness >= 5.0f) clips.PlayNextQueued(AlarmSlot, PLAY_ONCE);
        // The shot is queued only while the player's side offset is within 0.22 of the guard's
        // axis.
        if (Draw() < WarningChance && std::fabs(PlayerSide()) < AimWidth) {
            clips.QueueAnim(ShotSlot, PING);
            lastWarning = now;
        }
    }
    // Fires when the shot clip shows frame ShotFrame, 15 past the slot's first frame.
    if (clips.currentSlot == ShotSlot && clips.currentFrame == clips.slotFirstFrame[ShotSlot] + ShotFrame) FireBullet();
}

Bullet* GuardPath::FireBullet()
{
    KrVector3 muzzle;
    // The muzzle offset is turned by the guard's orientation, so it follows the way the guard
    // faces.
    orientation.rotateVector(KrVector3(MuzzleX, MuzzleY, MuzzleZ), muzzle);
    return Shoot(position + muzzle, BulletModel);
}

QVCreature* creaturekinds::MakeGuardPath(const CreatureSetup& setup) { return MakeSteered<GuardPath>(setup); }
