/*
 * The constructor routes every block the device writes into received, which answers the lone
 * request byte with a poll, counts zero bytes sent at 1200 baud as resets, and records and answers
 * command frames.
 */
#include "TestHead.h"

TestHead::TestHead(ScriptedDevice& device)
    : dev(device)
{
    dev.onWrite = [this](const QByteArray& bytes) { received(bytes); };
}

void TestHead::received(const QByteArray& bytes)
{
    if (bytes == "\x01") {
        if (pollsWhenAsked)
            dev.arrive("\x02P\n");
    } else if (bytes == QByteArray(1, '\0')) {
        if (dev.line.baud == 1200)
            ++resets;
    } else if (bytes.startsWith("\x02m") && bytes.endsWith('\n') && bytes.size() >= 7) {
        // The text lies between the two-byte start and the last five bytes, so "\x02mGO1234\n"
        // (ten bytes) gives mid(2, 3), "GO".
        const QString cmd = QString::fromLatin1(bytes.mid(2, bytes.size() - 7));
        commands << cmd;
        const auto it = replies.find(cmd);
        const QByteArray reply = it == replies.end() ? QByteArray("\x02" "A") : it->second;
        if (!reply.isEmpty())
            dev.arrive(reply + '\n');
    }
}
