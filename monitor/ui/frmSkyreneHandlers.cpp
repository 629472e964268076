// The main window's handlers: the user's choices (alert boxes, on top, large
// window) and the service of the head (raw command, serial number, reset,
// calibration, setup dialog, hidden service codes), the button that ends a
// replay, and
// InstallReg, which applies the loaded settings to the window.

#include "frmSkyrene.h"

#include "Beeper.h"
#include "Calibration.h"
#include "Formatting.h"
#include "HostCommands.h"
#include "Logging.h"
#include "MonitorState.h"
#include "MsgSim.h"
#include "Registry.h"
#include "Screen.h"
#include "Shutdown.h"
#include "clsProtocol.h"
#include "frmSetup.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Service actions acknowledge themselves with this tone.
void acknowledge()
{
    // Blocks for the 400 ms of a 2500 Hz tone with no events run meanwhile, so a handler that
    // calls this holds the window still for that time.
    Beeper::current().beep(2500, 400);
}

// True while a recorded session is replayed; the head handlers return at once then, so nothing
// goes to the protocol.
bool replaying()
{
    return State.Link.Simulating;
}

} // namespace

// Runs a handler's work unless another handler of the window is running.
template <typename Work>
void frmSkyrene::Guarded(Work work)
{
    // Busy set by an outer handler makes this one a no-op: txtSecretCode_Change ticking chkLarge
    // fires chkLarge_Click, which returns here without saving.
    if (Busy != 0)
        return;
    Busy = 1;
    work();
    Busy = 0;
}

// Each box's index is captured by value so its handler knows which box fired; connecting twice
// would run every handler twice per signal.
void frmSkyrene::ConnectHandlers()
{
    for (int i = 0; i < static_cast<int>(chkAlertFor.size()); ++i)
        connect(chkAlertFor[i], &QCheckBox::toggled, this, [this, i] { chkAlertFor_Click(i); });
    for (int i = 0; i < static_cast<int>(chkAlertType.size()); ++i)
        connect(chkAlertType[i], &QCheckBox::toggled, this, [this, i] { chkAlertType_Click(i); });
    connect(chkOnTop, &QCheckBox::toggled, this, [this] { chkOnTop_Click(); });
    connect(chkLarge, &QCheckBox::toggled, this, [this] { chkLarge_Click(); });
    connect(cmdSend, &QPushButton::clicked, this, [this] { cmdSend_Click(); });
    connect(cmdSetSerNum, &QPushButton::clicked, this, [this] { cmdSetSerNum_Click(); });
    connect(cmdResetOrvaneII, &QPushButton::clicked, this, [this] { cmdResetOrvaneII_Click(); });
    connect(cmdCalibrate, &QPushButton::clicked, this, [this] { cmdCalibrate_Click(); });
    connect(cmdStopCalibrate, &QPushButton::clicked, this, [this] { cmdStopCalibrate_Click(); });
    connect(cmdSetup, &QPushButton::clicked, this, [this] { cmdSetup_Click(); });
    connect(cmdClearErr, &QPushButton::clicked, this, [this] { cmdClearErr_Click(); });
    connect(txtSecretCode, &QLineEdit::textChanged, this, [this] { txtSecretCode_Change(); });
    connect(cmdRemoveSim, &QPushButton::clicked, this, [this] { cmdRemoveSim_Click(); });
}

void frmSkyrene::InstallReg()
{
    // Settings must be loaded before any field below is read.
    EnsureLoaded();
    const MonitorSettings& s = State.Settings;
    move(TwipsToPixels(s.WinLeft), TwipsToPixels(s.WinTop));
    SetOnTop(s.ontopf);
    // Sizes 1 and 2 both tick the box; a setChecked that changes a box emits toggled, so its
    // handler saves settings unless Busy is set.
    chkLarge->setChecked(s.windowsize > 0);
    SetUnitLabels();
    // The order of this array is the order of chkAlertFor, which must hold at least nine boxes.
    const int16_t alertFor[9] = {s.cafcl, s.cafk, s.cafvk, s.cafca, s.cafw, s.cafvw, s.cafd, s.cafwt, s.cafr};
    for (int i = 0; i < 9; ++i)
        chkAlertFor[static_cast<size_t>(i)]->setChecked(alertFor[i] != 0);
    chkAlertType[0]->setChecked(s.catv != 0);
    chkAlertType[1]->setChecked(s.catb != 0);
    chkAlertType[2]->setChecked(s.cats != 0);
}

void frmSkyrene::SetOnTop(int16_t v)
{
    const bool onTop = v == 1;
    // Only a real change touches the flags, since setting them hides the window.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        // Changing the window's flags hides it; it keeps its place and size.
        if (shown)
            show();
    }
    chkOnTop->setChecked(v != 0);
}

void frmSkyrene::chkAlertFor_Click(int)
{
    Guarded([this] {
        ParkFocus();
        SaveSettings();
    });
}

void frmSkyrene::chkAlertType_Click(int)
{
    Guarded([this] {
        ParkFocus();
        SaveSettings();
    });
}

void frmSkyrene::chkOnTop_Click()
{
    Guarded([this] {
        SetOnTop(chkOnTop->isChecked() ? 1 : 0);
        SaveSettings();
    });
}

void frmSkyrene::chkLarge_Click()
{
    Guarded([this] {
        const bool ticked = chkLarge->isChecked();
        // A ticked box keeps the largest size; otherwise it selects 1, a cleared one 0.
        if (State.Settings.windowsize != 2 || !ticked)
            State.Settings.windowsize = ticked ? 1 : 0;
        SaveSettings();
        ApplyWindowSize();
    });
}

void frmSkyrene::cmdSend_Click()
{
    // Checked before Guarded, so during a replay the click neither sends nor marks the window
    // busy.
    if (replaying())
        return;
    Guarded([this] {
        const QString t = txtSend->text();
        // A leading apostrophe makes a log note instead of a command: "'hello" writes " hello"
        // under the tag "'" and nothing is sent.
        if (t.startsWith('\'')) {
            DebugLog(QStringLiteral("'"), ' ' + t.mid(1));
            acknowledge();
        } else if (State.Link.Proto->SendMsg(t)) {
            acknowledge();
        }
        ParkFocus();
    });
}

void frmSkyrene::cmdSetSerNum_Click()
{
    if (replaying())
        return;
    Guarded([this] {
        // Sent as CmdSetSerial, serialguard and the new number, joined by single spaces.
        State.Link.Proto->SendMsg(CmdSetSerial + ' ' + State.Settings.serialguard + ' ' + txtNewSerialNum->text());
        // The tone follows whatever SendMsg returned; CmdReport is then sent and showdata
        // refreshes the display.
        acknowledge();
        State.Link.Proto->SendMsg(CmdReport);
        showdata();
        ParkFocus();
    });
}

void frmSkyrene::cmdResetOrvaneII_Click()
{
    if (replaying())
        return;
    Guarded([this] {
        // No events run during the beep, so this text may not be painted before it is replaced
        // once ResetOrvane returns.
        txtDebug->setText(QStringLiteral("Resetting the sensor head"));
        acknowledge();
        DebugLog(QStringLiteral("h"), QStringLiteral("Reset Head Requested"));
        State.Link.Proto->ResetOrvane();
        txtDebug->setText(QStringLiteral("RAM dump started"));
        ParkFocus();
    });
}

void frmSkyrene::cmdCalibrate_Click()
{
    if (replaying())
        return;
    Guarded([this] {
        // A calibration that did not start leaves the focus where it is.
        if (StartCalibration(txtNewSerialNum->text()))
            ParkFocus();
    });
}

void frmSkyrene::cmdStopCalibrate_Click()
{
    if (replaying())
        return;
    Guarded([this] {
        StopCalibration();
        ParkFocus();
    });
}

void frmSkyrene::cmdSetup_Click()
{
    Guarded([this] {
        // The dialog object is reused between clicks; start() runs it each time.
        SetupDialog().start();
        ParkFocus();
    });
}

frmSetup& frmSkyrene::SetupDialog()
{
    // Created on first use with this window as its Qt parent, which deletes it along with the
    // window.
    if (!setupDialog)
        setupDialog = new frmSetup(this);
    return *setupDialog;
}

void frmSkyrene::cmdClearErr_Click()
{
    // Neither guarded nor stopped by a replay, so the error box can be cleared at any time.
    txtLastError->clear();
}

void frmSkyrene::txtSecretCode_Change()
{
    Guarded([this] {
        // textChanged fires on each keystroke, so every partial text is compared and a code
        // matches only once typed in full.
        const QString code = txtSecretCode->text();
        const MonitorSettings& s = State.Settings;
        // The large-window code is tested first and works even during a replay.
        if (code == s.codelarge) {
            // Set before ticking chkLarge; the tick's handler is blocked by Busy, and would keep
            // size 2 even if it ran.
            State.Settings.windowsize = 2;
            chkLarge->setChecked(true);
            ApplyWindowSize();
        } else {
            const struct {
                const QString& code;
                const QString& command;
            } services[] = {{s.codeservice1, CmdService1}, {s.codeservice2, CmdService2}, {s.codeservice3, CmdService3},
                            {s.codeservice4, CmdService4}, {s.codecalstep1, CmdCalStep1}};
            const auto match = std::find_if(std::begin(services), std::end(services),
                                            [&](const auto& service) { return code == service.code; });
            // Text that matches nothing stays in the box with no tone, so typing can go on;
            // service codes send nothing during a replay.
            if (match == std::end(services) || replaying())
                return;
            State.Link.Proto->SendMsg(match->command);
        }
        acknowledge();
        // Clearing emits textChanged again, which Guarded ignores while Busy is still set.
        txtSecretCode->clear();
        ParkFocus();
    });
}

// Not guarded: the replay can be stopped while another handler waits.
void frmSkyrene::cmdRemoveSim_Click()
{
    // The click does nothing unless a replay is running.
    if (!replaying())
        return;
    RemoveSimFile();
    cmdRemoveSim->setVisible(false);
    // The program exits with success once the replay file is removed.
    EndProgram(EXIT_SUCCESS);
}
