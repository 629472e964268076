// The calibration with a real outside program: a stand-in Quadrafit on PATH
// that reads the points, answers in time, late, never or badly, and lists
// the descriptors it inherited; a program whose calibration ended without
// its result is ended and reaped, and never answers the next calibration.

#include "CalibrationFixture.h"

#include "RecordsFixture.h"
#include "RunEvents.h"
#include "RunProc.h"
#include "Shutdown.h"
#include "XMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <cstdlib>

namespace {

class QuadrafitTest : public CalibrationFixture {
protected:
    void SetUp() override
    {
        CalibrationFixture::SetUp();
        ::setenv("PATH", (QByteArray(FAKE_QUADRAFIT_DIR) + ':' + savedPath).constData(), 1);
        for (const char* name :
             {"quadrafit-mode", "quadrafit-go", "quadrafit-fds.txt", "quadrafit-pid.txt", "Quadrafit"})
            QFile::remove(name);
    }
    void TearDown() override
    {
        ::setenv("PATH", savedPath.constData(), 1);
        // A stand-in still waiting for its go ends now, and is reaped.
        WriteFile("quadrafit-go", "");
        EndProcessBeforeExit();
        CalibrationFixture::TearDown();
    }

    // Starts a calibration and feeds records until Quadrafit has been started.
    void RunToHandOver(const char* mode)
    {
        WriteFile("quadrafit-mode", mode);
        ASSERT_TRUE(StartCalibration("00500"));
        FeedUntilPhase(11);
    }

    // Waits, in real time, for a file the stand-in writes.
    static bool WaitForFile(const QString& name, const QByteArray& content = {})
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            if (QFile::exists(name) && (content.isEmpty() || ReadFileText(name).toLatin1() == content))
                return true;
            QThread::msleep(5);
        }
        return false;
    }

    // The stand-in's process id, once it has started and set itself up.
    static qint64 StandInPid()
    {
        return WaitForFile("quadrafit-fds.txt") ? ReadFileText("quadrafit-pid.txt").toLongLong() : 0;
    }
    // A zombie has no working directory.
    static bool Alive(qint64 pid) { return QFileInfo::exists(QStringLiteral("/proc/%1/cwd").arg(pid)); }
    static bool Reaped(qint64 pid) { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

    // Feeds a record at a time, with the event loop running between them as
    // in the monitor, until the calibration reaches phase.
    void FeedLiveUntilPhase(int32_t phase)
    {
        EXPECT_TRUE(RunEventsUntil(
            [&] {
                Feed(1);
                return State.Cal.CalPhase == phase;
            },
            10000))
            << "phase " << State.Cal.CalPhase;
    }

    // The PATH the test program was started with.
    const QByteArray savedPath = startPath();

private:
    static QByteArray startPath()
    {
        static const QByteArray path = qgetenv("PATH");
        return path;
    }
};

TEST_F(QuadrafitTest, ItsResultGoesToTheHeadAndItHoldsNoneOfTheMonitorsFiles)
{
    LocaleGuard comma(QLocale::German);
    CalReading r;
    r.block = 25.25;
    r.skyAdu = 612;
    WriteFile("quadrafit-mode", "normal");
    ASSERT_TRUE(StartCalibration("00500"));
    FeedUntilPhase(11, r);
    EXPECT_NE(State.Proc.ProcInfo, 0);
    EXPECT_EQ(State.Proc.StartInfo, QDir::currentPath());
    ASSERT_TRUE(WaitForFile("caldataflag", "1\r\n"));
    Feed(1, r);

    EXPECT_EQ(Commands().last(), "z 12345 21 -12");
    EXPECT_EQ(State.Cal.CalPhase, 12);
    EXPECT_EQ(State.Proc.ProcInfo, 0) << "the program is forgotten once its result is read";
    // The points went there and back with their decimal points.
    EXPECT_EQ(State.Cal.CalBlockT[2], 25.25);
    EXPECT_EQ(State.Cal.CalSkyADU[3], 612);

    const QStringList fds = ReadLines("quadrafit-fds.txt").join('\n').split('\n');
    ASSERT_FALSE(fds.isEmpty());
    EXPECT_TRUE(State.Files.LongTermLog.isOpen());
    EXPECT_TRUE(State.Files.CalLog.isOpen());
    for (const QString& fd : fds) {
        EXPECT_FALSE(fd.endsWith("longtermlog.txt")) << fd.toStdString();
        EXPECT_FALSE(fd.endsWith("cal00500.txt")) << fd.toStdString();
    }
}

TEST_F(QuadrafitTest, ALateResultWithinTwentyRecordsIsTaken)
{
    RunToHandOver("late");
    Feed(15);
    EXPECT_EQ(State.Cal.CalCount, 5);
    WriteFile("quadrafit-go", "");
    ASSERT_TRUE(WaitForFile("caldataflag", "1\r\n"));
    Feed(1);
    EXPECT_EQ(Commands().last(), "z 12345 21 -12");
}

TEST_F(QuadrafitTest, NoResultOrABadOneEndsTheCalibrationAndTheMonitorRunsOn)
{
    const struct {
        const char* mode;
        int records;
        QString error;
    } cases[] = {{"never", 20, "Quadrafit timeout"}, {"bad", 1, "Bad Quadrafit result"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SetUp();
        RunToHandOver(c.mode);
        ASSERT_TRUE(WaitForFile("quadrafit-fds.txt"));
        if (QString(c.mode) == "bad") {
            ASSERT_TRUE(WaitForFile("caldataflag", "1\r\n"));
        }
        Feed(c.records);
        EXPECT_EQ(window.errorLine, c.error);
        EXPECT_EQ(State.Cal.CalPhase, 0);
        EXPECT_EQ(CalLogTexts().last(), " X Calibration aborted");
        EXPECT_EQ(Commands().last(), "q 0");
        EXPECT_EQ(endProgram.calls(), 0);
        TearDown();
    }
}

TEST_F(QuadrafitTest, AProgramInTheWorkingDirectoryIsNeverStarted)
{
    // "." names the working directory, wherever it stands in PATH.
    for (const QByteArray& path : {savedPath, "." + (':' + savedPath), savedPath + ":."}) {
        SCOPED_TRACE(path.constData());
        SetUp();
        ::setenv("PATH", path.constData(), 1);
        ASSERT_TRUE(QFile::copy(QString(FAKE_QUADRAFIT_DIR) + "/Quadrafit", "Quadrafit"));
        RunToHandOver("normal");
        EXPECT_EQ(State.Proc.ProcInfo, 0);
        Feed(20);
        EXPECT_EQ(window.errorLine, "Quadrafit timeout");
        EXPECT_FALSE(QFile::exists("quadrafit-fds.txt"));
        TearDown();
    }
}

TEST_F(QuadrafitTest, ALateResultOfAnEndedCalibrationNeverReachesTheNext)
{
    // The first head's Quadrafit answers only after its calibration timed out.
    RunToHandOver("late");
    const qint64 first = StandInPid();
    ASSERT_NE(first, 0);
    Feed(20);
    ASSERT_EQ(window.errorLine, "Quadrafit timeout");

    // The second head's never answers.
    WriteFile("quadrafit-mode", "never");
    ASSERT_TRUE(StartCalibration("00501"));
    FeedUntilPhase(10);
    FeedLiveUntilPhase(11);
    ASSERT_NE(State.Proc.ProcInfo, first);
    // The first one's answer would come now, were it still there to give it.
    WriteFile("quadrafit-go", "");
    ASSERT_TRUE(RunEventsUntil([&] { return !Alive(first); }, 20000));
    Feed(20);

    EXPECT_EQ(window.errorLine, "Quadrafit timeout");
    EXPECT_TRUE(Commands().filter(QRegularExpression("^z ")).isEmpty()) << Commands().join(", ").toStdString();
    EXPECT_EQ(CalLogTexts("00501").last(), " X Calibration aborted");
}

TEST_F(QuadrafitTest, StopAndTheNoDataAbandonEndTheRunningQuadrafitAndReapIt)
{
    const struct {
        const char* what;
        const char* mode;
        void (*end)();
    } cases[] = {
        {"Stop", "never", StopCalibration},
        {"the no-data abandon", "never", AbandonCalibration},
        // Killed after the grace.
        {"Stop of one that will not terminate", "stubborn", StopCalibration},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        RunToHandOver(c.mode);
        const qint64 pid = StandInPid();
        ASSERT_NE(pid, 0);
        c.end();
        EXPECT_EQ(State.Cal.CalPhase, 0);
        EXPECT_TRUE(RunEventsUntil([&] { return Reaped(pid); }, 10000)) << "gone, and no zombie left";
        EXPECT_FALSE(ProcessRunning());
        TearDown();
    }
}

TEST_F(QuadrafitTest, TheHandOverWaitsWhileAnEarlierQuadrafitRuns)
{
    // A result taken, but the program lingers: the monitor leaves it alone.
    RunToHandOver("never");
    const qint64 first = StandInPid();
    ASSERT_NE(first, 0);
    WriteFile("caldataout", ReadFileText("caldatain").toLatin1() + "0.000123,-1.234,2.5\r\n");
    WriteFile("caldataflag", "1\r\n");
    Feed(1);
    ASSERT_EQ(State.Cal.CalPhase, 12);
    StopCalibration();

    WriteFile("quadrafit-mode", "normal");
    ASSERT_TRUE(StartCalibration("00501"));
    FeedUntilPhase(10);
    Feed(40);
    EXPECT_EQ(State.Cal.CalPhase, 10);
    EXPECT_EQ(State.Cal.CalCount, 2) << "held without counting";
    EXPECT_EQ(window.errorLine, "Earlier Quadrafit still running");
    EXPECT_TRUE(Alive(first));

    // Once it has ended, the hand-over starts the next.
    WriteFile("quadrafit-go", "");
    FeedLiveUntilPhase(11);
    EXPECT_TRUE(Reaped(first));
    EXPECT_NE(State.Proc.ProcInfo, 0);
    EXPECT_NE(State.Proc.ProcInfo, first);
}

using QuadrafitDeathTest = QuadrafitTest;

TEST_F(QuadrafitDeathTest, ShutDownEndsAQuadrafitStillRunning)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            InstallEndProgram(EndProgramSteps);
            RunToHandOver("stubborn");
            if (StandInPid() == 0)
                std::_Exit(3);
            // The shut-down releases the link it finds in the state.
            State.Link.Proto = proto.release();
            EndProgram(EXIT_SUCCESS);
            std::_Exit(4);  // never reached
        },
        ::testing::ExitedWithCode(EXIT_SUCCESS), "");
    const qint64 pid = ReadFileText("quadrafit-pid.txt").toLongLong();
    ASSERT_NE(pid, 0);
    EXPECT_FALSE(Alive(pid)) << "the monitor left its Quadrafit running";
    // Not this program's child: left running, it would outlive the test.
    if (Alive(pid))
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

} // namespace
