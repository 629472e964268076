#pragma once
// Dispatch of the head's messages by their letter.

#include <QString>

// Logs a message of the head and hands it to its handler.
void ProcessMsg(const QString& msg);
// Makes the next data record get its heading in the debug log.
void ResetHeadingCount();
