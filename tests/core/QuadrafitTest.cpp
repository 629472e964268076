// The calibration with a real outside program: a stand-in Quadrafit on PATH
// that reads the points, answers in time, late, never or badly, may run on
// after its answer or do its work in a child, and lists the descriptors it
// inherited. A program no calibration can take a result from any more is
// ended with whatever it started, and never answers the next calibration.

#include "CalibrationFixture.h"

#include "RecordsFixture.h"
#include "RunEvents.h"
#include "RunProc.h"
#include "Shutdown.h"
#include "UnreadFifo.h"
#include "XMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>

namespace {

class QuadrafitTest : public CalibrationFixture {
protected:
    void SetUp() override
    {
        CalibrationFixture::SetUp();
        ::setenv("PATH", (QByteArray(FAKE_QUADRAFIT_DIR) + ':' + savedPath).constData(), 1);
        for (const char* name : {"quadrafit-mode", "quadrafit-go", "quadrafit-fds.txt", "quadrafit-pid.txt",
                                 "quadrafit-child-pid.txt", "Quadrafit"})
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
    // The stand-in's process id and, when it is a wrapper, its child's, once
    // each has started; 0 for one that did not.
    static QList<qint64> StandInPids()
    {
        QList<qint64> pids{StandInPid()};
        if (ReadFileText("quadrafit-mode").contains("wrapper")) {
            qint64 child = 0;
            RunEventsUntil([&] { return (child = ReadFileText("quadrafit-child-pid.txt").toLongLong()) != 0; },
                           20000);
            pids << child;
        }
        return pids;
    }
    // A zombie has no working directory.
    static bool Alive(qint64 pid) { return QFileInfo::exists(QStringLiteral("/proc/%1/cwd").arg(pid)); }
    static bool Reaped(qint64 pid) { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }
    // Waits, with the event loop running, until the stand-in has been reaped
    // and its child, if any, has ended: an orphan is reaped by whoever
    // adopts it, which may never happen.
    static bool StandInsEnded(const QList<qint64>& pids)
    {
        return RunEventsUntil(
            [&] { return Reaped(pids.front()) && std::none_of(pids.begin(), pids.end(), Alive); }, 10000);
    }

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

TEST_F(QuadrafitTest, NoResultOrABadOneEndsTheCalibrationAndQuadrafitAndTheMonitorRunsOn)
{
    enum class Answer { None, ByIt, FlagWithAFifoOut };
    const struct {
        const char* mode;
        Answer answer;
        QString error;
    } cases[] = {
        {"never", Answer::None, "Quadrafit timeout"},
        // Its child would answer later, into whatever calibration then reads.
        {"late wrapper", Answer::None, "Quadrafit timeout"},
        // These run on after their answer.
        {"bad linger", Answer::ByIt, "Bad Quadrafit result"},
        {"bigk linger", Answer::ByIt, "Bad Quadrafit result"},
        // The flag is set for it, with a FIFO in the place of "caldataout".
        {"never", Answer::FlagWithAFifoOut, "For file caldataout error: not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.answer == Answer::FlagWithAFifoOut ? ", caldataout a FIFO" : ""));
        SetUp();
        RunToHandOver(c.mode);
        const QList<qint64> pids = StandInPids();
        ASSERT_FALSE(pids.contains(0));
        std::optional<UnreadFifo> fifo;
        if (c.answer == Answer::ByIt) {
            ASSERT_TRUE(WaitForFile("caldataflag", "1\r\n"));
        } else if (c.answer == Answer::FlagWithAFifoOut) {
            fifo.emplace("work/caldataout");
            WriteFile("caldataflag", "1\r\n");
        }
        Feed(c.answer == Answer::None ? 20 : 1);
        EXPECT_EQ(window.errorLine, c.error);
        EXPECT_EQ(State.Cal.CalPhase, 0);
        EXPECT_EQ(CalLogTexts().last(), " X Calibration aborted");
        EXPECT_EQ(Commands().last(), "q 0");
        EXPECT_EQ(endProgram.calls(), 0);
        EXPECT_TRUE(StandInsEnded(pids)) << "Quadrafit runs on";
        EXPECT_TRUE(RunEventsUntil([] { return !ProcessRunning(); }, 2000)) << "still counted as running";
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
    // The first head's Quadrafit, or the child doing its work, answers only
    // after its calibration timed out.
    for (const char* mode : {"late", "late wrapper"}) {
        SCOPED_TRACE(mode);
        SetUp();
        RunToHandOver(mode);
        const QList<qint64> first = StandInPids();
        ASSERT_FALSE(first.contains(0));
        Feed(20);
        ASSERT_EQ(window.errorLine, "Quadrafit timeout");

        // The second head's never answers.
        WriteFile("quadrafit-mode", "never");
        ASSERT_TRUE(StartCalibration("00501"));
        FeedUntilPhase(10);
        FeedLiveUntilPhase(11);
        ASSERT_NE(State.Proc.ProcInfo, first.front());
        // The first one's answer would come now, were it still there to give it.
        WriteFile("quadrafit-go", "");
        ASSERT_TRUE(RunEventsUntil([&] { return std::none_of(first.begin(), first.end(), Alive); }, 20000));
        Feed(20);

        EXPECT_EQ(window.errorLine, "Quadrafit timeout");
        EXPECT_TRUE(Commands().filter(QRegularExpression("^z ")).isEmpty()) << Commands().join(", ").toStdString();
        EXPECT_EQ(CalLogTexts("00501").last(), " X Calibration aborted");
        TearDown();
    }
}

TEST_F(QuadrafitTest, StopAndTheNoDataAbandonEndTheRunningQuadrafitAndReapIt)
{
    const struct {
        const char* what;
        const char* mode;
        void (*end)();
        bool resultTaken;
    } cases[] = {
        {"Stop", "never", StopCalibration, false},
        {"the no-data abandon", "never", AbandonCalibration, false},
        // Killed after the grace.
        {"Stop of one that will not terminate", "never stubborn", StopCalibration, false},
        {"Stop of a wrapper whose child will not terminate", "never stubborn wrapper", StopCalibration, false},
        {"Stop of one that runs on after its result was taken", "normal linger", StopCalibration, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        RunToHandOver(c.mode);
        const QList<qint64> pids = StandInPids();
        ASSERT_FALSE(pids.contains(0));
        if (c.resultTaken) {
            ASSERT_TRUE(WaitForFile("caldataflag", "1\r\n"));
            Feed(1);
            ASSERT_EQ(State.Cal.CalPhase, 12);
        }
        c.end();
        EXPECT_EQ(State.Cal.CalPhase, 0);
        EXPECT_TRUE(StandInsEnded(pids)) << "gone, and no zombie of the monitor's left";
        EXPECT_TRUE(RunEventsUntil([] { return !ProcessRunning(); }, 2000)) << "still counted as running";
        TearDown();
    }
}

TEST_F(QuadrafitTest, TheHandOverEndsAQuadrafitThatRunsOnAfterItsResult)
{
    // The second one, a wrapper whose child will not terminate, needs the kill.
    for (const char* mode : {"normal linger", "normal linger stubborn wrapper"}) {
        SCOPED_TRACE(mode);
        SetUp();
        RunToHandOver(mode);
        const QList<qint64> first = StandInPids();
        ASSERT_FALSE(first.contains(0));
        ASSERT_TRUE(WaitForFile("caldataflag", "1\r\n"));
        FeedUntilPhase(0);
        ASSERT_EQ(CalLogTexts().last(), " E Calibration completed");
        EXPECT_TRUE(std::all_of(first.begin(), first.end(), Alive)) << "a completed calibration leaves it be";

        WriteFile("quadrafit-mode", "normal");
        ASSERT_TRUE(StartCalibration("00501"));
        FeedUntilPhase(10);
        const int16_t count = State.Cal.CalCount;
        Feed(3);
        EXPECT_EQ(State.Cal.CalPhase, 10);
        EXPECT_EQ(State.Cal.CalCount, count) << "held without counting";
        EXPECT_EQ(window.errorLine, "Earlier Quadrafit still running");

        FeedLiveUntilPhase(11);
        EXPECT_TRUE(StandInsEnded(first));
        EXPECT_NE(State.Proc.ProcInfo, 0);
        EXPECT_NE(State.Proc.ProcInfo, first.front());
        TearDown();
    }
}

using QuadrafitDeathTest = QuadrafitTest;

TEST_F(QuadrafitDeathTest, ShutDownEndsAQuadrafitStillRunning)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const char* mode : {"never stubborn", "never stubborn wrapper"}) {
        SCOPED_TRACE(mode);
        SetUp();
        EXPECT_EXIT(
            {
                InstallEndProgram(EndProgramSteps);
                RunToHandOver(mode);
                if (StandInPids().contains(0))
                    std::_Exit(3);
                // The shut-down releases the link it finds in the state.
                State.Link.Proto = proto.release();
                EndProgram(EXIT_SUCCESS);
                std::_Exit(4);  // never reached
            },
            ::testing::ExitedWithCode(EXIT_SUCCESS), "");
        QStringList files{"quadrafit-pid.txt"};
        if (QString(mode).contains("wrapper"))
            files << "quadrafit-child-pid.txt";
        for (const QString& file : files) {
            SCOPED_TRACE(file.toStdString());
            const qint64 pid = ReadFileText(file).toLongLong();
            ASSERT_NE(pid, 0);
            EXPECT_FALSE(Alive(pid)) << "the monitor left it running";
            // Not this program's child: left running, it would outlive the test.
            if (Alive(pid))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
        TearDown();
    }
}

} // namespace
