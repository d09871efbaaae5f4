#include "game/world/effects/TexturePulse.h"

#include <new>

namespace {

TexturePulseServices services;

}  // namespace

TexturePulse::TexturePulse(const char* materialName, int startFrame, int endFrame, int period) : endFrame(endFrame)
{
    this->period = period;
    if (services.find != nullptr) texture = services.find(materialName);
    if (texture == nullptr) return;
    if (services.setLoopStart != nullptr) services.setLoopStart(texture, startFrame);
    if (services.setEndIndex != nullptr) services.setEndIndex(texture, endFrame);
    if (services.hold != nullptr) services.hold(texture);
}

bool TexturePulse::Execute()
{
    if (texture == nullptr) return false;
    // Read before the advance: the advance from the last frame wraps. A
    // texture whose frames cannot be read is advanced once.
    const bool onLastFrame = services.currentIndex == nullptr || services.endIndex == nullptr ||
                             services.currentIndex(texture) == services.endIndex(texture) - 1;
    if (services.step != nullptr) services.step(texture);
    return !onLastFrame;
}

void TexturePulse::Make(const char* materialName, int startFrame, int endFrame, int period)
{
    auto* pulse = new (std::nothrow) TexturePulse(materialName, startFrame, endFrame, period);
    if (pulse != nullptr) QVScheduler::Add(pulse);
}

const TexturePulseServices& TexturePulse::Services() { return services; }

void TexturePulse::SetServices(const TexturePulseServices* given)
{
    services = given != nullptr ? *given : TexturePulseServices{};
}
