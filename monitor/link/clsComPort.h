#pragma once
// The monitor's serial port to the head: opens and configures it, gathers
// what arrives into a receive buffer and hands it out one LF-ended line at a
// time, writes texts, purges, and sends the head's reset pulse. It handles
// its own failures: it reports them and closes and reopens the port after a
// failed read or write.

#include "SerialDevice.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class clsComPort {
public:
    explicit clsComPort(std::unique_ptr<SerialDevice> device);

    bool IsPortOpen() const;
    // Opens COM port portnum at bps baud, 8N1; chan labels the log lines and messages.
    bool OpenPort(int16_t portnum, int32_t bps, const QString& chan);
    void ChangeRate(int32_t bps);
    void ClosePort();
    // Hands out the next non-empty line in msg, without its LF, "^" and zero bytes.
    bool ReadLine(QString& msg);
    // Writes msg unchanged, one byte per character.
    void WritePort(const QString& msg);
    // Writes msg and an LF; a lone zero character sends the reset pulse instead (and gives false).
    bool WriteLine(const QString& msg);
    void PurgePort();
    // The reset pulse: one zero byte at 1200 baud.
    void ResetOrvane();

private:
    static constexpr int RxBufSize = 4401;
    // The port is read only while no more than this is held, 50 bytes at a time.
    static constexpr int RxReadLimit = 4350;
    static constexpr int RxReadSize = 50;

    void closeAndReopen();

    std::unique_ptr<SerialDevice> Port;
    SerialSettings PortDCB;
    std::array<char, RxBufSize> RxBuf{};
    int32_t RxCount = 0;
    int32_t RxScan = 0;  // below this index the held bytes hold no LF
    int16_t PortNum = 0;
    int32_t PortBps = 0;
    bool ReportOnce = true;
    QString Chan = QStringLiteral("?");
};
