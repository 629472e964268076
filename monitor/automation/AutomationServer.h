#pragma once
// The automation classes on the user's session bus. Clients ask the factory
// for an object of either class and get its path; the object's properties
// are read live from the shared state, and the object lives until its
// creator releases it or leaves the bus.
//
// One virtual object serves the factory path and every object path under
// it, so that each read can answer with an error of its own (an overflow)
// and a released path answers as unknown.

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QString>

#include <cstdint>
#include <map>
#include <unordered_map>

inline const QString AutomationService = QStringLiteral("com.tarnwicksystems.SkyreneII");
inline const QString AutomationPath = QStringLiteral("/com/tarnwicksystems/SkyreneII");

class AutomationServer : public QDBusVirtualObject {
public:
    explicit AutomationServer(const QDBusConnection& connection);

    // Registers the factory and takes the service name; false with the
    // reason when the bus is missing or the name is taken.
    bool start(QString* reason);

    // One call to the bus and its answer: everything sent before has left.
    void roundTrip();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    enum class Kind { Orvane, OrvaneII };
    struct Object {
        Kind kind;
        int32_t instance;  // OrvaneII only
        QString creator;   // the unique name of the client that created it
    };

    void createObject(const QDBusMessage& message);
    void callObject(const QDBusMessage& message, const Object& object);
    void getProperty(const QDBusMessage& message, const Object& object);
    void getAllProperties(const QDBusMessage& message, const Object& object);
    void setProperty(const QDBusMessage& message, const Object& object);
    void release(const QDBusMessage& message);
    void roofClose(const QDBusMessage& message);
    void creatorLeft(const QString& name);
    // Runs the release step; true when the program is to end with it.
    bool releaseObject(std::map<QString, Object>::iterator it);
    void send(const QDBusMessage& reply);

    QDBusConnection bus;
    QDBusServiceWatcher creators;
    std::map<QString, Object> objects;
    // How many objects each creator holds, so that a release need not look
    // through the others'; a creator is watched while it holds one.
    std::unordered_map<QString, int32_t> heldBy;
    uint64_t pathCounter = 0;
};

// Offers the automation classes on the session bus; a monitor that cannot
// runs on without them and says so once.
void StartAutomationServer();
