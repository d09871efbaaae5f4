/*
 * Chooses the mixer behind DirectSound and computes DirectSound's gain rules. CurrentSoundMixer
 * resolves the choice on every call: a SetSoundOutput value, then QEL_SOUND, then the back-end.
 * The OpenAL mixer is created on first request, held in a function-local static, and dropped only
 * by CloseOpenAlOutput.
 */
#include "platform/mm/SoundMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/Backend.h"
#include "platform/backend/HeadlessMixer.h"
#include "platform/backend/OpenAlMixer.h"
#include "platform/mm/DSound.h"

namespace platform {
namespace {

// Auto defers to the environment and the back-end; a plain global without a lock.
SoundOutput chosen = SoundOutput::Auto;

SoundOutput FromEnvironment()
{
    // Unknown values fall back to Auto, just as an unset or empty variable does.
    const char* value = std::getenv("QEL_SOUND");
    if (value == nullptr || *value == '\0') return SoundOutput::Auto;
    if (std::strcmp(value, "openal") == 0) return SoundOutput::OpenAl;
    if (std::strcmp(value, "simulated") == 0) return SoundOutput::Simulated;
    if (std::strcmp(value, "none") == 0) return SoundOutput::None;
    return SoundOutput::Auto;
}

// The OpenAL device is opened on first use and closed at exit (or when a
// test closes it); a failed open is not retried.
struct OpenAlDevice {
    std::unique_ptr<SoundMixer> mixer;
    bool tried = false;
};

OpenAlDevice& Device()
{
    static OpenAlDevice device;
    return device;
}

SoundMixer* OpenAl()
{
    OpenAlDevice& device = Device();
    // `tried` is set even when creation returns null, so a failed open keeps returning null
    // without retrying.
    if (!device.tried) {
        device.mixer = CreateOpenAlMixer();
        device.tried = true;
    }
    return device.mixer.get();
}

}  // namespace

float DirectSoundVolumeGain(std::int32_t volume)
{
    // Example: -2000 gives 10^-1 = 0.1.
    if (volume <= -10000) return 0.0f;
    if (volume >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

float DirectSound3DGain(float distance, float minDistance, float maxDistance, float rolloff, bool muteAtMax)
{
    // Mutes only strictly beyond the maximum; otherwise the distance is clamped there. Example:
    // min 15, max 300, rolloff 2, distance 150 gives 15 / (15 + 2 * 135) = 15 / 285.
    if (muteAtMax && distance > maxDistance) return 0.0f;
    float d = std::min(distance, maxDistance);
    if (d <= minDistance) return 1.0f;
    return minDistance / (minDistance + rolloff * (d - minDistance));
}

void SetSoundOutput(SoundOutput output) { chosen = output; }

SoundMixer* CurrentSoundMixer()
{
    SoundOutput output = chosen;
    if (output == SoundOutput::Auto) output = FromEnvironment();
    if (output == SoundOutput::Auto) output = IsHeadless() ? SoundOutput::Simulated : SoundOutput::OpenAl;
    switch (output) {
    case SoundOutput::Simulated: return headless::SimulatedMixer();
    case SoundOutput::OpenAl: return OpenAl();
    // SoundOutput::None gives null, which DirectSoundCreate reports as no driver.
    default: return nullptr;
    }
}

bool CloseOpenAlOutput()
{
    // Clearing `tried` lets the next OpenAl() call open the device again.
    if (LiveDirectSoundObjects() != 0) return false;
    OpenAlDevice& device = Device();
    device.mixer.reset();
    device.tried = false;
    return true;
}

}  // namespace platform
