#include "RunProc.h"

#include "MonitorState.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

// How long a terminated program may take to end before it is killed; the
// program only reads and writes three small files.
constexpr int KillGraceMs = 2000;
// The waits at shut-down, which ends the process right after.
constexpr int ExitGraceMs = 500;
constexpr int ExitReapMs = 1000;

// The program started last, until it has ended and been reaped. A hand-over
// starts a new one only when none runs, so there is never more than one.
QProcess* child = nullptr;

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
    // Reaped (or never started): the object goes, and with it any kill still due.
    QObject::connect(process, &QProcess::stateChanged, process, [process](QProcess::ProcessState state) {
        if (state != QProcess::NotRunning)
            return;
        if (child == process)
            child = nullptr;
        process->deleteLater();
    });
    process->start();
    if (process->processId() == 0) {
        delete process;
        return;
    }
    child = process;
    State.Proc.ProcInfo = process->processId();
}

void CloseProcessHandles()
{
    State.Proc.ProcInfo = 0;
}

void EndProcess()
{
    if (State.Proc.ProcInfo == 0)
        return;
    State.Proc.ProcInfo = 0;
    if (!child)
        return;
    // The poll tick, the main window's tick or a click runs this: nothing here
    // waits. A program that ignores the request is killed by a timer.
    child->terminate();
    QTimer::singleShot(KillGraceMs, child, &QProcess::kill);
}

bool ProcessRunning()
{
    return child != nullptr;
}

void EndProcessBeforeExit()
{
    State.Proc.ProcInfo = 0;
    if (!child)
        return;
    child->terminate();
    if (!child->waitForFinished(ExitGraceMs)) {
        child->kill();
        child->waitForFinished(ExitReapMs);
    }
}
