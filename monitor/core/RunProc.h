#pragma once
// Starting an outside program, the calibration's computation, as the
// monitor's own child, and ending it when the calibration it serves can no
// longer take its result.

#include <QString>

// Starts the program named CmdLine, found on PATH only, in the monitor's
// working directory, and returns at once. Its process id and folder are kept
// in State.Proc (id 0 when it could not be started). It stays the monitor's
// child until it has ended and been reaped, so that its process id never
// names another program while the monitor may still signal it.
void StartProcess(const QString& CmdLine);

// The calibration took the program's result: the program is left to end by
// itself and is reaped when it does.
void CloseProcessHandles();

// The calibration ended without the program's result: the program is
// terminated at once and killed after a short grace if it lives on, and is
// reaped when it ends. Returns at once; without such a program, nothing.
void EndProcess();

// True while a program started earlier has not yet ended and been reaped.
bool ProcessRunning();

// At shut-down: ends a program that still runs, whatever its calibration did
// with it, waiting a bounded while for it to end.
void EndProcessBeforeExit();
