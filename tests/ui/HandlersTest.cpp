// The main window's handlers against the head simulator on the real link.

#include "AudioFakes.h"
#include "Fakes.h"
#include "HeadSim.h"
#include "Logging.h"
#include "MonitorState.h"
#include "MsgSim.h"
#include "Report.h"
#include "StoredSettings.h"
#include "TempHome.h"
#include "clsProtocol.h"
#include "frmSetup.h"
#include "frmSkyrene.h"
#include "Screen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using headsim::AckMode;
using headsim::Received;

using Tones = std::vector<std::pair<int, int>>;
// The single confirmation tone the handlers are expected to give.
const Tones oneAckTone{{2500, 400}};

// Settings are stored, the guard and hidden codes get known values, the logs open, the window
// loads, and the protocol opens on the simulator's port.
class HandlersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(TestHome() + "/Documents/SkyreneII").removeRecursively();
        WriteStoredSettings(FullStoredSettings());
        FreshState(&window);
        // Guard and codes are set here so the tests can type them and expect their commands.
        State.Settings.serialguard = "31416";
        State.Settings.codelarge = "zdf";
        State.Settings.codeservice1 = "zkb";
        State.Settings.codeservice2 = "zkc";
        State.Settings.codeservice3 = "zke";
        State.Settings.codeservice4 = "zkg";
        State.Settings.codecalstep1 = "zkt";
        OpenLogs();
        window.EnsureLoaded();
        ASSERT_TRUE(head.start());
        State.Link.Proto = new clsProtocol;
        // Port 6 is the one the head simulator listens on.
        ASSERT_TRUE(State.Link.Proto->OpenProtocol(6, 4800, "c"));
        State.Link.ProtocolOpen = true;
        // Drops whatever the opening exchanged, so each test sees only its own frames.
        head.forget();
    }
    void TearDown() override
    {
        delete State.Link.Proto;
        ClearMonitorState();
    }

    QStringList debugLines() { return ReadLines(State.Log.DebugLogName); }
    std::vector<std::string> frames() { return head.observed().frameTexts(); }

    RecordingBeeper beeper;
    RecordingSoundPlayer player;
    EndProgramRecorder endProgram;
    headsim::HeadSim head{6};
    frmSkyrene window;
};

// A report reaching a window not yet loaded loads and shows it first, opening the sound player and
// setting the load's start values, then puts the text on the error line.
TEST(WindowLifecycle, AReportBeforeTheLoadLoadsTheWindowFirstAndClosingItShutsDownOnce)
{
    QDir(TestHome() + "/Documents/SkyreneII").removeRecursively();
    RecordingSoundPlayer player;
    EndProgramRecorder endProgram;
    frmSkyrene window;
    FreshState(&window);
    OpenLogs();
    // Set to 5, so that the load's reset to 0 shows.
    State.Cal.CalPhase = 5;

    // The report shown on the error line, box 4, once the load has run.
    ReportMessage("  Regname cats, bad value, not in registry, min 0, max 1 - using defaults");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(player.calls, QStringList{"Open"});
    // Values the load sets before the report arrives.
    EXPECT_EQ(State.Link.StartupCountdown, 80);
    EXPECT_EQ(State.Link.TicksSinceData, 160);
    EXPECT_EQ(State.Cal.CalPhase, 0);
    EXPECT_EQ(State.Alert.ErrorLineCountdown, 5) << "the load's start values come before the report";
    EXPECT_EQ(window.txtAlertAlarmError[4]->text(), "  Regname cats, bad value, not in registry, min 0, max 1 - using defaults");

    // Closing ends the program once with success and closes the sound player.
    window.close();
    EXPECT_EQ(endProgram.calls(), 1);
    EXPECT_EQ(endProgram.lastStatus(), EXIT_SUCCESS);
    EXPECT_EQ(player.calls, QStringList({"Open", "Close"}));
    window.show();
    window.close();  // closed again by the shut-down itself: nothing more
    EXPECT_EQ(endProgram.calls(), 1);
    ClearMonitorState();
}

// Send puts the box's text on the link and beeps once on an acknowledgement; with the head
// refusing, a second click adds no tone.
TEST_F(HandlersTest, SendBeepsOnlyWhenTheHeadAcknowledges)
{
    window.txtSend->setText("x 12");
    window.cmdSend->click();
    EXPECT_EQ(frames(), std::vector<std::string>{"x 12"});
    EXPECT_EQ(beeper.tones, oneAckTone);
    EXPECT_EQ(window.txtSend->text(), "x 12") << "the box keeps its text";

    head.setAckMode(AckMode::Refuse);
    window.cmdSend->click();
    EXPECT_EQ(beeper.tones.size(), 1u);
}

// A text starting with an apostrophe is written to the debug log, not sent: "'focus at 21:00"
// gives the time stamp, " ' ", then "  focus at 21:00"; each click still beeps.
TEST_F(HandlersTest, ACommentIsLoggedNotSent)
{
    for (const char* text : {"'", "'focus at 21:00"}) {
        window.txtSend->setText(text);
        window.cmdSend->click();
        EXPECT_EQ(debugLines().last(), State.Log.TimeStamp + " ' " + " " + QString(text).mid(1));
    }
    EXPECT_TRUE(frames().empty());
    EXPECT_EQ(beeper.tones.size(), 2u);
}

// The serial number goes out after the serial guard, then "c" asks the head to report, and the
// tone comes whether the head acknowledged or refused.
TEST_F(HandlersTest, SerialNumberIsSentWithItsGuardThenTheHeadIsAskedToReport)
{
    for (AckMode mode : {AckMode::Ack, AckMode::Refuse}) {
        head.setAckMode(mode);
        head.forget();
        beeper.tones.clear();
        window.txtNewSerialNum->setText("01234");
        window.cmdSetSerNum->click();
        EXPECT_EQ(frames(), std::vector<std::string>({"i 31416 01234", "c"}));
        EXPECT_EQ(beeper.tones, oneAckTone) << "whatever the head answered";
    }
}

// The reset pulse reaches the head within 2 s at 1200 baud, the debug box says so, the log gets
// one line, and one tone sounds.
TEST_F(HandlersTest, ResetSendsThePulseAndSaysSo)
{
    window.cmdResetOrvaneII->click();
    EXPECT_TRUE(head.waitForReceived(Received::Kind::Reset, 1, 2s));
    for (const Received& r : head.observed().received) {
        if (r.kind == Received::Kind::Reset) {
            EXPECT_EQ(r.baud, 1200);
        }
    }
    EXPECT_EQ(window.txtDebug->text(), "RAM dump started");
    EXPECT_EQ(debugLines().filter(" h Reset Head Requested").size(), 1);
    EXPECT_EQ(beeper.tones, oneAckTone);
}

// Typing a code acts on the text change alone, with no button: each sends its command, beeps and
// empties the box.
TEST_F(HandlersTest, HiddenCodesSendTheirCommandsAndEmptyTheBox)
{
    const struct {
        const char* code;
        const char* command;
    } cases[] = {{"zkb", "j 0"}, {"zkc", "j 1"}, {"zke", "m"}, {"zkg", "j"}, {"zkt", "w"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        head.forget();
        beeper.tones.clear();
        window.txtSecretCode->setText(c.code);
        EXPECT_EQ(frames(), std::vector<std::string>{c.command});
        EXPECT_EQ(beeper.tones, oneAckTone);
        EXPECT_TRUE(window.txtSecretCode->text().isEmpty());
    }
    head.forget();
    // A longer text, upper case or a prefix matches no code and leaves the box as typed.
    for (const char* text : {"zkbx", "ZKB", "zk"}) {
        window.txtSecretCode->setText(text);
        EXPECT_EQ(window.txtSecretCode->text(), text) << "no code matches";
    }
    // forget() returns what was seen since the last forget, here nothing.
    EXPECT_TRUE(head.forget().frameTexts().empty());
}

// Codes are taken from the settings when typed, so after the rename the old code does nothing and
// the new one sends "m".
TEST_F(HandlersTest, ARenamedCodeTakesThePlaceOfTheOldOne)
{
    State.Settings.codeservice3 = "qqq";
    window.txtSecretCode->setText("zke");
    EXPECT_EQ(window.txtSecretCode->text(), "zke");
    window.txtSecretCode->setText("qqq");
    EXPECT_EQ(frames(), std::vector<std::string>{"m"});
}

// While replaying, every control that talks to the head does nothing, not even a beep, yet the
// largest-size code still works.
TEST_F(HandlersTest, WhileReplayingHeadCommandsAreRefusedButTheLargeWindowCodeWorks)
{
    State.Link.Simulating = true;
    QDir().mkpath(TestHome() + "/Orvane2/Serial");
    window.txtNewSerialNum->setText("00500");
    window.txtSend->setText("x");
    window.cmdSend->click();
    window.cmdSetSerNum->click();
    window.cmdResetOrvaneII->click();
    window.cmdCalibrate->click();
    window.cmdStopCalibrate->click();
    window.txtSecretCode->setText("zkb");
    EXPECT_EQ(window.txtSecretCode->text(), "zkb");
    EXPECT_EQ(State.Cal.CalPhase, 0);
    EXPECT_TRUE(head.observed().received.empty()) << "nothing at all reached the head";
    EXPECT_TRUE(beeper.tones.empty());

    window.txtSecretCode->setText("zdf");
    // The largest size is 2; the Large box is ticked and the code box emptied.
    EXPECT_EQ(State.Settings.windowsize, 2);
    EXPECT_TRUE(window.chkLarge->isChecked());
    EXPECT_TRUE(window.txtSecretCode->text().isEmpty());
    EXPECT_EQ(beeper.tones.size(), 1u);
}

// cmdSetup's click waits in the modal dialog; the single shot runs inside that wait, uses every
// guarded control, then accepts the dialog.
TEST_F(HandlersTest, NoGuardedControlActsWhileTheSetupDialogIsOpen)
{
    bool dialogSeen = false;
    QDir().mkpath(TestHome() + "/Orvane2/Serial");
    QTimer::singleShot(0, [&] {
        auto* setup = qobject_cast<frmSetup*>(QApplication::activeModalWidget());
        dialogSeen = setup != nullptr;
        window.txtNewSerialNum->setText("00500");
        window.txtSend->setText("x");
        window.cmdSend->click();
        window.cmdSetSerNum->click();
        window.cmdResetOrvaneII->click();
        window.cmdCalibrate->click();
        window.cmdStopCalibrate->click();
        window.txtSecretCode->setText("zkb");
        window.chkAlertFor[3]->click();
        window.txtLastError->setText("12:00");
        // Clear Err is not guarded, so it still empties the last error box, as checked below.
        window.cmdClearErr->click();  // not guarded
        if (setup)
            setup->accept();
    });
    window.cmdSetup->click();
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(head.observed().received.empty());
    EXPECT_TRUE(beeper.tones.empty());
    EXPECT_EQ(window.txtSecretCode->text(), "zkb");
    EXPECT_EQ(StoredSetting("cafca"), "1") << "the alert box's click did not save";
    EXPECT_TRUE(window.txtLastError->text().isEmpty());
}

// A four-digit serial is refused with an error line; five digits start phase 1 with one tone, and
// Stop sends "q 0", returns to phase 0, beeps again and ends the log with the abort line.
TEST_F(HandlersTest, CalStartsACalibrationAndStopEndsItWithTheHeaterOff)
{
    QDir().mkpath(TestHome() + "/Orvane2/Serial");
    window.txtNewSerialNum->setText("0050");
    window.cmdCalibrate->click();
    EXPECT_EQ(State.Cal.CalPhase, 0);
    EXPECT_EQ(window.txtAlertAlarmError[4]->text(), "Bad serial number field ~0050~");

    window.txtNewSerialNum->setText("00500");
    window.cmdCalibrate->click();
    EXPECT_EQ(State.Cal.CalPhase, 1);
    EXPECT_EQ(window.txtCalibratePhase->text(), "1");
    EXPECT_EQ(beeper.tones, oneAckTone);

    window.cmdStopCalibrate->click();
    EXPECT_EQ(frames(), std::vector<std::string>({"q 0"}));
    EXPECT_EQ(State.Cal.CalPhase, 0);
    EXPECT_EQ(beeper.tones, Tones({{2500, 400}, {2500, 400}}));
    EXPECT_TRUE(ReadLines(TestHome() + "/Orvane2/Serial/cal00500.txt").last().endsWith(" X Calibration aborted"));
}

// Clearing the Large box stores size 0 and ticking it gives 1, but ticking it while the size is
// already 2 keeps 2.
TEST_F(HandlersTest, TheLargeBoxKeepsTheLargestSizeWhileTicked)
{
    State.Settings.windowsize = 2;
    window.chkLarge->setChecked(true);
    window.chkLarge->click();  // cleared
    EXPECT_EQ(State.Settings.windowsize, 0);
    EXPECT_EQ(StoredSetting("windowsize"), "0");
    window.chkLarge->click();  // ticked again
    EXPECT_EQ(State.Settings.windowsize, 1);

    State.Settings.windowsize = 2;
    window.chkLarge->setChecked(false);
    // Set again because clearing the box at the line before set the size to 0.
    State.Settings.windowsize = 2;
    window.chkLarge->setChecked(true);
    EXPECT_EQ(State.Settings.windowsize, 2) << "ticking the box while the size is 2 keeps it";
}

// Remove does nothing unless replaying; while replaying it stops the replay, closes and hides,
// renames simdata.txt to simdatax.txt and ends the program with success.
TEST_F(HandlersTest, RemovingTheRecordedLogRenamesItAndEndsTheProgram)
{
    const QByteArray recorded = "2024-01-05 12:00:00.00 M  ~D 0 1 1 1 1 0~\r\n";
    for (bool olderCopyInTheWay : {false, true}) {
        SCOPED_TRACE(olderCopyInTheWay);
        QFile::remove("simdatax.txt");
        QFile sim("simdata.txt");
        ASSERT_TRUE(sim.open(QIODevice::WriteOnly));
        sim.write(recorded);
        sim.close();
        // With simdatax.txt already there the rename fails, so the recording keeps its name and
        // the failure is logged instead.
        if (olderCopyInTheWay) {
            QFile older("simdatax.txt");
            ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        }
        const int endsBefore = endProgram.calls();
        window.cmdRemoveSim->click();  // not replaying: nothing happens
        EXPECT_EQ(endProgram.calls(), endsBefore);

        // Each round replays from scratch: the file opens, replay starts and the shut-down flag is
        // cleared before the button is shown.
        ASSERT_TRUE(OpenSimFile());
        State.Link.Simulating = true;
        State.Link.ShuttingDown = false;
        window.ShowSimulating();
        window.cmdRemoveSim->click();

        EXPECT_FALSE(State.Link.Simulating);
        EXPECT_FALSE(State.Files.SimFile.isOpen());
        EXPECT_FALSE(window.cmdRemoveSim->isVisible());
        EXPECT_EQ(endProgram.calls(), endsBefore + 1);
        EXPECT_EQ(endProgram.lastStatus(), EXIT_SUCCESS);
        if (olderCopyInTheWay) {
            EXPECT_EQ(ReadFileText("simdata.txt").toLatin1(), recorded);
            EXPECT_EQ(debugLines().filter(" B Could not rename simulation file to simdatax.txt: ").size(), 1);
        } else {
            EXPECT_FALSE(QFile::exists("simdata.txt"));
            EXPECT_EQ(ReadFileText("simdatax.txt").toLatin1(), recorded);
            EXPECT_EQ(debugLines().last(), State.Log.TimeStamp + " B Removed simulation file by renaming it to simdatax.txt");
        }
    }
    // Removes the files from the working directory after both rounds.
    QFile::remove("simdata.txt");
    QFile::remove("simdatax.txt");
}

// InstallReg ticks the boxes from the loaded settings and stores them again; windunit 1 gives the
// label "M ".
TEST_F(HandlersTest, InstallRegShowsAndStoresTheLoadedSettings)
{
    MonitorSettings& s = State.Settings;
    s.ontopf = 1;
    s.windowsize = 1;
    s.cafcl = 1;  // Clear: box 0
    s.cafr = 1;   // Rain: box 8
    s.cafca = 1;  // Calm: box 3
    s.cats = 1;   // Sound: type box 2
    s.windunit = 1;
    window.InstallReg();

    EXPECT_TRUE(window.chkOnTop->isChecked());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.chkLarge->isChecked());
    EXPECT_EQ(State.Settings.WindUnitLabel, "M ");
    // Of the twelve alert boxes only 0, 3 and 8 are ticked.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(window.chkAlertFor[static_cast<size_t>(i)]->isChecked(), i == 0 || i == 8 || i == 3) << i;
    EXPECT_TRUE(window.chkAlertType[2]->isChecked());
    EXPECT_FALSE(window.chkAlertType[0]->isChecked());
    EXPECT_EQ(StoredSetting("cafr"), "1");
    // A setting left unset is stored as "0".
    EXPECT_EQ(StoredSetting("cafd"), "0");
    EXPECT_EQ(StoredSetting("ontopf"), "1");
    EXPECT_EQ(StoredSetting("cats"), "1");
}

// A refused command puts the head's CRC error on the error line, yet the code still beeps once and
// empties the box.
TEST_F(HandlersTest, AHiddenCodeBeepsWhateverTheSendGave)
{
    head.setAckMode(AckMode::Refuse);
    window.txtSecretCode->setText("zkb");
    EXPECT_EQ(frames(), std::vector<std::string>{"j 0"});
    EXPECT_EQ(window.txtAlertAlarmError[4]->text(), "cBad CRC seen at sensor head, msg ~j 0~");
    EXPECT_EQ(beeper.tones, oneAckTone);
    EXPECT_TRUE(window.txtSecretCode->text().isEmpty());
}

// Setting the serial number refreshes the display from the current readings and identity.
TEST_F(HandlersTest, SetSerialNumberRefreshesTheDisplay)
{
    State.Readings.RelSkyTemp = -25.3;
    State.Identity.SerialText = "1234";
    window.txtNewSerialNum->setText("01234");
    window.cmdSetSerNum->click();
    // One decimal with a leading space, then the degree sign and C.
    EXPECT_EQ(window.txtSkyTemp->text(), QStringLiteral(" -25.3") + QChar(0xB0) + 'C');
    EXPECT_TRUE(window.txtSensorHeadInfo->text().startsWith("1234"));
}

// The stored position is in twips; TwipsToPixels turns left 3000 and top 1500 into the frame's
// corner.
TEST_F(HandlersTest, InstallRegPlacesTheWindowAtTheStoredPosition)
{
    State.Settings.WinTop = 1500;
    State.Settings.WinLeft = 3000;
    window.InstallReg();
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(TwipsToPixels(3000), TwipsToPixels(1500)));
}

// Each click flips the on-top flag and stores it while the window stays shown with the same frame
// geometry.
TEST_F(HandlersTest, OnTopKeepsTheWindowShownInPlaceAndSizedAndIsSaved)
{
    State.Settings.windowsize = 1;
    window.ApplyWindowSize();
    window.move(120, 80);
    // Lets the move and resize take effect before the geometry is recorded.
    QCoreApplication::processEvents();
    const QRect placed = window.frameGeometry();
    for (bool onTop : {true, false}) {
        SCOPED_TRACE(onTop);
        window.chkOnTop->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(window.chkOnTop->isChecked(), onTop);
        EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.frameGeometry(), placed);
        EXPECT_EQ(StoredSetting("ontopf"), onTop ? "1" : "0");
    }
}

// Heights in twips: size 0 gives 4320, the Large box 7890, the largest-size code 13425, and
// clearing the box goes back to 4320.
TEST_F(HandlersTest, TheLargeBoxAndTheLargestSizeCodeChangeTheWindowsHeight)
{
    State.Settings.windowsize = 0;
    window.ApplyWindowSize();
    ASSERT_EQ(window.height(), TwipsToPixels(4320));
    window.chkLarge->click();
    EXPECT_EQ(window.height(), TwipsToPixels(7890));
    window.txtSecretCode->setText("zdf");
    EXPECT_EQ(window.height(), TwipsToPixels(13425));
    window.chkLarge->click();
    EXPECT_EQ(window.height(), TwipsToPixels(4320));
}

} // namespace
