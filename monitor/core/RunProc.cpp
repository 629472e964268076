#include "RunProc.h"

#include "MonitorState.h"
#include "ProcessGroup.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <thread>

namespace {

// How long a terminated program may take to end before it is killed; the
// program only reads and writes three small files.
constexpr int KillGraceMs = 2000;
// The waits at shut-down, which ends the process right after.
constexpr int ExitGraceMs = 500;
constexpr int ExitReapMs = 1000;
// At shut-down, between looks at members that are not the monitor's child.
constexpr std::chrono::milliseconds ExitPoll{5};
// How often a group that outlived its leader is looked at.
constexpr int WatchMs = 1000;

// The program started last, until it has ended and been reaped. Until then
// its process id, which is also its group's id, names no other process.
QProcess* leader = nullptr;
// Its group, while the leader is not reaped or a member lives. Once both are
// gone, the id is free to name a new group, so the group is forgotten.
std::optional<ProcessGroup> group;
// Counts the programs started, so that a timer set for one group never acts
// on a later one.
uint32_t started = 0;
// The group was asked to terminate and its kill is set: asking again adds
// nothing.
bool ending = false;

bool groupLives()
{
    if (leader)
        return true;
    if (group && !group->hasLiveMember())
        group.reset();
    return group.has_value();
}

// A group that outlived its leader is looked at now and then, and forgotten
// soon after its last member has ended: by the time it is next asked about,
// its id could name another program's group.
void watchGroup(uint32_t run)
{
    if (run != started || leader || !groupLives())
        return;
    QTimer::singleShot(WatchMs, [run] { watchGroup(run); });
}

// At shut-down: waits, without running the event loop, until the group has
// ended; false when ms milliseconds pass first.
bool waitForGroupEnd(int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (groupLives()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // The leader is reaped here; its orphans, by whoever reaps them.
        if (leader)
            leader->waitForFinished(static_cast<int>(left.count()));
        else
            std::this_thread::sleep_for(ExitPoll);
    }
    return true;
}

// The absolute folders of PATH: a relative entry such as "." names the working
// directory, where the exchange files lie and any file could be put.
QStringList searchFolders()
{
    QStringList folders;
    for (const QString& folder : qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    }
    return folders;
}

} // namespace

void StartProcess(const QString& CmdLine)
{
    const QString folder = QDir::currentPath();
    State.Proc.ProcInfo = 0;
    State.Proc.StartInfo = folder;
    const QStringList folders = searchFolders();
    // Without folders findExecutable would search PATH as it stands.
    const QString program = folders.isEmpty() ? QString() : QStandardPaths::findExecutable(CmdLine, folders);
    if (program.isEmpty())
        return;
    auto* process = new QProcess;
    process->setProgram(program);
    process->setWorkingDirectory(folder);
    // Nobody reads a pipe from it: its output goes where the monitor's goes,
    // and it reads nothing. It inherits no other file of the monitor: QFile,
    // the port, the locked files and the signal pipe all open their
    // descriptors close-on-exec.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    ProcessGroup::leadNewGroup(*process);
    // Reaped (or never started): the object goes. Members it leaves behind
    // are watched from now on.
    const uint32_t run = ++started;
    QObject::connect(process, &QProcess::stateChanged, process, [process, run](QProcess::ProcessState state) {
        if (state != QProcess::NotRunning)
            return;
        if (leader == process) {
            leader = nullptr;
            watchGroup(run);
        }
        process->deleteLater();
    });
    process->start();
    if (process->processId() == 0) {
        delete process;
        return;
    }
    // A hand-over starts a program only once the group before has gone.
    leader = process;
    group.emplace(process->processId());
    ending = false;
    State.Proc.ProcInfo = process->processId();
}

void CloseProcessHandles()
{
    State.Proc.ProcInfo = 0;
}

void EndProcess()
{
    State.Proc.ProcInfo = 0;
    if (ending || !groupLives())
        return;
    ending = true;
    // The poll tick, the main window's tick or a click runs this: nothing here
    // waits. A member that ignores the request is killed by a timer.
    group->signal(SIGTERM);
    QTimer::singleShot(KillGraceMs, [run = started] {
        if (run == started && groupLives())
            group->signal(SIGKILL);
    });
}

bool ProcessRunning()
{
    return groupLives();
}

void EndProcessBeforeExit()
{
    State.Proc.ProcInfo = 0;
    if (!groupLives())
        return;
    group->signal(SIGTERM);
    if (!waitForGroupEnd(ExitGraceMs)) {
        group->signal(SIGKILL);
        waitForGroupEnd(ExitReapMs);
    }
}
