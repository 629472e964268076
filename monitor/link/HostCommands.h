#pragma once
// The monitor's commands to the head (the text of a message frame), and the
// threshold command.

#include <QString>

inline const QString CmdReport = QStringLiteral("c");
inline const QString CmdThresholds = QStringLiteral("t");
inline const QString CmdCalStep1 = QStringLiteral("w");
inline const QString CmdCalStep2 = QStringLiteral("k");
inline const QString CmdHeaterSet = QStringLiteral("q");
inline const QString CmdThermopileCal = QStringLiteral("z");
inline const QString CmdRoofClose = QStringLiteral("b");
inline const QString CmdSetSerial = QStringLiteral("i");
inline const QString CmdService1 = QStringLiteral("j 0");
inline const QString CmdService2 = QStringLiteral("j 1");
inline const QString CmdService3 = QStringLiteral("m");
inline const QString CmdService4 = QStringLiteral("j");

// The command text "t" and the eight thresholds: the temperature and wind
// thresholds in tenths, then rain, wet, day and very-day as they are. Empty
// when one of them does not fit the head's 16-bit range.
QString ThresholdsCommand();

// Sends the head the thresholds held in the shared state, once they are the
// head's own (an identity message has passed its checks); the answer is not
// looked at, the link reports its own failures.
void SendThresholds();

// The text of a command as it may be shown or logged: the serial-number
// command's guard number is masked.
QString CommandForLog(const QString& msg);
