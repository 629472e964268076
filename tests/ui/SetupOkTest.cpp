// The setup dialog's OK and Cancel against the head simulator, on the real
// link with the poll timer running, in the real main window.

#include "AudioFakes.h"
#include "Fakes.h"
#include "Formatting.h"
#include "HeadMessages.h"
#include "HeadSim.h"
#include "Logging.h"
#include "MonitorState.h"
#include "ShownDialog.h"
#include "StoredSettings.h"
#include "TempHome.h"
#include "Timers.h"
#include "XMain.h"
#include "clsProtocol.h"
#include "frmSetup.h"
#include "frmSkyrene.h"
#include "RunEvents.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace std::chrono_literals;
using headsim::DataRecord;
using headsim::DField;
using headsim::HeadSim;
using headsim::IdentityMessage;

// Each test starts from the written stored settings, with the link open to the simulated head on
// port 6 and the poll timer running. Head replies and records therefore reach State while the
// dialog's event loop runs.
class SetupOkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(TestHome() + "/Documents/SkyreneII").removeRecursively();
        WriteStoredSettings(FullStoredSettings());
        FreshState(&window);
        OpenLogs();
        window.EnsureLoaded();
        // Only State changes here. The stored usbport stays as written and reads back as 4
        // whenever OK saved nothing.
        State.Settings.usbport = 6;
        SetUnitLabels();
        std::string error;
        ASSERT_TRUE(head.start(&error)) << error;
        // The head answers the command c with identity 44, which is what learnIdentity waits for.
        head.setAutoReply("c", IdentityMessage(44).text());
        proto = std::make_unique<clsProtocol>();
        State.Link.Proto = proto.get();
        State.Link.ProtocolOpen = proto->OpenProtocol(6, 4800, "c");
        ASSERT_TRUE(State.Link.ProtocolOpen);
        pollTimer = Timers::current().SetTimer(50, PollTimerProc);
        ASSERT_NE(pollTimer, 0);
    }
    void TearDown() override
    {
        // The timer is killed first so that no poll can fire on the link while it is being closed
        // and freed.
        Timers::current().KillTimer(pollTimer);
        proto->CloseProtocol();
        State.Link.Proto = nullptr;
        proto.reset();
        ClearMonitorState();
    }

    // As at start-up: the first command, which the head answers with its identity.
    void learnIdentity()
    {
        ASSERT_TRUE(proto->SendMsg("c"));
        ASSERT_TRUE(RunEventsUntil([] { return State.Identity.ThresholdsKnown; }));
        // forget clears the head's record, so later frame checks see only what the test itself
        // causes.
        head.forget();
    }

    // Opens the dialog with the Setup button and runs `inside` while it is shown.
    void inSetup(const std::function<void()>& inside)
    {
        whileShown(setup(), inside, [this] { window.cmdSetup->click(); });
    }
    frmSetup& setup() { return window.SetupDialog(); }

    RecordingBeeper beeper;
    RecordingSoundPlayer player;
    EndProgramRecorder endProgram;
    ScriptedDialogs dialogs;
    HeadSim head{6};
    frmSkyrene window;
    std::unique_ptr<clsProtocol> proto;
    int pollTimer = 0;
};

TEST_F(SetupOkTest, TheThresholdCommandCarriesTheEnteredValuesInStorageUnits)
{
    learnIdentity();
    inSetup([&] {
        frmSetup& d = setup();
        d.optTUnits[1]->click();
        d.optWUnits[1]->click();
        d.txtCloudyThresh->setText("-18");     // deg F: -10 deg C
        d.txtVCloudyThresh->setText("  -4.0"); // typed back as the dialog showed it
        d.txtWindyThresh->setText("6.3");      // mph: 10.13859 km/h
        d.txtVwindythresh->setText("20");
        d.txtDayThresh->setText("10");
        d.txtRainThresh->setText("7");
        d.cmdOK->click();
    });
    // The fields go out as cloudy, v.c., windy, v.w., rain, wet, day and v.day, with the first
    // four in tenths. -18 F-degrees times 5/9 gives -10, sent as -100. The box text -4.0 counts as
    // no edit, so the stored -2.2 goes out as -22. 6.3 mph becomes 10.13859, sent as 101. 20 mph
    // becomes about 32.19, sent rounded as 322.
    EXPECT_EQ(head.observed().frameTexts(), std::vector<std::string>{"t -100 -22 101 322 7 200 10 512"});
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(State.Thresholds.CloudyThresh, -10);
    EXPECT_EQ(State.Thresholds.VCloudyThresh, -2.2) << "the dialog's own text keeps the stored value";
    EXPECT_NEAR(State.Thresholds.WindyThresh, 10.13859, 1e-9);
    EXPECT_EQ(State.Settings.tempunit, 1);
    EXPECT_EQ(State.Settings.TempUnitLabel, " F ");
    EXPECT_EQ(StoredSetting("windunit"), "1");
    EXPECT_TRUE(window.txtAmbientTemp->text().endsWith("°F")) << "the display follows at once";
    EXPECT_TRUE(ReadLines(State.Log.DebugLogName).filter("cmdOK opening cprotocol").isEmpty())
        << "an unchanged port leaves the link alone";
}

// Shown with one decimal in the chosen unit, most values would not come back
// as they were: 100 km/h shows as 27.8 m/s, which reads back as 100.08. A box
// typed again as it shows, without the blanks before the number, is no edit.
TEST_F(SetupOkTest, OkWithoutAnEditStoresAndSendsExactlyTheStoredValuesInEveryUnit)
{
    learnIdentity();
    const struct {
        int16_t tempunit, windunit;
        HeadThresholds stored;  // cloudy, v.c., windy, v.w., rain, wet, day, v.day
        const char* command;
        bool retyped;  // every box typed again as it shows
    } cases[] = {
        {0, 0, {-100, 0, 0, 100, 0, 1000, 1, 32767}, "t -1000 0 0 1000 0 1000 1 32767", false},
        {1, 1, {0, -100, 100, 10, 100, 0, 32767, 1}, "t 0 -1000 1000 100 100 0 32767 1", false},
        {1, 2, {-55.6, -2.2, 100, 10, 5, 200, 8, 512}, "t -556 -22 1000 100 5 200 8 512", false},
        {0, 1, {-12.3, -0.1, 0.1, 99.9, 2, 3, 4, 5}, "t -123 -1 1 999 2 3 4 5", false},
        {0, 2, {-13.5, -20, 0.1, 55.5, 7, 8, 9, 10}, "t -135 -200 1 555 7 8 9 10", false},
        {1, 2, {-55.6, -20, 100, 10, 5, 200, 8, 512}, "t -556 -200 1000 100 5 200 8 512", true},
        {1, 1, {0, -100, 100, 10, 100, 0, 32767, 1}, "t 0 -1000 1000 100 100 0 32767 1", true},
    };
    // Each case sets the units and thresholds directly, then opens the dialog afresh so its boxes
    // show those values.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        SCOPED_TRACE(c.retyped ? "retyped" : "left alone");
        State.Settings.tempunit = c.tempunit;
        State.Settings.windunit = c.windunit;
        State.Thresholds = c.stored;
        dialogs.shown.clear();
        inSetup([&] {
            frmSetup& d = setup();
            if (c.retyped) {
                for (QLineEdit* box : {d.txtCloudyThresh, d.txtVCloudyThresh, d.txtWindyThresh, d.txtVwindythresh,
                                       d.txtDayThresh, d.txtVDayThresh, d.txtRainThresh, d.txtWetThresh})
                    box->setText(box->text().trimmed());
            }
            d.cmdOK->click();
        });
        EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('|').toStdString();
        // forget returns what the head saw and clears it, so each case sees only its own threshold
        // frame.
        EXPECT_EQ(head.forget().frameTexts(), std::vector<std::string>{c.command});
        const HeadThresholds& t = State.Thresholds;
        EXPECT_EQ(t.CloudyThresh, c.stored.CloudyThresh);
        EXPECT_EQ(t.VCloudyThresh, c.stored.VCloudyThresh);
        EXPECT_EQ(t.WindyThresh, c.stored.WindyThresh);
        EXPECT_EQ(t.VWindyThresh, c.stored.VWindyThresh);
        EXPECT_EQ(t.RainThresh, c.stored.RainThresh);
        EXPECT_EQ(t.WetThresh, c.stored.WetThresh);
        EXPECT_EQ(t.DayThresh, c.stored.DayThresh);
        EXPECT_EQ(t.VDayThresh, c.stored.VDayThresh);
        EXPECT_EQ(StoredSetting("windunit"), QString::number(c.windunit));
    }
}

TEST_F(SetupOkTest, WhileALogIsReplayedOkCommitsAndSavesButSendsNothing)
{
    // The thresholds are known at this point, so OK would normally send them. Only Simulating
    // keeps the frame back.
    learnIdentity();
    State.Link.Simulating = true;
    inSetup([&] {
        setup().txtRainThresh->setText("7");
        setup().cmdOK->click();
    });
    EXPECT_EQ(State.Thresholds.RainThresh, 7);
    EXPECT_EQ(StoredSetting("usbport"), "6");
    EXPECT_TRUE(head.observed().frameTexts().empty());
}

TEST_F(SetupOkTest, BeforeTheHeadToldItsThresholdsOkMovesThePortCommitsTheFileAndSendsNoThresholds)
{
    // A second simulated head listens on port 7, the port that OK moves the link to.
    HeadSim second(7);
    ASSERT_TRUE(second.start());
    const QString datafile = TestHome() + "/setup-skydata.txt";
    dialogs.files.push_back(datafile);
    inSetup([&] {
        frmSetup& d = setup();
        // No identity has arrived yet, so the threshold boxes are disabled and OK must not send a
        // t command.
        EXPECT_FALSE(d.txtDayThresh->isEnabled());
        d.txtComPort->setText("7");
        d.optDataFileType[1]->click();
        // The scripted file dialog supplies datafile, giving OK a file path to commit and store.
        d.cmdDataFile->click();
        d.cmdOK->click();
    });
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(State.Settings.usbport, 7);
    EXPECT_TRUE(State.Link.ProtocolOpen);
    EXPECT_EQ(State.Settings.datafile, datafile);
    EXPECT_EQ(State.Settings.datafiletype, 1);
    EXPECT_EQ(StoredSetting("usbport"), "7");
    EXPECT_EQ(StoredSetting("datafile"), datafile);
    EXPECT_EQ(StoredSetting("tempunit"), "0") << "the units unchanged, saved as they are";
    // Exactly one reopen line shows that OK reopened the protocol once.
    EXPECT_EQ(ReadLines(State.Log.DebugLogName).filter(" B cmdOK opening cprotocol").size(), 1);

    // The frame reaches only the second head, which shows the link moved rather than staying on
    // port 6.
    ASSERT_TRUE(proto->SendMsg("x 1"));
    EXPECT_EQ(second.observed().frameTexts(), std::vector<std::string>{"x 1"}) << "the link is on the second head";
    EXPECT_TRUE(head.observed().frameTexts().empty());
}

// The boxes were shown disabled, with zeros, before the head told its
// thresholds: OK keeps the head's values and stores what could be chosen.
TEST_F(SetupOkTest, AnIdentityArrivingWhileTheDialogIsOpenLeavesOkTheHeadsThresholds)
{
    inSetup([&] {
        frmSetup& d = setup();
        // The identity arrives while the dialog is shown. The test waits until the poll has taken
        // it in, then clears the head's record so the OK frame is checked alone.
        head.queueMessage(IdentityMessage(44).text());
        ASSERT_TRUE(RunEventsUntil([] { return State.Identity.ThresholdsKnown; }));
        head.forget();
        // This zero is only what the box showed at opening. OK must not take it, so DayThresh
        // keeps the head's 8.
        EXPECT_EQ(d.txtDayThresh->text(), "    0");
        EXPECT_FALSE(d.txtDayThresh->isEnabled());
        d.optDataFileType[1]->click();
        d.cmdOK->click();
    });
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('|').toStdString();
    EXPECT_EQ(State.Thresholds.CloudyThresh, -13.5) << "the head's values stay";
    EXPECT_EQ(State.Thresholds.DayThresh, 8);
    EXPECT_EQ(State.Settings.datafiletype, 1);
    EXPECT_EQ(StoredSetting("datafiletype"), "1");
    EXPECT_EQ(State.Settings.tempunit, 0);
    EXPECT_EQ(head.observed().frameTexts(), std::vector<std::string>{"t -135 -22 100 300 5 200 8 512"})
        << "the head's own values went back, no zeros";
}

TEST_F(SetupOkTest, APortThatCannotBeOpenedLeavesTheLinkOnTheOldPortAndStoresNothing)
{
    learnIdentity();
    // COM9 names a device that is not there.
    QDir().mkpath(QString::fromStdString(HeadSim::portsFolder()));
    QFile::link(TestHome() + "/no such device", QString::fromStdString(HeadSim::portsFolder()) + "/COM9");
    // The log text is saved first so that only lines written during OK are searched.
    const QString debugBefore = ReadFileText(State.Log.DebugLogName);
    inSetup([&] {
        frmSetup& d = setup();
        d.txtRainThresh->setText("9");
        d.optTUnits[1]->click();
        d.txtComPort->setText("9");
        d.cmdOK->click();
        EXPECT_EQ(d.txtComPort->text(), "6") << "the box shows the old port again";
    });
    // A failed open shows one message box and rolls back all of OK's changes: port, units and rain
    // threshold stay as before. The stored usbport 4 and tempunit 1 from the written settings are
    // left untouched.
    EXPECT_EQ(dialogs.shown, QStringList{"c Cannot open COM port 9"});
    EXPECT_EQ(dialogs.titles, QStringList{"SkyreneII"});
    EXPECT_TRUE(State.Link.ProtocolOpen);
    EXPECT_EQ(State.Settings.usbport, 6);
    EXPECT_EQ(State.Settings.tempunit, 0);
    EXPECT_EQ(State.Thresholds.RainThresh, 5);
    EXPECT_EQ(StoredSetting("usbport"), "4");
    EXPECT_EQ(StoredSetting("tempunit"), "1");
    // The reopen line in the newly written log text shows that OK did try the new port.
    EXPECT_TRUE(ReadFileText(State.Log.DebugLogName).mid(debugBefore.size()).contains(" B cmdOK opening cprotocol"));

    ASSERT_TRUE(proto->SendMsg("x 2"));
    EXPECT_EQ(head.observed().frameTexts(), std::vector<std::string>{"x 2"}) << "reopened on the old port";
    // Removing the link leaves no COM9 entry behind for later tests.
    QFile::remove(QString::fromStdString(HeadSim::portsFolder()) + "/COM9");
}

TEST_F(SetupOkTest, WhileShownReadingsArriveAndCancelLeavesStateStoreHeadAndDisplayAsTheyWere)
{
    learnIdentity();
    const HeadThresholds before = State.Thresholds;
    // Each streamed record carries an ambient value of 11.1, which the main window shows once a
    // poll reads it.
    const auto record = [] {
        DataRecord r(44);
        r.set(DField::AMB, 11.1);
        return r.text();
    };
    inSetup([&] {
        frmSetup& d = setup();
        head.startStream(100ms, record);
        // Seeing 11.1 in the main window proves that records are still handled while the dialog is
        // open.
        ASSERT_TRUE(RunEventsUntil([&] { return window.txtAmbientTemp->text().contains("11.1"); }));
        EXPECT_FALSE(d.txtSensorHeadInfo->text().isEmpty());
        EXPECT_EQ(d.txtSensorHeadInfo->text(), window.txtSensorHeadInfo->text());
        EXPECT_EQ(d.txtFirmWVersion->text(), "44");
        d.txtCloudyThresh->setText("-50");
        d.optTUnits[1]->click();
        d.optWUnits[2]->click();
        d.txtWetThresh->setText("999");
        d.txtComPort->setText("7");
        // Every kind of edit is made before Cancel: thresholds, both units and the port. None of
        // them may reach State, the stored settings or the head.
        d.cmdCancel->click();
    });
    head.stopStream();
    EXPECT_EQ(State.Thresholds.CloudyThresh, before.CloudyThresh);
    EXPECT_EQ(State.Thresholds.WetThresh, before.WetThresh);
    EXPECT_EQ(State.Settings.tempunit, 0);
    EXPECT_EQ(State.Settings.windunit, 0);
    EXPECT_EQ(State.Settings.usbport, 6);
    EXPECT_EQ(StoredSetting("tempunit"), "1");
    EXPECT_EQ(StoredSetting("usbport"), "4");
    EXPECT_TRUE(head.observed().frameTexts().empty());
    // The main window still shows Celsius, so the unit choice was never applied to the display.
    EXPECT_TRUE(window.txtAmbientTemp->text().endsWith("°C"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

} // namespace
