// A client of the monitor that creates objects of the class named on its
// command line, one unless a count follows, prints each object's path on a
// line of its own and holds them all until it is killed.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc == 3 ? std::atoi(argv[2]) : 1;
    if (argc < 2 || argc > 3 || count < 1) {
        std::fprintf(stderr, "usage: %s SkyreneII.Orvane|SkyreneII.OrvaneII [COUNT]\n", argv[0]);
        return 2;
    }
    const QString service = QStringLiteral("com.tarnwicksystems.SkyreneII");
    QDBusMessage create = QDBusMessage::createMethodCall(service, QStringLiteral("/com/tarnwicksystems/SkyreneII"),
                                                         service, QStringLiteral("CreateObject"));
    create << QString::fromLocal8Bit(argv[1]);
    // A hundred calls in flight at a time: many objects are made quickly,
    // within what a bus lets one connection wait for.
    for (int done = 0; done < count; done += 100) {
        std::vector<QDBusPendingCall> pending;
        for (int i = done; i < std::min(count, done + 100); ++i)
            pending.push_back(QDBusConnection::sessionBus().asyncCall(create, 30000));
        for (QDBusPendingCall& call : pending) {
            call.waitForFinished();
            const QDBusMessage reply = call.reply();
            if (reply.type() != QDBusMessage::ReplyMessage) {
                std::fprintf(stderr, "%s\n", qPrintable(reply.errorMessage()));
                return 1;
            }
            std::printf("%s\n", qPrintable(reply.arguments().at(0).value<QDBusObjectPath>().path()));
        }
        std::fflush(stdout);
    }
    return app.exec();
}
