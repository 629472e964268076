#pragma once
// A boot loader played on a scripted device: it answers the attention byte,
// the entry sequence and each line sent from a script, and notes when each
// write went out on the fake clock.

#include "Fakes.h"
#include "ScriptedDevice.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <chrono>
#include <deque>
#include <map>

struct BootHeadScript {
    // Attaches the script to the device's writes; times come from the pump.
    BootHeadScript(ScriptedDevice& device, const FakePump& pump);

    // The answer to the attention byte, and to the entry sequence.
    QByteArray active = "^";
    QByteArray ready = "V1.4?";
    // The answers to the lines, one per send; "|" splits one into chunks that
    // arrive one read apart. When they run out, defaultAnswer.
    std::deque<QByteArray> answers;
    QByteArray defaultAnswer = "~";
    // The answer to the n-th line sent (counting from 1) is held back this
    // long on the fake clock, and every answer after it waits behind it, as
    // from a boot loader that answers its sends one by one. Answers released
    // together still arrive one read apart.
    std::map<int, std::chrono::milliseconds> late;

    // Every line sent (anything after the entry sequence), with its time.
    QList<QByteArray> lines;
    std::vector<Pump::Time> lineTimes;

    // The lines sent, as text.
    QStringList sentLines() const;

private:
    struct Held {
        Pump::Time due;
        QByteArray text;
    };

    void answer(const QByteArray& text);
    void onWrite(const QByteArray& bytes);
    // Lets the held answers whose time has come arrive, in order.
    void release();

    ScriptedDevice& dev;
    const FakePump& clock;
    bool entered = false;
    std::deque<Held> held;
};

// Writes a file of bytes as given and returns its path.
QString WriteFirmware(const QString& name, const QByteArray& content);
