#pragma once
// A monitor with its logs in the test's home, a fake window, a clock that
// stands still and waits that take no time, for the tests of the head's
// messages, the record parser and the data file.

#include "Fakes.h"
#include "Formatting.h"
#include "Logging.h"
#include "MonitorState.h"
#include "TempHome.h"

#include <QDir>
#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

// The fields of a good data record, in the head's order; the values of the
// data file's worked example. With daylight the two fields of firmware 44 on.
inline QStringList GoodFields(bool daylight = true)
{
    QStringList f = {"0",   "1",   "1",   "1",  "1",   "0",   "-25.3", "12.3", "5.2", "N", "N", "45",
                     "0.5", "14.1", "3",  "21.5", "2",  "40",  "3.5",  "12",   "300", "310", "50", "48",
                     "512", "600", "700", "650", "20",  "180", "7.5",  "180",  "1234"};
    if (daylight)
        f << "2" << "700";
    return f;
}

inline QString Record(const QStringList& fields)
{
    return QStringLiteral("D ") + fields.join(' ');
}

// Sets the decimal separator's locale for one test.
struct LocaleGuard {
    explicit LocaleGuard(QLocale::Language language) { QLocale::setDefault(QLocale(language)); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

class RecordsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(LogFolder()).removeRecursively();
        FreshState(&window);
        QLocale::setDefault(QLocale::c());
        clock.set(2024, 1, 15, 21, 30, 5, 250);
        OpenLogs();
        window.EnsureLoaded();
        SetUnitLabels();
        State.Link.LogNextT = true;
        State.Identity.WetCalStatus = QStringLiteral("-");
        State.Identity.ThermopileCalStatus = QStringLiteral("-");
    }
    void TearDown() override { ClearMonitorState(); }

    static QString LogFolder() { return TestHome() + "/Documents/SkyreneII/"; }
    QStringList DebugLines() const { return ReadLines(LogFolder() + "2024-01-15.txt"); }
    QStringList LongTermLines() const { return ReadLines(LogFolder() + "longtermlog.txt"); }
    // The texts of the debug log's lines, after the time stamp and the blank.
    QStringList DebugTexts() const
    {
        QStringList texts;
        for (const QString& line : DebugLines())
            texts << line.mid(23);
        return texts;
    }

    FakeClock clock;
    FakePump pump;
    ScriptedDialogs dialogs;
    EndProgramRecorder endProgram;
    FakeWindow window;
};
