/*
 * Makes the main window behave. The constructor builds and wires the controls; the first call that
 * goes through EnsureLoaded runs Form_Load once, which sets the shared start values, opens the
 * sound player and shows the window. The timer entries and showdata turn the shared State into
 * fill colours and box texts, and several entries hand their work to free functions that take the
 * window. The status boxes are addressed by index, with 0 to 3 for the conditions and 4 for the
 * error line. Closing the window ends the program unless shutdown is already under way.
 */
#include "frmSkyrene.h"

#include "ColourHelpers.h"
#include "DisplayTexts.h"
#include "MonitorState.h"
#include "Shutdown.h"

#include "Alerts.h"
#include "Beeper.h"
#include "Conditions.h"
#include "Screen.h"
#include "Shape.h"
#include "SoundPlayer.h"
#include "WindowSize.h"
#include "frmSetup.h"

#include <QCloseEvent>

frmSkyrene::frmSkyrene()
{
    BuildControls();
    ConnectHandlers();
}

void frmSkyrene::EnsureLoaded()
{
    if (!loaded) {
        // loaded is set before Form_Load runs, so any call back into EnsureLoaded during the load
        // cannot start a second load.
        loaded = true;
        Form_Load();
    }
}

void SetWindowLoadStartValues()
{
    // These overwrite whatever the shared state held, so each window load restarts the start-up
    // hold-off, the ticks since data, the error count-down and the calibration phase.
    State.Link.StartupCountdown = 80;
    State.Alert.ErrorLineCountdown = 0;
    State.Link.TicksSinceData = 160;
    State.Cal.CalPhase = 0;
}

void frmSkyrene::Form_Load()
{
    SetWindowLoadStartValues();
    Busy = 0;
    // A fresh watch drops any Starting, NoData or LastOpenTick value left from before the load.
    watch = NoDataWatch{};
    SoundPlayer::current().open();
    // The cloud, wind and rain boxes take the window's colour; the daylight
    // box and the error line keep their own.
    for (int box = 0; box < 3; ++box) {
        QPalette palette = txtAlertAlarmError[box]->palette();
        // Base is the field's fill, so copying the Window colour into it makes the box blend into
        // the window.
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        txtAlertAlarmError[box]->setPalette(palette);
    }
    setWindowTitle(QStringLiteral("SkyreneII  V") + ProgramVersion);
    show();
    // ParkFocus checks isVisible, so it must come after show() or the focus would not be set.
    ParkFocus();
}

void frmSkyrene::ParkFocus()
{
    if (isVisible())
        chkLarge->setFocus();
}

void frmSkyrene::Form_Unload()
{
    // If shutdown is already under way, the close only accepts; otherwise the sound player is
    // closed before the program ends with success.
    if (!State.Link.ShuttingDown) {
        SoundPlayer::current().close();
        EndProgram(EXIT_SUCCESS);
    }
}

void frmSkyrene::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

void frmSkyrene::tmrTic()
{
    // TickNoDataWatch advances the watch and returns what the Msg shape should show; Unchanged
    // keeps the last fill, and Background blanks the shape to the window colour.
    switch (TickNoDataWatch(watch)) {
    case MsgIndicator::Green: shaMsg->SetFillColour(FromBgr(0x8000)); break;
    case MsgIndicator::Red: shaMsg->SetFillColour(FromBgr(0xFF)); break;
    case MsgIndicator::Background: shaMsg->SetFillColour(palette().color(QPalette::Window)); break;
    case MsgIndicator::Unchanged: break;
    }
}

void frmSkyrene::ApplyWindowSize()
{
    EnsureLoaded();
    const int16_t size = State.Settings.windowsize;
    // A size of 1 adds the normal band and 2 adds the large one too; 0, or any other value, shows
    // the small band alone, which is never hidden.
    normalBand->setVisible(size == 1 || size == 2);
    largeBand->setVisible(size == 2);
    // A fixed size stops the user from resizing. The height follows the chosen size and both
    // measures are converted from twips to pixels.
    setFixedSize(TwipsToPixels(WindowWidthTwips), TwipsToPixels(WindowHeightTwips(size)));
    show();
}

void frmSkyrene::BeepTick()
{
    EnsureLoaded();
    ::BeepTick(*this, Beeper::current());
}

void frmSkyrene::SoundTick()
{
    EnsureLoaded();
    ::SoundTick(*this, SoundPlayer::current());
}

void frmSkyrene::SetErrorLine(const QString& text, uint32_t colour, int fontSize)
{
    ShowStatus(4, text, colour, fontSize);
}

void frmSkyrene::SetLastError(const QString& timeStamp)
{
    txtLastError->setText(timeStamp);
}

void frmSkyrene::ShowSimulating()
{
    txtSimulating->setVisible(true);
    cmdRemoveSim->setVisible(true);
}

void frmSkyrene::UnloadAll()
{
    close();
}

void frmSkyrene::showdata()
{
    HeadReadings& r = State.Readings;
    // Humidity is limited in the shared readings themselves, not only on screen, before the texts
    // are made from it.
    r.Humidity = LimitHumidity(r.Humidity);
    const DisplayTexts t = MakeDisplayTexts(r, State.Settings.tempunit, State.Settings.windunit);
    txtSkyTemp->setText(t.SkyTemp);
    txtAmbientTemp->setText(t.AmbientTemp);
    txtSensorTemp->setText(t.SensorTemp);
    txtWind->setText(t.Wind);
    txtHumidity->setText(t.Humidity);
    txtDewPointTemp->setText(t.DewPointTemp);
    txtDaylight->setText(t.Daylight);
    txtHeater->setText(t.Heater);
    txtWindDif->setText(t.WindDif);
    txtDavisWind->setText(t.DavisWind);
    txtDavisVane->setText(t.DavisVane);

    // The head's identity goes to the setup dialog too, so that it shows
    // whenever the dialog is opened.
    const HeadIdentity& id = State.Identity;
    // SetupDialog creates and loads the dialog on its first use, so the first refresh makes it
    // even if the user never opens it.
    frmSetup& setup = SetupDialog();
    setup.txtSensorHeadInfo->setText(SensorHeadInfoText(id));
    txtSensorHeadInfo->setText(SensorHeadInfoText(id));
    // An unknown firmware version leaves the boxes as they are.
    if (!id.FirmwareText.isEmpty()) {
        setup.txtFirmWVersion->setText(id.FirmwareText);
        txtFirmWVersion->setText(id.FirmwareText);
    }
    txtEeversion->setText(id.EvText);
    txtEtype->setText(id.TyText);
}

void frmSkyrene::ReportConditions()
{
    EnsureLoaded();
    ::ReportConditions(*this);
}

void frmSkyrene::SetDebugText(const QString& text)
{
    txtDebug->setText(text);
}

void frmSkyrene::SetCalibratePhase(const QString& text)
{
    txtCalibratePhase->setText(text);
}

void frmSkyrene::SetCalibrateCount(const QString& text)
{
    txtCalibrateCount->setText(text);
}

void frmSkyrene::ClearNewSerialNum()
{
    txtNewSerialNum->clear();
}

void frmSkyrene::ShowConditionGoodAlert(const QString& text, int16_t box)
{
    ::ShowConditionGoodAlert(*this, text, box);
}

void frmSkyrene::SetRoofCloseLabel(const QString& text)
{
    lblRoofClose->setText(text);
}

void frmSkyrene::SetDebugBoxes(const QString& m1, const QString& m2, const QString& m3, const QString& m4)
{
    txtDMsg1->setText(m1);
    txtDMsg2->setText(m2);
    txtDMsg3->setText(m3);
    txtDMsg4->setText(m4);
}

uint32_t frmSkyrene::BackgroundColour() const
{
    return ToBgr(palette().color(QPalette::Window));
}

void frmSkyrene::SetRainShape(uint32_t colour)
{
    shaRain->SetFillColour(FromBgr(colour));
}

void frmSkyrene::SetWetShape(uint32_t colour)
{
    shaWet->SetFillColour(FromBgr(colour));
}

void frmSkyrene::SetStarting(bool starting)
{
    watch.Starting = starting;
}

void frmSkyrene::ShowStatus(int box, const QString& text, uint32_t colour, int fontSize)
{
    // at() throws for a box outside 0 to 4, where operator[] would not check.
    QLineEdit* status = txtAlertAlarmError.at(box);
    SetTextColour(status, colour);
    QFont font = status->font();
    font.setPointSize(fontSize);
    status->setFont(font);
    status->setText(text);
}

void frmSkyrene::RestoreWindow()
{
    // Only the minimized bit is cleared, so a maximized or full-screen state survives the restore.
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
}

void frmSkyrene::ClearErrorLine()
{
    txtAlertAlarmError[4]->clear();
}

void frmSkyrene::ClearRainWetShapes()
{
    const QColor background = palette().color(QPalette::Window);
    shaRain->SetFillColour(background);
    shaWet->SetFillColour(background);
}

bool frmSkyrene::AlertFor(int index) const
{
    // A partly checked box counts as off; only Qt::Checked gives true.
    return chkAlertFor.at(index)->checkState() == Qt::Checked;
}

bool frmSkyrene::AlertType(int index) const
{
    return chkAlertType.at(index)->checkState() == Qt::Checked;
}
