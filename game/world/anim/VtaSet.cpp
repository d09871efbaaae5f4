/*
 * A VtaSet is a creature's clip set. It reads a list of up to SlotCount model files, one per slot,
 * and loads every slot's frames into one models array, each slot at its own first frame and frame
 * count, then binds the actor within the creature's own actors. Stepping stays within the current
 * slot's frames. At a clip's end, a waiting request from the queue (QueueAnim) takes over; with
 * none, the set returns to looping slot 0. PlayNextQueued switches clips at once when the current
 * slot allows it.
 */
#include "game/world/anim/VtaSet.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/VxDiag.h"
#include "engine/datafile/VxModelDatafile.h"
#include "platform/CRuntime.h"

namespace {

// The list's 10 words in slot order. Words missing at the end of a short
// list stay empty; a word longer than WordMax keeps its first WordMax
// characters.
void ReadWords(std::FILE* file, std::string (&words)[VtaSet::SlotCount])
{
    // Leading whitespace is skipped and the word ends at the next whitespace or end of file. Once
    // the file is used up, every remaining word stays empty.
    for (std::string& word : words) {
        word.clear();
        int c = std::fgetc(file);
        while (c != EOF && std::isspace(c))
            c = std::fgetc(file);
        while (c != EOF && !std::isspace(c)) {
            if (word.size() < static_cast<std::size_t>(VtaSet::WordMax)) word.push_back(static_cast<char>(c));
            c = std::fgetc(file);
        }
    }
}

// An empty slot: a word holding "null", or no word at all.
bool IsNullWord(const std::string& word) { return word.empty() || word.find("null") != std::string::npos; }

// These are the slots that PlayNextQueued may cut short; -1 means no clip is playing.
bool Interruptible(int slot) { return slot == -1 || slot == 0 || slot == 4 || slot == 5 || slot == 9; }

// Queued requests that a clip switched to at once drops: no loop, once,
// ping, and the commands.
bool DroppedOnSwitch(int loopType) { return loopType == 0 || loopType == 4 || loopType == 5 || loopType > 8; }

}  // namespace

VtaSet::VtaSet(const char* listFileName, const char* setName, vx_actor* const* ownActors, std::int32_t ownCount)
{
    // The file is opened in text mode. When it does not open, the set keeps its initial state: no
    // models, no name and no actor.
    std::FILE* file = listFileName != nullptr ? crt::fopen(listFileName, "r") : nullptr;
    if (file == nullptr) {
        VxWarning("Error opening file: %s", listFileName != nullptr ? listFileName : "");
        return;
    }
    const VxDiagFileScope reading(listFileName);

    // First pass: every slot's place in the models array. An empty slot
    // (no models of its own) plays slot 0's frames.
    std::string words[SlotCount];
    ReadWords(file, words);
    std::int32_t own[SlotCount] = {};
    std::int32_t total = 0;
    for (int slot = 0; slot < SlotCount; ++slot) {
        vx_uint16 count = 0;
        // A file whose count cannot be read counts 0, so its slot is treated as empty.
        if (!IsNullWord(words[slot]) && VxModelFileCount(words[slot].c_str(), &count) != VX_OK) count = 0;
        own[slot] = count;
        // For example, slot 0 with 3 models, slot 1 "null" and slot 2 with 4 models give first
        // frames 0, 0 and 3, counts 3, 3 and 4, and a total of 7.
        if (count == 0) {
            slotFirstFrame[slot] = 0;
            slotFrameCount[slot] = slotFrameCount[0];
        } else {
            slotFirstFrame[slot] = total;
            slotFrameCount[slot] = count;
        }
        total += count;
    }

    // With a total of 0 no array is made and modelSlots is 0, so BindActor only warns.
    if (total > 0) models = new vx_model*[static_cast<std::size_t>(total)]();
    modelSlots = total;
    // The file is rewound so that the second pass reads the same words the first pass counted.
    std::rewind(file);

    // Second pass: each slot with models of its own loads them into its
    // place, never more than the first pass counted.
    ReadWords(file, words);
    std::fclose(file);
    for (int slot = 0; slot < SlotCount; ++slot) {
        // Empty slots leave slotFile empty, so FrameFile never attributes a frame to them.
        if (own[slot] == 0) continue;
        slotFile[slot] = words[slot];
        const char* modelFile = words[slot].c_str();
        // What fails with a clip's models names their file, not the list.
        const VxDiagFileScope reading(modelFile);
        if (!FileOpens(modelFile)) {
            Report("Error opening file: %s", "Error opening file: %s", modelFile);
            continue;
        }
        // The count from the first pass caps the load, so a slot never writes into the next slot's
        // place.
        frameCount = static_cast<std::int32_t>(
            VxModelLoadMany(modelFile, models + slotFirstFrame[slot], static_cast<vx_uint16>(own[slot])));
    }

    name = CopyName(setName);
    BindActor(listFileName, ownActors, ownCount);
}

const char* VtaSet::FrameFile(std::int32_t frame) const
{
    // Slots without a file of their own are skipped, because they share slot 0's range.
    for (int slot = 0; slot < SlotCount; ++slot)
        if (!slotFile[slot].empty() && frame >= slotFirstFrame[slot] &&
            frame < slotFirstFrame[slot] + slotFrameCount[slot])
            return slotFile[slot].c_str();
    return nullptr;
}

std::int32_t VtaSet::ClipFirst() const
{
    // Outside 0 to SlotCount - 1 (for example -1), both bounds fall back to slot 0's frames.
    return currentSlot >= 0 && currentSlot < SlotCount ? slotFirstFrame[currentSlot] : 0;
}

std::int32_t VtaSet::ClipEnd() const
{
    return currentSlot >= 0 && currentSlot < SlotCount ? slotFirstFrame[currentSlot] + slotFrameCount[currentSlot]
                                                       : slotFrameCount[0];
}

// The queue head becomes the current clip, the remaining entries move up by one and the last entry
// is emptied. The frame is left for the caller to set.
void VtaSet::TakeQueueHead()
{
    currentSlot = queueSlot[0];
    loopType = static_cast<enACTION>(queueLoopType[0]);
    for (int i = 1; i < QueueLength; ++i) {
        queueSlot[i - 1] = queueSlot[i];
        queueLoopType[i - 1] = queueLoopType[i];
    }
    queueSlot[QueueLength - 1] = -1;
    queueLoopType[QueueLength - 1] = -1;
}

void VtaSet::EndClip()
{
    // Either way the next clip plays forward. With nothing queued, slot 0 loops from frame 0.
    direction = 0;
    if (QueueEmpty()) {
        currentSlot = 0;
        loopType = LOOP;
        currentFrame = 0;
    } else {
        TakeQueueHead();
        currentFrame = ClipFirst();
    }
}

void VtaSet::StepForward()
{
    if (++currentFrame < ClipEnd()) return;
    switch (loopType) {
    case LOOP:
        // A looping clip gives way to a waiting request only at its end, and the new clip starts
        // from its own first frame.
        if (!QueueEmpty()) TakeQueueHead();
        currentFrame = ClipFirst();
        break;
    case PING_PONG:
    case PONG:
        direction = 1;
        --currentFrame;
        if (++turns == 2) paused = true;
        break;
    case PLAY_ONCE:
        // PLAY_ONCE turns back at the end, and on reaching the start going backward it ends the
        // clip.
        direction = 1;
        --currentFrame;
        ++turns;
        break;
    case PING:
        direction = 0;
        // With nothing queued, PING pauses on the clip's last frame; otherwise the next request
        // starts.
        if (QueueEmpty()) {
            paused = true;
            --currentFrame;
        } else {
            TakeQueueHead();
            currentFrame = ClipFirst();
        }
        break;
    default: currentFrame = 0; break;
    }
}

void VtaSet::StepBackward()
{
    if (--currentFrame >= ClipFirst()) return;
    switch (loopType) {
    case LOOP:
        if (!QueueEmpty()) TakeQueueHead();
        currentFrame = ClipEnd() - 1;
        break;
    case PING_PONG:
    case PING:
        direction = 0;
        ++currentFrame;
        // Back at the start: after its second turn, or with a request
        // waiting, the clip ends.
        if (++turns == 2 || !QueueEmpty()) EndClip();
        break;
    case PLAY_ONCE: EndClip(); break;
    case PONG:
        // PONG pauses on the clip's first frame.
        paused = true;
        ++currentFrame;
        break;
    default: currentFrame = frameCount - 1; break;
    }
}

void VtaSet::Step()
{
    if (paused) return;
    if (direction == 0)
        StepForward();
    else
        StepBackward();
    // ShowFrame runs after every step, including one where the clip ended or changed, so the new
    // clip's frame shows at once.
    ShowFrame();
}

void VtaSet::GoToFirstFrame()
{
    currentFrame = ClipFirst();
    ShowFrame();
}

void VtaSet::GoToLastFrame()
{
    currentFrame = ClipEnd() - 1;
    ShowFrame();
}

// The request goes into the first free entry, and a type of -1 becomes LOOP. It returns false for
// a slot outside the set or when no entry is free.
bool VtaSet::QueueAnim(int slot, int type)
{
    if (slot < 0 || slot >= SlotCount) return false;
    for (int i = 0; i < QueueLength; ++i) {
        if (queueSlot[i] != -1) continue;
        queueSlot[i] = slot;
        queueLoopType[i] = type == -1 ? LOOP : type;
        return true;
    }
    return false;
}

bool VtaSet::PlayNextQueued(int slot, int type)
{
    // The switch is refused unless the current slot is interruptible.
    if (slot < 0 || slot >= SlotCount || !Interruptible(currentSlot)) return false;
    const bool hadSlot = currentSlot != -1;
    currentSlot = slot;
    loopType = static_cast<enACTION>(type);
    currentFrame = slotFirstFrame[slot];
    // When a clip was playing, the queue keeps only the requests that DroppedOnSwitch lets
    // through, in their order, and the freed entries at the end are emptied. With no clip playing,
    // the queue is left as it was.
    if (hadSlot) {
        int kept = 0;
        for (int i = 0; i < QueueLength; ++i) {
            if (queueSlot[i] == -1 || DroppedOnSwitch(queueLoopType[i])) continue;
            queueSlot[kept] = queueSlot[i];
            queueLoopType[kept] = queueLoopType[i];
            ++kept;
        }
        for (int i = kept; i < QueueLength; ++i) {
            queueSlot[i] = -1;
            queueLoopType[i] = -1;
        }
    }
    return true;
}
