#pragma once
// A client of the monitor's automation classes: objects held by a Qt
// connection of the test, and reads by gdbus, a client that is not ours and
// leaves the bus after each call.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>

inline const QString Service = QStringLiteral("com.tarnwicksystems.SkyreneII");
inline const QString Factory = QStringLiteral("/com/tarnwicksystems/SkyreneII");
inline const QString OrvaneIface = QStringLiteral("com.tarnwicksystems.SkyreneII.Orvane");
inline const QString OrvaneIIIface = QStringLiteral("com.tarnwicksystems.SkyreneII.OrvaneII");

// The interface of the class of the object at this path.
QString InterfaceOf(const QString& path);

struct GdbusResult {
    int exitCode = -1;
    QString out;  // the reply as gdbus prints it, without the line end
    QString err;
};

// `gdbus call` on the monitor's name: method is the full name, interface and member.
GdbusResult Gdbus(const QString& address, const QString& path, const QString& method,
                  const QStringList& args = {});
// Properties.Get through gdbus.
GdbusResult GdbusGet(const QString& address, const QString& path, const QString& interface,
                     const QString& property);

// Waits up to 10 s until the monitor's poll ticks run: the seconds since good
// data of an OrvaneII object count up from 8 (160 ticks) once they do. Only
// then does the monitor know whether it was started for a client; a release
// before that ends nothing.
bool WaitForPollTicks(const QString& address, const QString& orvaneII);

// Starts the test client object_holder on the bus: it creates `count` objects
// of the class, prints their paths and holds them until it is killed.
void StartObjectHolder(QProcess& holder, const QString& address, const QString& className, int count = 1);
// The paths a holder has printed, once all `count` are there; fewer when they
// did not come within ms milliseconds.
QStringList HeldPaths(QProcess& holder, int count, int ms);

class BusClient {
public:
    explicit BusClient(const QString& address);
    ~BusClient();

    // Waits up to ms milliseconds for the monitor to hold its name.
    bool waitForService(int ms);
    // The new object's path; empty, with the error in *error, when refused.
    QString create(const QString& className, QString* error = nullptr);
    // Calls a method without arguments; the reply or error message.
    QDBusMessage call(const QString& path, const QString& interface, const QString& member);
    // True once the monitor no longer knows the object: a read of it
    // answers that the path is unknown.
    bool released(const QString& path);

    QDBusConnection connection;
};
