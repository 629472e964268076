#pragma once
// The calibration of a new sensor head. A start from the main window opens
// the head's calibration log; from then on every good data record moves the
// calibration one step through its thirteen phases: the commands "w" and "k",
// four case-temperature set points with a point recorded at each, the
// computation by the outside program Quadrafit, its result sent with "z", the
// head's report into the log, and three beeps. A stop, a silent head or a
// fault ends it, with the log closed.

#include <QString>

#include <cstdint>
#include <optional>

// True for a serial number the calibration takes: five ASCII digits, 00500 to 65535.
bool ValidSerialText(const QString& text);

// A value sent in a command: rounded to the nearest whole number, halves to
// the even one; nothing when it does not fit 16 bits.
std::optional<int16_t> CommandValue(double value);

// The Cal button: starts a calibration for serial number `serial`. Does
// nothing while one runs; reports a bad serial number, and a log that cannot
// be opened, and starts nothing then. True when a calibration started.
bool StartCalibration(const QString& serial);

// The Stop button: switches the head's heater off; when the head acknowledges
// it, any running calibration ends.
void StopCalibration();

// The calibration's work for one good data record.
void ControlCalibration(const QString& msg);

// Ends a running calibration, as the main window's tick does while no data
// comes: no command is sent, a Quadrafit still computing for it is ended, the
// log gets " X Calibration aborted" and is closed. Without a calibration log
// open nothing is written.
void AbandonCalibration();
