// A clamped integer that can also be walked toward a target a step at a
// time: health counters and the player's speed sliders.
#pragma once

#include <cstdint>

class TraverseRuler {
public:
    // The target starts at the value.
    TraverseRuler(std::int32_t value, std::int32_t minimum, std::int32_t maximum);

    TraverseRuler& operator+=(std::int32_t amount);
    TraverseRuler& operator-=(std::int32_t amount);

    // Above the maximum becomes the maximum, then below the minimum becomes
    // the minimum (so a minimum above the maximum wins).
    void LockBetweenMinAndMax();

    // Moves the value toward the target by step, landing on the target when
    // it is closer than that.
    void StepTowardTarget(std::int32_t step);

    std::int32_t GetValue() const { return value; }
    std::int32_t GetTarget() const { return target; }
    std::int32_t GetMinimum() const { return minimum; }
    std::int32_t GetMaximum() const { return maximum; }
    void SetTarget(std::int32_t newTarget) { target = newTarget; }
    // Stored as given; LockBetweenMinAndMax clamps.
    void SetValue(std::int32_t newValue) { value = newValue; }
    void SetMaximum(std::int32_t newMaximum) { maximum = newMaximum; }

private:
    std::int32_t value;
    std::int32_t target;
    std::int32_t minimum;
    std::int32_t maximum;
};
