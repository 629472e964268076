#pragma once
// Text helpers shared by every module: fixed-width numbers for the display,
// the logs and the data file.

#include <QString>

#include <cstdint>

// The user's locale's decimal separator.
QChar DecimalSeparator();
// The decimal separator in the 8-bit files (the time stamp, the data file):
// the locale's, or "." where it has no Latin-1 byte (U+066B), which the
// files could only hold as "?".
QChar FileDecimalSeparator();

// Drops the last n characters of s; a text of n characters or fewer comes back whole.
QString ChopRight(const QString& s, int n);

// Formats value with a numeric picture pattern ("0" a digit always shown, "#"
// a digit shown when significant, "." the locale's decimal separator, an
// optional ";" section for negative values), rounding halves away from zero
// on the decimal value. The text is right-aligned in width blanks; a text
// longer than width becomes width blanks.
QString FormatDblRight(double value, const QString& fmt, int width);
QString FormatIntRight(int16_t value, const QString& fmt, int width);

// Upper-case hexadecimal, at least four digits; a negative value gives the
// eight digits of its 32-bit two's complement.
QString Hex4(int32_t value);

// Derives TempUnitLabel and WindUnitLabel from the chosen units.
void SetUnitLabels();
QString TempUnitLabelFor(int16_t tempunit);
