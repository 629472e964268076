#include "LockedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int OpenLockedForWriting(const QString& path, QString* description)
{
    // Without O_NONBLOCK a FIFO that nobody reads would hold the one thread in
    // open() for good; on a regular file the flag changes nothing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                          0644);
    if (fd < 0) {
        *description = SystemErrorText(errno);
        return -1;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        *description = QStringLiteral("not a regular file");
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
