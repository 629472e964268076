#include "LockedFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int OpenLockedForWriting(const QString& path, QString* description)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        *description = SystemErrorText(errno);
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        *description = error == EWOULDBLOCK ? QStringLiteral("the file is locked by another program")
                                            : SystemErrorText(error);
        return -1;
    }
    return fd;
}
