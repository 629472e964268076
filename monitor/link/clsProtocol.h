#pragma once
// The line protocol to the head over its serial port. The monitor drives
// every exchange: it prompts the head with a request byte, answers the head's
// polls with its pending message (or an acknowledgement), checks and
// acknowledges the head's data frames, and logs every exchange under tags
// that start with the channel label.

#include "SerialDevice.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class clsComPort;

class clsProtocol {
public:
    // Creates the one serial port object as well and publishes it in the
    // shared state; the real termios port unless a test gives another device.
    explicit clsProtocol(std::unique_ptr<SerialDevice> device = MakeSerialDevice());
    ~clsProtocol();
    clsProtocol(const clsProtocol&) = delete;
    clsProtocol& operator=(const clsProtocol&) = delete;

    bool OpenProtocol(int16_t portnum, int32_t bps, const QString& chan);
    void CloseProtocol();
    // Writes the one-byte request to the head.
    void SendRequest();
    // Sends a host command and waits (pumping) for the head's answer; true
    // when the head acknowledged it.
    bool SendMsg(const QString& msg);
    // Forgets the pending message.
    void CancelMsg();
    // Has the head reset at its next poll; waits at most 10 s for that poll.
    // Nothing happens while the link is closed.
    void ResetOrvane();
    void Purge();
    // One step of the link; returns the payload of a good data frame, else "".
    QString Poll();
    // One step whose message is dropped (logged as unexpected).
    void PollNoMsg();

    // CRC-16/XMODEM of the characters' 8-bit codes, as four upper-case hex digits.
    static QString CalcCrc(const QString& s);
    // True when the last four characters are the CRC of those before them.
    static bool CheckCrc(const QString& s);

private:
    // A caller of SendMsg or ResetOrvane waiting for its own message; each
    // learns the outcome of the message it queued, also when another waits
    // inside its wait.
    struct Waiter {
        uint32_t id = 0;
        int outcome = 0;  // 0 under way, 1 not acknowledged, 2 acknowledged
    };
    class WaiterScope;

    void QueueMsg(const QString& msg, uint32_t id);
    QString GetLine();
    void LogRamDump(const QString& hex);
    void LogRamDumpLine(int address, const QString& hex);
    void Log(char letter, const QString& text);
    void waitStep();
    // Settles the outcome of a message of the slot for its waiter, if it has one.
    void settle(uint32_t id, int outcome);
    bool owned(uint32_t id, const Waiter* except) const;
    // Clears the slot as a timeout does: only the parts holding the given
    // waiter's message or a message that no waiter owns.
    void clearForTimeout(const Waiter* me);
    void dropPending();
    void dropAwaited();

    std::unique_ptr<clsComPort> Port;
    QString PendingMsg;
    bool MsgPending = false;
    bool AwaitingAck = false;
    bool Acked = false;
    QString HeldLine;
    QString Chan = QStringLiteral("?");

    uint32_t PendingId = 0;  // the message in PendingMsg; 0 for none
    uint32_t AwaitedId = 0;  // the message whose reply is awaited
    uint32_t LastId = 0;
    std::vector<Waiter*> Waiters;
};
