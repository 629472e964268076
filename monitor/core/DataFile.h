#pragma once
// The data file for other programs: one line, rewritten after every good
// record, holding the texts the window shows, in the new (102 characters) or
// the old (74 characters) layout. Latin-1 with CR LF, so the degree sign of
// the old layout is one byte.

#include "DisplayTexts.h"

#include <QDateTime>
#include <QString>

// Days since 30 December 1899, the time of day as the fraction.
double DayNumber(const QDateTime& local);

// The line, without its line end, in the layout that datafiletype selects
// (1 old, any other value new), from the shared state and the box texts.
QString DataFileLine(const DisplayTexts& texts, double dayNumber);

// Replaces the data file with the line for these texts. The file is locked
// against other writers while it is written; four tries 100 ms apart, then
// the failure is reported.
void WriteDataFile(const DisplayTexts& texts);
