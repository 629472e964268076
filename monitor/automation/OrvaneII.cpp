/*
 * Reads each OrvaneII property straight from the shared State at the moment of the call, clamping
 * the sky and sensor temperatures and range-checking the firmware number. DataReady reads and
 * clears the calling instance's slot in State.Automation.DataReadyFlags, which ObjectLifetime sets
 * up on creation. RoofClose passes a command to the link's protocol object.
 */
#include "OrvaneII.h"

#include "HostCommands.h"
#include "MemberValues.h"
#include "clsProtocol.h"

#include <limits>

namespace OrvaneII {

QString SkyreneIIVersion() { return ProgramVersion; }

std::optional<int16_t> FirmwareVersion()
{
    // The identity message takes firmware numbers up to 65534.
    const int32_t v = State.Identity.FirmwareVer;
    // For example, 40000 is above 32767, so the property reads as nothing instead of a wrapped
    // negative number.
    if (v > std::numeric_limits<int16_t>::max() || v < std::numeric_limits<int16_t>::min())
        return std::nullopt;
    return static_cast<int16_t>(v);
}

CloudCond CloudCondition() { return static_cast<CloudCond>(State.Readings.CloudCondCode); }
WindCond WindCondition() { return static_cast<WindCond>(State.Readings.WindCondCode); }
RainCond RainCondition() { return static_cast<RainCond>(State.Readings.RainCondCode); }
DayCond DayCondition() { return static_cast<DayCond>(State.Readings.DayCondCode); }
double RelSkyT() { return ClampTemperature(State.Readings.RelSkyTemp); }
// Unlike RelSkyT and SensorT, the ambient temperature is passed on unclamped.
double AmbientT() { return State.Readings.AmbTemp; }
double SensorT() { return ClampTemperature(State.Readings.CaseTemp); }
double Wind() { return State.Readings.WindSpeed; }
double HumidityPercent() { return State.Readings.Humidity; }
double DewPointT() { return State.Readings.DewPoint; }
int16_t DayLightV() { return State.Readings.DaylightADU; }
bool RainF() { return State.Readings.RainCode > 0; }
bool WetF() { return State.Readings.WetCode > 0; }
double HeaterPercent() { return State.Readings.HeaterPct; }
double CloudyThreshT() { return State.Thresholds.CloudyThresh; }
double VCloudyThreshT() { return State.Thresholds.VCloudyThresh; }
double WindyThreshSpeed() { return State.Thresholds.WindyThresh; }
double VWindyThreshSpeed() { return State.Thresholds.VWindyThresh; }
double DayThreshV() { return State.Thresholds.DayThresh; }
double VDayThreshV() { return State.Thresholds.VDayThresh; }
int16_t RainThreshV() { return State.Thresholds.RainThresh; }
int16_t WetThreshV() { return State.Thresholds.WetThresh; }
bool Fahrenheit() { return State.Settings.tempunit != 0; }
int16_t WindUnits() { return State.Settings.windunit; }
// Any non-zero wind unit reads as true.
bool Mph() { return State.Settings.windunit != 0; }
std::optional<int32_t> SecondsSinceGoodData() { return SecondsFromTicks(State.Link.TicksSinceData, false); }
bool RoofCloseRequested() { return State.Readings.RoofCloseHold > 0; }

bool DataReady(int32_t instance)
{
    // at throws std::out_of_range for an instance outside the slots. Any non-zero value reads as
    // ready, and clearing it to 0 makes the next call return false until the slot is set again.
    int32_t& slot = State.Automation.DataReadyFlags.at(static_cast<std::size_t>(instance));
    const bool ready = slot != 0;
    slot = 0;
    return ready;
}

bool RoofClose()
{
    // Returns false without sending when there is no protocol object; otherwise it returns the
    // result of SendMsg.
    return State.Link.Proto && State.Link.Proto->SendMsg(CmdRoofClose);
}

} // namespace OrvaneII
