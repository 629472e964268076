#include "MonitorState.h"

MonitorState State;

void ClearMonitorState()
{
    for (QFile* f : {&State.Files.DebugLog, &State.Files.DataFile, &State.Files.CalLog, &State.Files.CalDataIn,
                     &State.Files.CalDataOut, &State.Files.CalDataFlag, &State.Files.LongTermLog,
                     &State.Files.FirmwareFile, &State.Files.SimFile}) {
        f->close();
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
