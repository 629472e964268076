#include "MonitorProcess.h"

#include <QDir>
#include <QProcessEnvironment>

MonitorProcess::MonitorProcess(const QString& home, const QString& workDir)
    : home(home)
{
    QDir().mkpath(workDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workDir);
    process.setProgram(QStringLiteral(SKYRENEII_PROGRAM));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
}

MonitorProcess::~MonitorProcess()
{
    // A monitor the bus started for a client of the test ends with it too.
    if (bus.running())
        bus.killMonitorOwner(startedPid);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
    }
    // Stopped here, before the bus could take our own ended monitor, whose
    // name it may still list, for one it started.
    bus.stop();
}

bool MonitorProcess::start()
{
    if (joinedBus.isEmpty() && !bus.running() && !bus.start())
        return false;
    QProcessEnvironment env = process.processEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress());
    process.setProcessEnvironment(env);
    process.start();
    if (!process.waitForStarted(5000))
        return false;
    startedPid = process.processId();
    return true;
}

bool MonitorProcess::terminate(int timeoutMs)
{
    process.terminate();
    return process.waitForFinished(timeoutMs);
}
