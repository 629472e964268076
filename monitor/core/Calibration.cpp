#include "Calibration.h"

// No calibration can be started yet, so a record has nothing to step.
void ControlCalibration(const QString&)
{
}
