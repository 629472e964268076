#pragma once
// Starting an outside program, the calibration's computation, without
// waiting for it.

#include <QString>

// Starts the program named CmdLine, found on PATH only, in the monitor's
// working directory, and returns at once. Its process id and folder are kept
// in State.Proc (id 0 when it could not be started); the monitor never waits
// for it or ends it.
void StartProcess(const QString& CmdLine);

// Forgets the program that StartProcess started.
void CloseProcessHandles();
