#include "game/world/effects/QVFogPulse.h"

#include <cstdint>
#include <new>

#include "game/base/QVTruncate.h"
#include "game/world/effects/ColourTables.h"

namespace {

QVFogPulseTestServices services;

}  // namespace

int InterpolateClamped(int start, int peak, float t, int clamp)
{
    // The difference is an integer; it is widened so that far-apart script
    // numbers cannot overflow it.
    const float difference = static_cast<float>(static_cast<std::int64_t>(peak) - start);
    const float value = static_cast<float>(start) + difference * t;
    if (clamp != 0 && value > static_cast<float>(clamp)) return clamp;
    return QVTruncateToInt(value);
}

QVFogPulse::QVFogPulse(int startRed, int startGreen, int startBlue, int peakRed, int peakGreen, int peakBlue,
                       int startFogMin, int peakFogMin, int startFogMax, int peakFogMax, int peakFrame, int endFrame,
                       int period)
    : startRed(startRed),
      startGreen(startGreen),
      startBlue(startBlue),
      peakRed(peakRed),
      peakGreen(peakGreen),
      peakBlue(peakBlue),
      startFogMin(startFogMin),
      peakFogMin(peakFogMin),
      startFogMax(startFogMax),
      peakFogMax(peakFogMax),
      peakFrame(peakFrame),
      // The frame counts up from 0 and the pulse ends when it meets the end
      // frame, so an end below 0 would never be met: it counts as 0. With
      // the end at 0 or above, the frame can pass the peak only on the way
      // to an end beyond it, so the fall below always has a span of at
      // least one frame.
      endFrame(endFrame < 0 ? 0 : endFrame)
{
    this->period = period;
}

bool QVFogPulse::Execute()
{
    // The end test comes before the blend: the step after the end frame's
    // applies nothing, whatever its t would be.
    if (frame == endFrame) return false;
    ++frame;

    float t;
    if (frame <= peakFrame) {
        t = static_cast<float>(frame) / static_cast<float>(peakFrame);
    } else {
        const std::int64_t fall = static_cast<std::int64_t>(endFrame) - peakFrame;
        const std::int64_t pastPeak = static_cast<std::int64_t>(frame) - peakFrame;
        t = static_cast<float>(fall - pastPeak) / static_cast<float>(fall);
    }
    // The step that reaches the end frame is back at the start: the start
    // values are not applied again.
    if (t == 0.0f) return false;

    const int fogMin = InterpolateClamped(startFogMin, peakFogMin, t, 0);
    const int fogMax = InterpolateClamped(startFogMax, peakFogMax, t, 0);
    const int red = InterpolateClamped(startRed, peakRed, t, 255);
    const int green = InterpolateClamped(startGreen, peakGreen, t, 255);
    const int blue = InterpolateClamped(startBlue, peakBlue, t, 255);
    const std::uint32_t colour = static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 |
                                 static_cast<std::uint32_t>(blue);
    (services.setFogMin != nullptr ? services.setFogMin : &SetAllMaterialsFogMin)(fogMin);
    (services.setFogMax != nullptr ? services.setFogMax : &SetAllMaterialsFogMax)(fogMax);
    (services.setFogColour != nullptr ? services.setFogColour : &SetAllMaterialsFogColour)(colour);
    return true;
}

void QVFogPulse::Make(int startRed, int startGreen, int startBlue, int peakRed, int peakGreen, int peakBlue,
                      int startFogMin, int peakFogMin, int startFogMax, int peakFogMax, int peakFrame, int endFrame,
                      int period)
{
    auto* pulse =
        new (std::nothrow) QVFogPulse(startRed, startGreen, startBlue, peakRed, peakGreen, peakBlue, startFogMin,
                                      peakFogMin, startFogMax, peakFogMax, peakFrame, endFrame, period);
    if (pulse != nullptr) QVScheduler::Add(pulse);
}

const QVFogPulseTestServices& QVFogPulse::TestServices() { return services; }

void QVFogPulse::SetTestServices(const QVFogPulseTestServices* given)
{
    services = given != nullptr ? *given : QVFogPulseTestServices{};
}
