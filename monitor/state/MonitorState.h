#pragma once
// The monitor's process-wide state: one instance, `State`, read and written
// directly by every module on the one UI thread. Temperatures are held in
// degrees C and wind speeds in km/h; the chosen units apply only to what the
// monitor shows and writes to the data file.

#include "LoadProgress.h"

#include <QFile>
#include <QString>

#include <array>
#include <cstdint>

class clsComPort;
class clsProtocol;
class MonitorWindow;

// The head's condition codes; 0 is always "unknown", then the states rising.
enum SkyCond : int32_t { skyUnknown = 0, skyClear = 1, skyCloudy = 2, skyVeryCloudy = 3, skyWet = 4 };
enum CloudCond : int32_t { cloudUnknown = 0, cloudClear = 1, cloudCloudy = 2, cloudVeryCloudy = 3 };
enum WindCond : int32_t { windUnknown = 0, windCalm = 1, windWindy = 2, windVeryWindy = 3 };
enum RainCond : int32_t { rainUnknown = 0, rainDry = 1, rainWet = 2, rainRain = 3 };
enum DayCond : int32_t { dayUnknown = 0, dayDark = 1, dayLight = 2, dayVeryLight = 3 };

inline const QString ProgramVersion = QStringLiteral("3.007");

// The values of the last good data record.
struct HeadReadings {
    int16_t RoofCloseHold = 0;
    int16_t HumAmbError = 0;
    int32_t CloudCondCode = 0;
    int32_t WindCondCode = 0;
    int32_t RainCondCode = 0;
    int32_t SkyCondCode = 0;
    int16_t RoofCloseFlag = 0;
    double RelSkyTemp = 0;  // -998 means the sky sensor is wet
    double AmbTemp = 0;
    double WindSpeed = 0;   // -1 to -6 are status codes of the head's wind sensor
    int16_t WetCode = 0;
    int16_t RainCode = 0;
    double Humidity = 0;
    double DewPoint = 0;
    double CaseTemp = 0;
    double HeaterPct = 0;
    double BlockTemp = 0;
    int16_t HeaterState = 0;
    int16_t SkyADU = 0;
    double WindTempDif = 0;
    double DavisWindKmh = 0;
    int16_t DavisVane = 0;
    int32_t DayCondCode = 0;
    int16_t DaylightADU = 0;
};

// What the identity message "T" and the status messages "K" and "C" tell.
struct HeadIdentity {
    QString SerialText;
    int32_t SerialNum = 0;
    QString FirmwareText;
    int32_t FirmwareVer = 0;  // 0: no identity message yet, data records are only logged
    QString DcText;
    int32_t DcVal = 0;
    QString TyText;
    int32_t TyVal = 0;
    QString EvText;
    int32_t EvVal = 0;
    QString WetCalStatus;
    QString ThermopileCalStatus;
    bool ThresholdsKnown = false;
};

// The eight thresholds the head judges its conditions by.
struct HeadThresholds {
    double CloudyThresh = 0;
    double VCloudyThresh = 0;
    double WindyThresh = 0;
    double VWindyThresh = 0;
    int16_t RainThresh = 0;
    int16_t WetThresh = 0;
    int16_t DayThresh = 0;
    int16_t VDayThresh = 0;
};

// What the settings store keeps, and the unit labels derived from it.
struct MonitorSettings {
    QString datafile;
    QString firmwfile;
    QString TempUnitLabel;
    QString WindUnitLabel;
    int32_t WinTop = 0;
    int32_t WinLeft = 0;
    int16_t usbport = 0;
    int16_t tempunit = 0;
    int16_t windunit = 0;
    int16_t windowsize = 0;
    int16_t ontopf = 0;
    int16_t datafiletype = 0;
    // Alert-for switches as loaded: Clear, Cloudy, Very Cloudy, Dry, Wet, Rain, Calm, Windy, Very Windy.
    int16_t cafcl = 0, cafk = 0, cafvk = 0, cafd = 0, cafwt = 0, cafr = 0, cafca = 0, cafw = 0, cafvw = 0;
    // Alert-type switches as loaded: visual, beeper, sound.
    int16_t catv = 0, catb = 0, cats = 0;
    // The guard number the head wants before it takes a new serial number, and
    // the hidden service codes of the main window: settings of their own, so
    // that none of them is built into the program.
    QString serialguard;
    QString codelarge, codeservice1, codeservice2, codeservice3, codeservice4, codecalstep1;
};

struct AlertState {
    int16_t ErrorLineCountdown = 0;
    int32_t BeepLevel = 0;
    int32_t SoundLevel = 0;
    int32_t BeepPhase = 0;
};

struct LinkState {
    int32_t PollTimerId = 0;
    int32_t SoundTimerId = 0;
    int32_t BeepTimerId = 0;
    bool PollBusy = false;
    bool SoundBusy = false;
    bool BeepBusy = false;
    bool ShuttingDown = false;
    clsProtocol* Proto = nullptr;  // created by start-up, released by shut-down; owns the serial port
    bool ProtocolOpen = false;
    bool Simulating = false;
    int16_t SimTick = 0;
    int16_t RequestCountdown = 0;
    int32_t TicksSinceData = 0;
    int16_t StartupCountdown = 0;
    int32_t TickCount = 0;
    bool LogNextT = false;
    clsComPort* ComPort = nullptr;  // the serial port; created and released with Proto
};

// One file object per role, so that no two roles ever share a file.
struct FileSlots {
    QFile DebugLog;
    QFile DataFile;
    QFile CalLog;
    QFile CalDataIn;
    QFile CalDataOut;
    QFile CalDataFlag;
    QFile LongTermLog;
    QFile FirmwareFile;
    QFile SimFile;
};

struct LogState {
    QString LogFolder;  // ends with a separator
    QString DateText;
    QString TimeStamp;
    QString LastLogDate;
    QString DebugLogName;
    QString LongTermLogName;
    QString LastMinuteTens;
    int16_t LtHeadingCount = 0;
    int16_t DHeadingCount = 0;
    QString SimLine;
};

struct CalibrationState {
    std::array<double, 4> CalSet{};
    std::array<double, 4> CalSkyADU{};
    std::array<double, 4> CalCaseT{};
    std::array<double, 4> CalAmbT{};
    std::array<double, 4> CalBlockT{};
    bool CalLogActive = false;
    double CalK = 0;
    double CalD = 0;
    double CalEps = 0;
    double CalOffs = 0;
    std::array<double, 4> CalDifs{};
    double CalInitK = 0;
    double CalInitO = 0;
    double CalSumSq = 0;
    int32_t CalPhase = 0;
    int16_t CalCount = 0;
    // A stop waits for the head's answer: records do not step the phases meanwhile.
    bool CalStopping = false;
    // Counts every start and end of a calibration, so that a step whose send
    // returns after a stop or a new start knows it is no longer its own.
    uint32_t CalRun = 0;
};

struct AutomationState {
    int16_t LiveObjects = 0;
    int16_t ObjectCreated = 0;
    int16_t StartMode = 0;
    std::array<int32_t, 101> DataReadyFlags{};
    int32_t LastInstanceIndex = 0;
    // Which instance numbers live objects hold: a good record sets every
    // data-ready slot, so a slot cannot tell a released number by itself.
    std::array<bool, 101> InstanceHeld{};
};

// The outside computation program that a calibration starts.
struct ProcessRun {
    qint64 ProcInfo = 0;  // its process id; 0 while none was started
    QString StartInfo;    // the folder it was started in, where the exchange files lie
};

struct MonitorState {
    HeadReadings Readings;
    HeadIdentity Identity;
    HeadThresholds Thresholds;
    MonitorSettings Settings;
    AlertState Alert;
    LinkState Link;
    FileSlots Files;
    LogState Log;
    CalibrationState Cal;
    AutomationState Automation;
    ProcessRun Proc;
    LoadProgress Load;
    // The main window, reached through the interface that the lower modules
    // need of it; start-up wires it in before anything reports.
    MonitorWindow* Window = nullptr;
    // Settings are saved at shut-down only once they were loaded and applied
    // in this run, so that an early shut-down never overwrites them with blanks.
    bool SettingsApplied = false;
};

extern MonitorState State;

// Closes every file that is still open, so that what was written to it
// reaches the disk before the process ends.
void CloseFileSlots();

// Returns the state to what it holds before start-up runs: every field zero,
// empty or false, every file closed, no link object.
void ClearMonitorState();
