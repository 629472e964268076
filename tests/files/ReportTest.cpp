/*
 * Checks ReportError and ReportMessage: what they put on the window, the alert levels they change
 * and the lines they add to the debug and long-term logs. The fixture starts at 12:10:00 with the
 * logs open and the window not yet loaded, so the first report must load it.
 */
#include "Fakes.h"
#include "Logging.h"
#include "MonitorState.h"
#include "Report.h"
#include "TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(TestHome() + "/Documents/SkyreneII").removeRecursively();
        FreshState(&window);
        clock.set(2024, 1, 5, 12, 10, 0);
        OpenLogs();
    }
    void TearDown() override { ClearMonitorState(); }

    QStringList debugLines() { return ReadLines(TestHome() + "/Documents/SkyreneII/2024-01-05.txt"); }
    QStringList longTermLines() { return ReadLines(TestHome() + "/Documents/SkyreneII/longtermlog.txt"); }

    FakeClock clock;
    ScriptedDialogs dialogs;
    EndProgramRecorder endProgram;
    FakeWindow window;
};

// Load runs before anything else, so its countdown of 5 is in place before the report. An error
// wraps its text in tildes with a trailing space in both logs, stamps the window's last-error time
// and raises both levels to 1.
TEST_F(ReportTest, ErrorLoadsTheWindowFirstThenShowsLogsAndRaisesLevels)
{
    ASSERT_FALSE(window.loaded);
    clock.set(2024, 1, 5, 12, 10, 1, 500);
    ReportError("c timeout");

    EXPECT_EQ(window.calls.first(), "Load");
    EXPECT_EQ(window.errorLine, "c timeout");
    EXPECT_EQ(window.errorColour, 0xFFu);
    EXPECT_EQ(window.errorFontSize, 8);
    EXPECT_EQ(State.Alert.ErrorLineCountdown, 5) << "the load handler's start values come before the report";
    EXPECT_EQ(window.lastError, "2024-01-05 12:10:01.50");
    EXPECT_EQ(State.Alert.BeepLevel, 1);
    EXPECT_EQ(State.Alert.SoundLevel, 1);
    EXPECT_EQ(debugLines(), QStringList{"2024-01-05 12:10:01.50 E ~c timeout~ "});
    EXPECT_EQ(longTermLines(), QStringList({LongTermHeading(), "2024-01-05 12:10:01.50 E ~c timeout~ "}));
}

// A message is logged as plain text and leaves the levels and the window's last-error time as they
// were.
TEST_F(ReportTest, MessageHasNoTildesNoTimeAndLeavesTheLevels)
{
    window.EnsureLoaded();
    State.Alert.BeepLevel = 2;
    window.lastError = "earlier";
    ReportMessage("Settings reset to defaults");

    EXPECT_EQ(window.errorLine, "Settings reset to defaults");
    EXPECT_EQ(window.errorColour, 0xFFu);
    EXPECT_EQ(State.Alert.ErrorLineCountdown, 5);
    EXPECT_EQ(State.Alert.BeepLevel, 2);
    EXPECT_EQ(State.Alert.SoundLevel, 0);
    EXPECT_EQ(window.lastError, "earlier");
    EXPECT_EQ(debugLines(), QStringList{"2024-01-05 12:10:00.00 E Settings reset to defaults"});
}

// Both errors reach the debug log, but 12:11 lies in the same half hour as 12:10, so only the
// first passes the long-term log's gate, after the heading.
TEST_F(ReportTest, ReportsInOneHalfHourReachTheLongTermLogOnce)
{
    ReportError("first");
    clock.set(2024, 1, 5, 12, 11, 0);
    ReportError("second");
    EXPECT_EQ(debugLines().size(), 2);
    EXPECT_EQ(longTermLines(), QStringList({LongTermHeading(), "2024-01-05 12:10:00.00 E ~first~ "}));
}

} // namespace
