/*
 * Wraps a SerialDevice as the link's port to the head. OpenPort sets it to 8N1 at the given rate
 * with short read timeouts, and ReadLine gathers bytes into RxBuf and hands out one LF-ended line
 * per call. WritePort and WriteLine send Latin-1 text, and ResetOrvane sends a zero byte at 1200
 * baud. OpenPort stores PortNum, PortBps and Chan, so a failed read or write, or a read on a
 * closed port, reopens the same port. ReportOnce keeps a repeated open failure from being reported
 * on every call until an open succeeds.
 */
#include "clsComPort.h"

#include "Formatting.h"
#include "Logging.h"
#include "PortResolver.h"
#include "Pump.h"
#include "Report.h"

#include <algorithm>
#include <cstring>

namespace {

// A read asks for up to n bytes and may take 1 ms for each plus 1 ms, and
// ends early when 6 ms pass between two bytes.
constexpr SerialTimeouts ReadTimeouts{6, 1, 1};

} // namespace

clsComPort::clsComPort(std::unique_ptr<SerialDevice> device)
    : Port(std::move(device))
{
}

bool clsComPort::IsPortOpen() const
{
    return Port->isOpen();
}

bool clsComPort::OpenPort(int16_t portnum, int32_t bps, const QString& chan)
{
    Chan = chan;
    // A port number out of range leaves the port closed and PortNum and PortBps unchanged.
    ClosePort();
    if (portnum < 1 || portnum > 99) {
        DebugLog(Chan + '1', QStringLiteral("port# ") + QString::number(portnum) + QStringLiteral(" out of range"));
        return false;
    }
    // Stored before the open is tried, so ReadLine retries a failed open with these values.
    PortNum = portnum;
    PortBps = bps;
    const QString device = PortDevicePath(portnum);
    if (const int err = Port->open(device); err != 0) {
        if (ReportOnce) {
            DebugLog(Chan + '2', QStringLiteral("OpenPort fail 1 ~") + device + QStringLiteral("~, error ") + Hex4(err));
            ReportError(QStringLiteral("Cannot open Orvane on port COM") + QString::number(portnum));
            ReportOnce = false;
        }
        return false;
    }
    ReportOnce = true;
    // The current settings are read first, so every field except the four set below keeps the
    // device's value.
    if (Port->getSettings(PortDCB) != 0) {
        Port->close();
        ReportError(Chan + QStringLiteral("OpenPort fail 2"));
        return false;
    }
    if (Port->setTimeouts(ReadTimeouts) != 0) {
        Port->close();
        ReportError(Chan + QStringLiteral("OpenPort fail 3"));
        return false;
    }
    PortDCB.baud = bps;
    PortDCB.dataBits = 8;
    PortDCB.parity = 'N';
    PortDCB.stopBits = 1;
    if (Port->setSettings(PortDCB) != 0) {
        Port->close();
        ReportError(Chan + QStringLiteral("OpenPort fail 4"));
        return false;
    }
    DebugLog(Chan + '0', QStringLiteral("OpenPort done, succeeded True"));
    // Throws away anything received before the port was configured and clears the receive buffer.
    PurgePort();
    return true;
}

void clsComPort::ChangeRate(int32_t bps)
{
    // PortDCB keeps the new rate even when the change fails. PortBps is not changed, so a reopen
    // goes back to the rate given to OpenPort.
    PortDCB.baud = bps;
    if (Port->setSettings(PortDCB) != 0)
        ReportError(Chan + QStringLiteral("ChangeRate baud rate change to ") + QString::number(bps) +
                    QStringLiteral(" failed"));
}

void clsComPort::ClosePort()
{
    if (Port->isOpen())
        Port->close();
}

void clsComPort::closeAndReopen()
{
    ClosePort();
    OpenPort(PortNum, PortBps, Chan);
}

bool clsComPort::ReadLine(QString& msg)
{
    if (!Port->isOpen()) {
        if (ReportOnce) {
            DebugLog(Chan + '0', QStringLiteral("ReadLine port not open"));
            ReportOnce = false;
        }
        // Each call on a closed port tries a reopen, and the log line is written only the first
        // time.
        OpenPort(PortNum, PortBps, Chan);
        return false;
    }
    ReportOnce = true;
    // Everything held is dropped past 4350 bytes. At most 4350 plus one 50-byte read gives 4400,
    // which fits the 4401-byte buffer.
    if (RxCount > RxReadLimit) {
        RxCount = 0;
        RxScan = 0;
    }
    const auto held = [this] { return RxBuf.begin() + RxCount; };
    // The port is read only when no LF is held. A line already buffered is handed out without
    // waiting on the port.
    if (std::find(RxBuf.begin() + RxScan, held(), '\n') == held()) {
        int count = 0;
        if (const int err = Port->read(RxBuf.data() + RxCount, RxReadSize, count); err != 0) {
            ReportError(Chan + QStringLiteral("error ") + QString::number(err) + QStringLiteral(" reading Orvane II USB"));
            closeAndReopen();
            return false;
        }
        RxCount += count;
    }
    const auto lf = std::find(RxBuf.begin() + RxScan, held(), '\n');
    if (lf == held()) {
        // The next call scans only the bytes that arrive after this point.
        RxScan = RxCount;
        return false;
    }
    const int i = static_cast<int>(lf - RxBuf.begin());
    msg.clear();
    // Example: held "ab^c\nxy" gives i = 4 and msg "abc". Then "xy" moves to the front and RxCount
    // becomes 2.
    for (int k = 0; k < i; ++k) {
        const char c = RxBuf[k];
        if (c != '^' && c != '\0')
            msg += QChar(static_cast<unsigned char>(c));
    }
    std::memmove(RxBuf.data(), RxBuf.data() + i + 1, static_cast<size_t>(RxCount - i - 1));
    RxCount -= i + 1;
    RxScan = 0;
    // A line that is empty after stripping is still consumed but gives false.
    return !msg.isEmpty();
}

void clsComPort::WritePort(const QString& msg)
{
    if (!Port->isOpen())
        return;
    // A character outside Latin-1 goes out as "?".
    const QByteArray bytes = msg.toLatin1();
    int written = 0;
    if (Port->write(bytes.constData(), static_cast<int>(bytes.size()), written) != 0) {
        ReportError(Chan + QStringLiteral("WritePort: WriteFile failure"));
        closeAndReopen();
    } else if (written != bytes.size()) {
        ReportError(Chan + QStringLiteral("WritePort: wrong length written"));
        closeAndReopen();
    }
}

bool clsComPort::WriteLine(const QString& msg)
{
    // The protocol queues a lone zero character as its reset message.
    if (msg.size() == 1 && msg[0] == QChar(0)) {
        ResetOrvane();
        return false;
    }
    WritePort(msg + '\n');
    return true;
}

void clsComPort::PurgePort()
{
    if (Port->isOpen()) {
        // What was written before the purge still goes out (the reset's zero
        // byte above all); only what arrived is thrown away.
        (void)Port->drain();
        (void)Port->flush();
    }
    RxCount = 0;
    RxScan = 0;
}

void clsComPort::ResetOrvane()
{
    if (!Port->isOpen())
        return;
    Pump& pump = Pump::current();
    pump.sleep(200);
    // The caller's rate is restored after the pulse, even when switching to 1200 failed.
    const int32_t kept = PortDCB.baud;
    PortDCB.baud = 1200;
    if (Port->setSettings(PortDCB) != 0)
        ReportError(Chan + QStringLiteral("SetCommState failed for reset of Orvane"));
    pump.sleep(100);
    const char zero = '\0';
    int written = 0;
    if (Port->write(&zero, 1, written) != 0) {
        ReportError(Chan + QStringLiteral("WriteFile failed for reset of Orvane"));
        written = 0;
    }
    // A failed write is counted as zero bytes, so it also reports the wrong count.
    if (written != 1)
        ReportError(Chan + QStringLiteral("WriteFile wrote ") + QString::number(written) +
                    QStringLiteral(" bytes for reset of Orvane"));
    PurgePort();
    pump.sleep(100);
    PortDCB.baud = kept;
    if (Port->setSettings(PortDCB) != 0)
        ReportError(Chan + QStringLiteral("SetCommState failed for restore of baud rate"));
}
