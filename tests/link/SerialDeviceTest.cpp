// The real termios port on a pseudo-terminal: what a purge keeps and what it
// throws away, and a write that the line does not take.

#include "SerialDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

// The far end of a pseudo-terminal, and the port opened on its slave side.
class PtyPort {
public:
    PtyPort()
    {
        int slave = -1;
        char name[128];
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        ::close(slave);
        opened = port->open(QString::fromLatin1(name)) == 0 &&
                 port->setSettings(SerialSettings{4800}) == 0 &&
                 port->setTimeouts(SerialTimeouts{6, 1, 1}) == 0;
    }
    ~PtyPort()
    {
        port->close();
        if (master >= 0)
            ::close(master);
    }

    // What the far end receives: the first bytes within ms milliseconds, and
    // whatever has come with them.
    QByteArray farEndReads(int ms)
    {
        QByteArray got;
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, got.isEmpty() ? ms : 0) > 0 && (p.revents & POLLIN)) {
            char buf[64];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, static_cast<int>(n));
        }
        return got;
    }

    int master = -1;
    bool opened = false;
    std::unique_ptr<SerialDevice> port = MakeSerialDevice();
};

TEST(SerialDevice, APurgeKeepsWhatWasWrittenAndDropsWhatArrived)
{
    // A byte written just before a purge must reach the head (the reset's zero
    // byte is purged at once); the far end reads it only some time later, so
    // the case runs many times.
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        PtyPort pty;
        ASSERT_TRUE(pty.opened);
        const char zero = '\0';
        int written = 0;
        ASSERT_EQ(pty.port->write(&zero, 1, written), 0);
        ASSERT_EQ(pty.port->drain(), 0);
        ASSERT_EQ(pty.port->flush(), 0);
        ASSERT_EQ(pty.farEndReads(1000), QByteArray(1, '\0'));
    }

    PtyPort pty;
    ASSERT_TRUE(pty.opened);
    ASSERT_EQ(::write(pty.master, "old\n", 4), 4);
    ASSERT_EQ(pty.port->drain(), 0);
    ASSERT_EQ(pty.port->flush(), 0);
    char buf[8];
    int count = -1;
    EXPECT_EQ(pty.port->read(buf, sizeof buf, count), 0);
    EXPECT_EQ(count, 0);
}

TEST(SerialDevice, AWriteTheLineDoesNotTakeReturnsAfterItsBound)
{
    // Nobody reads the far end: once its buffer is full the line takes nothing more.
    PtyPort pty;
    ASSERT_TRUE(pty.opened);
    const QByteArray lots(1 << 20, 'x');
    const auto write = [&pty](const QByteArray& bytes) {
        return std::async(std::launch::async, [&pty, bytes] {
            int written = -1;
            const auto start = std::chrono::steady_clock::now();
            const int error = pty.port->write(bytes.constData(), static_cast<int>(bytes.size()), written);
            return std::tuple{error, written, std::chrono::steady_clock::now() - start};
        });
    };
    for (const QByteArray& bytes : {lots, QByteArray("\x01")}) {
        SCOPED_TRACE(bytes.size());
        auto result = write(bytes);
        if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ::close(pty.master);  // the hang-up frees the stuck write
            pty.master = -1;
            result.wait();
            FAIL() << "the write did not return";
        }
        const auto [error, written, took] = result.get();
        EXPECT_EQ(error, 0) << "a stalled line is a short write, not a failure";
        EXPECT_LT(written, bytes.size());
        EXPECT_GE(took, std::chrono::milliseconds(2000)) << "the line had its time to take the bytes";
    }
}

} // namespace
