#pragma once
// The monitor's one shut-down path. Its steps live with start-up, which
// installs them; the lower modules (the logs, the link) end the program
// through this call.

using ShutdownSteps = void (*)();

// Runs the installed shut-down. It returns only when a shut-down is already
// under way; otherwise the process ends inside it.
void EndProgram();
void InstallEndProgram(ShutdownSteps steps);
