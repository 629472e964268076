#include "MemberValues.h"

#include <cmath>
#include <limits>

std::optional<int32_t> SecondsFromTicks(int32_t ticks, bool addHalf)
{
    constexpr int32_t msPerTick = 50;
    // Checked before multiplying: after some 24.8 days without a good record
    // the product no longer fits, and the read fails rather than wrap.
    if (ticks > std::numeric_limits<int32_t>::max() / msPerTick ||
        ticks < std::numeric_limits<int32_t>::min() / msPerTick)
        return std::nullopt;
    double seconds = static_cast<double>(ticks * msPerTick) / 1000.0;
    if (addHalf)
        seconds += 0.5;
    // The default rounding mode sends a tie to the even number.
    return static_cast<int32_t>(std::nearbyint(seconds));
}

double ClampTemperature(double value)
{
    if (value > 999)
        return 999;
    if (value < -999)
        return -999;
    return value;
}
