#include "RunProc.h"

#include "MonitorState.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

void StartProcess(const QString& CmdLine)
{
    // The program is looked up on PATH here, never in the working directory,
    // where the exchange files lie and any file could be put; the rule so
    // does not rest on how the start resolves a bare name.
    const QString program = QStandardPaths::findExecutable(CmdLine);
    const QString folder = QDir::currentPath();
    qint64 pid = 0;
    // Detached: a QProcess object would kill and wait for the program when it
    // goes, and would pipe output that nobody reads. The program inherits no
    // file of the monitor: QFile, the port, the locked files and the signal
    // pipe all open their descriptors close-on-exec.
    if (program.isEmpty() || !QProcess::startDetached(program, {}, folder, &pid))
        pid = 0;
    State.Proc.ProcInfo = pid;
    State.Proc.StartInfo = folder;
}

void CloseProcessHandles()
{
    State.Proc.ProcInfo = 0;
}
