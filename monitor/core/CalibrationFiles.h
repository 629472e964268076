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

// Each exchange file is opened only when it is a regular file, and never
// waits: a FIFO or a device in its place is a failure, reported with the
// file's name and the reason. Of the two files read, only the first few
// thousand bytes are looked at; they hold a few lines.

// Writes "caldatain" with the values of the shared state, then "caldataflag"
// with "0". False when one could not be written, with its name and the reason.
bool WriteCalExchangeFiles(QString* failure);

// Sets ready to whether the first value in "caldataflag" is 1. A file that
// is missing, empty or half written (Quadrafit may be rewriting it) is not 1.
// False when the path is there but cannot be read, with the reason.
bool ReadCalDataFlag(bool* ready, QString* failure);

// The first 23 values in "caldataout" (a comma and a line end both end one).
// False when the file is missing or holds fewer than 23 readable finite
// numbers there (failure stays empty), or when the path is there but cannot
// be read (failure holds the reason).
bool ReadCalDataOut(CalValues* values, QString* failure);

// The result's heading line and the result line, each with its time stamp.
QString CalResultHeading();
QString CalResultLine();
