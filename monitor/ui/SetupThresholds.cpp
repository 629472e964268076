/*
 * Describes the eight setup thresholds in a table and converts them between storage units and the
 * units shown in the dialog. ThresholdText formats a stored value for a box. ReadThreshold parses
 * a box's text, converts it to storage units, checks that it is finite, and then range-checks and
 * stores it through storeInRange. KeepThreshold skips the parsing and conversion for an unedited
 * box, so rounding in the shown text does not change the stored value. ReadComPort checks the port
 * box on its own.
 */
#include "SetupThresholds.h"

#include "Formatting.h"
#include "LockedFile.h"
#include "NumberText.h"

#include <cerrno>
#include <cmath>

// Each row sets only the member pointer that its whole flag selects. Cloud limits are temperature
// differences in deg C, and wind limits are in km/h.
const std::array<ThresholdRow, 8> ThresholdRows = {{
    {"Clear/Cloudy Thresh. ", "Illegal Clear/Cloudy Thresh. value ", ThresholdUnit::Temperature, false, 6, -100, 0,
     &HeadThresholds::CloudyThresh, nullptr},
    {"Cloudy/V.C. Thresh. ", "Illegal Cloudy/V.C. Thresh. value ", ThresholdUnit::Temperature, false, 6, -100, 0,
     &HeadThresholds::VCloudyThresh, nullptr},
    {"Wind Thresh. ", "Illegal Wind Thresh. value ", ThresholdUnit::Wind, false, 5, 0, 100,
     &HeadThresholds::WindyThresh, nullptr},
    {"V.Wind Thresh. ", "Illegal V.Wind Thresh. value ", ThresholdUnit::Wind, false, 5, 0, 100,
     &HeadThresholds::VWindyThresh, nullptr},
    {"Daylight Thresh. ", "Illegal Daylight Thresh. value ", ThresholdUnit::Count, true, 5, 1, 32767, nullptr,
     &HeadThresholds::DayThresh},
    {"V.Daylight Thresh. ", "Illegal V.Daylight Thresh. value ", ThresholdUnit::Count, true, 5, 1, 32767, nullptr,
     &HeadThresholds::VDayThresh},
    {"Rain Thresh. ", "Illegal Rain Thresh. value ", ThresholdUnit::Count, true, 4, 0, 100, nullptr,
     &HeadThresholds::RainThresh},
    {"Wet Thresh. ", "Illegal Wet Thresh. value ", ThresholdUnit::Count, true, 4, 0, 1000, nullptr,
     &HeadThresholds::WetThresh},
}};

namespace {

// Kilometres per hour in one mile per hour and in one metre per second; wind is stored in km/h.
constexpr double KmhPerMph = 1.6093;
constexpr double KmhPerMs = 3.6;

// The cloud thresholds are differences of two temperatures: deg F is x 9 / 5
// with no offset. The product comes first in both directions.
double shown(const ThresholdRow& row, double value, int16_t tunits, int16_t wunits)
{
    switch (row.unit) {
    // Example: a stored -20 is shown as -36 in deg F, with no 32 offset because the value is a
    // difference.
    case ThresholdUnit::Temperature: return tunits == 1 ? value * 9 / 5 : value;
    // Example: a stored 36 km/h is shown as 10 with wunits 2 and as about 22.4 with wunits 1.
    case ThresholdUnit::Wind: return wunits == 2 ? value / KmhPerMs : wunits == 1 ? value / KmhPerMph : value;
    case ThresholdUnit::Count: break;
    }
    return value;
}

// The inverse of shown: converts the typed units back to storage units.
double stored(const ThresholdRow& row, double value, int16_t tunits, int16_t wunits)
{
    switch (row.unit) {
    case ThresholdUnit::Temperature: return tunits == 1 ? value * 5 / 9 : value;
    case ThresholdUnit::Wind: return wunits == 2 ? value * KmhPerMs : wunits == 1 ? value * KmhPerMph : value;
    case ThresholdUnit::Count: break;
    }
    return value;
}

QString conversionMessage(const char* prefix, const QString& text, int error)
{
    return QString::fromLatin1(prefix) + text + QStringLiteral(" error: ") + SystemErrorText(error);
}

// The range check in storage units; the refusal quotes the box's text.
bool storeInRange(const ThresholdRow& row, double value, const QString& text, HeadThresholds* into, QString* message)
{
    // The check runs after conversion, so the limits hold in storage units whatever unit was
    // typed. For example, 150 typed in mph becomes about 241 km/h and is refused.
    if (value < row.min || value > row.max) {
        *message = QString::fromLatin1(row.illegalName) + text;
        return false;
    }
    if (row.whole)
        into->*row.count = static_cast<int16_t>(value);
    else
        into->*row.real = value;
    return true;
}

} // namespace

double ThresholdValue(const HeadThresholds& t, const ThresholdRow& row)
{
    // Reads whichever member pointer the row's whole flag selects.
    return row.whole ? t.*row.count : t.*row.real;
}

QString ThresholdText(const ThresholdRow& row, double value, int16_t tunits, int16_t wunits)
{
    if (row.whole)
        return FormatIntRight(static_cast<int16_t>(value), QStringLiteral("###0;-##0"), row.width);
    return FormatDblRight(shown(row, value, tunits, wunits), QStringLiteral("##0.0;-#0.0"), row.width);
}

bool ReadThreshold(const ThresholdRow& row, const QString& text, int16_t tunits, int16_t wunits,
                   HeadThresholds* into, QString* message)
{
    int error = 0;
    double value = 0;
    if (row.whole) {
        int16_t whole = 0;
        // The reader's error code goes into the refusal through SystemErrorText.
        if (!ReadInt16(text, &whole, &error)) {
            *message = conversionMessage(row.name, text, error);
            return false;
        }
        value = whole;
    } else if (!ReadDouble(text, &value, &error)) {
        *message = conversionMessage(row.name, text, error);
        return false;
    }
    // A very large typed double can become infinite here, for example 1e308 times 3.6. That case
    // is reported as ERANGE rather than as an out-of-range value.
    value = stored(row, value, tunits, wunits);
    if (!std::isfinite(value)) {
        *message = conversionMessage(row.name, text, ERANGE);
        return false;
    }
    return storeInRange(row, value, text, into, message);
}

bool KeepThreshold(const ThresholdRow& row, const ShownThreshold& shown, HeadThresholds* into, QString* message)
{
    return storeInRange(row, shown.value, shown.text, into, message);
}

bool ReadComPort(const QString& text, int16_t* port, QString* message)
{
    int error = 0;
    int16_t value = 0;
    if (!ReadInt16(text, &value, &error)) {
        *message = QStringLiteral("COM Port ") + text + QStringLiteral(" error: ") + QString::number(error) + ' ' +
                   SystemErrorText(error);
        return false;
    }
    // Both ends, 1 and 99, are accepted, and the refusal quotes the text as typed.
    if (value < 1 || value > 99) {
        *message = QStringLiteral("Illegal COM Port value ") + text;
        return false;
    }
    *port = value;
    return true;
}
