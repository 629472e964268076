#pragma once
// The texts of the main window's reading boxes, worked out from the stored
// readings (degrees C, km/h) in the units the user chose. Every value is kept
// inside its display bounds, so each box has a fixed length. The data file
// copies these texts, so it always matches what the window shows.

#include "MonitorState.h"

#include <QString>

struct DisplayTexts {
    QString SkyTemp;       // txtSkyTemp: value and unit, or "Wet     "
    QString AmbientTemp;   // txtAmbientTemp
    QString SensorTemp;    // txtSensorTemp
    QString Wind;          // txtWind: value and unit, or a word for the wind sensor's status
    QString Humidity;      // txtHumidity
    QString DewPointTemp;  // txtDewPointTemp
    QString Daylight;      // txtDaylight: blanks while the daylight condition is unknown
    QString Heater;        // txtHeater
    QString WindDif;       // txtWindDif
    QString DavisWind;     // txtDavisWind
    QString DavisVane;     // txtDavisVane
    QString SkyText;       // the sky value without its unit, " -998." for a wet sky sensor
    QString WindText;      // the wind value without its unit, "   -1." to "   -6." for a status
};

// A stored humidity limited to 0..100, as the display keeps it.
double LimitHumidity(double humidity);

// The box texts for the readings; tempunit 1 is deg F, windunit 1 mph and 2 m/s.
DisplayTexts MakeDisplayTexts(const HeadReadings& r, int16_t tempunit, int16_t windunit);

// The head-info box: serial number and both calibration statuses, or empty
// while the serial number is unknown.
QString SensorHeadInfoText(const HeadIdentity& id);
