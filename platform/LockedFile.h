#pragma once
// Files written with other writers kept out: an advisory lock held while the
// file is open (readers may still read it).

#include "RegularFile.h"

#include <QFile>
#include <QString>

// Opens path for writing, creating it when missing, and takes the lock;
// returns the descriptor, or -1 with the reason in description. Only a
// regular file is taken: anything else (a FIFO, a terminal, a device) counts
// as a failed open, and the open never waits for one. The file is not
// emptied here: the caller empties it once the lock is held, so that a writer
// holding the lock never loses its contents to us.
int OpenLockedForWriting(const QString& path, QString* description);

// Closes a file that was written, which also lets go of its lock; false when
// the close fails, with the reason in description unless that is null (the
// caller keeps an earlier failure's reason). A network file system often reports a
// full disk, a quota or a lost server only here, after every write went well.
bool CloseWrittenFile(QFile& file, QString* description);
