#pragma once
// The debug log (one file a day, opened and closed around each line), the
// long-term log (held open for the run, at most one gated line a half hour)
// and the time stamp that starts every line.

#include <QString>

// The long-term log's column heading, written before every tenth gated line.
QString LongTermHeading();

void UpdateTimeStamp();
void FindLogFolder();
void OpenLogs();
// Opens the day's debug log for appending; false when it could not be opened.
bool OpenDebugLog();
void CloseDebugLog();
void PruneLogFolder();

// Writes a whole line to the open debug log or to the long-term log.
void DebugLogLine(const QString& line);
void LongTermLogLine(const QString& line);

void DebugLog(const QString& tag, const QString& text);
void LongTermLog(const QString& tag, const QString& text);
void LongTermLogNow(const QString& tag, const QString& text);
