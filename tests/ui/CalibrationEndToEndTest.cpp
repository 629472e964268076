// The calibration in the monitor with its real window, link, port and
// timers: the head simulator streams records with the heater at its set
// point and acknowledges every command, a stand-in Quadrafit on PATH
// computes, and the Cal button starts it all.

#include "AudioFakes.h"
#include "Fakes.h"
#include "HeadMessages.h"
#include "HeadSim.h"
#include "MonitorState.h"
#include "RegularFile.h"
#include "StoredSettings.h"
#include "TempHome.h"
#include "Timers.h"
#include "UnreadFifo.h"
#include "XMain.h"
#include "clsProtocol.h"
#include "frmSkyrene.h"
#include "RunEvents.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;
using headsim::DataRecord;
using headsim::DField;

// Used both for the simulator and for the stored usbport setting, so that Main opens the
// simulator's port.
constexpr int Port = 7;

// A monitor started with its window against the head simulator, which sends
// a record every 300 ms; the data file is written in the test's home.
class CalibrationEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removes what an earlier run left in the program's own folder.
        QDir(TestHome() + "/Documents/SkyreneII").removeRecursively();
        // The calibration log is written in this folder, named after the serial number.
        QDir().mkpath(TestHome() + "/Orvane2/Serial");
        QFile::remove(dataFile);
        QMap<QString, QString> keys = FullStoredSettings();
        keys.insert("usbport", QString::number(Port));
        keys.insert("datafile", dataFile);
        WriteStoredSettings(keys);
        ::setenv("PATH", (QByteArray(FAKE_QUADRAFIT_DIR) + ':' + path).constData(), 1);

        ASSERT_TRUE(head.start());
        // Each "c" the monitor sends is answered with the identity of firmware 44, which the wait
        // below checks for.
        head.setAutoReply("c", headsim::IdentityMessage(44).text());
        FreshState(&window);
        // Main opens the port from the stored settings and starts the timers that TearDown kills.
        Main();
        ASSERT_TRUE(State.Link.ProtocolOpen);
        // Records come quickly, with polls between them, in which the
        // monitor's commands go out.
        const std::string record = DataRecord(44).set(DField::H, 1.0).text();
        // The same record every 300 ms, with field H set to 1.0.
        head.startStream(300ms, [record] { return record; });
        // TicksSinceData below 5 means records are arriving; on failure the firmware, the tick
        // count and the first 30 debug log lines are printed.
        ASSERT_TRUE(
            RunEventsUntil([] { return State.Identity.FirmwareVer == 44 && State.Link.TicksSinceData < 5; }, 20000))
            << State.Identity.FirmwareVer << " " << State.Link.TicksSinceData << " "
            << ReadLines(State.Log.DebugLogName).mid(0, 30).join("\n").toStdString();
    }
    // Stops the stream, kills the poll, sound and beep timers Main started, closes and deletes the
    // protocol, clears the state and restores PATH, so nothing from this test's link or timers
    // reaches the next one.
    void TearDown() override
    {
        head.stopStream();
        for (int id : {State.Link.PollTimerId, State.Link.SoundTimerId, State.Link.BeepTimerId})
            Timers::current().KillTimer(id);
        if (State.Link.Proto)
            State.Link.Proto->CloseProtocol();
        delete State.Link.Proto;
        ClearMonitorState();
        ::setenv("PATH", path.constData(), 1);
    }

    const QString dataFile = TestHome() + "/skydata.txt";
    // Read when the fixture is built, before SetUp changes PATH, so TearDown can put it back.
    const QByteArray path = qgetenv("PATH");
    RecordingBeeper beeper;
    RecordingSoundPlayer player;
    EndProgramRecorder endProgram;
    ScriptedDialogs dialogs;
    headsim::HeadSim head{Port};
    frmSkyrene window;
};

TEST_F(CalibrationEndToEnd, CalRunsEveryPhaseAgainstTheHeadAndQuadrafitInheritsNeitherLogsNorPort)
{
    {
        // The block closes the file before Cal is clicked.
        QFile mode("quadrafit-mode");
        ASSERT_TRUE(mode.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mode.write("normal");
    }
    window.txtNewSerialNum->setText("00500");
    window.cmdCalibrate->click();
    ASSERT_EQ(State.Cal.CalPhase, 1);
    // On failure the log lines carrying the command letters are printed with the phase.
    EXPECT_TRUE(RunEventsUntil([] { return State.Cal.CalPhase == 0; }, 240000)) << "phase " << State.Cal.CalPhase
        << ReadLines(State.Log.DebugLogName).filter(QRegularExpression(" c[QWASPEN] ")).mid(0, 40).join("\n").toStdString();

    std::vector<std::string> commands;
    // Leading "c" frames, the polls before the calibration, are dropped; from the first other
    // frame on every frame is kept, including the final "c".
    for (const std::string& f : head.observed().frameTexts()) {
        if (f != "c" || !commands.empty())
            commands.push_back(f);
    }
    EXPECT_EQ(commands, std::vector<std::string>({"w", "k", "q 14", "q 32", "q 51", "q 69", "q 0",
                                                  "z 12345 21 -12", "c"}));
    const QStringList log = ReadLines(TestHome() + "/Orvane2/Serial/cal00500.txt");
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().endsWith(" E Calibration completed"));
    EXPECT_FALSE(log.filter(" H ").isEmpty()) << "the head's identity under its heading";
    EXPECT_TRUE(window.txtNewSerialNum->text().isEmpty());
    EXPECT_EQ(window.txtCalibratePhase->text(), "0");
    EXPECT_EQ(endProgram.calls(), 0);

    const QStringList fds = ReadFileText("quadrafit-fds.txt").split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(fds.isEmpty());
    for (const QString& fd : fds) {
        EXPECT_NE(fd.toStdString(), head.slavePath());
        EXPECT_FALSE(fd.endsWith(".txt") && !fd.endsWith("quadrafit-fds.txt")) << fd.toStdString();
    }
}

// A FIFO with no reader takes the calibration log's name, so an open that waited for a reader
// would hang.
TEST_F(CalibrationEndToEnd, AFifoInPlaceOfTheCalibrationLogStartsNothingAndRecordsFlowOn)
{
    UnreadFifo fifo("Orvane2/Serial/cal00500.txt");
    window.txtNewSerialNum->setText("00500");
    window.cmdCalibrate->click();
    // The watchdog never had to free the open, so Cal did not wait on the FIFO.
    EXPECT_FALSE(fifo.writerWasStuck());
    // One dialog naming the file and the text of ENXIO, the error POSIX gives a non-blocking
    // write-only open of a FIFO with no reader.
    EXPECT_EQ(dialogs.shown, QStringList{"For file cal00500.txt error: " + SystemErrorText(ENXIO)});
    EXPECT_EQ(State.Cal.CalPhase, 0);

    // Each record rewrites the data file with its own time stamp.
    for (int record = 0; record < 2; ++record) {
        const QString before = ReadFileText(dataFile);
        // Waits up to 10 s for the data file to be non-empty and different from before; two rounds
        // show that records keep coming after the failed Cal.
        EXPECT_TRUE(RunEventsUntil(
            [&] {
                const QString now = ReadFileText(dataFile);
                return !now.isEmpty() && now != before;
            },
            10000));
    }
    EXPECT_EQ(endProgram.calls(), 0);
}

} // namespace
