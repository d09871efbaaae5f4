// The texture pulse: runs a material's animated texture once through a
// range of its frames and then goes. Made by the scripts'
// MAKETEXTUREPULSE and handed to the level's schedulables
// (QVScheduler.h).
//
// On making, the texture (the animated texture set's flip-book of the
// material of that name) starts over at the start frame, ends at the end
// frame and is held, so that only the pulse advances it. Each execution
// advances it once (the texture's own delay still decides whether it
// changes); the pulse is finished after the advance from the texture's
// last frame (end - 1). A name with no animated texture gives a pulse that
// is finished on its first execution.
#pragma once

#include <cstdint>

#include "game/world/effects/QVScheduler.h"

class AnimMultiTexture;

// Test-only: what a pulse asks of the animated texture set, for tests
// that stand in for the set's flip-books. A null member asks the set
// itself (AnimatedTextureSet.h); the other slots are called only on a
// texture that find gave.
struct TexturePulseTestServices {
    // The flip-book whose material has that name, or null.
    AnimMultiTexture* (*find)(const char* materialName) = nullptr;
    // Its loop start (below 0 counts as 0); the current frame moves there.
    void (*setLoopStart)(AnimMultiTexture* texture, int start) = nullptr;
    // Its end frame, unless that is above its texture count.
    void (*setEndIndex)(AnimMultiTexture* texture, int end) = nullptr;
    // Sets its pulse flag: the set's own update leaves it alone.
    void (*hold)(AnimMultiTexture* texture) = nullptr;
    int (*currentIndex)(const AnimMultiTexture* texture) = nullptr;
    int (*endIndex)(const AnimMultiTexture* texture) = nullptr;
    // One advance, gated by its delay: shows the current frame, then moves
    // to the next, wrapping from the end frame to the loop start.
    void (*step)(AnimMultiTexture* texture) = nullptr;
};

class TexturePulse : public QVSchedulable {
public:
    TexturePulse(const char* materialName, int startFrame, int endFrame, int period);
    ~TexturePulse() override = default;

    // One advance of the texture; false after the advance from its last
    // frame, and at once without a texture.
    bool Execute() override;

    // Makes a pulse and lists it.
    static void Make(const char* materialName, int startFrame, int endFrame, int period);

    static const TexturePulseTestServices& TestServices();
    // Installs the set's functions (null puts the empty table back).
    static void SetTestServices(const TexturePulseTestServices* services);

    // Not owned; null when no animated texture has the name.
    AnimMultiTexture* texture = nullptr;
    std::int32_t endFrame;
};
