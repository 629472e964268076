#pragma once
// The calibration's files: the three exchange files that the monitor shares
// with the computation program Quadrafit in its working directory, and the
// result line of the calibration log.
//
// The exchange files are CR LF text, values separated by a comma, numbers in
// plain decimal text with "." and an optional exponent whatever the user's
// locale.

#include <QString>

#include <array>

// The 23 values handed to Quadrafit and read back, in the files' order: four
// sky readings, four case and four block temperatures, initK, initO, sumsq,
// K, d, eps, offs and the four residuals.
using CalValues = std::array<double, 23>;

CalValues CalValuesFromState();
void CalValuesToState(const CalValues& values);

// Writes "caldatain" with the values of the shared state, then "caldataflag"
// with "0". False when one could not be written, with its name and the reason.
bool WriteCalExchangeFiles(QString* failure);

// True when the first value in "caldataflag" is 1. A file that is missing,
// empty or unreadable (Quadrafit may be rewriting it) is not 1.
bool CalDataFlagIsOne();

// The first 23 values in "caldataout" (a comma and a line end both end one);
// false when the file holds fewer than 23 readable finite numbers there.
bool ReadCalDataOut(CalValues* values);

// The result's heading line and the result line, each with its time stamp.
QString CalResultHeading();
QString CalResultLine();
