#pragma once
// The serial control that the boot-loader dialogue talks through: a port
// number and line settings chosen while closed and applied at the open,
// an open flag, and text in and out. Every operation on a closed port fails,
// as does opening an open one: the dialogue reads each failure as the end of
// its exchange, so none may pass silently.

#include "SerialDevice.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

class SerialControl {
public:
    explicit SerialControl(std::unique_ptr<SerialDevice> device);

    // The COM port number; refused while the port is open.
    [[nodiscard]] int setCommPort(int16_t port);
    // 8N1 at this baud, from the next open on.
    void setBaud(int32_t baud);
    // XON/XOFF flow control, from the next open on.
    void setHandshaking(bool xonXoff);

    bool isOpen() const;
    [[nodiscard]] int open();
    // Waits until what was sent has gone to the line, then closes. Closing a
    // closed port does nothing.
    [[nodiscard]] int close();

    // Sends the bytes as they are; nothing is added.
    [[nodiscard]] int output(const QByteArray& bytes);
    // Hands out every byte received and not yet taken (none when nothing waits).
    [[nodiscard]] int input(QByteArray& bytes);
    // How many received bytes wait to be taken.
    [[nodiscard]] int inBufferCount(int& count);

private:
    int gather();

    std::unique_ptr<SerialDevice> device;
    int16_t commPort = 0;
    int32_t baud = 4800;
    bool handshaking = false;
    QByteArray received;
};
