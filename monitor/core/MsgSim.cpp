#include "MsgSim.h"

#include "IncomingMsgs.h"
#include "Logging.h"
#include "MonitorState.h"
#include "Report.h"
#include "Shutdown.h"

namespace {

// Reads one line; CR LF or a CR alone ends it, a bare LF does not.
bool readLine(QFile& file, QString* line)
{
    QByteArray bytes;
    char c;
    bool any = false;
    while (file.getChar(&c)) {
        any = true;
        if (c == '\r') {
            char next;
            if (file.peek(&next, 1) == 1 && next == '\n')
                file.getChar(&next);
            *line = QString::fromLatin1(bytes);
            return true;
        }
        bytes.append(c);
    }
    *line = QString::fromLatin1(bytes);
    return any;
}

bool isMessageLine(const QString& line)
{
    return line.size() >= 28 && line[26] == '~' && QStringLiteral("DITCK").contains(line[27]);
}

// The message of a recorded line: what stands from column 28 up to its
// closing "~", within 154 characters. A full data record of the newer
// firmware fills the 154 and its "~" lies beyond; a shorter message would
// otherwise carry the "~" and what the log wrote after it (the version after
// an identity message, the calibration and unit columns after a record of
// the older firmware, which then has too many fields).
QString recordedMessage(const QString& line)
{
    const QString message = line.mid(27, 154);
    return message.left(message.indexOf('~'));
}

} // namespace

bool OpenSimFile()
{
    QFile& file = State.Files.SimFile;
    file.setFileName(QStringLiteral("simdata.txt"));
    return file.open(QIODevice::ReadOnly);
}

QString GetSimMsg()
{
    for (;;) {
        if (!readLine(State.Files.SimFile, &State.Log.SimLine)) {
            ReportError(QStringLiteral("Error or EOF on simulation file"));
            // The end of the recorded night is the replay's normal end; a
            // file that cannot be read on is a fault.
            EndProgram(State.Files.SimFile.atEnd() ? EXIT_SUCCESS : EXIT_FAILURE);
            return QString();
        }
        if (isMessageLine(State.Log.SimLine))
            return recordedMessage(State.Log.SimLine);
    }
}

void ReplayTurn()
{
    for (;;) {
        const QString m = GetSimMsg();
        if (!m.isEmpty())
            ProcessMsg(m);
        if (m.startsWith('D') || State.Link.ShuttingDown)
            return;
    }
}

void RemoveSimFile()
{
    State.Link.Simulating = false;
    State.Files.SimFile.close();
    // A name that cannot be taken (an older "simdatax.txt" is in the way) is
    // said in the log; the replay is over all the same.
    QFile simFile(QStringLiteral("simdata.txt"));
    if (simFile.rename(QStringLiteral("simdatax.txt")))
        DebugLog(QStringLiteral("B"), QStringLiteral("Removed simulation file by renaming it to simdatax.txt"));
    else
        DebugLog(QStringLiteral("B"), QStringLiteral("Could not rename simulation file to simdatax.txt: ") +
                                          simFile.errorString());
}
