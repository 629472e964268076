#include "RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int OpenRegular(const QString& path, int flags, QString* description)
{
    // O_NONBLOCK keeps the open from waiting for the other end of a FIFO; on
    // a regular file it changes nothing, and it is cleared again below.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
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
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0) {
        *description = SystemErrorText(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

bool OpenRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* description)
{
    file.close();
    int flags = O_RDONLY;
    if (mode & QIODevice::Append)
        flags = O_WRONLY | O_CREAT | O_APPEND;
    else if (mode & QIODevice::WriteOnly)
        flags = O_WRONLY | O_CREAT | O_TRUNC;
    // A FIFO is turned away before the open could empty anything: O_TRUNC
    // acts on regular files only.
    const int fd = OpenRegular(path, flags, description);
    if (fd < 0)
        return false;
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        *description = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}
