#pragma once
// The head's messages: each is logged (under its heading where its kind has
// one), some are copied to the long-term log and, while a calibration runs, to
// its log, and the identity message "T" and the data record "D" go on to their
// parsers.

#include <QString>

#include <array>
#include <cstdint>

// The fields of one head message, indices 0 to 50.
using MsgFields = std::array<QString, 51>;

// Logs a message of the head and hands it to its handler.
void ProcessMsg(const QString& msg);
// Checks the identity message field by field and stores the head's identity
// and thresholds; the first bad field is reported and ends the parse.
void ParseTMsg(const QString& msg);
// Cuts a message after its letter and blank into blank-separated fields, the
// head's decimal points turned into the locale's separator. Returns the index
// of the last field filled (at most 49); fields after it keep what they held.
int16_t SplitFields(const QString& msg, MsgFields& fields);
// Makes the next data record get its heading in the debug log.
void ResetHeadingCount();

// The debug-log headings of the data record and the identity message.
QString DataHeading();
// The data record's columns up to the head's status letters (the heading of
// the calibration log's points).
QString DataColumnsHeading();
QString IdentityHeading();
