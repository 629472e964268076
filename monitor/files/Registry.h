#pragma once
// The settings store: the user's settings from one run to the next, in
// QSettings("TarnwickSystems", "SkyreneII"), group "SkyreneII", keys
// "frmSkyrene.<name>", every value a text.

#include <QString>

// Reads and checks every setting into the shared settings; one bad or missing
// key resets them all to their defaults.
void LoadSettings();
// Writes every setting, the position and the check boxes from the main window.
void SaveSettings();

enum class ProbeKind { DataFileAtStart, DataFileChosen, FirmwareFile };

// Tries up to six times, 100 ms apart, to open a data file for writing or a
// firmware file for reading. A data file at start-up is emptied to one empty
// line; one chosen in the setup dialog keeps what it holds (a missing one is
// created empty). Only a regular file is taken, and no open waits. On
// failure description holds the last failure's reason.
bool ProbeFile(const QString& path, ProbeKind kind, QString* description);
