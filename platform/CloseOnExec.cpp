#include "CloseOnExec.h"

#include <fcntl.h>

bool OpenCloseOnExec(QFile& file, QIODevice::OpenMode mode)
{
    if (!file.open(mode))
        return false;
    // The monitor has one thread, so nothing can start a program between the
    // open and this mark.
    const int fd = file.handle();
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    return true;
}
