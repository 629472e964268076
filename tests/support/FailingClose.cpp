/*
 * Replaces close() for the process and makes one armed path fail on close. The real close still
 * runs, so the descriptor is released. When its file matches the canonical path taken by the
 * FailingClose constructor, a successful close reports -1 with the armed errno and is counted.
 */
#include "FailingClose.h"

#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

std::atomic<bool> armed = false;
std::string armedPath;
int armedError = 0;
std::atomic<int> failed = 0;

std::string pathOf(int fd)
{
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink does not terminate the text, so only n bytes are used; a failed lookup gives an
    // empty path.
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

} // namespace

extern "C" int close(int fd)
{
    using CloseFunction = int (*)(int);
    // RTLD_NEXT finds the next close() in load order, the C library's, which this one shadows. It
    // is looked up once.
    static const auto realClose = reinterpret_cast<CloseFunction>(::dlsym(RTLD_NEXT, "close"));
    // The path must be read before the real close, since the /proc link goes away with the
    // descriptor.
    const bool fail = armed && pathOf(fd) == armedPath;
    const int result = realClose(fd);
    // A close that really failed keeps its own result and errno and is not counted.
    if (!fail || result != 0)
        return result;
    ++failed;
    errno = armedError;
    return -1;
}

FailingClose::FailingClose(const QString& path, int error)
{
    // Canonical, so it compares equal to the resolved target that readlink gives back.
    armedPath = QFileInfo(path).canonicalFilePath().toStdString();
    armedError = error;
    failed = 0;
    armed = true;
}

FailingClose::~FailingClose()
{
    armed = false;
}

int FailingClose::failures() const
{
    return failed;
}
