// Model flip-books: an actor animated by swapping its whole model every
// frame. The frames are the models of one engine model file, in order; the
// actor to animate is named by the first model's name without its last 8
// characters ("door_frm00001" animates "door"), looked up in the animation
// preloader, then in the whole world, and moved under "/Globals/Anims"
// keeping its world placement. It binds only a piece the level's scene
// files made (a creature's clip set a part of its own), wherever it hangs
// (ActorBinding.h): a second ANIMMESH record over the same mesh binds it
// under "/Globals/Anims", where the first hung it. An ANIMMESH record's
// frames keep their faces (the selector picks the piece by them, whichever
// frame it shows). Each ANIMMESH record of a level makes one; the
// animation dispatcher steps it once per frame and the script commands
// play, show, hide and place it.
//
// Stepping by loop type (enACTION): LOOP wraps to frame 0; PING stops at
// the last frame, PONG at frame 0; PING_PONG turns at each end, showing the
// end frame twice, and stops after its second turn. SetAction(PLAY_ONCE)
// plays to the end and back once. A flip-book without an actor only counts.
//
// Problems are warnings (status line and engine warning box); the object
// is kept: "Error opening file: %s", "There are no models to animate in
// file: %s", "Can't find model to (vertex) animate: %s".
#pragma once

#include <cstdint>

#include "game/base/AnimationAction.h"
#include "game/base/QVActorHold.h"
#include "game/media/QVMediaHolds.h"

struct vx_actor;
struct vx_model;
struct vx_matrix34;

// Clamps value into [min, max]; true when it changed.
bool ClampInt(int min, int& value, int max);

class Vta {
public:
    // The most frames a flip-book file gives.
    static constexpr int MaxModels = 255;
    // Characters of a frame model's name after the actor's name.
    static constexpr int FrameSuffixLength = 8;

    // Loads up to MaxModels frames from the engine model file and binds
    // the actor (see above).
    Vta(const char* modelFileName, const char* name);
    // FreeModels.
    virtual ~Vta();
    Vta(const Vta&) = delete;
    Vta& operator=(const Vta&) = delete;

    // One step by direction and loop type, then the frame is shown;
    // nothing while paused.
    virtual void Step();
    // The play codes: PLAY_ONCE, PING, PONG, STOP and PAUSE, RESUME, and
    // any other code as the loop type. The new frame shows at the next step.
    void SetAction(int code);
    void SetDirection(int d) { direction = d; }
    // The frame clamped into the flip-book's frames, shown at once.
    void JumpToFrame(int frame);
    // The actor's render style: none / faces.
    void Hide();
    void Show();
    // The actor's placement becomes the matrix.
    void SetActorMatrix(const vx_matrix34& matrix);
    // Lets go of every frame model, but the one the actor shows (which the
    // actor keeps, registered): a frame leaves the engine with its last
    // holder. Frees the model array and the name. Safe to call twice.
    void FreeModels();
    // The actor shows models[currentFrame]; nothing without an actor, and
    // never a missing model (the actor keeps what it shows).
    void ShowFrame();

    char* name = nullptr;
    std::int32_t currentFrame = 0;
    std::int32_t frameCount = 0;
    vx_model** models = nullptr;
    bool paused = false;
    std::int32_t turns = 0;
    // The actor animated, held: null once it left the tree or was freed.
    QVActorHold actor;
    enACTION loopType = LOOP;
    // 0 forward, 1 backward.
    std::int32_t direction = 0;
    // Entries of the models array (null where a frame is missing).
    std::int32_t modelSlots = 0;
    // The frames registered as the actor was bound.
    QVMediaHolds holds;

protected:
    // The initial state only: no models, no name, no actor.
    Vta();
    // The frames the play codes and jumps work within: the first one and
    // one past the last (the whole flip-book here).
    virtual std::int32_t ClipFirst() const { return 0; }
    virtual std::int32_t ClipEnd() const { return frameCount; }
    // The file the frame's model was read from, when not the one
    // BindActor is given (null here: every frame is from that one).
    virtual const char* FrameFile(std::int32_t) const { return nullptr; }
    // Derives the actor's name from the first model of the array, finds
    // the actor, moves it under "/Globals/Anims" and registers every
    // frame model (held by holds); reports what it cannot do. fileName names the file the
    // models came from; the engine's report of a frame it refuses names
    // the frame's own file (FrameFile). Given own actors (ownCount of them), the actor is
    // looked for in their trees only, never elsewhere in the world: an
    // object that loaded its own model animates that model, not another
    // object's of the same name, whose loader may free it first.
    void BindActor(const char* fileName, vx_actor* const* own = nullptr, std::int32_t ownCount = 0);
    // The status line (when statusFormat is given) and the engine warning,
    // each with the one text argument.
    static void Report(const char* statusFormat, const char* warningFormat, const char* argument);
    // An owned copy (null for null).
    static char* CopyName(const char* text);
    // The file opens for reading.
    static bool FileOpens(const char* fileName);
};
