/*
 * Each pulse takes its flip-book at construction, sets the book's frame range and holds it. It
 * then advances the book once per Execute until it has advanced from the last frame. When test
 * services are installed, each operation goes through them instead of the animated texture set.
 */
#include "game/world/effects/TexturePulse.h"

#include <new>

#include "game/world/effects/AnimatedTextureSet.h"

namespace {

// The table starts empty, so every operation goes to the set until a test installs its own
// functions.
TexturePulseTestServices services;

}  // namespace

TexturePulse::TexturePulse(const char* materialName, int startFrame, int endFrame, int period) : endFrame(endFrame)
{
    this->period = period;
    texture = services.find != nullptr ? services.find(materialName) : AnimatedTextureSet::FindMulti(materialName);
    // Without a texture nothing is set up, and Execute returns false on its first call.
    if (texture == nullptr) return;
    if (services.setLoopStart != nullptr)
        services.setLoopStart(texture, startFrame);
    else
        texture->SetLoopStart(startFrame);
    if (services.setEndIndex != nullptr)
        services.setEndIndex(texture, endFrame);
    else
        texture->SetEndIndex(endFrame);
    if (services.hold != nullptr)
        services.hold(texture);
    else
        texture->SetHeld(true);
}

bool TexturePulse::Execute()
{
    if (texture == nullptr) return false;
    // Read before the advance: the advance from the last frame wraps. A
    // texture whose frames cannot be read is advanced once.
    const int current = services.currentIndex != nullptr ? services.currentIndex(texture) : texture->CurrentIndex();
    const int end = services.endIndex != nullptr ? services.endIndex(texture) : texture->EndIndex();
    // For example, with end 3 and current 2 the step wraps to the loop start and Execute returns
    // false.
    const bool onLastFrame = current == end - 1;
    if (services.step != nullptr)
        services.step(texture);
    else
        texture->Step();
    return !onLastFrame;
}

void TexturePulse::Make(const char* materialName, int startFrame, int endFrame, int period)
{
    // If allocation fails, the pulse is dropped and nothing is listed.
    auto* pulse = new (std::nothrow) TexturePulse(materialName, startFrame, endFrame, period);
    if (pulse != nullptr) QVScheduler::Add(pulse);
}

const TexturePulseTestServices& TexturePulse::TestServices() { return services; }

void TexturePulse::SetTestServices(const TexturePulseTestServices* given)
{
    services = given != nullptr ? *given : TexturePulseTestServices{};
}
