/*
 * Serves the automation objects on the session bus through one virtual object registered at the
 * factory path with its sub-paths. handleMessage routes each method call: CreateObject on the
 * factory path builds an object, and calls on an object path go through callObject to the
 * Properties handlers or to Release, DataReady and RoofClose. Three pieces of state move together:
 * objects maps each path to its class, instance and creator, heldBy counts each creator's objects,
 * and creators watches the creators that hold any. releaseObject removes an object, keeps the
 * three in step and says whether EndProgram is to follow.
 */
#include "AutomationServer.h"

#include "DBusProperties.h"
#include "ObjectLifetime.h"
#include "OrvaneII.h"
#include "Pump.h"
#include "Report.h"
#include "Shutdown.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>

namespace {

// The factory's interface shares the service's name; each class's interface adds its own suffix to
// it.
const QString FactoryInterface = AutomationService;
const QString OrvaneInterface = AutomationService + QStringLiteral(".Orvane");
const QString OrvaneIIInterface = AutomationService + QStringLiteral(".OrvaneII");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString IntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");

namespace Error {
const QString InvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString AccessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
const QString UnknownObject = QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
const QString UnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString UnknownInterface = QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface");
const QString UnknownProperty = QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty");
const QString PropertyReadOnly = QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly");
const QString LimitsExceeded = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");
// The one error name of the program's own, under the service's name; the others are the standard
// bus errors.
const QString Overflow = AutomationService + QStringLiteral(".Error.Overflow");
} // namespace Error

// The interface elements of an installed introspection file, as the
// introspection of a path lists them.
QString interfaceXml(const QString& interface)
{
    // Read from the program's Qt resources; a missing or unreadable file gives an empty string, so
    // that path lists no interface.
    QFile file(QStringLiteral(":/automation/") + interface + QStringLiteral(".xml"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString xml = QString::fromUtf8(file.readAll());
    const qsizetype from = xml.indexOf(QStringLiteral("<interface"));
    const qsizetype to = xml.lastIndexOf(QStringLiteral("</interface>"));
    if (from < 0 || to < from)
        return {};
    // Keeps the text from the first "<interface" up to the last "</interface>", re-adds that
    // closing tag and indents by two spaces, so a wrapping element is dropped: <node><interface
    // name="i">B</interface></node> gives two spaces, <interface name="i">B</interface> and a line
    // end.
    return QStringLiteral("  ") + xml.mid(from, to - from) + QStringLiteral("</interface>\n");
}

const QString& classInterface(bool orvaneII)
{
    return orvaneII ? OrvaneIIInterface : OrvaneInterface;
}

const std::vector<DBusProperty>& classProperties(bool orvaneII)
{
    return orvaneII ? OrvaneIIProperties() : OrvaneProperties();
}

// Linear search by exact name through the class's table; nullptr when no property matches.
const DBusProperty* findProperty(bool orvaneII, const QString& name)
{
    for (const DBusProperty& p : classProperties(orvaneII))
        if (name == QLatin1String(p.name))
            return &p;
    return nullptr;
}

QDBusMessage overflowReply(const QDBusMessage& message, const char* name)
{
    return message.createErrorReply(Error::Overflow,
                                    QStringLiteral("%1 does not fit its type").arg(QLatin1String(name)));
}

} // namespace

AutomationServer::AutomationServer(const QDBusConnection& connection)
    : bus(connection)
{
    // Watches only for departures, on the same connection that serves the objects; the lambda's
    // context is the watcher itself, so the connection ends with it.
    creators.setConnection(connection);
    creators.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&creators, &QDBusServiceWatcher::serviceUnregistered, &creators,
                     [this](const QString& name) { creatorLeft(name); });
}

// The object goes up before the name is taken, so a call arriving as soon as the name is owned
// finds a handler; if the name is refused the object tree is taken down again. reason must point
// to a string.
bool AutomationServer::start(QString* reason)
{
    if (!bus.isConnected()) {
        *reason = QStringLiteral("no D-Bus session bus");
        return false;
    }
    // SubPath makes this one object also receive the calls for every path below the factory path.
    if (!bus.registerVirtualObject(AutomationPath, this, QDBusConnection::SubPath)) {
        *reason = QStringLiteral("the path ") + AutomationPath + QStringLiteral(" is taken");
        return false;
    }
    if (!bus.registerService(AutomationService)) {
        bus.unregisterObject(AutomationPath, QDBusConnection::UnregisterTree);
        *reason = QStringLiteral("another program holds ") + AutomationService;
        return false;
    }
    return true;
}

// The factory's interface for the factory path, the class interface for a live object's path, and
// an empty string for any other path.
QString AutomationServer::introspect(const QString& path) const
{
    if (path == AutomationPath)
        return interfaceXml(FactoryInterface);
    const auto it = objects.find(path);
    if (it == objects.end())
        return {};
    return interfaceXml(classInterface(it->second.kind == Kind::OrvaneII));
}

bool AutomationServer::handleMessage(const QDBusMessage& message, const QDBusConnection&)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const QString& path = message.path();
    const QString interface = message.interface();
    // An Introspect call counts with no interface or the standard one.
    const bool introspection = message.member() == QStringLiteral("Introspect") &&
                               (interface.isEmpty() || interface == IntrospectableInterface);

    if (path == AutomationPath) {
        // Returning false leaves introspection to the connection's own handling; every other call
        // on this path is answered here.
        if (introspection)
            return false;
        if ((interface.isEmpty() || interface == FactoryInterface) && message.member() == QStringLiteral("CreateObject"))
            createObject(message);
        else
            send(message.createErrorReply(Error::UnknownMethod, QStringLiteral("No such method ") + message.member()));
        return true;
    }

    const auto it = objects.find(path);
    if (it == objects.end()) {
        // A path below the factory path that no object holds, including a released one, gets
        // UnknownObject, and true stops any second reply.
        send(message.createErrorReply(Error::UnknownObject, QStringLiteral("No such object path ") + path));
        return true;
    }
    // Checked only after the path lookup, so a released path is unknown to introspection too.
    if (introspection)
        return false;
    callObject(message, it->second);
    return true;
}

void AutomationServer::createObject(const QDBusMessage& message)
{
    // The class name is taken only when the call carries exactly one string; any other signature
    // leaves an empty name, which matches neither class.
    const QString name = message.signature() == QStringLiteral("s") ? message.arguments().at(0).toString() : QString();
    QString path;
    // The Orvane default; its instance stays -1 since only OrvaneII objects carry one.
    Object object{Kind::Orvane, -1, message.service()};
    if (name == QStringLiteral("SkyreneII.Orvane")) {
        const auto created = ObjectLifetime::CreateOrvane();
        // ObjectLifetime's answer holds either a refusal, whose text becomes the LimitsExceeded
        // error, or for OrvaneII the instance number.
        if (const auto* refusal = std::get_if<ObjectLifetime::Refusal>(&created)) {
            send(message.createErrorReply(Error::LimitsExceeded, refusal->text));
            return;
        }
        // One counter serves both classes and never goes back: a first Orvane gets .../Orvane/0,
        // then an OrvaneII gets .../OrvaneII/1.
        path = AutomationPath + QStringLiteral("/Orvane/%1").arg(pathCounter++);
    } else if (name == QStringLiteral("SkyreneII.OrvaneII")) {
        const auto created = ObjectLifetime::CreateOrvaneII();
        if (const auto* refusal = std::get_if<ObjectLifetime::Refusal>(&created)) {
            send(message.createErrorReply(Error::LimitsExceeded, refusal->text));
            return;
        }
        object = Object{Kind::OrvaneII, std::get<int32_t>(created), message.service()};
        path = AutomationPath + QStringLiteral("/OrvaneII/%1").arg(pathCounter++);
    } else {
        send(message.createErrorReply(Error::InvalidArgs,
                                      QStringLiteral("no class named \"%1\": SkyreneII.Orvane or SkyreneII.OrvaneII")
                                          .arg(name)));
        return;
    }
    // Entered before the creator check, so releaseObject below can find and undo it like any other
    // object.
    objects.emplace(path, object);

    // Watched before the answer, so that a creator leaving from now on is
    // seen; one that has already left gets no object to hold.
    if (++heldBy[object.creator] == 1)
        creators.addWatchedService(object.creator);
    // A blocking question to the bus; a creator already gone has its object released at once and
    // gets no reply, and EndProgram is called if that release asks for it.
    if (!bus.interface()->isServiceRegistered(object.creator).value()) {
        if (releaseObject(objects.find(path)))
            EndProgram(EXIT_SUCCESS);
        return;
    }
    send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
}

void AutomationServer::callObject(const QDBusMessage& message, const Object& object)
{
    const bool orvaneII = object.kind == Kind::OrvaneII;
    const QString interface = message.interface();
    const QString member = message.member();

    // Properties calls are routed before the interface check, each matched by its signature, so
    // the arguments the handlers read are there.
    if (interface == PropertiesInterface) {
        if (member == QStringLiteral("Get") && message.signature() == QStringLiteral("ss"))
            getProperty(message, object);
        else if (member == QStringLiteral("GetAll") && message.signature() == QStringLiteral("s"))
            getAllProperties(message, object);
        else if (member == QStringLiteral("Set") && message.signature() == QStringLiteral("ssv"))
            setProperty(message, object);
        else
            send(message.createErrorReply(Error::UnknownMethod, QStringLiteral("No such method ") + member));
        return;
    }
    // An empty interface is accepted and means the object's class interface.
    if (!interface.isEmpty() && interface != classInterface(orvaneII)) {
        send(message.createErrorReply(Error::UnknownInterface, QStringLiteral("No such interface ") + interface));
        return;
    }
    // Release works on either class and takes no arguments; DataReady and RoofClose exist on
    // OrvaneII only and fall to UnknownMethod on an Orvane object.
    if (member == QStringLiteral("Release") && message.signature().isEmpty())
        release(message);
    else if (orvaneII && member == QStringLiteral("DataReady") && message.signature().isEmpty())
        send(message.createReply(OrvaneII::DataReady(object.instance)));
    else if (orvaneII && member == QStringLiteral("RoofClose") && message.signature().isEmpty())
        roofClose(message);
    else
        send(message.createErrorReply(Error::UnknownMethod, QStringLiteral("No such method ") + member));
}

void AutomationServer::getProperty(const QDBusMessage& message, const Object& object)
{
    const bool orvaneII = object.kind == Kind::OrvaneII;
    const QString interface = message.arguments().at(0).toString();
    // An empty interface argument is accepted like the class's own.
    if (!interface.isEmpty() && interface != classInterface(orvaneII)) {
        send(message.createErrorReply(Error::UnknownInterface, QStringLiteral("No such interface ") + interface));
        return;
    }
    const QString name = message.arguments().at(1).toString();
    const DBusProperty* property = findProperty(orvaneII, name);
    if (!property) {
        send(message.createErrorReply(Error::UnknownProperty, QStringLiteral("No such property ") + name));
        return;
    }
    // Read live on each call; nullopt means the value did not fit its type and becomes the
    // Overflow error.
    const std::optional<QVariant> value = property->read();
    if (!value)
        send(overflowReply(message, property->name));
    else
        send(message.createReply(QVariant::fromValue(QDBusVariant(*value))));
}

void AutomationServer::getAllProperties(const QDBusMessage& message, const Object& object)
{
    const bool orvaneII = object.kind == Kind::OrvaneII;
    const QString interface = message.arguments().at(0).toString();
    if (!interface.isEmpty() && interface != classInterface(orvaneII)) {
        send(message.createErrorReply(Error::UnknownInterface, QStringLiteral("No such interface ") + interface));
        return;
    }
    // The first value that does not fit ends the call with its Overflow error, so no partial map
    // is sent.
    QVariantMap all;
    for (const DBusProperty& property : classProperties(orvaneII)) {
        const std::optional<QVariant> value = property.read();
        if (!value) {
            send(overflowReply(message, property.name));
            return;
        }
        all.insert(QLatin1String(property.name), *value);
    }
    send(message.createReply(all));
}

void AutomationServer::setProperty(const QDBusMessage& message, const Object& object)
{
    // No property can be set: a known name gets PropertyReadOnly, an unknown one UnknownProperty;
    // the interface argument is not looked at.
    const QString name = message.arguments().at(1).toString();
    if (findProperty(object.kind == Kind::OrvaneII, name))
        send(message.createErrorReply(Error::PropertyReadOnly, QStringLiteral("Property ") + name +
                                                                   QStringLiteral(" is read-only")));
    else
        send(message.createErrorReply(Error::UnknownProperty, QStringLiteral("No such property ") + name));
}

void AutomationServer::release(const QDBusMessage& message)
{
    const QString path = message.path();
    // at finds the entry, since handleMessage only gets here for a path held in objects; the
    // caller's unique name must equal the creator's.
    if (objects.at(path).creator != message.service()) {
        send(message.createErrorReply(Error::AccessDenied,
                                      QStringLiteral("Only the client that created ") + path +
                                          QStringLiteral(" may release it")));
        return;
    }
    const bool ends = releaseObject(objects.find(path));
    // The reply goes out whether or not the release ends the program.
    send(message.createReply());
    if (ends) {
        // The process ends without sending what is still queued: the answer
        // goes out first.
        roundTrip();
        EndProgram(EXIT_SUCCESS);
    }
}

void AutomationServer::roofClose(const QDBusMessage& message)
{
    // The send waits for the head and serves other calls meanwhile, which may
    // release this very object: nothing of it is kept across the wait.
    const bool sent = OrvaneII::RoofClose();
    send(message.createReply(sent));
}

void AutomationServer::creatorLeft(const QString& name)
{
    // A creator with no count holds nothing and is ignored.
    const auto held = heldBy.find(name);
    if (held == heldBy.end())
        return;
    // One pass over the objects, up to the creator's last one; its count
    // goes with that last release.
    int32_t left = held->second;
    bool ends = false;
    // The iterator is advanced before releaseObject erases the entry, so the loop goes on from a
    // valid one; a creator holding 2 of 5 objects stops the pass at its second.
    for (auto it = objects.begin(); left > 0 && it != objects.end();) {
        const auto here = it++;
        if (here->second.creator == name) {
            // releaseObject comes first so every release runs, and ends stays true once any
            // release asks for the end.
            ends = releaseObject(here) || ends;
            --left;
        }
    }
    if (ends)
        EndProgram(EXIT_SUCCESS);
}

bool AutomationServer::releaseObject(std::map<QString, Object>::iterator it)
{
    // Copied, since erase destroys the entry and its fields are still needed below.
    const Object object = it->second;
    objects.erase(it);
    const auto held = heldBy.find(object.creator);
    // The count exists here, since createObject counted each object under its creator; at zero the
    // creator is dropped and no longer watched.
    if (--held->second == 0) {
        heldBy.erase(held);
        creators.removeWatchedService(object.creator);
    }
    return object.kind == Kind::OrvaneII ? ObjectLifetime::ReleaseOrvaneII(object.instance)
                                         : ObjectLifetime::ReleaseOrvane();
}

void AutomationServer::send(const QDBusMessage& reply)
{
    bus.send(reply);
}

void AutomationServer::roundTrip()
{
    // A blocking call to the bus daemon's GetId: its answer comes only after everything queued
    // before it on this connection has been sent.
    bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                            QStringLiteral("/org/freedesktop/DBus"),
                                            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
}

void StartAutomationServer()
{
    // It serves until the process ends.
    auto* server = new AutomationServer(QDBusConnection::sessionBus());
    QString reason;
    if (!server->start(&reason)) {
        // Reported, and the monitor goes on without the classes.
        ReportMessage(QStringLiteral("Automation classes not offered: ") + reason);
        return;
    }
    // A client whose call started the monitor is waiting: the bus hands its
    // call over once the name is taken, and it is served here, before the
    // first poll tick, so that the start counts as one for a client.
    server->roundTrip();
    Pump::current().pump();
}
