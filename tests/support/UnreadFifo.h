#pragma once
// A FIFO in the test's home that no other program opens. Opening it the
// usual way waits for the other end for good, for writing as for reading;
// should code under test hang there, a watchdog opens both ends after a long
// while, so that the test ends and fails instead of hanging.

#include <QString>

#include <atomic>
#include <thread>

class UnreadFifo {
public:
    explicit UnreadFifo(const QString& name);
    ~UnreadFifo();
    UnreadFifo(const UnreadFifo&) = delete;
    UnreadFifo& operator=(const UnreadFifo&) = delete;

    QString path() const { return fifoPath; }
    // Opens the reading end now, so that a writer's open succeeds.
    void openReader();
    // Whether the watchdog had to free a writer or a reader stuck in its open.
    bool writerWasStuck() const { return rescued; }

private:
    QString fifoPath;
    int reader = -1;
    std::atomic<bool> done = false;
    std::atomic<bool> rescued = false;
    std::thread watchdog;
};
