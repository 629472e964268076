/*
 * Opens a regular file for writing under an exclusive flock and closes written files, reporting
 * the close's own error; the lock lasts until the descriptor closes.
 */
#include "LockedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int OpenLockedForWriting(const QString& path, QString* description)
{
    const int fd = OpenRegular(path, O_WRONLY | O_CREAT, description);
    if (fd < 0)
        return -1;
    // LOCK_NB makes a lock held elsewhere fail at once as EWOULDBLOCK rather than wait; errno is
    // saved before close can change it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        *description = error == EWOULDBLOCK ? QStringLiteral("the file is locked by another program")
                                            : SystemErrorText(error);
        return -1;
    }
    return fd;
}

bool CloseWrittenFile(QFile& file, QString* description)
{
    file.close();
    // QFile keeps the close's own failure; a clean close clears the error.
    if (file.error() == QFileDevice::NoError)
        return true;
    if (description)
        *description = file.errorString();
    return false;
}
