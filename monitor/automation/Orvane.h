#pragma once
// The older, smaller automation class: read-only views on the shared state,
// as they stand at the moment of the call. An Orvane object holds nothing.

#include "MonitorState.h"

#include <cstdint>
#include <optional>

namespace Orvane {

SkyCond SkyCondition();
double RelSkyT();          // not clamped
double AmbientT();
double SensorT();          // not clamped
// True for any known rain or wind condition, "Dry" and "Calm" included:
// older clients rely on it, it is not the wet flag.
bool WetF();
bool HeatingF();
double HeaterPercent();
double CloudyThreshT();
double VCloudyThreshT();
bool Fahrenheit();
// Rounded after adding half a second; nothing on overflow.
std::optional<int32_t> SecondsSinceGoodData();

} // namespace Orvane
