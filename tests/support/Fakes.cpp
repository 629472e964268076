/*
 * Test doubles and helpers for the shared monitor state. The clock, pump and dialog fakes each
 * install themselves as the process-wide instance for their lifetime. FakePump's time advances
 * only through pump() and sleep(), and each calls its hook after moving the time.
 * EndProgramRecorder routes EndProgram into file-level counters that each new recorder resets. The
 * file readers treat text as Latin-1 with CR LF line ends.
 */
#include "Fakes.h"

#include "DisplayTexts.h"
#include "MonitorState.h"
#include "Shutdown.h"
#include "frmSkyrene.h"

#include <QCoreApplication>
#include <QFile>

FakeClock::FakeClock()
{
    set(2024, 1, 5, 12, 34, 56, 780);
    Clock::install(this);
}

FakeClock::~FakeClock()
{
    Clock::install(nullptr);
}

void FakeClock::set(int y, int mo, int d, int h, int mi, int s, int ms)
{
    now = QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

FakePump::FakePump()
{
    Pump::install(this);
}

FakePump::~FakePump()
{
    Pump::install(nullptr);
}

void FakePump::pump()
{
    // Time moves before the hook runs, so onPump already sees the advanced time.
    time += std::chrono::milliseconds(pumpStepMs);
    if (onPump)
        onPump();
}

void FakePump::sleep(int ms)
{
    time += std::chrono::milliseconds(ms);
    if (onSleep)
        onSleep();
}

ScriptedDialogs::ScriptedDialogs()
{
    Dialogs::install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    Dialogs::install(nullptr);
}

Dialogs::Answer ScriptedDialogs::messageBox(const QString& text, Buttons buttonSet, Icon icon, const QString& title)
{
    shown << text;
    titles << title;
    icons.push_back(icon);
    buttons.push_back(buttonSet);
    if (!answers.empty()) {
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // With no scripted answer left, a Yes/No box is declined and any other box is acknowledged.
    return buttonSet == Buttons::YesNo ? Answer::No : Answer::Ok;
}

std::optional<QString> ScriptedDialogs::openFile(const FileChoice& choice)
{
    fileDialogs.push_back(choice);
    if (whileFileDialogOpen)
        whileFileDialogOpen();
    if (files.empty())
        return std::nullopt;
    std::optional<QString> answer;
    // Swapping moves the front answer out, which may itself be a scripted cancel, before the slot
    // is dropped.
    answer.swap(files.front());
    files.pop_front();
    return answer;
}

int FailingTimers::SetTimer(int, std::function<void()>)
{
    // Hands out ids counting down from succeedFirst, then 0 from then on: FailingTimers(2) gives
    // 2, 1, 0, 0, and so on.
    if (remaining <= 0)
        return 0;
    return remaining--;
}

void FakeWindow::EnsureLoaded()
{
    // Loading happens once, so InstallReg followed by EnsureLoaded records only one "Load".
    if (loaded)
        return;
    loaded = true;
    calls << "Load";
    SetWindowLoadStartValues();
}

void FakeWindow::showdata()
{
    calls << "showdata";
    // Applies the real humidity limit, so tests see the value clamped as the real window would
    // show it.
    State.Readings.Humidity = LimitHumidity(State.Readings.Humidity);
}

void FakeWindow::SetErrorLine(const QString& text, uint32_t colour, int fontSize)
{
    errorLine = text;
    errorColour = colour;
    errorFontSize = fontSize;
}

namespace {
int endProgramCalls = 0;
int endProgramStatus = -1;
void recordEndProgram(int status)
{
    ++endProgramCalls;
    endProgramStatus = status;
    // The recorder returns to its caller, so this flag is what lets that caller see the program as
    // ending.
    State.Link.ShuttingDown = true;
}
} // namespace

EndProgramRecorder::EndProgramRecorder()
{
    // Counters are file-wide, so each new recorder starts from zero and lastStatus() reads -1
    // until a call.
    endProgramCalls = 0;
    endProgramStatus = -1;
    InstallEndProgram(recordEndProgram);
}

EndProgramRecorder::~EndProgramRecorder()
{
    InstallEndProgram(nullptr);
}

int EndProgramRecorder::calls() const
{
    return endProgramCalls;
}

int EndProgramRecorder::lastStatus() const
{
    return endProgramStatus;
}

void FreshState(MonitorWindow* window)
{
    ClearMonitorState();
    State.Window = window;
}

QString ReadFileText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

QStringList ReadLines(const QString& path)
{
    QString text = ReadFileText(path);
    // Drops only the final line end, so a file ending in CR LF gives no empty last line; an empty
    // file gives an empty list.
    if (text.endsWith("\r\n"))
        text.chop(2);
    return text.isEmpty() ? QStringList() : text.split("\r\n");
}
