#pragma once
// Conversions that both automation classes share.

#include <cstdint>
#include <optional>

// Seconds since the last good record: the ticks times 50 ms as a 32-bit
// product, in seconds, rounded to the nearest whole number with ties to the
// even one; addHalf adds 0.5 before the rounding (the older class does).
// Nothing when the product does not fit 32 bits: the client gets an overflow.
std::optional<int32_t> SecondsFromTicks(int32_t ticks, bool addHalf);

// A temperature held to -999 ... 999, both ends included as they are.
double ClampTemperature(double value);
