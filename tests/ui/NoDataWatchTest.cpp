/*
 * Drives TickNoDataWatch one tick at a time and checks the indicator it returns and the shared
 * State it changes. recordArrives puts the link where a good record leaves it, and the tick that
 * handles that record counts as tick 0. The tests expect Green on that tick, Background on the
 * fourth and Red on the 480th, which also sets NoData. They also expect the link reopened at 960
 * ticks and every 481 after, and a running calibration abandoned at 480. Reopens are counted by
 * the log lines that reopenLines picks out.
 */
#include "Fakes.h"
#include "HeadSim.h"
#include "Logging.h"
#include "MonitorState.h"
#include "NoDataWatch.h"
#include "TempHome.h"
#include "clsProtocol.h"

#include <QDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

class NoDataWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removing the log folder first means reopenLines counts only lines this test wrote.
        QDir(TestHome() + "/Documents/SkyreneII").removeRecursively();
        FreshState(&window);
        OpenLogs();
        window.EnsureLoaded();
        State.Link.Proto = new clsProtocol;
    }
    void TearDown() override
    {
        delete State.Link.Proto;
        ClearMonitorState();
    }

    // A good record handled in this tick, as the record parser leaves it.
    void recordArrives()
    {
        State.Link.TicksSinceData = 0;
        State.Link.StartupCountdown = 0;
        watch.Starting = false;
    }
    MsgIndicator tick() { return TickNoDataWatch(watch); }
    QStringList reopenLines()
    {
        // Each reopen adds one matching line, so the number of matches is the number of reopens.
        return ReadLines(TestHome() + "/Documents/SkyreneII/2024-01-05.txt").filter(" 0 tmrTic - no data for 30 sec");
    }

    FakeClock clock;
    FakePump pump;
    FakeWindow window;
    EndProgramRecorder endProgram;
    NoDataWatch watch;
};

TEST_F(NoDataWatchTest, IndicatorIsGreenWithARecordRestoredOnTheFourthTickAndRedAfter480)
{
    recordArrives();
    EXPECT_EQ(tick(), MsgIndicator::Green);
    EXPECT_EQ(tick(), MsgIndicator::Unchanged);
    EXPECT_EQ(tick(), MsgIndicator::Unchanged);
    EXPECT_EQ(tick(), MsgIndicator::Unchanged);
    EXPECT_EQ(tick(), MsgIndicator::Background) << "the fourth tick after the record";
    // Ticks 5 to 479 stay Background and NoData stays false. The five ticks above plus 475 here
    // make 480 calls, so the next call is the 480th tick after the record.
    for (int t = 5; t < 480; ++t)
        ASSERT_EQ(tick(), MsgIndicator::Background) << t;
    EXPECT_FALSE(watch.NoData);
    EXPECT_EQ(tick(), MsgIndicator::Red) << "the 480th tick after the record";
    EXPECT_TRUE(watch.NoData);
}

TEST_F(NoDataWatchTest, AHeadSilentFromStartUpIsNeverTreatedAsGone)
{
    // recordArrives is not called, so the watch keeps its initial Starting value. Over 5000 silent
    // ticks the test expects no Red, no abandoned calibration and no reopen, even once the
    // countdown reaches 0.
    State.Link.TicksSinceData = 160;
    State.Link.StartupCountdown = 80;
    State.Link.ProtocolOpen = true;
    State.Settings.usbport = 7;
    State.Cal.CalPhase = 3;
    for (int t = 0; t < 5000; ++t)
        ASSERT_NE(tick(), MsgIndicator::Red);
    EXPECT_EQ(State.Link.StartupCountdown, 0);
    EXPECT_EQ(State.Cal.CalPhase, 3);
    EXPECT_TRUE(reopenLines().isEmpty());
    EXPECT_TRUE(State.Link.ProtocolOpen);
}

TEST_F(NoDataWatchTest, TheLinkIsOpenedAnewAt960TicksAndThenEvery481)
{
    headsim::HeadSim head(5);
    ASSERT_TRUE(head.start());
    State.Settings.usbport = 5;
    ASSERT_TRUE(State.Link.Proto->OpenProtocol(5, 4800, "c"));
    State.Link.ProtocolOpen = true;

    recordArrives();
    // This tick handles the record and is tick 0, and t counts the ticks after it. The reopens are
    // expected at 960, 1441 and 1922.
    tick();
    QList<int> reopenedAt;
    for (int t = 1; t <= 960 + 2 * 481; ++t) {
        const int before = reopenLines().size();
        tick();
        if (reopenLines().size() > before)
            reopenedAt << t;
    }
    EXPECT_EQ(reopenedAt, QList<int>({960, 960 + 481, 960 + 2 * 481}));
    EXPECT_TRUE(State.Link.ProtocolOpen);
    EXPECT_TRUE(window.errorLine.isEmpty());
}

TEST_F(NoDataWatchTest, AFailedReopenIsReportedOnceAndEndsTheAttempts)
{
    State.Settings.usbport = 7;  // no device behind it
    State.Link.ProtocolOpen = true;
    recordArrives();
    // The loop makes 961 calls: tick 0 plus 960 more. It ends on the first reopen, which fails
    // because port 7 has no device.
    for (int t = 0; t <= 960; ++t)
        tick();
    EXPECT_EQ(window.errorLine, "c cannot open protocol, correct port number?");
    EXPECT_FALSE(State.Link.ProtocolOpen);
    window.errorLine.clear();
    for (int t = 0; t < 3000; ++t)
        tick();
    EXPECT_EQ(reopenLines().size(), 1);
    EXPECT_TRUE(window.errorLine.isEmpty());
}

TEST_F(NoDataWatchTest, SilenceAbandonsARunningCalibrationAndClosesItsLog)
{
    const QString calLog = TestHome() + "/cal12345.txt";
    State.Files.CalLog.setFileName(calLog);
    ASSERT_TRUE(State.Files.CalLog.open(QIODevice::WriteOnly));
    State.Cal.CalPhase = 4;
    State.Cal.CalLogActive = true;
    recordArrives();
    // These 480 calls end on the 479th tick after the record, one short of the limit, so the
    // calibration is still running.
    for (int t = 0; t < 480; ++t)
        tick();
    EXPECT_EQ(State.Cal.CalPhase, 4);
    // Refreshing TimeStamp just before the abandoning tick lets the test predict the stamp on the
    // log line.
    UpdateTimeStamp();
    tick();
    EXPECT_EQ(State.Cal.CalPhase, 0);
    EXPECT_FALSE(State.Cal.CalLogActive);
    EXPECT_FALSE(State.Files.CalLog.isOpen());
    EXPECT_EQ(ReadLines(calLog), QStringList{State.Log.TimeStamp + " X Calibration aborted"});
    tick();  // later ticks find no log open and write nothing
    EXPECT_EQ(ReadLines(calLog).size(), 1);
}

TEST_F(NoDataWatchTest, TheFirstTickFixesTheStartMode)
{
    // StartMode is taken from ObjectCreated on the first tick only, so clearing ObjectCreated
    // later leaves it at 2.
    State.Automation.ObjectCreated = 1;
    tick();
    EXPECT_EQ(State.Automation.StartMode, 2);
    State.Automation.ObjectCreated = 0;
    tick();
    EXPECT_EQ(State.Automation.StartMode, 2);
}

TEST_F(NoDataWatchTest, CountersRunForYearsWithoutOverflowing)
{
    // The expected values show TickCount wrapping from the int32 maximum to the minimum, while
    // TicksSinceData stays at the maximum and still reads as silence.
    State.Link.TickCount = std::numeric_limits<int32_t>::max();
    State.Link.TicksSinceData = std::numeric_limits<int32_t>::max();
    watch.Starting = false;
    EXPECT_EQ(tick(), MsgIndicator::Red);
    EXPECT_EQ(State.Link.TickCount, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(State.Link.TicksSinceData, std::numeric_limits<int32_t>::max());
    recordArrives();
    EXPECT_EQ(tick(), MsgIndicator::Green);
    EXPECT_FALSE(watch.NoData);
}

} // namespace
