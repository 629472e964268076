#pragma once
// The far end of a scripted line, as much of the head as the protocol's
// tests need: it polls when it gets the request byte, and answers each
// command frame with the reply set for that command (an acknowledgement
// unless told otherwise; an empty reply is silence).

#include "ScriptedDevice.h"

#include <QString>

#include <map>

class TestHead {
public:
    explicit TestHead(ScriptedDevice& device);

    bool pollsWhenAsked = true;
    std::map<QString, QByteArray> replies;
    QStringList commands;  // the command texts received, in order
    int resets = 0;        // zero bytes received at 1200 baud

private:
    void received(const QByteArray& bytes);
    ScriptedDevice& dev;
};
