#pragma once
// Replay of a recorded debug log, "simdata.txt" in the working directory.

#include <QString>

// Opens the recorded log for reading; false when there is none to replay.
bool OpenSimFile();
// The next usable message of the recorded log; ends the program at its end.
QString GetSimMsg();
// One replay turn: messages up to and including the next data record.
void ReplayTurn();
// Stops the replay for good: closes the recorded log and renames it to
// "simdatax.txt", so that the next start talks to the head again.
void RemoveSimFile();
