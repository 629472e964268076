#pragma once
// Files that the user names: only a regular file is taken, and opening one
// never waits. A FIFO that nobody writes or reads would otherwise hold the one
// thread in open() for good, and a device such as /dev/zero would read as one
// endless line.

#include <QFile>
#include <QString>

// Opens path with the open(2) flags given (close-on-exec, no controlling
// terminal) and returns a blocking descriptor of a regular file, or -1 with
// the reason in description: anything else (a FIFO, a terminal, a device, a
// folder) counts as a failed open, "not a regular file".
int OpenRegular(const QString& path, int flags, QString* description);

// Opens file on path with mode (a read, a write or an append; a write
// creates a missing file and empties it): a regular file only, as above.
// The file is opened on the descriptor, so it keeps no name of its own.
bool OpenRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* description);

// The system's description of an errno value.
QString SystemErrorText(int error);
