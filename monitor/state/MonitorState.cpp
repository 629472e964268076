/*
 * Defines the one shared State, with helpers that close its files or return it to its start-up
 * contents.
 */
#include "MonitorState.h"

MonitorState State;

namespace {

std::array<QFile*, 9> fileSlots()
{
    // Lists all nine roles of FileSlots, so both helpers reach each file.
    return {&State.Files.DebugLog, &State.Files.DataFile, &State.Files.CalLog, &State.Files.CalDataIn,
            &State.Files.CalDataOut, &State.Files.CalDataFlag, &State.Files.LongTermLog,
            &State.Files.FirmwareFile, &State.Files.SimFile};
}

} // namespace

void CloseFileSlots()
{
    for (QFile* f : fileSlots())
        f->close();
}

void ClearMonitorState()
{
    for (QFile* f : fileSlots()) {
        f->close();
        // QFile cannot be assigned, so each file is closed and its name emptied instead of
        // replacing Files.
        f->setFileName(QString());
    }
    State.Readings = {};
    State.Identity = {};
    State.Thresholds = {};
    State.Settings = {};
    State.Alert = {};
    State.Link = {};
    State.Log = {};
    State.Cal = {};
    State.Automation = {};
    State.Proc = {};
    State.Load = {};
    State.Window = nullptr;
    State.SettingsApplied = false;
}
