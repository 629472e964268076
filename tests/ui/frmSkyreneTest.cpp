// The main window on the offscreen platform: its three sizes, the condition
// styles on its real boxes, and the readings put into its boxes.

#include "AudioFakes.h"
#include "ColourHelpers.h"
#include "Fakes.h"
#include "MonitorState.h"
#include "Screen.h"
#include "SensorData.h"
#include "Shape.h"
#include "WindowSize.h"
#include "frmSkyrene.h"

#include <QCoreApplication>
#include <QLayout>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// A good record: very cloudy, very windy, snow, very light.
const QString snowRecord = QStringLiteral(
    "D 0 3 3 3 1 0   -5.2  -1.5  45.5 W R  92   0.5  14.1   3  14.5 0   25  12.5     0     0     0  45  12  412"
    "  520  512  530  300  180   5.0 180 12345 3  100");

// Each test starts from fresh state bound to this window, already loaded, with the recording
// beeper and sound player built before it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreshState(&window);
        window.EnsureLoaded();
    }
    // The window is destroyed with the fixture, so the state must not keep pointing at it.
    void TearDown() override { State.Window = nullptr; }

    // The lowest edge of a control, in the window's coordinates.
    int bottomOf(QWidget* control) { return control->mapTo(&window, QPoint(0, control->height())).y(); }

    RecordingBeeper beeper;
    RecordingSoundPlayer player;
    frmSkyrene window;
};

TEST_F(WindowTest, EachSizeHasItsHeightAndShowsItsControls)
{
    // The window's height is given in twips; windowsize 5, beyond the three sizes, gets the
    // smallest size.
    struct Case {
        int16_t windowsize;
        int twips;
        bool normal;  // readings beyond the main ones, identity, alert choices, setup
        bool large;   // the service controls
    } cases[] = {{0, 4320, false, false}, {1, 7890, true, false}, {2, 13425, true, true}, {5, 4320, false, false}};

    QWidget* always[] = {window.chkOnTop, window.chkLarge, window.shaMsg, window.txtAlertAlarmError[0],
                         window.txtAlertAlarmError[3], window.txtAlertAlarmError[4], window.txtSkyTemp,
                         window.txtWind, window.shaRain, window.lblRoofClose};
    QWidget* normal[] = {window.txtSensorTemp, window.txtDavisVane, window.txtSensorHeadInfo, window.chkAlertFor[0],
                         window.chkAlertFor[11], window.chkAlertType[2], window.cmdSetup, window.txtSecretCode};
    QWidget* large[] = {window.cmdResetOrvaneII, window.txtNewSerialNum, window.cmdCalibrate, window.txtCalibrateCount,
                        window.txtSend, window.cmdSend, window.txtDebug, window.txtDMsg3, window.txtLastError,
                        window.cmdClearErr};

    // Each size is applied to the same window in turn, so the cases also check that switching
    // sizes hides what the smaller size does not show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowsize);
        State.Settings.windowsize = c.windowsize;
        window.ApplyWindowSize();
        window.layout()->activate();

        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.height(), TwipsToPixels(c.twips));
        for (QWidget* w : always)
            EXPECT_TRUE(w->isVisible()) << w->metaObject()->className();
        for (QWidget* w : normal)
            EXPECT_EQ(w->isVisible(), c.normal) << w->metaObject()->className();
        for (QWidget* w : large)
            EXPECT_EQ(w->isVisible(), c.large) << w->metaObject()->className();

        // What is shown fits into the height, nothing squeezed or cut off.
        EXPECT_LE(window.layout()->minimumSize().height(), window.height());
        // The lowest control each size shows: its bottom edge must lie within the window's height.
        QWidget* lowest = window.txtAlertAlarmError[4];
        if (c.large)
            lowest = window.txtLastError;
        else if (c.normal)
            lowest = window.chkAlertFor[11];
        EXPECT_LE(bottomOf(lowest), window.height());
    }
}

// Only a ticked rain box counts: ticked gives "SNOW" in red, restores the minimized window and
// sets beep level 2; a greyed box counts as unticked, gives "Snow" in green, leaves the window
// minimized and the beep level 0.
TEST_F(WindowTest, AnAlertedRecordShowsOnTheWindowAndRestoresItWhenMinimized)
{
    // Very cloudy, very windy, rain below 0 C (snow), wet and raining, very light.
    const QString record = QStringLiteral(
        "D 0 3 3 3 1 0   -5.2  -1.5  45.5 W R  92   0.5  14.1   3  14.5 0   25  12.5     0     0     0  45  12  412"
        "  520  512  530  300  180   5.0 180 12345 3  100");
    struct Case {
        const char* name;
        Qt::CheckState rainBox;
        const char* word;
        uint32_t colour;
        bool restored;
        int32_t level;
    } cases[] = {
        {"ticked", Qt::Checked, "SNOW", 0xFF, true, 2},
        {"greyed counts as not ticked", Qt::PartiallyChecked, "Snow", 0x8000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.showMinimized();
        ASSERT_TRUE(window.isMinimized());
        State.Identity.FirmwareVer = 44;
        // A zero countdown skips the start-up hold-off, so this first record already changes the
        // condition words.
        State.Link.StartupCountdown = 0;
        window.chkAlertFor[8]->setTristate(true);
        window.chkAlertFor[8]->setCheckState(c.rainBox);
        window.chkAlertType[0]->setChecked(true);

        processsensordata(record);

        QLineEdit* box = window.txtAlertAlarmError[2];
        EXPECT_EQ(box->text(), QString::fromLatin1(c.word));
        // Colours in the table are BGR values, so 0xFF is red and 0x8000 green.
        EXPECT_EQ(box->palette().color(QPalette::Text), FromBgr(c.colour));
        EXPECT_EQ(box->font().pointSize(), 24);
        EXPECT_EQ(!window.isMinimized(), c.restored);
        EXPECT_EQ(State.Alert.BeepLevel, c.level);
        EXPECT_EQ(window.txtAlertAlarmError[0]->text(), QStringLiteral("Very Cloudy"));
        EXPECT_EQ(window.txtAlertAlarmError[3]->text(), QStringLiteral("Very Light"));
        EXPECT_EQ(window.txtSkyTemp->text(), QStringLiteral("  -5.2") + QChar(0xB0) + 'C');
        EXPECT_EQ(window.shaRain->FillColour(), FromBgr(0xFF0000));
        EXPECT_EQ(window.shaWet->FillColour(), FromBgr(0xFFA000));
    }
}

// Out-of-range readings are mapped for display: a wind speed of -4 shows "HeaterFail", and
// humidity 120 is clamped to 100 in the box and in the readings too. The Davis wind of 36 km/h
// shows as 36 / 3.6 = 10.0 m/s, and the serial text and the two calibration statuses are joined
// with single spaces.
TEST_F(WindowTest, ShowdataPutsTheReadingsAndTheIdentityIntoTheBoxes)
{
    HeadReadings& r = State.Readings;
    r.RelSkyTemp = -25.3;
    r.AmbTemp = 12.3;
    r.CaseTemp = 14.1;
    r.WindSpeed = -4;
    r.Humidity = 120;
    r.DewPoint = 0.5;
    r.DayCondCode = dayLight;
    r.DaylightADU = 812;
    r.HeaterPct = 3;
    r.WindTempDif = 2.5;
    r.DavisWindKmh = 36;
    r.DavisVane = 270;
    State.Settings.windunit = 2;
    HeadIdentity& id = State.Identity;
    id.SerialText = QStringLiteral("1234");
    id.WetCalStatus = id.ThermopileCalStatus = QStringLiteral("-");
    id.FirmwareText = QStringLiteral("44");
    id.EvText = QStringLiteral("3");
    id.TyText = QStringLiteral("8");

    window.showdata();

    const QString deg(QChar(0xB0));
    EXPECT_EQ(window.txtSkyTemp->text(), QStringLiteral(" -25.3") + deg + 'C');
    EXPECT_EQ(window.txtAmbientTemp->text(), QStringLiteral("  12.3") + deg + 'C');
    EXPECT_EQ(window.txtSensorTemp->text(), QStringLiteral("  14.1") + deg + 'C');
    EXPECT_EQ(window.txtWind->text(), QStringLiteral("HeaterFail"));
    EXPECT_EQ(window.txtHumidity->text(), QStringLiteral("100%"));
    EXPECT_EQ(r.Humidity, 100);
    EXPECT_EQ(window.txtDewPointTemp->text(), QStringLiteral("   0.5") + deg + 'C');
    EXPECT_EQ(window.txtDaylight->text(), QStringLiteral(" 812"));
    EXPECT_EQ(window.txtHeater->text(), QStringLiteral("  3%"));
    EXPECT_EQ(window.txtWindDif->text(), QStringLiteral("  2.5") + deg + 'C');
    EXPECT_EQ(window.txtDavisWind->text(), QStringLiteral("  10.0 m/s"));
    EXPECT_EQ(window.txtDavisVane->text(), QStringLiteral("270") + deg);
    EXPECT_EQ(window.txtSensorHeadInfo->text(), QStringLiteral("1234 - -"));
    EXPECT_EQ(window.txtFirmWVersion->text(), QStringLiteral("44"));
    EXPECT_EQ(window.txtEeversion->text(), QStringLiteral("3"));
    EXPECT_EQ(window.txtEtype->text(), QStringLiteral("8"));

    // An unknown serial number empties its box; an unknown firmware version
    // leaves the box as it was; the EE version and type always follow.
    id.SerialText.clear();
    id.FirmwareText.clear();
    id.EvText.clear();
    window.showdata();
    EXPECT_EQ(window.txtSensorHeadInfo->text(), QString());
    EXPECT_EQ(window.txtFirmWVersion->text(), QStringLiteral("44"));
    EXPECT_EQ(window.txtEeversion->text(), QString());
}

TEST_F(WindowTest, ShowdataWritesTheLocalesDecimalSeparator)
{
    // The default locale is kept so it can be restored before the checks, and a failing EXPECT
    // leaves other tests unaffected.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German));
    HeadReadings& r = State.Readings;
    r.RelSkyTemp = -25.3;
    r.AmbTemp = 12.3;
    r.WindSpeed = 36;
    r.WindTempDif = 2.5;
    State.Settings.tempunit = 1;
    State.Settings.windunit = 1;

    window.showdata();
    QLocale::setDefault(before);

    const QString deg(QChar(0xB0));
    // Worked: -25.3 C is -25.3 * 9 / 5 + 32 = -45.54 F, 12.3 C is 54.14 F, 36 km/h is 22.37 mph,
    // and the wind difference 2.5 is scaled as a difference only, 2.5 * 9 / 5 = 4.5.
    EXPECT_EQ(window.txtSkyTemp->text(), QStringLiteral(" -45,5") + deg + 'F');
    EXPECT_EQ(window.txtAmbientTemp->text(), QStringLiteral("  54,1") + deg + 'F');
    EXPECT_EQ(window.txtWind->text(), QStringLiteral("  22,4 mph"));
    EXPECT_EQ(window.txtWindDif->text(), QStringLiteral("  4,5") + deg + 'F');
}

TEST_F(WindowTest, ASilentHeadTurnsTheRainAndWetIndicatorsBackToTheWindowColour)
{
    // The shapes take BGR values: 0xFF0000 becomes blue and 0xFFA000 the colour (0, 160, 255).
    window.SetRainShape(0xFF0000);
    window.SetWetShape(0xFFA000);
    EXPECT_EQ(window.shaRain->FillColour(), QColor(0, 0, 255));
    EXPECT_EQ(window.shaWet->FillColour(), QColor(0, 160, 255));
    State.Link.StartupCountdown = 0;
    // 481 ticks without data is past the 480-tick silence, so the next beep tick treats the head
    // as silent.
    State.Link.TicksSinceData = 481;

    window.BeepTick();

    const QColor background = window.palette().color(QPalette::Window);
    EXPECT_EQ(window.shaRain->FillColour(), background);
    EXPECT_EQ(window.shaWet->FillColour(), background);
    EXPECT_EQ(window.txtAlertAlarmError[2]->text(), QStringLiteral("No Msg's"));
}

TEST_F(WindowTest, LoadingOpensTheSoundDeviceAndTheTimersSoundThroughIt)
{
    EXPECT_EQ(player.calls, QStringList{"Open"});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("SkyreneII  V3.007"));
    // With both levels at 2, both alert types ticked and the beep phase at 2, one tick of each
    // timer gives exactly one tone pair and one sound.
    State.Alert.BeepLevel = State.Alert.SoundLevel = 2;
    window.chkAlertType[1]->setChecked(true);
    window.chkAlertType[2]->setChecked(true);
    State.Alert.BeepPhase = 2;

    window.BeepTick();
    window.SoundTick();

    EXPECT_EQ(beeper.tones, (std::vector<std::pair<int, int>>{{500, 450}}));
    EXPECT_EQ(player.played, QStringList{"wet.WAV"});
}

TEST_F(WindowTest, LoadingGivesTheCloudWindAndRainBoxesTheWindowsColour)
{
    // This window is not the fixture's, so its colours before and after loading can be compared
    // without the fixture's loading having touched it.
    frmSkyrene fresh;
    const QColor background = fresh.palette().color(QPalette::Window);
    for (QLineEdit* box : fresh.txtAlertAlarmError)
        ASSERT_NE(box->palette().color(QPalette::Base), background) << "the boxes start in their own colour";
    State.Window = &fresh;
    // Loading works on the window the state points to, so State.Window is set to `fresh` for the
    // load and then reset to the fixture's window.
    fresh.EnsureLoaded();
    State.Window = &window;
    // Only the first three boxes take the window's colour; boxes 3 and 4 keep their own.
    for (size_t box = 0; box < 5; ++box)
        EXPECT_EQ(fresh.txtAlertAlarmError[box]->palette().color(QPalette::Base) == background, box < 3) << box;
}

TEST_F(WindowTest, AFirstRecordInsideTheStartUpHoldOffChangesNoConditionWord)
{
    State.Identity.FirmwareVer = 44;
    // A fresh state starts with a countdown of 80.
    ASSERT_EQ(State.Link.StartupCountdown, 80);
    // The first record ends the hold-off, setting the countdown to 0, but leaves the four
    // condition boxes empty; only the next record fills them.
    processsensordata(snowRecord);
    for (size_t box = 0; box < 4; ++box)
        EXPECT_EQ(window.txtAlertAlarmError[box]->text(), QString()) << box;
    EXPECT_EQ(State.Link.StartupCountdown, 0);

    processsensordata(snowRecord);
    EXPECT_EQ(window.txtAlertAlarmError[0]->text(), QStringLiteral("Very Cloudy"));
    EXPECT_EQ(window.txtAlertAlarmError[1]->text(), QStringLiteral("Very Windy"));
    EXPECT_EQ(window.txtAlertAlarmError[2]->text(), QStringLiteral("Snow"));
    EXPECT_EQ(window.txtAlertAlarmError[3]->text(), QStringLiteral("Very Light"));
}

TEST_F(WindowTest, TheMessageIndicatorTurnsGreenWithARecordAndRedAfterASilenceOf480Ticks)
{
    const QColor green = FromBgr(0x8000);
    const QColor red = FromBgr(0xFF);
    const QColor background = window.palette().color(QPalette::Window);
    State.Identity.FirmwareVer = 44;

    processsensordata(snowRecord);
    // The record alone sets no colour; the timer tick turns the indicator green.
    window.tmrTic();  // the tick that handled the record
    EXPECT_EQ(window.shaMsg->FillColour(), green);
    for (int tick = 1; tick <= 3; ++tick)
        window.tmrTic();
    EXPECT_EQ(window.shaMsg->FillColour(), green);
    window.tmrTic();
    EXPECT_EQ(window.shaMsg->FillColour(), background) << "the fourth tick after the record";
    // The silence keeps counting while the indicator shows the window colour, until tick 480 turns
    // it red.
    for (int tick = 5; tick < 480; ++tick)
        window.tmrTic();
    EXPECT_EQ(window.shaMsg->FillColour(), background);
    window.tmrTic();
    EXPECT_EQ(window.shaMsg->FillColour(), red) << "the 480th tick after the record";
}

} // namespace
