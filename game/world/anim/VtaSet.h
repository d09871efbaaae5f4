// A creature's flip-book clips: up to 10 clips ("slots") of one actor,
// each from its own engine model file, kept end to end in one models
// array, and a queue of 5 requested clips that take over when the current
// one ends.
//
// The list file holds 10 white-space separated words, one per slot in
// order: a model file name, or a word containing "null" for an empty slot
// (so are words missing at the end of a short list). An empty slot plays
// slot 0's frames. The list is read twice: first the model count of every
// file (the slots' first frames and counts), then, with the array made,
// the models of every named slot into their place. The actor is named by
// the first model of the array, as for a single flip-book (Vta.h).
//
// A clip that ends with an empty queue returns to slot 0 looping. Slots 0,
// 4, 5 and 9 (and no slot, -1) may be interrupted at once by
// PlayNextQueued; the others finish first.
#pragma once

#include <cstdint>
#include <string>

#include "game/world/anim/Vta.h"

class VtaSet : public Vta {
public:
    static constexpr int SlotCount = 10;
    static constexpr int QueueLength = 5;
    // The longest model file name a list word gives; the rest of a longer
    // word is dropped.
    static constexpr int WordMax = 255;

    // Without own actors the actor is looked up as a single flip-book's;
    // a creature gives the actors its media loader loaded (ownCount of
    // them), and its clips animate its own model only (Vta::BindActor).
    VtaSet(const char* listFileName, const char* name, vx_actor* const* ownActors = nullptr, std::int32_t ownCount = 0);
    ~VtaSet() override = default;

    // One forward or backward step within the current slot (the queue's
    // head taking over where the clip ends), then the frame is shown;
    // nothing while paused.
    void Step() override;
    // Vta's play codes and jumps work within the current slot: frame 0 is
    // the slot's first frame, the last frame the slot's last.
    // The current slot's first / last frame, shown at once.
    void GoToFirstFrame();
    void GoToLastFrame();

    // False for a slot outside 0 to 9 or a full queue; otherwise the first
    // empty entry gets the slot and the loop type (-1: LOOP).
    bool QueueAnim(int slot, int loopType);
    // Switches to the slot at once when the current slot may be
    // interrupted (-1, 0, 4, 5, 9): the slot's first frame with the given
    // loop type; then (unless there was no slot) the queue drops its
    // entries of loop types 0, 4, 5 and above 8, the others moving up in
    // order. False and nothing changed otherwise, or for a slot outside 0
    // to 9.
    bool PlayNextQueued(int slot, int loopType);
    bool QueueEmpty() const { return queueSlot[0] == -1; }

    std::int32_t currentSlot = 0;
    std::int32_t slotFirstFrame[SlotCount] = {};
    std::int32_t slotFrameCount[SlotCount] = {};
    std::int32_t queueSlot[QueueLength] = {-1, -1, -1, -1, -1};
    std::int32_t queueLoopType[QueueLength] = {-1, -1, -1, -1, -1};

private:
    // The model file of each slot with frames of its own (empty for the
    // others).
    std::string slotFile[SlotCount];

    std::int32_t ClipFirst() const override;
    std::int32_t ClipEnd() const override;
    // The model file of the slot whose own frames hold the frame.
    const char* FrameFile(std::int32_t frame) const override;
    // The queue's head becomes the current slot and loop type; the queue
    // moves up one place.
    void TakeQueueHead();
    // Forward; with an empty queue slot 0 looping from frame 0, else the
    // queue's head from its slot's first frame.
    void EndClip();
    void StepForward();
    void StepBackward();
};
