#pragma once
// The real settings store as a previous run leaves it, for tests.

#include <QMap>
#include <QString>

// Every key a previous run writes, with port 4, °F, m/s, the small window,
// on top, the old data-file layout and every alert box ticked.
QMap<QString, QString> FullStoredSettings();
// Replaces the whole store with these keys (names without "frmSkyrene.").
void WriteStoredSettings(const QMap<QString, QString>& keys);
// One stored value, or "<missing>".
QString StoredSetting(const QString& name);
