/*
 * Plays a boot loader on a ScriptedDevice by hooking its writes and reads. Before entry, only the
 * attention byte and the two entry sequences get answers. After entry, each write counts as a
 * line: it is logged with its fake-clock time and its scripted answer is queued as held. Held
 * answers reach the device only through release(), which runs after each write and before each
 * read. Because release() drains from the front only, one late answer blocks every answer behind
 * it.
 */
#include "BootHeadScript.h"

#include "BootLoaderCodes.h"
#include "TempHome.h"

#include <QFile>

BootHeadScript::BootHeadScript(ScriptedDevice& device, const FakePump& pump)
    : dev(device), clock(pump)
{
    // Both hooks capture this, so the script must outlive any use of the device.
    dev.onWrite = [this](const QByteArray& bytes) { onWrite(bytes); };
    dev.beforeRead = [this] { release(); };
}

void BootHeadScript::answer(const QByteArray& text)
{
    // Empty pieces are skipped. "a||b" queues two chunks, and a leading or trailing "|" adds
    // nothing.
    for (const QByteArray& chunk : text.split('|'))
        if (!chunk.isEmpty())
            dev.arrive(chunk);
}

void BootHeadScript::release()
{
    // Stops at the first answer not yet due, even if later ones are due: with late[2] = 50 ms, the
    // third line's answer waits until the second's is released.
    while (!held.empty() && held.front().due <= clock.now()) {
        answer(held.front().text);
        held.pop_front();
    }
}

void BootHeadScript::onWrite(const QByteArray& bytes)
{
    using namespace bootcodes;
    // Writes before entry are never logged as lines, even those that match nothing.
    if (!entered) {
        if (bytes == QByteArray(1, AttentionByte))
            answer(active);
        // Only the first three bytes of each sequence are compared, and the whole write must equal
        // them.
        if (bytes == QByteArray(NormalEntrySequence.data(), 3) || bytes == QByteArray(FastEntrySequence.data(), 3)) {
            entered = true;
            answer(ready);
        }
        return;
    }
    lines << bytes;
    lineTimes.push_back(clock.now());
    QByteArray text = defaultAnswer;
    if (!answers.empty()) {
        text = answers.front();
        answers.pop_front();
    }
    // Keys count from 1 because lines already holds this write: the first line sent looks up
    // late[1].
    const auto delay = late.find(int(lines.size()));
    // Every answer is held, even with no delay, so the release order stays first in, first out.
    held.push_back({clock.now() + (delay == late.end() ? std::chrono::milliseconds(0) : delay->second), text});
    release();
}

QStringList BootHeadScript::sentLines() const
{
    QStringList out;
    for (const QByteArray& line : lines)
        out << QString::fromLatin1(line);
    return out;
}

QString WriteFirmware(const QString& name, const QByteArray& content)
{
    const QString path = TestHome() + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
    return path;
}
