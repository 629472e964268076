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
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
    }
}

bool MonitorProcess::start()
{
    process.start();
    return process.waitForStarted(5000);
}

bool MonitorProcess::terminate(int timeoutMs)
{
    process.terminate();
    return process.waitForFinished(timeoutMs);
}
