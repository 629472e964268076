#include "SerialControl.h"

#include "PortResolver.h"

#include <cerrno>

SerialControl::SerialControl(std::unique_ptr<SerialDevice> dev)
    : device(std::move(dev))
{
}

int SerialControl::setCommPort(int16_t port)
{
    if (device->isOpen())
        return EBUSY;
    commPort = port;
    return 0;
}

void SerialControl::setBaud(int32_t b)
{
    baud = b;
}

void SerialControl::setHandshaking(bool xonXoff)
{
    handshaking = xonXoff;
}

bool SerialControl::isOpen() const
{
    return device->isOpen();
}

int SerialControl::open()
{
    if (device->isOpen())
        return EBUSY;
    // There are no COM ports below 1; a lookup would invent a device name.
    if (commPort < 1)
        return ENODEV;
    int err = device->open(PortDevicePath(commPort));
    if (err != 0)
        return err;
    SerialSettings line;
    line.baud = baud;
    line.xonXoff = handshaking;
    err = device->setSettings(line);
    // Reads never wait: the dialogue's own loops do the waiting.
    if (err == 0)
        err = device->setTimeouts(SerialTimeouts{});
    if (err != 0) {
        device->close();
        return err;
    }
    received.clear();
    return 0;
}

int SerialControl::close()
{
    if (!device->isOpen())
        return 0;
    // The last bytes sent (the reset byte, the entry sequence) must reach the
    // head before the line changes its rate or goes away.
    const int err = device->drain();
    device->close();
    received.clear();
    return err;
}

int SerialControl::output(const QByteArray& bytes)
{
    if (!device->isOpen())
        return EBADF;
    int written = 0;
    const int err = device->write(bytes.constData(), static_cast<int>(bytes.size()), written);
    if (err != 0)
        return err;
    return written == bytes.size() ? 0 : EIO;
}

int SerialControl::gather()
{
    if (!device->isOpen())
        return EBADF;
    char chunk[512];
    int count = 0;
    do {
        const int err = device->read(chunk, static_cast<int>(sizeof chunk), count);
        if (err != 0)
            return err;
        received.append(chunk, count);
    } while (count == static_cast<int>(sizeof chunk));
    return 0;
}

int SerialControl::input(QByteArray& bytes)
{
    bytes.clear();
    const int err = gather();
    if (err != 0)
        return err;
    bytes.swap(received);
    return 0;
}

int SerialControl::inBufferCount(int& count)
{
    count = 0;
    const int err = gather();
    if (err == 0)
        count = static_cast<int>(received.size());
    return err;
}
