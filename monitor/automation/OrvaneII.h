#pragma once
// The full automation class: read-only views on the shared state, as they
// stand at the moment of the call, and the two functions DataReady and
// RoofClose. An OrvaneII object holds only its instance number.

#include "MonitorState.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace OrvaneII {

QString SkyreneIIVersion();
// Nothing when the head's firmware number does not fit 16 bits.
std::optional<int16_t> FirmwareVersion();
CloudCond CloudCondition();
WindCond WindCondition();
RainCond RainCondition();
DayCond DayCondition();
double RelSkyT();          // held to -999 ... 999
double AmbientT();
double SensorT();          // held to -999 ... 999
double Wind();
double HumidityPercent();
double DewPointT();
int16_t DayLightV();
bool RainF();
bool WetF();
double HeaterPercent();
double CloudyThreshT();
double VCloudyThreshT();
double WindyThreshSpeed();
double VWindyThreshSpeed();
double DayThreshV();
double VDayThreshV();
int16_t RainThreshV();
int16_t WetThreshV();
bool Fahrenheit();
int16_t WindUnits();
// True for mph and for m/s alike.
bool Mph();
// Rounded without the older class's half second; nothing on overflow.
std::optional<int32_t> SecondsSinceGoodData();
bool RoofCloseRequested();

// True once for each good record since this instance last asked.
bool DataReady(int32_t instance);
// Sends the head the roof-close command; waits for its answer, pumping.
bool RoofClose();

} // namespace OrvaneII
