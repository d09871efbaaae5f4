// The fog pulse: swells the fog of every material from start values
// towards peak values and back, one step per execution, then goes. Made by
// the scripts' MAKEFOGPULSE and handed to the level's schedulables
// (QVScheduler.h).
//
// Step n (frame n) blends the start and peak values by t: n / peak frame
// up to the peak, then (end frame - n) / (end frame - peak frame) down
// towards the end. The step that reaches the end frame (t = 0) applies
// nothing and finishes the pulse, so the start values are not applied
// again; a pulse whose end frame is 0 or below (below 0 counts as 0) is
// finished on its first step.
#pragma once

#include <cstdint>

#include "game/world/effects/QVScheduler.h"

// Test-only: where a pulse's values go instead of the colour tables' fog
// setters (SetAllMaterialsFogMin, SetAllMaterialsFogMax and
// SetAllMaterialsFogColour, which change every registered material at
// once). A null slot uses the colour tables' setter.
struct QVFogPulseTestServices {
    void (*setFogMin)(int fogMin) = nullptr;
    void (*setFogMax)(int fogMax) = nullptr;
    // The colour as red << 16 | green << 8 | blue.
    void (*setFogColour)(std::uint32_t colour) = nullptr;
};

// start + (peak - start) x t, worked in single precision. With a clamp
// other than 0 a value above the clamp gives the clamp; otherwise the value
// is truncated towards zero (saturating at the ends of the int range).
int InterpolateClamped(int start, int peak, float t, int clamp);

class QVFogPulse : public QVSchedulable {
public:
    // The fog minimum runs from startFogMin to peakFogMin, the fog maximum
    // from startFogMax to peakFogMax; colours are 0..255 each.
    QVFogPulse(int startRed, int startGreen, int startBlue, int peakRed, int peakGreen, int peakBlue, int startFogMin,
               int peakFogMin, int startFogMax, int peakFogMax, int peakFrame, int endFrame, int period);

    // One step: the next frame's blend applied as fog minimum, fog maximum
    // and fog colour, in that order; false (nothing applied) once the end
    // frame is reached.
    bool Execute() override;

    // Makes a pulse from the numbers in constructor order and lists it.
    static void Make(int startRed, int startGreen, int startBlue, int peakRed, int peakGreen, int peakBlue,
                     int startFogMin, int peakFogMin, int startFogMax, int peakFogMax, int peakFrame, int endFrame,
                     int period);

    static const QVFogPulseTestServices& TestServices();
    // Installs the setters (null puts the empty table back).
    static void SetTestServices(const QVFogPulseTestServices* services);

    std::int32_t startRed, startGreen, startBlue;
    std::int32_t peakRed, peakGreen, peakBlue;
    std::int32_t startFogMin, peakFogMin;
    std::int32_t startFogMax, peakFogMax;
    // Steps executed so far.
    std::int32_t frame = 0;
    std::int32_t peakFrame;
    std::int32_t endFrame;
};
