/*
 * Keeps the path of this process's temporary home and points the environment and working directory
 * into it.
 */
#include "TempHome.h"

#include <QDir>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Empty until EnterTemporaryHome runs.
QString home;
} // namespace

QString TestHome()
{
    return home;
}

void EnterTemporaryHome()
{
    // mkdtemp rewrites the XXXXXX in this buffer in place, so it must be a writable array.
    char pattern[] = "/tmp/skyrene-test-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    // Tests must not go on with the real home, so failure aborts the process.
    if (!dir)
        std::abort();
    home = QString::fromLocal8Bit(dir);
    // Each folder is created before its variable is set, so programs find it already there.
    const auto set = [](const char* name, const QString& value) {
        QDir().mkpath(value);
        ::setenv(name, value.toLocal8Bit().constData(), 1);
    };
    set("HOME", home);
    set("XDG_CONFIG_HOME", home + "/.config");
    set("XDG_DATA_HOME", home + "/.local/share");
    set("XDG_CACHE_HOME", home + "/.cache");
    set("XDG_RUNTIME_DIR", home + "/runtime");
    ::chmod((home + "/runtime").toLocal8Bit().constData(), 0700);
    QDir().mkpath(home + "/work");
    // Work files are kept out of the home root; failing to enter the folder aborts.
    if (::chdir((home + "/work").toLocal8Bit().constData()) != 0)
        std::abort();
}

void LeaveTemporaryHome()
{
    // Leaves the folder before removing it, and removes nothing if no home was ever made or chdir
    // fails.
    if (::chdir("/") == 0 && !home.isEmpty())
        QDir(home).removeRecursively();
}
