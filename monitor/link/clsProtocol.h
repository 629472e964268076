#pragma once
// The link protocol to the head over its serial port.

#include <QString>

#include <cstdint>

class clsProtocol {
public:
    bool OpenProtocol(int16_t portnum, int32_t bps, const QString& chan);
    void CloseProtocol();
    // One step of the link; returns a message of the head, or an empty text.
    QString Poll();
    // Sends a host command and waits for the head's acknowledgement.
    bool SendMsg(const QString& msg);
};
