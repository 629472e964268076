#pragma once
// Reporting to the user: the main window's error line and both logs.

#include <QString>

// A failure: red on the error line with its time, logged, both alert levels raised to 1.
void ReportError(const QString& msg);
// A message: on the error line and in the logs, without time or alert levels.
void ReportMessage(const QString& msg);
