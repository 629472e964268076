#include "Report.h"

#include "Logging.h"
#include "MonitorState.h"
#include "MonitorWindow.h"

namespace {

constexpr uint32_t Red = 0xFF;
constexpr int ErrorLineFontSize = 8;

void showOnErrorLine(const QString& msg)
{
    if (State.Window) {
        // A report during start-up loads the window first, so that its load
        // handler's start values come before the report's count-down.
        State.Window->EnsureLoaded();
        State.Window->SetErrorLine(msg, Red, ErrorLineFontSize);
    }
    State.Alert.ErrorLineCountdown = 5;
}

} // namespace

void ReportError(const QString& msg)
{
    showOnErrorLine(msg);
    const QString text = '~' + msg + QStringLiteral("~ ");
    DebugLog(QStringLiteral("E"), text);
    LongTermLog(QStringLiteral("E"), text);
    if (State.Window)
        State.Window->SetLastError(State.Log.TimeStamp);
    State.Alert.BeepLevel = 1;
    State.Alert.SoundLevel = 1;
}

void ReportMessage(const QString& msg)
{
    showOnErrorLine(msg);
    DebugLog(QStringLiteral("E"), msg);
    LongTermLog(QStringLiteral("E"), msg);
}
