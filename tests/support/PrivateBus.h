#pragma once
// A D-Bus session bus of the test's own: a dbus-daemon started from the
// test's temporary home, so that monitors of tests running side by side
// never meet on the monitor's bus name, and programs the bus starts for a
// client get the test's home (a bus hands its own environment on).

#include <QDBusConnection>
#include <QProcess>
#include <QString>

class PrivateBus {
public:
    PrivateBus() = default;
    // Ends whatever the bus started and still holds the monitor's name, then the bus.
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the daemon; serviceDir, when given, is where it looks for the
    // programs it may start. False when it did not come up within 10 s.
    bool start(const QString& serviceDir = QString());
    // Stops the daemon (programs it started run on).
    void stop();
    bool running() const { return daemon.state() == QProcess::Running; }
    QString address() const { return busAddress; }

    // A connection of the test to this bus.
    QDBusConnection connection() const;
    // The process id of the connection that holds a name; 0 when none does.
    qint64 ownerPid(const QString& name) const;
    // Kills the holder of the monitor's bus name with SIGKILL, unless it is
    // the process `except`; waits up to 5 s for the name to come free.
    void killMonitorOwner(qint64 except = 0);

private:
    QProcess daemon;
    QString folder;
    QString busAddress;
    QString connectionName;
};
