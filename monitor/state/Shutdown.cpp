#include "Shutdown.h"

#include <cstdlib>

namespace {
ShutdownSteps installed = nullptr;
} // namespace

void EndProgram()
{
    if (installed)
        installed();
    else
        std::_Exit(1);
}

void InstallEndProgram(ShutdownSteps steps)
{
    installed = steps;
}
