#include "UnreadFifo.h"

#include "TempHome.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

UnreadFifo::UnreadFifo(const QString& name)
    : fifoPath(TestHome() + "/" + name)
{
    QFile::remove(fifoPath);
    ::mkfifo(QFile::encodeName(fifoPath).constData(), 0644);
    watchdog = std::thread([this] {
        // Far beyond any wait of the code under test, even on a loaded machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!done) {
            rescued = true;
            const QByteArray name = QFile::encodeName(fifoPath);
            const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
            // A writer's end, closed at once: a reader stuck in its open goes
            // on and then reads the end of the file.
            const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            // The reading end is held until the test is over, so that the
            // freed writer's lines find a reader.
            while (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (fd >= 0)
                ::close(fd);
        }
    });
}

UnreadFifo::~UnreadFifo()
{
    done = true;
    watchdog.join();
    if (reader >= 0)
        ::close(reader);
    QFile::remove(fifoPath);
}

void UnreadFifo::openReader()
{
    reader = ::open(QFile::encodeName(fifoPath).constData(), O_RDONLY | O_NONBLOCK);
}
