#pragma once
// The settings store: the user's settings from one run to the next.

// Reads and checks every setting into the shared settings.
void LoadSettings();
// Writes every setting.
void SaveSettings();
