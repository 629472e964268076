#pragma once
// Stand-ins for what a test must see or steer: the clock, waits, message
// boxes, the main window and the end of the program.

#include "Clock.h"
#include "Dialogs.h"
#include "MonitorWindow.h"
#include "Pump.h"
#include "QtPrinters.h"
#include "Timers.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// A local clock that stands still until a test moves it.
class FakeClock : public Clock {
public:
    FakeClock();
    ~FakeClock() override;
    QDateTime localNow() const override { return now; }
    void set(int y, int mo, int d, int h, int mi, int s, int ms = 0);

    QDateTime now;
};

// Monotonic time that moves only by sleeps and pumps; each pump runs onPump,
// each sleep onSleep once its time has passed.
class FakePump : public Pump {
public:
    FakePump();
    ~FakePump() override;
    void pump() override;
    void sleep(int ms) override;
    Time now() const override { return time; }

    Time time{};
    int pumpStepMs = 1;
    std::function<void()> onPump;
    std::function<void()> onSleep;
};

// Message boxes answered from a script; every text shown is kept.
class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    Answer messageBox(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    // Answers with the next scripted choice; nothing (a cancel) when none is left.
    std::optional<QString> openFile(const FileChoice& choice) override;

    QStringList shown;
    QStringList titles;
    std::vector<Icon> icons;
    std::vector<Buttons> buttons;
    std::deque<Answer> answers;
    std::vector<FileChoice> fileDialogs;       // every file dialog shown, in order
    std::deque<std::optional<QString>> files;  // the answers to them
    // Runs while each file dialog is shown, before it answers: a person
    // taking their time over the choice.
    std::function<void()> whileFileDialogOpen;
};

// Timers that are never created.
class FailingTimers : public Timers {
public:
    explicit FailingTimers(int succeedFirst) : remaining(succeedFirst) {}
    int SetTimer(int periodMs, std::function<void()> callback) override;
    void KillTimer(int) override {}

private:
    int remaining;
};

// A main window that records what the lower modules asked of it.
class FakeWindow : public MonitorWindow {
public:
    void EnsureLoaded() override;
    void InstallReg() override
    {
        EnsureLoaded();
        calls << "InstallReg";
    }
    void tmrTic() override { calls << "tmrTic"; }
    void ApplyWindowSize() override { calls << "ApplyWindowSize"; }
    void BeepTick() override { calls << "BeepTick"; }
    void SoundTick() override { calls << "SoundTick"; }
    void SetErrorLine(const QString& text, uint32_t colour, int fontSize) override;
    void SetLastError(const QString& timeStamp) override { lastError = timeStamp; }
    void ShowSimulating() override { calls << "ShowSimulating"; }
    void UnloadAll() override { calls << "UnloadAll"; }
    WindowChoices SavedChoices() const override { return choices; }
    void SetDebugText(const QString& text) override { debugText = text; calls << "SetDebugText"; }
    void showdata() override;
    void ReportConditions() override { calls << "ReportConditions"; }
    void SetRoofCloseLabel(const QString& text) override { roofCloseLabel = text; }
    void SetDebugBoxes(const QString& m1, const QString& m2, const QString& m3, const QString& m4) override
    {
        debugBoxes = QStringList{m1, m2, m3, m4};
    }
    uint32_t BackgroundColour() const override { return background; }
    void SetRainShape(uint32_t colour) override { rainShape = colour; }
    void SetWetShape(uint32_t colour) override { wetShape = colour; }
    void SetStarting(bool value) override { starting = value; }
    void SetCalibratePhase(const QString& text) override { calibratePhase = text; }
    void SetCalibrateCount(const QString& text) override { calibrateCount = text; }
    void ClearNewSerialNum() override { calls << "ClearNewSerialNum"; }
    void ShowConditionGoodAlert(const QString& text, int16_t box) override
    {
        notices << QString::number(box) + ' ' + text;
    }

    bool loaded = false;
    WindowChoices choices;
    QStringList calls;
    QString errorLine;
    uint32_t errorColour = 0;
    int errorFontSize = 0;
    QString lastError;
    QString debugText;
    QString roofCloseLabel;
    QStringList debugBoxes;
    uint32_t background = 0xC0C0C0;
    uint32_t rainShape = 0;
    uint32_t wetShape = 0;
    bool starting = true;
    QString calibratePhase;
    QString calibrateCount;
    QStringList notices;  // "box text"
};

// Counts calls of EndProgram while installed. Like the real shut-down it marks
// the monitor as shutting down, so callers that go on see it; then it returns.
class EndProgramRecorder {
public:
    EndProgramRecorder();
    ~EndProgramRecorder();
    int calls() const;
    // The exit status the last call asked for; -1 before any call.
    int lastStatus() const;
};

// Clears the shared state and installs the given window.
void FreshState(MonitorWindow* window);

// Reads a whole file as Latin-1 text.
QString ReadFileText(const QString& path);
// The lines of a CR LF text file.
QStringList ReadLines(const QString& path);
