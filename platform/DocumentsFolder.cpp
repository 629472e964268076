/*
 * Finds the user's documents folder, creating it; empty when none is known or it cannot be made.
 */
#include "DocumentsFolder.h"

#include <QDir>
#include <QStandardPaths>

QString DocumentsFolder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty() || !QDir().mkpath(path))
        return QString();
    return path;
}
