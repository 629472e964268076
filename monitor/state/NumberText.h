#pragma once
// Reading numbers from the head's fields and from the user's input: the
// locale's decimal separator, no thousands separators, and never NaN or
// infinity (they would slip through every range check).

#include <QString>

#include <cstdint>

// A decimal number; false when the text is not one.
bool ReadDouble(const QString& text, double* value);

// A whole number: a fraction goes to the nearest whole number, halves to the
// even one, and the result must fit the width; false when it does not
// convert or does not fit.
bool ReadInt16(const QString& text, int16_t* value);
bool ReadInt32(const QString& text, int32_t* value);
