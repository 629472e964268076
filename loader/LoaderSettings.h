#pragma once
// "avrbl.txt": the loader's COM port and firmware file from one run to the next.
//
// Two lines ended by CR LF: the port's entry index in plain decimal (0 for
// "Com 1"), then the path between double quotes. A quoted field runs to its
// closing quote, a bare one to a comma or the line's end. The path is kept as
// the file system's own bytes, so any name comes back as it was; a double
// quote inside it is written twice and read back as one.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

struct LoaderSettings {
    int16_t PortIndex = 0;
    QString FlashFile;
};

// Where the loader keeps its settings: avrbl.txt in the TarnwickSystems folder
// of the user's configuration folder (the program's own folder is not writable).
QString LoaderSettingsPath();

// The file's bytes for these settings.
QByteArray FormatLoaderSettings(const LoaderSettings& settings);

// The settings in these bytes; nothing when the text ends before the second
// field or the first field is no whole number that fits 16 bits. Whether the
// port index names an entry is the window's check.
std::optional<LoaderSettings> ParseLoaderSettings(const QByteArray& bytes);
