#pragma once
// Files opened by name are kept from every program the monitor starts: the
// calibration program must never hold the monitor's logs open.

#include <QFile>

// QFile::open(mode), then the descriptor is marked close-on-exec; false when
// the open failed (the reason is in file.errorString()).
bool OpenCloseOnExec(QFile& file, QIODevice::OpenMode mode);
