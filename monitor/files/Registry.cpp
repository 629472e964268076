#include "Registry.h"

// The settings store is not built yet: the monitor starts with every setting
// at zero and keeps nothing.
void LoadSettings()
{
}

void SaveSettings()
{
}
