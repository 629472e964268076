#pragma once
// The record parser: checks the head's data record "D" field by field and,
// when every field is good, stores the readings and drives everything that
// follows a good record.

#include <QString>

// Handles one data record, the whole message with its letter "D".
void processsensordata(const QString& msg);
