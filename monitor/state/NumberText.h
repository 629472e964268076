#pragma once
// Reading numbers from the head's fields and from the user's input: the
// locale's decimal separator, no thousands separators, and never NaN or
// infinity (they would slip through every range check).

#include <QString>

#include <cstdint>

// Blanks around the number are allowed. On failure, when error is given, it
// tells why: EINVAL for a text that is not a number, ERANGE for a number too
// large for the type.

// A decimal number; false when the text is not one.
bool ReadDouble(const QString& text, double* value, int* error = nullptr);

// A whole number: a fraction goes to the nearest whole number, halves to the
// even one, and the result must fit the width; false when it does not
// convert or does not fit.
bool ReadInt16(const QString& text, int16_t* value, int* error = nullptr);
bool ReadInt32(const QString& text, int32_t* value, int* error = nullptr);
