#pragma once
// The setup dialog's threshold boxes and its port box, without the window:
// a threshold shown in the chosen unit, and a box's text read back into
// storage units (deg C, km/h, counts) with the message that refuses it.

#include "MonitorState.h"

#include <QString>

#include <array>
#include <cstdint>

enum class ThresholdUnit { Temperature, Wind, Count };

// One threshold, in the order the dialog checks them.
struct ThresholdRow {
    const char* name;         // the message prefix of a text that does not convert
    const char* illegalName;  // the message prefix of a value out of range
    ThresholdUnit unit;
    bool whole;               // a 16-bit whole number; otherwise a decimal
    int width;                // characters of its box
    double min;               // the valid range in storage units, both ends valid
    double max;
    double HeadThresholds::*real;    // the field of a decimal threshold
    int16_t HeadThresholds::*count;  // the field of a whole threshold
};

extern const std::array<ThresholdRow, 8> ThresholdRows;

// The row's value in the thresholds, in storage units.
double ThresholdValue(const HeadThresholds& t, const ThresholdRow& row);

// The text of the row's box for a value in storage units; tunits 1 is deg F,
// wunits 1 mph and 2 m/s.
QString ThresholdText(const ThresholdRow& row, double value, int16_t tunits, int16_t wunits);

// What the dialog last wrote into a threshold box: the text, and the value in
// storage units that it stands for.
struct ShownThreshold {
    QString text;
    double value = 0;
};

// Reads a box's text as the row's value in the given units, checks it and
// stores it into *into; false with the refusal in *message otherwise.
bool ReadThreshold(const ThresholdRow& row, const QString& text, int16_t tunits, int16_t wunits,
                   HeadThresholds* into, QString* message);

// Checks the value behind a box that still holds the dialog's text and
// stores it into *into unchanged; false with the refusal, which quotes the
// text, otherwise.
bool KeepThreshold(const ThresholdRow& row, const ShownThreshold& shown, HeadThresholds* into, QString* message);

// Reads the port box: a number from 1 to 99; false with the refusal otherwise.
bool ReadComPort(const QString& text, int16_t* port, QString* message);
