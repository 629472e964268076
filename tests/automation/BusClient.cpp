/*
 * Gives the automation tests two kinds of client. BusClient owns a uniquely named Qt connection
 * that creates objects through the factory path, calls methods and checks for released paths, each
 * call blocking for at most 30 s. The gdbus helpers run the gdbus tool as a separate process for
 * each call and capture its trimmed output. WaitForPollTicks reads through gdbus until the tick
 * count has moved, and the object-holder helpers start an outside process that keeps objects and
 * read the paths it prints.
 */
#include "BusClient.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <chrono>

namespace {
// Numbers the connection names. Qt hands back the existing connection when a name is reused, so
// without a distinct name two BusClients would share one connection and one set of objects.
int clientCount = 0;
} // namespace

QString InterfaceOf(const QString& path)
{
    // Any path that does not contain "/OrvaneII/" is treated as an Orvane object.
    return path.contains(QStringLiteral("/OrvaneII/")) ? OrvaneIIIface : OrvaneIface;
}

GdbusResult Gdbus(const QString& address, const QString& path, const QString& method, const QStringList& args)
{
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"), QStringList{"call", "--address", address, "--dest", Service,
                                                     "--object-path", path, "--method", method} + args);
    GdbusResult result;
    // After a 30 s timeout the result keeps exitCode -1 and empty out and err, so callers' exit
    // code and text checks fail.
    if (!gdbus.waitForFinished(30000))
        return result;
    result.exitCode = gdbus.exitCode();
    result.out = QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed();
    result.err = QString::fromUtf8(gdbus.readAllStandardError()).trimmed();
    return result;
}

GdbusResult GdbusGet(const QString& address, const QString& path, const QString& interface, const QString& property)
{
    return Gdbus(address, path, QStringLiteral("org.freedesktop.DBus.Properties.Get"), {interface, property});
}

bool WaitForPollTicks(const QString& address, const QString& orvaneII)
{
    // Only a plain non-negative integer reply matches. An error or another format just leads to a
    // new read.
    const QRegularExpression counted(QStringLiteral("^\\(<(\\d+)>,\\)$"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        const GdbusResult r = GdbusGet(address, orvaneII, OrvaneIIIface, QStringLiteral("SecondsSinceGoodData"));
        const QRegularExpressionMatch m = counted.match(r.out);
        // The header says the count starts at 8 once ticks run, so 9 or more means it has risen
        // since.
        if (m.hasMatch() && m.captured(1).toInt() >= 9)
            return true;
        QThread::msleep(5);
    }
    return false;
}

void StartObjectHolder(QProcess& holder, const QString& address, const QString& className, int count)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The holder finds the test's bus through the session bus variable, not through an argument.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    holder.setProcessEnvironment(env);
    holder.start(QStringLiteral(OBJECT_HOLDER), {className, QString::number(count)});
}

QStringList HeldPaths(QProcess& holder, int count, int ms)
{
    QStringList paths;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (paths.size() < count && std::chrono::steady_clock::now() < until) {
        // Each round waits at most 100 ms for output, so the deadline is checked again even while
        // the holder prints nothing.
        if (!holder.canReadLine() && !holder.waitForReadyRead(100))
            continue;
        // Only complete lines are read; a line still being printed is left for the next round.
        while (holder.canReadLine())
            paths += QString::fromUtf8(holder.readLine()).trimmed();
    }
    return paths;
}

BusClient::BusClient(const QString& address)
    : connection(QDBusConnection::connectToBus(address, QStringLiteral("automation-client-%1").arg(++clientCount)))
{
}

BusClient::~BusClient()
{
    // Closing the named connection takes this client off the bus, which releases the objects it
    // created.
    QDBusConnection::disconnectFromBus(connection.name());
}

bool BusClient::waitForService(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Asks the bus daemon whether the name is held, checking again every 5 ms until the deadline.
    while (!connection.interface()->isServiceRegistered(Service).value()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QThread::msleep(5);
    }
    return true;
}

QString BusClient::create(const QString& className, QString* error)
{
    QDBusMessage message = QDBusMessage::createMethodCall(Service, Factory, Service, QStringLiteral("CreateObject"));
    message << className;
    const QDBusMessage reply = connection.call(message, QDBus::Block, 30000);
    // A reply without arguments counts as refused too; error is then set from the reply, whose
    // error name may be empty.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (error)
            *error = reply.errorName() + ": " + reply.errorMessage();
        return {};
    }
    return reply.arguments().at(0).value<QDBusObjectPath>().path();
}

QDBusMessage BusClient::call(const QString& path, const QString& interface, const QString& member)
{
    return connection.call(QDBusMessage::createMethodCall(Service, path, interface, member), QDBus::Block, 30000);
}

bool BusClient::released(const QString& path)
{
    QDBusMessage get = QDBusMessage::createMethodCall(Service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << InterfaceOf(path) << QStringLiteral("AmbientT");
    // Only UnknownObject counts as released. A timeout or any other error returns false, so
    // callers keep waiting.
    return connection.call(get, QDBus::Block, 30000).errorName() ==
           QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
}
