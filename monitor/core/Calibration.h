#pragma once
// The head calibration, stepped by every good data record.

#include <QString>

// The calibration's work for one good data record.
void ControlCalibration(const QString& msg);
