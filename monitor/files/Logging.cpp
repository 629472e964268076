#include "Logging.h"

#include "Dialogs.h"
#include "Clock.h"
#include "DocumentsFolder.h"
#include "Formatting.h"
#include "MonitorState.h"
#include "Report.h"
#include "Shutdown.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Set while the log folder is found or the debug log opened. A report made
// meanwhile is logged only into a log that opens without finding the folder
// again, so that a failing folder can never start a loop of reports.
int logSetupDepth = 0;

struct LogSetup {
    LogSetup() { ++logSetupDepth; }
    ~LogSetup() { --logSetupDepth; }
    LogSetup(const LogSetup&) = delete;
    LogSetup& operator=(const LogSetup&) = delete;
};

QByteArray lineBytes(const QString& line)
{
    return line.toLatin1() + "\r\n";
}

QString logLine(const QString& tag, const QString& text)
{
    return State.Log.TimeStamp + ' ' + tag + ' ' + text;
}

void showOpenFailure(const QString& name, const QString& description)
{
    Dialogs::current().messageBox("For file " + name + " error0: " + description, Dialogs::Buttons::Ok,
                                  Dialogs::Icon::None, QStringLiteral("SkyreneII"));
}

// Opens a log for appending, refusing a name outside a usable log folder.
bool openForAppend(QFile& file, const QString& name, QString* description)
{
    file.close();
    if (State.Log.LogFolder.isEmpty()) {
        *description = QStringLiteral("The documents folder could not be found");
        return false;
    }
    file.setFileName(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *description = file.errorString();
        return false;
    }
    return true;
}

const QRegularExpression dailyLogName(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}\\.txt$"));

} // namespace

QString LongTermHeading()
{
    return QStringLiteral("                       h ") + QStringLiteral("  D E C W R 1 c    SKY   AMB  WIND w r HUM") +
           QStringLiteral("   DEW  CASE HEA  BLKT H") + QStringLiteral("  PWR WNDTD WDROP  WAVG  WDRY RHT AHT") +
           QStringLiteral(" ASKY ACSE APSV ABLK AWND AVNE DKMPH VNE") + QStringLiteral(" RWOSC  PH CN");
}

void UpdateTimeStamp()
{
    const QDateTime now = Clock::current().localNow();
    const QDate d = now.date();
    const QTime t = now.time();
    // Seconds with hundredths, a remainder of 5 thousandths rounding up;
    // 59.995 s is written 60.00 without carrying into the minutes.
    const int hundredths = (t.second() * 1000 + t.msec() + 5) / 10;
    State.Log.DateText = QStringLiteral("%1-%2-%3")
                             .arg(d.year(), 4, 10, QChar('0'))
                             .arg(d.month(), 2, 10, QChar('0'))
                             .arg(d.day(), 2, 10, QChar('0'));
    State.Log.TimeStamp = State.Log.DateText + QStringLiteral(" %1:%2:%3")
                                                   .arg(t.hour(), 2, 10, QChar('0'))
                                                   .arg(t.minute(), 2, 10, QChar('0'))
                                                   .arg(hundredths / 100, 2, 10, QChar('0')) +
                          FileDecimalSeparator() + QStringLiteral("%1").arg(hundredths % 100, 2, 10, QChar('0'));
}

void FindLogFolder()
{
    LogSetup setup;
    const QString documents = DocumentsFolder();
    if (documents.isEmpty()) {
        State.Log.LogFolder.clear();
        ReportError(QStringLiteral("The folder does not exist - impossible"));
        return;
    }
    State.Log.LogFolder = documents + QStringLiteral("/SkyreneII/");
}

void OpenLogs()
{
    FindLogFolder();
    if (!State.Log.LogFolder.isEmpty())
        QDir().mkpath(State.Log.LogFolder);
    State.Log.LastLogDate.clear();
    State.Log.LongTermLogName = State.Log.LogFolder + QStringLiteral("longtermlog.txt");
    QString description;
    if (!openForAppend(State.Files.LongTermLog, State.Log.LongTermLogName, &description)) {
        showOpenFailure(State.Log.LongTermLogName, description);
        EndProgram(EXIT_FAILURE);
    }
    State.Log.LastMinuteTens.clear();
    State.Log.LtHeadingCount = 10;
}

bool OpenDebugLog()
{
    UpdateTimeStamp();
    QString description;
    if (logSetupDepth > 0) {
        // A report from inside the log set-up: only the log already named will
        // do. A shut-down that the set-up itself forced (too many files, at the
        // first line or at a change of date) still writes its line to the
        // day's log, in the folder just found.
        if (State.Link.ShuttingDown && !State.Log.LogFolder.isEmpty())
            State.Log.DebugLogName = State.Log.LogFolder + State.Log.DateText + QStringLiteral(".txt");
        else if (State.Log.LastLogDate != State.Log.DateText)
            return false;
        return openForAppend(State.Files.DebugLog, State.Log.DebugLogName, &description);
    }
    LogSetup setup;
    if (State.Log.DateText != State.Log.LastLogDate) {
        FindLogFolder();
        PruneLogFolder();
        State.Log.DebugLogName = State.Log.LogFolder + State.Log.DateText + QStringLiteral(".txt");
        State.Log.LastLogDate = State.Log.DateText;
    }
    if (openForAppend(State.Files.DebugLog, State.Log.DebugLogName, &description))
        return true;
    showOpenFailure(State.Log.DebugLogName, description);
    EndProgram(EXIT_FAILURE);
    return false;
}

void CloseDebugLog()
{
    State.Files.DebugLog.close();
}

void PruneLogFolder()
{
    if (State.Log.LogFolder.isEmpty())
        return;
    const QStringList names = QDir(State.Log.LogFolder).entryList(QDir::Files, QDir::Name);
    if (names.size() > 101) {
        Dialogs::current().messageBox(QStringLiteral("over 100 files in the log directory"), Dialogs::Buttons::Ok,
                                      Dialogs::Icon::None, QStringLiteral("SkyreneII"));
        EndProgram(EXIT_FAILURE);
        return;
    }
    // Only the program's own daily logs are counted and deleted; the newest
    // five stay at the first line of a run, four at a change of date (the new
    // day's file follows).
    QStringList daily = names.filter(dailyLogName);
    std::sort(daily.begin(), daily.end());
    const int keep = State.Log.LastLogDate.isEmpty() ? 5 : 4;
    for (int i = 0; i < daily.size() - keep; ++i)
        QFile::remove(State.Log.LogFolder + daily[i]);
}

void DebugLogLine(const QString& line)
{
    State.Files.DebugLog.write(lineBytes(line));
}

void LongTermLogLine(const QString& line)
{
    QFile& f = State.Files.LongTermLog;
    if (f.isOpen()) {
        f.write(lineBytes(line));
        f.flush();
    }
}

void DebugLog(const QString& tag, const QString& text)
{
    if (!OpenDebugLog())
        return;
    DebugLogLine(logLine(tag, text));
    CloseDebugLog();
}

void LongTermLog(const QString& tag, const QString& text)
{
    const QString d = State.Log.TimeStamp.mid(14, 1);
    const bool write = State.Log.LastMinuteTens.isEmpty() ||
                       (d != State.Log.LastMinuteTens && (d == QLatin1String("0") || d == QLatin1String("3")));
    if (write) {
        if (State.Log.LtHeadingCount == 10) {
            LongTermLogLine(LongTermHeading());
            State.Log.LtHeadingCount = 1;
        } else {
            ++State.Log.LtHeadingCount;
        }
        LongTermLogLine(logLine(tag, text));
    }
    State.Log.LastMinuteTens = d;
}

void LongTermLogNow(const QString& tag, const QString& text)
{
    LongTermLogLine(logLine(tag, text));
}
