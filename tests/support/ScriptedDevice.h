#pragma once
// A serial device that plays from a script: what arrives, which steps fail,
// and what the other end answers to each write. It records every step.

#include "SerialDevice.h"

#include <QByteArray>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class ScriptedDevice : public SerialDevice {
public:
    int open(const QString& path) override;
    bool isOpen() const override { return opened; }
    int getSettings(SerialSettings& settings) override;
    int setSettings(const SerialSettings& settings) override;
    int setTimeouts(const SerialTimeouts& timeouts) override;
    int read(char* buf, int max, int& count) override;
    int write(const char* buf, int len, int& written) override;
    int drain() override;
    int flush() override;
    void close() override;

    // Bytes that arrive: each read takes what the next chunk holds (up to
    // what it asks for); a chunk with an error makes that read fail.
    void arrive(const QByteArray& bytes) { input.push_back({bytes, 0}); }
    void failRead(int error) { input.push_back({{}, error}); }

    // Script: results of the next opens, settings changes and drains (0 when none
    // is left), failures of the other steps.
    std::deque<int> openErrors;
    std::deque<int> setSettingsErrors;
    std::deque<int> drainErrors;
    int getSettingsError = 0;
    int setTimeoutsError = 0;
    int writeError = 0;
    int writeShortBy = 0;
    // The other end's answer to each write.
    std::function<void(const QByteArray&)> onWrite;
    // Runs at each open, before its result is known.
    std::function<void()> onOpen;
    // Runs at each read, before it looks at what has arrived.
    std::function<void()> beforeRead;

    // What happened, in order: "open <path>", "settings <baud> <bits><parity><stop>[ xon]",
    // "timeouts <interval>/<per byte>/<constant>", "write <hex>@<baud>", "drain", "flush", "close".
    QStringList events;
    QByteArray written;  // every byte written, in order
    std::vector<QByteArray> writes;
    int reads = 0;
    SerialSettings line;

private:
    struct Chunk {
        QByteArray bytes;
        int error = 0;
    };
    std::deque<Chunk> input;
    bool opened = false;
};
