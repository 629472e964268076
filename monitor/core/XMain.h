#pragma once
// The frame of the monitor: start-up, the three timers and their poll tick,
// and the one shut-down path.

// Start-up; returns when the message loop is to take over.
void Main();

// What start-up runs last, while the timers still wait: the program offers
// its automation classes there. Without one nothing is offered.
void InstallServerStart(void (*start)());

// The timer callbacks: each returns at once while its busy flag is set.
void PollTimerProc();
void SoundTimerProc();
void BeepTimerProc();

// The body of the 50 ms poll timer.
void PollTick();

// The shut-down steps behind EndProgram(); they end the process with status.
void EndProgramSteps(int status);
