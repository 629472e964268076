#pragma once
// One serial port: the small set of operations that the link and the boot
// loader need, each returning the system's error number (0 = done). The real
// one speaks termios; tests put a scripted one in its place.

#include <QString>

#include <cstdint>
#include <memory>

// The line settings of a port. The rest of the line is always raw: no echo,
// no line editing, no character translation.
struct SerialSettings {
    int32_t baud = 0;
    int dataBits = 8;
    char parity = 'N';  // 'N', 'E' or 'O'
    int stopBits = 1;
    bool xonXoff = false;
};

// How long one read may take: it ends when all the bytes asked for have
// come, when totalPerByteMs for each byte asked for plus totalConstantMs have
// passed, or when intervalMs pass after a byte without the next (0: no
// interval limit).
struct SerialTimeouts {
    int intervalMs = 0;
    int totalPerByteMs = 0;
    int totalConstantMs = 0;
};

class SerialDevice {
public:
    virtual ~SerialDevice() = default;

    // Opens the device for reading and writing, held by this program alone.
    [[nodiscard]] virtual int open(const QString& path) = 0;
    virtual bool isOpen() const = 0;
    [[nodiscard]] virtual int getSettings(SerialSettings& settings) = 0;
    [[nodiscard]] virtual int setSettings(const SerialSettings& settings) = 0;
    [[nodiscard]] virtual int setTimeouts(const SerialTimeouts& timeouts) = 0;
    // Reads up to max bytes within the timeouts; count is what came (0 when
    // the timeouts ran out first). A hang-up of the line is a failure.
    [[nodiscard]] virtual int read(char* buf, int max, int& count) = 0;
    // Writes all len bytes; written falls short only when the line stops
    // taking bytes.
    [[nodiscard]] virtual int write(const char* buf, int len, int& written) = 0;
    // Waits until every byte written has been handed to the line.
    [[nodiscard]] virtual int drain() = 0;
    // Throws away the bytes received and not yet read. What was written is
    // left alone: after a drain nothing of it waits on a real port, and on a
    // pseudo-terminal throwing away output would take the written bytes from
    // the other end before it has read them.
    [[nodiscard]] virtual int flush() = 0;
    virtual void close() = 0;
};

// The real port, over termios.
std::unique_ptr<SerialDevice> MakeSerialDevice();
