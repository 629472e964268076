#pragma once
// Files written with other writers kept out: an advisory lock held while the
// file is open (readers may still read it).

#include <QString>

// Opens path for writing, creating it when missing, and takes the lock;
// returns the descriptor, or -1 with the reason in description. The file is
// not emptied here: the caller empties it once the lock is held, so that a
// writer holding the lock never loses its contents to us.
int OpenLockedForWriting(const QString& path, QString* description);

// The system's description of an errno value.
QString SystemErrorText(int error);
