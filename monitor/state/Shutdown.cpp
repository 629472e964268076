/*
 * Keeps the installed shut-down; with none installed, EndProgram exits immediately through
 * std::_Exit.
 */
#include "Shutdown.h"

namespace {
ShutdownSteps installed = nullptr;
} // namespace

void EndProgram(int status)
{
    if (installed)
        installed(status);
    else
        std::_Exit(status);
}

void InstallEndProgram(ShutdownSteps steps)
{
    installed = steps;
}
