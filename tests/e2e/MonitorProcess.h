#pragma once
// The real monitor program, started offscreen in a home and working folder of
// the test's own.

#include <QProcess>
#include <QString>

class MonitorProcess {
public:
    // home: the HOME (and XDG folders) the monitor sees; workDir: its working directory.
    MonitorProcess(const QString& home, const QString& workDir);
    ~MonitorProcess();

    bool start();
    // Sends SIGTERM and waits up to timeoutMs for the process to end.
    bool terminate(int timeoutMs);
    bool running() const { return process.state() == QProcess::Running; }
    int exitCode() const { return process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process.exitStatus(); }
    QString logFolder() const { return home + "/Documents/SkyreneII/"; }

private:
    QString home;
    QProcess process;
};
