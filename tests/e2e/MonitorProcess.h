#pragma once
// The real monitor program, started offscreen in a home and working folder of
// the test's own, on a session bus of its own unless it joins another's.

#include "PrivateBus.h"

#include <QProcess>
#include <QString>

class MonitorProcess {
public:
    // home: the HOME (and XDG folders) the monitor sees; workDir: its working directory.
    MonitorProcess(const QString& home, const QString& workDir);
    ~MonitorProcess();

    // Before start: run on this bus instead of starting one.
    void joinBus(const QString& address) { joinedBus = address; }
    bool start();
    // Sends SIGTERM and waits up to timeoutMs for the process to end.
    bool terminate(int timeoutMs);
    bool running() const { return process.state() == QProcess::Running; }
    int exitCode() const { return process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process.exitStatus(); }
    QString logFolder() const { return home + "/Documents/SkyreneII/"; }
    qint64 pid() const { return startedPid; }
    QString busAddress() const { return joinedBus.isEmpty() ? bus.address() : joinedBus; }

private:
    QString home;
    QString joinedBus;
    PrivateBus bus;
    QProcess process;
    qint64 startedPid = 0;
};
