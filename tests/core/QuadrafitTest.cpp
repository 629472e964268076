// The calibration with a real outside program: a stand-in Quadrafit on PATH
// that reads the points, answers in time, late, never or badly, and lists
// the descriptors it inherited.

#include "CalibrationFixture.h"

#include "RecordsFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>

namespace {

class QuadrafitTest : public CalibrationFixture {
protected:
    void SetUp() override
    {
        CalibrationFixture::SetUp();
        ::setenv("PATH", (QByteArray(FAKE_QUADRAFIT_DIR) + ':' + savedPath).constData(), 1);
        for (const char* name : {"quadrafit-mode", "quadrafit-go", "quadrafit-fds.txt", "Quadrafit"})
            QFile::remove(name);
    }
    void TearDown() override
    {
        ::setenv("PATH", savedPath.constData(), 1);
        // A stand-in still waiting for its go ends now.
        WriteFile("quadrafit-go", "");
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
    ::setenv("PATH", savedPath.constData(), 1);
    ASSERT_TRUE(QFile::copy(QString(FAKE_QUADRAFIT_DIR) + "/Quadrafit", "Quadrafit"));
    RunToHandOver("normal");
    EXPECT_EQ(State.Proc.ProcInfo, 0);
    Feed(20);
    EXPECT_EQ(window.errorLine, "Quadrafit timeout");
    EXPECT_FALSE(QFile::exists("quadrafit-fds.txt"));
}

} // namespace
