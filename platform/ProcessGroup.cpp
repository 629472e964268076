#include "ProcessGroup.h"

#include <QProcess>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether process pid is in group pgid and has not ended, from its
// /proc/<pid>/stat: state and group are the first and third fields after the
// last ')', as the name before them may hold blanks and parentheses.
bool liveMember(qint64 pid, qint64 pgid)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The fields wanted come right after the name, which is short.
    char text[512];
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0)
        return false;
    text[length] = '\0';
    const char* fields = std::strrchr(text, ')');
    char state = 0;
    long long parent = 0;
    long long group = 0;
    return fields && std::sscanf(fields + 1, " %c %lld %lld", &state, &parent, &group) == 3 && group == pgid &&
           state != 'Z' && state != 'X';
}

} // namespace

void ProcessGroup::leadNewGroup(QProcess& process)
{
    // Runs in the child between fork and exec.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

ProcessGroup::ProcessGroup(qint64 leader)
    : id(leader)
{
    // The child may not have made its group yet when it is first looked at or
    // signalled, so the parent makes it too. Once the child has run its
    // program this fails, and the group was made before that.
    ::setpgid(static_cast<pid_t>(leader), static_cast<pid_t>(leader));
}

bool ProcessGroup::hasLiveMember()
{
    // A group that outlives its leader is looked at again and again; the
    // member seen last spares a scan of every process while it lives.
    if (member != 0 && liveMember(member, id))
        return true;
    member = 0;
    DIR* processes = ::opendir("/proc");
    if (!processes)
        return false;
    while (const dirent* entry = ::readdir(processes)) {
        char* end = nullptr;
        const long long pid = std::strtoll(entry->d_name, &end, 10);
        if (*end == '\0' && pid > 0 && liveMember(pid, id)) {
            member = pid;
            break;
        }
    }
    ::closedir(processes);
    return member != 0;
}

void ProcessGroup::signal(int sig) const
{
    ::kill(static_cast<pid_t>(-id), sig);
}
