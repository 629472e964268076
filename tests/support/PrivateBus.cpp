/*
 * Runs a private dbus-daemon per PrivateBus, with its config, address file and log in a numbered
 * folder under the test home. start() writes the config, launches the daemon and polls the address
 * file until a full line appears. The test's connection uses a per-bus name, so connection() hands
 * back that same connection on later calls. The destructor kills whichever process holds the
 * monitor's name before stopping the daemon, because programs the daemon started do not end with
 * it.
 */
#include "PrivateBus.h"

#include "TempHome.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QThread>

#include <chrono>
#include <csignal>

namespace {

// Numbers each bus in this process, giving each its own folder and connection name.
int busCount = 0;

const QString MonitorName = QStringLiteral("com.tarnwicksystems.SkyreneII");

// A session bus listening in socketDir whose policy lets any client own any name, send anywhere
// and eavesdrop.
QString config(const QString& socketDir, const QString& serviceDir)
{
    QString text = QStringLiteral(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>unix:dir=%1</listen>\n").arg(socketDir);
    // The servicedir element is omitted when no folder is given.
    if (!serviceDir.isEmpty())
        text += QStringLiteral("  <servicedir>%1</servicedir>\n").arg(serviceDir);
    text += QStringLiteral(
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n");
    return text;
}

} // namespace

PrivateBus::~PrivateBus()
{
    // Runs first because stopping the daemon leaves its started programs alive, and afterwards no
    // owner could be looked up.
    if (running())
        killMonitorOwner();
    stop();
}

bool PrivateBus::start(const QString& serviceDir)
{
    const int n = ++busCount;
    folder = TestHome() + QStringLiteral("/bus-%1").arg(n);
    QDir().mkpath(folder);
    QFile file(folder + "/bus.conf");
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(config(folder, serviceDir).toUtf8());
    file.close();

    // The address goes to a file, not a pipe: programs the bus starts inherit
    // its output, and a pipe nobody reads would block them.
    const QString addressFile = folder + "/address";
    daemon.setStandardOutputFile(addressFile);
    daemon.setStandardErrorFile(folder + "/daemon.log");
    // --nofork keeps the daemon as the QProcess child, so terminate and kill reach it.
    // --print-address=1 writes the address to the redirected stdout.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {"--config-file=" + folder + "/bus.conf", "--nofork", "--print-address=1"});
    if (!daemon.waitForStarted(5000))
        return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The daemon writes the address followed by a newline, so text without the newline may be only
    // part of it. The loop also ends if the daemon exits or after 10 s.
    while (busAddress.isEmpty() && running() && std::chrono::steady_clock::now() < until) {
        QFile f(addressFile);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray text = f.readAll();
            if (text.endsWith('\n'))
                busAddress = QString::fromUtf8(text.trimmed());
        }
        if (busAddress.isEmpty())
            QThread::msleep(2);
    }
    // Set even on failure, so stop() always has a name to disconnect.
    connectionName = QStringLiteral("test-bus-%1").arg(n);
    return !busAddress.isEmpty();
}

void PrivateBus::stop()
{
    // Drops the test's connection before the daemon goes away.
    if (!connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(connectionName);
    if (daemon.state() != QProcess::NotRunning) {
        // A polite SIGTERM comes first, then a SIGKILL if the daemon has not gone within 3 s.
        daemon.terminate();
        if (!daemon.waitForFinished(3000)) {
            daemon.kill();
            daemon.waitForFinished(3000);
        }
    }
}

QDBusConnection PrivateBus::connection() const
{
    return QDBusConnection::connectToBus(busAddress, connectionName);
}

qint64 PrivateBus::ownerPid(const QString& name) const
{
    const QDBusReply<uint> pid = connection().interface()->servicePid(name);
    // An error reply, for example when nobody owns the name, is reported as 0.
    return pid.isValid() ? qint64(pid.value()) : 0;
}

void PrivateBus::killMonitorOwner(qint64 except)
{
    const qint64 pid = ownerPid(MonitorName);
    // Nothing is killed when the name is free or is held by the process the caller wants spared.
    if (pid == 0 || pid == except)
        return;
    ::kill(pid_t(pid), SIGKILL);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The daemon frees the name once it notices the dead connection. This waits for that, giving
    // up after 5 s.
    while (ownerPid(MonitorName) == pid && std::chrono::steady_clock::now() < until)
        QThread::msleep(5);
}
