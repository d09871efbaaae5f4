// 3DA animation files and the frame state that plays them.
//
// A 3DA file gives, for each of a set of named nodes of the world, one
// rigid 4x3 transform per frame, in one of three forms: text
// ("PELORA_3DA_A_001" on its first line), the older text form that begins
// with "framecount", and binary ("PELORA_3DA_B_001", little-endian). The
// node names are bound to actors of the current world; each bound node
// becomes a QV3DAnimPoly. The frame state steps all the nodes of one file
// together by a loop type (enACTION): LOOP jumps back without a step,
// PING_PONG turns in one step where the frame stays, PLAY_ONCE, PING and
// PONG stop at their end.
//
// Two readers share the format: the creature reader (QV3DAnim) hangs its
// nodes under "/Globals/Anims" and only the first load of a file in a
// level prepares the nodes; the action reader (QV3DAnimAction, animated
// devices) hangs them in their cell's "dynamic" group (under
// "/Globals/Anims" in a level without cells, or for a "glb_" name),
// always prepares them and also reports its problems on the status line.
// A name binds only an actor the reader may move (ActorBinding.h), by who
// made it, wherever it hangs: the action reader a piece the level's own
// scene files made (in a level of portals a piece of its cells), also
// where the level's own devices and flip-books have hung it since, the
// creature reader a part of its own creature (what the creature's own
// files made); neither what the game made for itself. A name that finds
// only others is warned about, naming the file and the node, and left
// out.
#pragma once

#include <cstdint>
#include <vector>

#include "game/base/AnimationAction.h"

struct vx_actor;
class QV3DAnimPoly;

enum class QV3DAnimReader { Creature, Action };

// The first actor of exactly that name, depth first from root (root
// itself first, children in list order); null when none.
vx_actor* FindActorByName(vx_actor* root, const char* name);

class QV3DAnimFrames {
public:
    QV3DAnimFrames();
    // Frees every node and the node array.
    virtual ~QV3DAnimFrames();
    QV3DAnimFrames(const QV3DAnimFrames&) = delete;
    QV3DAnimFrames& operator=(const QV3DAnimFrames&) = delete;

    // Opens the file and reads it by its first line; binds the nodes,
    // reads the matrices and, when prepareNodes, prepares the bound nodes.
    // The creature reader binds only actors at or below own[0..ownCount),
    // its creature's own (none without them); the action reader ignores
    // them.
    // False (reported) when the file does not open, is not recognised or
    // is broken; the state then holds no frames and stepping moves
    // nothing.
    bool Load(const char* fileName, QV3DAnimReader reader, bool prepareNodes, vx_actor* const* own = nullptr,
              std::int32_t ownCount = 0);

    // One step by the loop type; true when a frame was applied to the
    // nodes.
    bool Step();
    // Stopped, and every node's stopped flag.
    virtual void Stop();
    // No pause frame, running, every node running.
    void Start();
    // Frame 0 (the end frame; 0 for an action without frames): every
    // node's current and previous frame.
    void Rewind();
    void GoToEnd();
    void Reverse() { direction = -direction; }
    // PING to PONG and back only reverses; PING (PONG) on a stopped state
    // rewinds forwards (goes to the end backwards); then the type.
    void SetLoopType(enACTION type);
    // Applies frame f to every bound node (the step's last stage); a
    // frame outside 0 to F-1 is not applied.
    void ApplyFrame(int f);

    // The longest node name a binary file may give.
    static constexpr int MaxNodeName = 255;

    std::int32_t frameCount = 0;
    std::int32_t currentFrame = 0;
    std::int32_t direction = 1;
    std::int32_t startFrame = 0;
    std::int32_t endFrame = -1;
    enACTION loopType = enACTION_NULL;
    std::int32_t pauseFrame = -1;
    bool stopped = false;
    std::int32_t nodeCount = 0;
    // One entry per node of the file; null where the name was not bound.
    std::vector<QV3DAnimPoly*> nodes;

protected:
    // A PLAY_ONCE, PING or PONG state that reached its end (the action
    // then waits).
    virtual void ReachedEnd() {}
};

// A creature's animation: loads the file over the creature's own actors
// (preparing the nodes the first time the level loads it) and loops.
class QV3DAnim : public QV3DAnimFrames {
public:
    QV3DAnim(const char* fileName, vx_actor* const* own, std::int32_t ownCount);
};
