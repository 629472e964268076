// A client of the monitor that creates one object of the class named on its
// command line, prints the object's path and holds it until it is killed.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SkyreneII.Orvane|SkyreneII.OrvaneII\n", argv[0]);
        return 2;
    }
    const QString service = QStringLiteral("com.tarnwicksystems.SkyreneII");
    QDBusMessage create = QDBusMessage::createMethodCall(service, QStringLiteral("/com/tarnwicksystems/SkyreneII"),
                                                         service, QStringLiteral("CreateObject"));
    create << QString::fromLocal8Bit(argv[1]);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(create, QDBus::Block, 30000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "%s\n", qPrintable(reply.errorMessage()));
        return 1;
    }
    std::printf("%s\n", qPrintable(reply.arguments().at(0).value<QDBusObjectPath>().path()));
    std::fflush(stdout);
    return app.exec();
}
