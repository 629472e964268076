#pragma once
// The monitor's one shut-down path. Its steps live with start-up, which
// installs them; the lower modules (the logs, the link) end the program
// through this call.

#include <cstdlib>

// The process's exit status: EXIT_SUCCESS for an end that the user or a
// client chose, EXIT_FAILURE for one that a fault forced, so that a script or
// a service manager can tell them apart.
using ShutdownSteps = void (*)(int status);

// Runs the installed shut-down, which ends the process with status. It
// returns only when a shut-down is already under way; that one keeps its own
// status.
void EndProgram(int status);
void InstallEndProgram(ShutdownSteps steps);
