#pragma once
// Starting an outside program, the calibration's computation, as the
// monitor's own child, and ending it, with whatever it started in turn, once
// no calibration can take its result.

#include <QString>

// Starts the program named CmdLine, found on PATH only, in the monitor's
// working directory, and returns at once. Its process id and folder are kept
// in State.Proc (id 0 when it could not be started). It leads a process group
// of its own, which also holds whatever it starts: a wrapper's child doing
// the work. The group is kept until the program has ended and been reaped and
// no member is left, so that its id never names another program's group while
// the monitor may still signal it.
void StartProcess(const QString& CmdLine);

// The calibration took the program's result: its process id is no longer
// kept. It is left to end by itself; a later early end of that calibration,
// the next hand-over or shut-down ends it should it run on.
void CloseProcessHandles();

// Nothing the program writes is wanted any more, even when it already gave
// its result: its group is terminated, and killed after a short grace if a
// member lives on. Returns at once, and asks each group once however often
// it is called; without such a group, nothing.
void EndProcess();

// True while the program started last has not been reaped, or a member of its
// group that is no zombie lives.
bool ProcessRunning();

// At shut-down: ends the group of the program started last, whatever its
// calibration did with it, waiting a bounded while for it to end.
void EndProcessBeforeExit();
