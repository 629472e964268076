/*
 * Start-up, the timer ticks and shut-down share the state held in State. Main sets the three busy
 * flags first, so that any timer callback returns at once until start-up ends. It then loads the
 * logs and settings and opens either a simulation file or the serial protocol. Next it creates the
 * 50, 1400 and 700 ms timers and only then clears the flags. Each callback runs its body through
 * runGuarded, so a body never runs inside itself. EndProgramSteps runs its steps once and ends the
 * process with std::_Exit.
 */
#include "XMain.h"

#include "IncomingMsgs.h"
#include "Logging.h"
#include "MonitorState.h"
#include "MonitorWindow.h"
#include "MsgSim.h"
#include "Registry.h"
#include "Report.h"
#include "RunProc.h"
#include "Shutdown.h"
#include "Timers.h"
#include "HostCommands.h"
#include "clsProtocol.h"

#include <cstdlib>

namespace {

// Main sets these true first and clears them last, so the timer bodies wait until start-up has
// finished.
void setBusyFlags(bool busy)
{
    State.Link.PollBusy = busy;
    State.Link.SoundBusy = busy;
    State.Link.BeepBusy = busy;
}

// The start values that start-up gives; the main window's load handler and
// the settings load give the rest.
void setStartValues()
{
    HeadIdentity& id = State.Identity;
    id.SerialText.clear();
    id.FirmwareText.clear();
    id.EvText.clear();
    id.SerialNum = 0;
    id.FirmwareVer = 0;
    id.DcVal = 254;
    id.EvVal = -1;
    id.WetCalStatus = QStringLiteral("-");
    id.ThermopileCalStatus = QStringLiteral("-");
    id.ThresholdsKnown = false;
    State.Thresholds = {};
    State.Link.TickCount = 0;
    State.Cal.CalLogActive = false;
    State.Readings.RoofCloseHold = 0;
    State.Alert.BeepLevel = 0;
    State.Alert.SoundLevel = 0;
    State.Alert.BeepPhase = 2;
    State.Automation.LastInstanceIndex = -1;
}

void writeStartUpLines()
{
    const bool open = OpenDebugLog();
    const QString line = State.Log.TimeStamp + QStringLiteral(" SkyreneII Start Up  Version ") + ProgramVersion;
    if (open) {
        DebugLogLine(QString());
        DebugLogLine(QString());
        DebugLogLine(line);
        CloseDebugLog();
    }
    LongTermLogLine(QString());
    LongTermLogLine(QString());
    LongTermLogLine(line);
}

// Creates one of the three timers; a timer that cannot be made ends the program.
bool createTimer(int32_t& id, int periodMs, void (*proc)(), const char* name)
{
    id = Timers::current().SetTimer(periodMs, proc);
    if (id != 0)
        return true;
    ReportError(QString::fromLatin1(name) + QStringLiteral(" timer not created. Ending Program"));
    EndProgram(EXIT_FAILURE);
    return false;
}

// Stays null until InstallServerStart is called; Main calls it only after all three timers exist.
void (*serverStart)() = nullptr;

} // namespace

void InstallServerStart(void (*start)())
{
    serverStart = start;
}

void Main()
{
    setBusyFlags(true);
    State.Link.ProtocolOpen = false;
    State.Link.ShuttingDown = false;
    setStartValues();
    State.Link.Proto = new clsProtocol;
    OpenLogs();
    ResetHeadingCount();
    writeStartUpLines();
    State.Link.LogNextT = true;
    LoadSettings();
    State.Window->InstallReg();
    State.SettingsApplied = true;

    State.Link.Simulating = false;
    // A simulation file takes the place of the head: when it opens, the serial port is never
    // tried.
    if (OpenSimFile()) {
        DebugLog(QStringLiteral("B"), QStringLiteral("main start up simulation"));
        State.Link.SimTick = 1;
        State.Link.Simulating = true;
        State.Window->ShowSimulating();
    }
    // A port number of 0 means no port. A failed open is only reported: start-up goes on, and
    // PollTick then has nothing to poll.
    if (!State.Link.Simulating && State.Settings.usbport != 0) {
        DebugLog(QStringLiteral("B"), QStringLiteral("main start up protocol"));
        if (State.Link.Proto->OpenProtocol(State.Settings.usbport, 4800, QStringLiteral("c")))
            State.Link.ProtocolOpen = true;
        else
            ReportError(QStringLiteral("c cannot open protocol.  Power on Orvane II?  Correct port number?"));
    }
    State.Window->ApplyWindowSize();

    // The || stops at the first timer that fails, so the later timers are not created. Start-up
    // then also skips the report command and the server start.
    if (!createTimer(State.Link.PollTimerId, 50, PollTimerProc, "Poll") ||
        !createTimer(State.Link.SoundTimerId, 1400, SoundTimerProc, "Sound") ||
        !createTimer(State.Link.BeepTimerId, 700, BeepTimerProc, "Beep"))
        return;

    if (!State.Link.Simulating)
        State.Link.Proto->SendMsg(CmdReport);
    if (serverStart)
        serverStart();
    // Cleared only now, so the first tick of each timer sees a finished start-up.
    setBusyFlags(false);
}

namespace {

void runGuarded(bool& busy, void (*body)())
{
    if (busy)
        return;
    busy = true;
    body();
    busy = false;
}

void soundTick() { State.Window->SoundTick(); }
void beepTick() { State.Window->BeepTick(); }

} // namespace

void PollTimerProc() { runGuarded(State.Link.PollBusy, PollTick); }
void SoundTimerProc() { runGuarded(State.Link.SoundBusy, soundTick); }
void BeepTimerProc() { runGuarded(State.Link.BeepBusy, beepTick); }

void PollTick()
{
    if (State.Link.Simulating) {
        // SimTick starts at 1, so the first turn is replayed on the first tick. After that it
        // comes every 32 ticks, 32 × 50 ms = 1.6 s.
        if (--State.Link.SimTick == 0) {
            State.Link.SimTick = 32;
            ReplayTurn();
        }
    } else if (State.Link.ProtocolOpen) {
        const QString m = State.Link.Proto->Poll();
        if (!m.isEmpty())
            ProcessMsg(m);
    }
    // Runs on every poll tick, whether the data comes from the simulation, the head or nowhere.
    State.Window->tmrTic();
}

void EndProgramSteps(int status)
{
    // ShuttingDown is set before any step below, so a call made during shut-down returns at once.
    if (State.Link.ShuttingDown)
        return;
    State.Link.ShuttingDown = true;
    // Settings are written back only once LoadSettings has filled them, so an early shut-down
    // stores no values that were never loaded.
    if (State.SettingsApplied)
        SaveSettings();

    // The timers are killed before the protocol and the window go, so no tick can use them half
    // torn down.
    for (int32_t* id : {&State.Link.PollTimerId, &State.Link.SoundTimerId, &State.Link.BeepTimerId}) {
        if (*id != 0)
            Timers::current().KillTimer(*id);
        *id = 0;
    }

    // OpenDebugLog refreshes TimeStamp before the line is built. The long-term log still gets the
    // line when the debug log cannot open.
    const bool debugOpen = OpenDebugLog();
    const QString line = State.Log.TimeStamp + QStringLiteral("   SkyreneII Shut Down");
    if (debugOpen) {
        DebugLogLine(line);
        CloseDebugLog();
    }
    LongTermLogLine(line);
    State.Files.LongTermLog.close();

    if (State.Link.ProtocolOpen)
        State.Link.Proto->CloseProtocol();
    delete State.Link.Proto;
    State.Link.Proto = nullptr;
    // A calibration's Quadrafit ends with the monitor rather than run on
    // unowned and write into the next run's exchange files.
    EndProcessBeforeExit();

    if (State.Link.Simulating)
        State.Files.SimFile.close();
    if (State.Window)
        State.Window->UnloadAll();
    // The process ends without the runtime's own clean-up: a file still open
    // (a calibration's log) is closed here, or its last lines would be lost.
    CloseFileSlots();
    std::_Exit(status);
}
