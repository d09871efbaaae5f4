/*
 * Flip-books: a Vta loads up to MaxModels frame models from one engine model file, binds the actor
 * that the first model's name points to, and registers the frames through holds. Step advances
 * currentFrame by direction and loop type, and ShowFrame then swaps the actor's model for that
 * frame. SetAction and JumpToFrame work within ClipFirst and ClipEnd, which subclasses narrow to
 * one clip. FreeModels lets go of the frames, keeping the one that is shown.
 */
#include "game/world/anim/Vta.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVStatus.h"
#include "game/world/anim/QV3DAnim.h"
#include "game/world/anim/QV3DAnimPreLoader.h"
#include "game/world/scene/ActorBinding.h"
#include "game/world/scene/ActorWalk.h"
#include "platform/CRuntime.h"

// The minimum is tested first. For example, ClampInt(0, v = 7, 4) sets v to 4 and returns true,
// and v = 2 gives false with v unchanged.
bool ClampInt(int min, int& value, int max)
{
    if (value < min) {
        value = min;
        return true;
    }
    if (value > max) {
        value = max;
        return true;
    }
    return false;
}

char* Vta::CopyName(const char* text)
{
    if (text == nullptr) return nullptr;
    const std::size_t length = std::strlen(text);
    // The extra byte carries the terminator, and the caller owns the copy; the name is freed with
    // delete[] in FreeModels.
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

bool Vta::FileOpens(const char* fileName)
{
    // The file is opened only to test it and is closed at once; a null name counts as not opening.
    std::FILE* file = fileName != nullptr ? crt::fopen(fileName, "rb") : nullptr;
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

void Vta::Report(const char* statusFormat, const char* warningFormat, const char* argument)
{
    // A null argument is passed to the formats as an empty string.
    if (argument == nullptr) argument = "";
    if (statusFormat != nullptr) Status.Print(statusFormat, argument);
    VxWarning(warningFormat, argument);
}

Vta::Vta(const char* modelFileName, const char* meshName) : Vta()
{
    const VxDiagFileScope reading(modelFileName);
    // The array is value-initialised, so every slot the load does not fill is null, and BindActor,
    // ShowFrame and FreeModels all check for that.
    models = new vx_model*[MaxModels]();
    modelSlots = MaxModels;
    // When the file does not open, frameCount stays 0 and every slot stays null, so BindActor then
    // warns that there are no models.
    if (!FileOpens(modelFileName)) {
        Report("Error opening file: %s", "Error opening file: %s", modelFileName);
    } else {
        frameCount = static_cast<std::int32_t>(VxModelLoadMany(modelFileName, models, MaxModels));
    }
    currentFrame = 0;
    name = CopyName(meshName);
    BindActor(modelFileName);
}

Vta::Vta() = default;

Vta::~Vta() { FreeModels(); }

void Vta::BindActor(const char* fileName, vx_actor* const* own, std::int32_t ownCount)
{
    vx_model* first = nullptr;
    // The first filled slot supplies the name, so leading empty slots are skipped.
    for (std::int32_t i = 0; i < modelSlots && first == nullptr; ++i)
        first = models[i];
    if (first == nullptr) {
        Report("WARNING: There are no models to animate in file: %s", "There are no models to animate in file: %s",
               fileName);
        return;
    }
    // The frames are named after their actor with 8 characters more; a
    // shorter name names no actor.
    const char* modelName = first->identifier != nullptr ? first->identifier : "";
    const std::size_t length = std::strlen(modelName);
    Kr3dForum* forum = kr3dExistingForum();
    vx_actor* found = nullptr;
    bool refused = false;
    std::string actorName = modelName;
    // For example, "door_frm00001" is 13 characters long and leaves "door". A name of 8 characters
    // or fewer finds nothing and ends at the "Can't find model" warning.
    if (length > static_cast<std::size_t>(FrameSuffixLength)) {
        actorName.resize(length - FrameSuffixLength);
        // A creature's clip set animates its own model; an ANIMMESH record
        // a piece of the level's scene.
        const ActorBinding binding = own != nullptr ? ActorBinding::Own(own, ownCount) : ActorBinding::LevelScene();
        // Only a level-scene flip-book tries the preloader's cache, while a creature's set
        // searches its own actors' trees only.
        if (own == nullptr) found = levelAnimPreLoader.Lookup(actorName.c_str());
        // When the preloader returns an actor the binding may not take, the search falls back to
        // the binding's own Find, which is told that one was refused.
        if (found != nullptr && !binding.MayTake(found)) {
            refused = true;
            found = nullptr;
        }
        if (found == nullptr) found = binding.Find(actorName.c_str(), refused);
    }
    // When something was refused and nothing else was found, the warning names both the file and
    // the actor's name, and the flip-book stays unbound.
    if (found == nullptr && refused) {
        const std::string names = std::string(fileName != nullptr ? fileName : "") + " names " + actorName;
        Report("WARNING: Flip-book %s, not an actor it may animate; it is left out",
               "Flip-book %s, not an actor it may animate; it is left out", names.c_str());
        return;
    }
    // The actor goes under the anims group; one that holds the group (the
    // world's root, "Globals") cannot.
    vx_actor* anims = forum != nullptr ? forum->anims : nullptr;
    // The walk climbs from the anims group to the root. If found is the group or one of its
    // ancestors, relinking it under the group would put it below itself, so it is dropped.
    for (vx_actor* up = anims; up != nullptr && found != nullptr; up = up->parent)
        if (up == found) found = nullptr;
    if (found == nullptr || anims == nullptr) {
        Report("WARNING: Can't find model to (vertex) animate: %s", "Can't find model to (vertex) animate: %s",
               actorName.c_str());
        return;
    }
    VxActorRelink(anims, found);
    actor = found;
    // A piece of the level keeps its faces whichever frame it shows: the
    // player clicks it, and the selector picks and lights it, by them (the
    // engine would drop them once a frame is prepared).
    if (own == nullptr)
        for (std::int32_t i = 0; i < modelSlots; ++i)
            if (models[i] != nullptr) models[i]->flags |= VX_MODF_UPDATEABLE;
    // A frame the engine refused is no frame: its slot stays empty, and
    // the actor is never shown with it.
    for (std::int32_t i = 0; i < modelSlots; ++i) {
        if (models[i] == nullptr) continue;
        const char* frameFile = FrameFile(i);
        const VxDiagFileScope reading(frameFile != nullptr ? frameFile : fileName);
        // When the engine refuses a frame, its slot becomes null, and ShowFrame never shows it.
        if (!holds.RegisterOrDrop(models[i])) models[i] = nullptr;
    }
}

void Vta::FreeModels()
{
    if (models != nullptr) {
        vx_model* shown = actor != nullptr ? actor->model : nullptr;
        // Frames never registered (no actor was bound) are the set's alone.
        for (std::int32_t i = 0; i < modelSlots; ++i) {
            vx_model* model = models[i];
            // Only frames that are not shown and have no other holder are freed here.
            if (model != nullptr && model != shown && QVMediaHolds::Holders(model) == 0) VxModelFree(model);
        }
        // The rest go with their last holder: a master object made later
        // may have borrowed one by its name.
        holds.Keep(shown);
        holds.LetGoAll();
        delete[] models;
        models = nullptr;
    }
    // After this, modelSlots is 0 and models and name are null, so a second call and every slot
    // loop find nothing to do.
    modelSlots = 0;
    delete[] name;
    name = nullptr;
}

void Vta::ShowFrame()
{
    if (actor == nullptr || models == nullptr || currentFrame < 0 || currentFrame >= modelSlots) return;
    // An empty slot leaves the actor on the model it already shows.
    if (models[currentFrame] != nullptr) actor->model = models[currentFrame];
}

void Vta::Step()
{
    if (paused) return;
    if (direction == 0) {
        // For example, with 5 frames under PING_PONG, frame 4 steps to 5, turns back to 4 (so 4
        // shows twice) and counts turn 1. Going back, 0 steps to -1, returns to 0 and counts turn
        // 2, which pauses the flip-book.
        if (++currentFrame >= frameCount) {
            if (loopType == PING_PONG || loopType == PONG) {
                direction = 1;
                --currentFrame;
                if (++turns == 2) paused = true;
            } else if (loopType == PING) {
                paused = true;
                --currentFrame;
            } else {
                // LOOP, and any other loop type, wraps to frame 0.
                currentFrame = 0;
            }
        }
    } else {
        if (--currentFrame < 0) {
            if (loopType == PING_PONG || loopType == PING) {
                direction = 0;
                ++currentFrame;
                if (++turns == 2) paused = true;
            } else if (loopType == PONG) {
                paused = true;
                ++currentFrame;
            } else {
                // Going backward, LOOP and the other types wrap to the last frame.
                currentFrame = frameCount - 1;
            }
        }
    }
    ShowFrame();
}

void Vta::SetAction(int code)
{
    switch (code) {
    case PLAY_ONCE:
        paused = false;
        turns = 0;
        // PLAY_ONCE plays as PING_PONG with turns reset, so it stops after one trip to the end and
        // back.
        loopType = PING_PONG;
        currentFrame = ClipFirst();
        break;
    case PING:
        direction = 0;
        currentFrame = ClipFirst();
        paused = false;
        loopType = PING;
        break;
    case PONG:
        direction = 1;
        currentFrame = ClipEnd() - 1;
        paused = false;
        loopType = PONG;
        break;
    case STOP:
    case PAUSE: paused = true; break;
    case RESUME: paused = false; break;
    default:
        paused = false;
        // Any other code becomes the loop type as it is; the frame and direction are left
        // unchanged.
        loopType = static_cast<enACTION>(code);
        break;
    }
}

void Vta::JumpToFrame(int frame)
{
    // The frame counts from the clip's first frame and is clamped to the clip's length. With a
    // clip of frames 3 to 7, JumpToFrame(9) shows frame 7 and JumpToFrame(-2) shows frame 3.
    ClampInt(0, frame, ClipEnd() - ClipFirst() - 1);
    currentFrame = ClipFirst() + frame;
    ShowFrame();
}

void Vta::Hide()
{
    if (actor != nullptr) actor->render_style = VX_RSTYLE_NONE;
}

void Vta::Show()
{
    if (actor != nullptr) actor->render_style = VX_RSTYLE_FACES;
}

void Vta::SetActorMatrix(const vx_matrix34& matrix)
{
    if (actor == nullptr) return;
    // The transform type is set to a matrix before the matrix is stored, so any other transform
    // the actor had is replaced.
    actor->t.type = VX_TRANSFORM_MATRIX34;
    actor->t.t.mat = matrix;
}
