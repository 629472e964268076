/*
 * Reads each Orvane property straight from the shared State at the moment of the call.
 * Enumerations are the stored codes cast unchanged, and the seconds count includes the half-second
 * addition.
 */
#include "Orvane.h"

#include "MemberValues.h"

namespace Orvane {

SkyCond SkyCondition() { return static_cast<SkyCond>(State.Readings.SkyCondCode); }
double RelSkyT() { return State.Readings.RelSkyTemp; }
double AmbientT() { return State.Readings.AmbTemp; }
double SensorT() { return State.Readings.CaseTemp; }
// Either code above zero sets the flag; the wet code is not read.
bool WetF() { return State.Readings.RainCondCode > 0 || State.Readings.WindCondCode > 0; }
bool HeatingF() { return State.Readings.HeaterPct > 0; }
double HeaterPercent() { return State.Readings.HeaterPct; }
double CloudyThreshT() { return State.Thresholds.CloudyThresh; }
double VCloudyThreshT() { return State.Thresholds.VCloudyThresh; }
bool Fahrenheit() { return State.Settings.tempunit != 0; }
std::optional<int32_t> SecondsSinceGoodData() { return SecondsFromTicks(State.Link.TicksSinceData, true); }

} // namespace Orvane
