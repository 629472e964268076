#pragma once
// A client of the monitor's automation classes: objects held by a Qt
// connection of the test, and reads by gdbus, a client that is not ours and
// leaves the bus after each call.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>

inline const QString Service = QStringLiteral("com.tarnwicksystems.SkyreneII");
inline const QString Factory = QStringLiteral("/com/tarnwicksystems/SkyreneII");
inline const QString OrvaneIface = QStringLiteral("com.tarnwicksystems.SkyreneII.Orvane");
inline const QString OrvaneIIIface = QStringLiteral("com.tarnwicksystems.SkyreneII.OrvaneII");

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

    QDBusConnection connection;
};
