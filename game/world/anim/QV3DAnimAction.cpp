/*
 * Reads one action clause from the level map file, loads its 3DA file with the action reader and
 * takes its loop keyword by prefix. It also places the action at a frame by stepping forward
 * through the frames, shows or hides the bound nodes, and stops the device's moving sound along
 * with the frames.
 */
#include "game/world/anim/QV3DAnimAction.h"

#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxActor.h"
#include "game/base/MapText.h"
#include "game/base/QVStatus.h"
#include "game/media/QVSoundManager.h"
#include "game/world/collision/QV3DAnimPoly.h"

namespace {

struct LoopKeyword {
    const char* word;
    enACTION type;
};
// Compared in this order, each over its own length, letter case aside:
// PING_PONG before PING.
constexpr LoopKeyword LoopKeywords[] = {
    {"LOOP", LOOP}, {"PING_PONG", PING_PONG}, {"WAIT", WAIT}, {"PING", PING}, {"PONG", PONG}, {"ONCE", PLAY_ONCE},
};

}  // namespace

QV3DAnimAction::QV3DAnimAction(std::FILE* map)
{
    char actionName[MaxWord + 1] = "", loop[MaxWord + 1] = "", file[MaxWord + 1] = "";
    // The position before the clause, so that a clause that does not match can be read again from
    // its first word.
    const long at = map != nullptr ? std::ftell(map) : -1;
    // Each %127s fills at most MaxWord characters of a MaxWord + 1 buffer.
    if (map == nullptr || std::fscanf(map, " action %127s %127s %127s", actionName, loop, file) != 3) {
        // The clause's first word goes, so that the next reader does not
        // meet it again.
        char word[MaxWord + 1] = "";
        if (map != nullptr) {
            std::fseek(map, at, SEEK_SET);
            if (std::fscanf(map, " %127s", word) != 1) word[0] = '\0';
        }
        Status.Print("ERROR: Syntax error in device specification: %s", word);
        VxWarning("Syntax error in device specification: %s", word);
        return;
    }
    name = actionName;
    hasName = true;
    // A failed load still keeps the name; the action then has no frames to step.
    Load(file, QV3DAnimReader::Action, true);
    // Matched by prefix, so "looped" is taken as LOOP. The keyword is set after Load.
    for (const LoopKeyword& k : LoopKeywords)
        if (maptext::StartsWithNoCase(loop, k.word)) {
            loopType = k.type;
            // WAIT starts stopped, so the action does not step until it is started.
            if (k.type == WAIT) stopped = true;
            return;
        }
    Status.Print("ERROR: Unknown action type: %s", loop);
    VxWarning("Unknown action type: %s", loop);
}

QV3DAnimAction::~QV3DAnimAction() = default;

void QV3DAnimAction::Stop()
{
    QV3DAnimFrames::Stop();
    if (!soundName.empty()) SoundManager.StopSound(soundName.c_str());
}

void QV3DAnimAction::JumpToFrame(int frame)
{
    // The loop applies every frame in between. From 2 to 5 it applies 3, 4 and 5, and a frame at
    // or below the current one applies nothing.
    if (frame < 0 || frame > endFrame) return;
    while (currentFrame < frame)
        ApplyFrame(++currentFrame);
}

void QV3DAnimAction::PutAtFrame(int frame)
{
    if (frame < 0 || frame > endFrame) return;
    // Rewind only resets the frame counters, so frame 0 is applied here before stepping. Going
    // back from 7 to 3 applies 0, 1, 2 and 3.
    Rewind();
    ApplyFrame(0);
    JumpToFrame(frame);
}

void QV3DAnimAction::Hide()
{
    // Unbound nodes are null and skipped.
    for (QV3DAnimPoly* node : nodes)
        if (node != nullptr) node->Hide();
}

void QV3DAnimAction::Reveal()
{
    for (QV3DAnimPoly* node : nodes)
        if (node != nullptr) node->Reveal();
}
