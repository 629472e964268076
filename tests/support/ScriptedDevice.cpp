/*
 * A SerialDevice driven by queues the test fills. Open, settings and drain results are taken in
 * order from deques, and an empty deque means success. Reads consume queued chunks. Writes are
 * logged and passed to onWrite, so a scripted peer such as the boot loader can queue replies. Each
 * step adds a readable line to events.
 */
#include "ScriptedDevice.h"

#include <cerrno>
#include <cstring>

namespace {
// Takes the next scripted result; once the script runs out, every later call succeeds with 0.
int next(std::deque<int>& results)
{
    if (results.empty())
        return 0;
    const int r = results.front();
    results.pop_front();
    return r;
}
} // namespace

int ScriptedDevice::open(const QString& path)
{
    events << "open " + path;
    if (onOpen)
        onOpen();
    const int err = next(openErrors);
    // A failed open leaves the device closed, so setSettings then fails with EBADF.
    opened = err == 0;
    return err;
}

int ScriptedDevice::getSettings(SerialSettings& settings)
{
    // Fills in the current line settings even when reporting the scripted error.
    settings = line;
    return getSettingsError;
}

int ScriptedDevice::setSettings(const SerialSettings& settings)
{
    // A rejected or closed-device change leaves line as it was and logs nothing.
    const int err = opened ? next(setSettingsErrors) : EBADF;
    if (err == 0) {
        line = settings;
        events << QStringLiteral("settings %1 %2%3%4%5")
                      .arg(settings.baud)
                      .arg(settings.dataBits)
                      .arg(QChar(settings.parity))
                      .arg(settings.stopBits)
                      .arg(settings.xonXoff ? " xon" : "");
    }
    return err;
}

int ScriptedDevice::setTimeouts(const SerialTimeouts& t)
{
    events << QStringLiteral("timeouts %1/%2/%3").arg(t.intervalMs).arg(t.totalPerByteMs).arg(t.totalConstantMs);
    return setTimeoutsError;
}

int ScriptedDevice::read(char* buf, int max, int& count)
{
    ++reads;
    count = 0;
    // Runs before input is inspected, so a hook can queue bytes that this same read returns.
    if (beforeRead)
        beforeRead();
    // Nothing queued reads as success with zero bytes, like a timed-out serial read.
    if (input.empty())
        return 0;
    Chunk& c = input.front();
    // An error chunk fails exactly one read and is then gone.
    if (c.error != 0) {
        const int err = c.error;
        input.pop_front();
        return err;
    }
    // A chunk larger than the buffer is split over reads: five bytes read with max 3 give 3, then
    // 2.
    count = std::min(max, static_cast<int>(c.bytes.size()));
    std::memcpy(buf, c.bytes.constData(), static_cast<size_t>(count));
    c.bytes.remove(0, count);
    if (c.bytes.isEmpty())
        input.pop_front();
    return 0;
}

int ScriptedDevice::write(const char* buf, int len, int& count)
{
    count = 0;
    if (writeError != 0)
        return writeError;
    // A short write still returns success. With len 10 and writeShortBy 3, count is 7 and only
    // those 7 bytes are logged, kept and passed to onWrite.
    count = std::max(0, len - writeShortBy);
    const QByteArray bytes(buf, count);
    // The baud in effect is logged so a test can check that a speed change happened before the
    // write.
    events << QStringLiteral("write %1@%2").arg(QString::fromLatin1(bytes.toHex())).arg(line.baud);
    written += bytes;
    writes.push_back(bytes);
    if (onWrite)
        onWrite(bytes);
    return 0;
}

int ScriptedDevice::drain()
{
    events << "drain";
    return next(drainErrors);
}

int ScriptedDevice::flush()
{
    events << "flush";
    return 0;
}

void ScriptedDevice::close()
{
    events << "close";
    opened = false;
}
