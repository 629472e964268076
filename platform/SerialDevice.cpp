/*
 * Implements SerialDevice over a terminal descriptor that is opened non-blocking and locked with
 * flock, so every wait happens in poll() with a bound chosen here. SerialSettings map to termios
 * flags, and only the eight listed baud rates are accepted. A read sets one overall deadline per
 * call and, after its first byte, also honours the interval timeout. A write loops until the line
 * has taken every byte or stalls. With no descriptor, each call returns EBADF; close() sets fd
 * back to -1.
 */
#include "SerialDevice.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A write that the line does not take for this long counts as short: a
// stalled line must not hold the program for ever.
constexpr int WriteStallMs = 2000;

// Any other rate gives B0, which setSettings rejects with EINVAL instead of applying it.
speed_t speedFor(int32_t baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

// A speed missing from this table reads back as baud 0.
int32_t baudFor(speed_t speed)
{
    switch (speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

// Rounds up, so 0.2 ms left still waits 1 ms instead of 0; a passed deadline gives 0, and poll
// then returns at once.
int remainingMs(Clock::time_point until)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

class TermiosSerialDevice : public SerialDevice {
public:
    ~TermiosSerialDevice() override { close(); }

    int open(const QString& path) override
    {
        close();
        // Non-blocking, so that no open waits for a carrier and every wait
        // is one of ours, bounded by poll().
        const int f = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (f < 0)
            return errno;
        // LOCK_NB makes the open fail at once with the lock's errno when another process already
        // holds the port, instead of waiting for it.
        if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
            // errno is saved first, as close() may overwrite it.
            const int e = errno;
            ::close(f);
            return e;
        }
        fd = f;
        return 0;
    }

    bool isOpen() const override { return fd >= 0; }

    int getSettings(SerialSettings& s) override
    {
        termios t{};
        if (fd < 0)
            return EBADF;
        if (::tcgetattr(fd, &t) != 0)
            return errno;
        s.baud = baudFor(::cfgetospeed(&t));
        // Any size other than 5, 6 or 7 bits reads back as 8.
        switch (t.c_cflag & CSIZE) {
        case CS5: s.dataBits = 5; break;
        case CS6: s.dataBits = 6; break;
        case CS7: s.dataBits = 7; break;
        default: s.dataBits = 8; break;
        }
        s.parity = (t.c_cflag & PARENB) ? ((t.c_cflag & PARODD) ? 'O' : 'E') : 'N';
        s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
        // On only when both directions are set, the way setSettings sets them.
        s.xonXoff = (t.c_iflag & IXON) && (t.c_iflag & IXOFF);
        return 0;
    }

    int setSettings(const SerialSettings& s) override
    {
        termios t{};
        if (fd < 0)
            return EBADF;
        const speed_t speed = speedFor(s.baud);
        if (speed == B0)
            return EINVAL;
        if (::tcgetattr(fd, &t) != 0)
            return errno;
        ::cfmakeraw(&t);
        // After cfmakeraw, CLOCAL ignores the modem control lines and CREAD enables the receiver;
        // hardware flow control is always cleared on the next line.
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
        // Any dataBits other than 5, 6 or 7 selects 8.
        t.c_cflag |= s.dataBits == 5 ? CS5 : s.dataBits == 6 ? CS6 : s.dataBits == 7 ? CS7 : CS8;
        // A parity other than 'E' or 'O' leaves parity off, the same as 'N'.
        if (s.parity == 'E' || s.parity == 'O')
            t.c_cflag |= PARENB;
        if (s.parity == 'O')
            t.c_cflag |= PARODD;
        if (s.stopBits == 2)
            t.c_cflag |= CSTOPB;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        if (s.xonXoff)
            t.c_iflag |= IXON | IXOFF;
        // read() then returns whatever is waiting, possibly nothing, at once; all timing is left
        // to the poll() in read().
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (::cfsetspeed(&t, speed) != 0)
            return errno;
        if (::tcsetattr(fd, TCSANOW, &t) != 0)
            return errno;
        return 0;
    }

    int setTimeouts(const SerialTimeouts& t) override
    {
        // The timeouts are kept even without an open port and apply to later reads.
        timeouts = t;
        return fd < 0 ? EBADF : 0;
    }

    int read(char* buf, int max, int& count) override
    {
        count = 0;
        if (fd < 0)
            return EBADF;
        // For example, with totalPerByteMs 10, totalConstantMs 100 and max 64, the read ends at
        // most 740 ms from now.
        const auto until = Clock::now() + std::chrono::milliseconds(timeouts.totalPerByteMs * max + timeouts.totalConstantMs);
        while (count < max) {
            int wait = remainingMs(until);
            // Once a byte has come, the wait is cut to the interval timeout when that is shorter
            // than what remains of the total.
            if (count > 0 && timeouts.intervalMs > 0 && timeouts.intervalMs < wait)
                wait = timeouts.intervalMs;
            pollfd p{fd, POLLIN, 0};
            const int r = ::poll(&p, 1, wait);
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            // The time ran out: the bytes read so far are returned with 0.
            if (r == 0)
                break;
            if (p.revents & POLLIN) {
                // Asks only for what is still wanted, so count never exceeds max.
                const ssize_t n = ::read(fd, buf + count, static_cast<size_t>(max - count));
                if (n > 0) {
                    count += static_cast<int>(n);
                    continue;
                }
                // EAGAIN after a POLLIN and EINTR are both retried; the next poll bounds the wait.
                if (n < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                // Nothing to read although poll said so, or EIO: the line is gone.
                if (count > 0)
                    break;
                return n < 0 ? errno : EIO;
            }
            // A hang-up (the USB head unplugged, the far end of a pseudo-terminal
            // closed). The bytes that came before it are handed out first.
            if (count > 0)
                break;
            return EIO;
        }
        return 0;
    }

    int write(const char* buf, int len, int& written) override
    {
        written = 0;
        if (fd < 0)
            return EBADF;
        while (written < len) {
            const ssize_t n = ::write(fd, buf + written, static_cast<size_t>(len - written));
            if (n > 0) {
                written += static_cast<int>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // Only EAGAIN falls through to wait for the line to take bytes again.
            if (n < 0 && errno != EAGAIN)
                return errno;
            pollfd p{fd, POLLOUT, 0};
            // Each stall is timed on its own, so a line that takes a few bytes within every 2000
            // ms keeps the loop going.
            const int r = ::poll(&p, 1, WriteStallMs);
            // EINTR from poll loops back and tries the write again.
            if (r < 0 && errno != EINTR)
                return errno;
            // A stall returns success; the caller sees it only as written short of len.
            if (r == 0)
                return 0;
            // Bytes taken before the hang-up or error are still counted in written.
            if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
                return EIO;
        }
        return 0;
    }

    int drain() override
    {
        if (fd < 0)
            return EBADF;
        return ::tcdrain(fd) == 0 ? 0 : errno;
    }

    int flush() override
    {
        if (fd < 0)
            return EBADF;
        // TCIFLUSH discards only the input side.
        return ::tcflush(fd, TCIFLUSH) == 0 ? 0 : errno;
    }

    void close() override
    {
        if (fd >= 0)
            ::close(fd);
        // fd is reset even when it was already closed, so a second close(), as in the destructor
        // after an explicit one, does nothing.
        fd = -1;
    }

private:
    int fd = -1;
    SerialTimeouts timeouts;
};

} // namespace

// The device starts closed; until open() succeeds, every call but setTimeouts fails with EBADF,
// and setTimeouts still keeps what it is given.
std::unique_ptr<SerialDevice> MakeSerialDevice()
{
    return std::make_unique<TermiosSerialDevice>();
}
