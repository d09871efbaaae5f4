/*
 * Implements the clamped counter. += and -= add in 64 bits, saturate to the 32-bit range and then
 * clamp to the bounds. StepTowardTarget moves value toward target and does not apply the bounds.
 */
#include "game/base/TraverseRuler.h"

#include <cstdint>
#include <limits>

namespace {

// Sums are taken in 64 bits so that a large change clamps instead of
// wrapping around.
std::int32_t Saturate(std::int64_t sum)
{
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

}  // namespace

TraverseRuler::TraverseRuler(std::int32_t value, std::int32_t minimum, std::int32_t maximum)
    : value(value), target(value), minimum(minimum), maximum(maximum)
{}

TraverseRuler& TraverseRuler::operator+=(std::int32_t amount)
{
    // For example, 2,000,000,000 plus 500,000,000 saturates to 2,147,483,647 before the clamp.
    value = Saturate(std::int64_t{value} + amount);
    LockBetweenMinAndMax();
    return *this;
}

TraverseRuler& TraverseRuler::operator-=(std::int32_t amount)
{
    value = Saturate(std::int64_t{value} - amount);
    LockBetweenMinAndMax();
    return *this;
}

void TraverseRuler::LockBetweenMinAndMax()
{
    if (value > maximum) value = maximum;
    if (value < minimum) value = minimum;
}

void TraverseRuler::StepTowardTarget(std::int32_t step)
{
    if (value == target) return;
    std::int64_t distance = std::int64_t{target} - value;
    std::int64_t away = distance < 0 ? -distance : distance;
    // For example, value 3, target 10, step 4: the distance is 7, so value becomes 7. On the next
    // call the distance is 3, which is less than 4, so value lands on 10.
    if (step > away) {
        value = target;
        return;
    }
    value = Saturate(std::int64_t{value} + (distance > 0 ? step : -std::int64_t{step}));
}
