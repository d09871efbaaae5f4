/*
 * Reads a DEVICE record word by word, makes one QV3DAnimAction per action clause, gives them all
 * the moving sound, and makes the first one current. It then splits each action's nodes into
 * collidable parts and registers with the collision dispatcher. Afterwards SetActionState picks
 * and drives an action by a state code. Tick steps the current action and moves the sound to its
 * first node's centre for the current frame. CollisionTick lets that action's running collidable
 * parts push bodies.
 */
#include "game/world/anim/QV3DAnimDevice.h"

#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/core/VxStdLib.h"
#include "engine/objdb/VxActor.h"
#include "game/base/MapText.h"
#include "game/base/QVStatus.h"
#include "game/base/QVStrUtil.h"
#include "game/media/QVSoundManager.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "game/world/collision/QV3DCollDispatch.h"

namespace {

// The same word length as the action reader, matching the %127s width.
constexpr int MaxWord = QV3DAnimAction::MaxWord;

// The next blank-separated word; false at the end of the file.
bool ReadWord(std::FILE* map, char (&word)[MaxWord + 1])
{
    return map != nullptr && std::fscanf(map, " %127s", word) == 1;
}

// Gives CollidableParts a reference to return when no action is current.
const std::vector<QV3DAnimPoly*> NoParts;

}  // namespace

QV3DAnimDevice::QV3DAnimDevice(std::FILE* map)
{
    char word[MaxWord + 1];
    bool found = false;
    // Words before DEVICE are passed over; without one the device has no name or actions but still
    // registers.
    while (ReadWord(map, word))
        if (maptext::StartsWithNoCase(word, "DEVICE")) {
            found = true;
            break;
        }
    if (found && ReadWord(map, word)) {
        name = word;
        for (;;) {
            // Where this word starts, so that an action clause or a foreign word can be read again
            // from here.
            const long at = std::ftell(map);
            if (!ReadWord(map, word)) break;
            if (maptext::StartsWithNoCase(word, "ACTION")) {
                // The clause is read again from its first word.
                std::fseek(map, at, SEEK_SET);
                auto* action = new QV3DAnimAction(map);
                // The action has already read its clause, so a dropped one still leaves the file
                // past it.
                if (static_cast<int>(actions.size()) >= MaxActions) {
                    VxWarning("Exceeded alloted memory for actions");
                    delete action;
                    continue;
                }
                actions.push_back(action);
            } else if (VxStrICmp(word, "START-ACTION") == 0) {
                // The first action listed is always the one current at load.
            } else if (VxStrICmp(word, "MOVINGSOUND") == 0) {
                if (!ReadWord(map, word)) break;
                // "lhum" loops "hum", and "hum" plays once. A sound whose own name starts with l
                // or L loses that letter too.
                movingSoundLoops = word[0] == 'l' || word[0] == 'L';
                movingSound = movingSoundLoops ? word + 1 : word;
            } else {
                // Another reader's word: left where it stands.
                std::fseek(map, at, SEEK_SET);
                break;
            }
        }
    }
    // Every action gets the sound name, so stopping any of them stops the sound.
    if (!actions.empty()) {
        hasActions = true;
        for (QV3DAnimAction* action : actions)
            action->soundName = movingSound;
        currentAction = actions.front();
    }

    // Collidable parts: the nodes whose actors have no capital "G" in their
    // names. Node 0 keeps its move-bounds centres for the moving sound even
    // when it does not collide.
    for (QV3DAnimAction* action : actions) {
        action->collidableParts.clear();
        for (std::size_t i = 0; i < action->nodes.size(); ++i) {
            QV3DAnimPoly* node = action->nodes[i];
            if (node == nullptr) continue;
            const char* id = node->node != nullptr ? node->node->identifier : nullptr;
            // Case matters: only capital G excludes a node, and a node without an identifier
            // collides.
            const bool collidable = id == nullptr || std::strchr(id, 'G') == nullptr;
            if (!collidable) {
                node->collidable = 0;
                // Non-collidable nodes other than node 0 get no collision data built at all.
                if (i != 0) continue;
            }
            if (collidable) {
                // A part beyond the cap is neither listed nor built.
                if (static_cast<int>(action->collidableParts.size()) >= MaxParts) {
                    VxWarning("Exceeded alloted memory for collision data.");
                    continue;
                }
                action->collidableParts.push_back(node);
            }
            node->BuildCollisionData();
            if (!collidable) node->ReleaseCollisionData();
        }
    }
    // Registered last, once the parts are known; without a dispatcher the device is not
    // registered.
    if (processCollDispatch != nullptr) processCollDispatch->AddDevice(this);
}

QV3DAnimDevice::~QV3DAnimDevice()
{
    // The device owns its actions; their nodes are freed by each action's frame state.
    for (QV3DAnimAction* action : actions)
        delete action;
}

QV3DAnimAction* QV3DAnimDevice::FindAction(const char* actionName) const
{
    if (actionName == nullptr) return nullptr;
    // With duplicate names the first action listed wins.
    for (QV3DAnimAction* action : actions)
        if (qv_strcmp(action->Name(), actionName) == 0) return action;
    return nullptr;
}

QV3DAnimAction* QV3DAnimDevice::SetActionState(const char* actionName, int code)
{
    QV3DAnimAction* action = FindAction(actionName);
    if (action == nullptr) return nullptr;
    currentAction = action;
    // NULL and WAIT only make the action current. Loop types set the type and start it, STOP
    // rewinds then stops, PAUSE stops where it stands, and RESUME starts again.
    switch (code) {
    case enACTION_NULL:
    case WAIT: break;
    case LOOP:
    case PING_PONG:
    case PLAY_ONCE:
    case PING:
    case PONG:
        action->SetLoopType(static_cast<enACTION>(code));
        action->Start();
        break;
    case STOP:
        action->Rewind();
        action->Stop();
        break;
    case PAUSE: action->Stop(); break;
    case RESUME: action->Start(); break;
    default:
        Status.Print("Unknown animation loop type.");
        VxWarning("Unknown animation loop type.");
        break;
    }
    if (!movingSound.empty()) {
        // The sound starts only if the code left the action running.
        if (!action->stopped)
            SoundManager.PlaySoundA(movingSound.c_str(), movingSoundLoops ? QV_SND_CMD_LOOP : QV_SND_CMD_PLAY_ONCE,
                                    QV_SND_MODE_3D);
        UpdateSoundPosition();
    }
    return action;
}

int QV3DAnimDevice::IsActionPlaying(const char* actionName) const
{
    const QV3DAnimAction* action = FindAction(actionName);
    if (action == nullptr) return -1;
    // WAIT counts as not playing whatever the stopped flag says.
    if (action->loopType == WAIT) return 0;
    return action->stopped ? 0 : 1;
}

QV3DAnimAction* QV3DAnimDevice::SetPauseFrame(const char* actionName, int frame)
{
    QV3DAnimAction* action = FindAction(actionName);
    // A frame outside startFrame to endFrame is ignored, but the action is still returned.
    if (action != nullptr && action->startFrame <= frame && frame <= action->endFrame) action->pauseFrame = frame;
    return action;
}

void QV3DAnimDevice::Tick()
{
    if (!hasActions || currentAction == nullptr) return;
    currentAction->Step();
    UpdateSoundPosition();
}

void QV3DAnimDevice::CollisionTick()
{
    if (processCollDispatch == nullptr) return;
    for (QV3DAnimPoly* part : CollidableParts())
        if (part->collidable && !part->stopped) part->Push(*processCollDispatch);
}

const std::vector<QV3DAnimPoly*>& QV3DAnimDevice::CollidableParts() const
{
    return currentAction != nullptr ? currentAction->collidableParts : NoParts;
}

void QV3DAnimDevice::UpdateSoundPosition()
{
    if (movingSound.empty() || currentAction == nullptr || currentAction->stopped) return;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    const QV3DAnimPoly* first = currentAction->nodes.empty() ? nullptr : currentAction->nodes.front();
    // The first node's own frame indexes its centres. Frame 4 with 4 centres is out of range, so
    // the sound goes to 0,0,0 and the status line reports it.
    const int frame = first != nullptr ? first->currentFrame : 0;
    if (first != nullptr && frame >= 0 && frame < static_cast<int>(first->moveBoundsCentres.size())) {
        const vx_vector3& c = first->moveBoundsCentres[static_cast<std::size_t>(frame)];
        x = c.v[0];
        y = c.v[1];
        z = c.v[2];
    } else {
        Status.Print("No position defined for attached sound %s", movingSound.c_str());
    }
    SoundManager.SetPosition(movingSound.c_str(), x, y, z);
}
