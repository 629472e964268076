#include "SensorData.h"

#include "Calibration.h"
#include "DataFile.h"
#include "DisplayTexts.h"
#include "IncomingMsgs.h"
#include "MonitorState.h"
#include "MonitorWindow.h"
#include "NumberText.h"
#include "Report.h"

namespace {

// The fields of a record, each converted into its store and checked.
class RecordFields {
public:
    explicit RecordFields(const MsgFields& fields) : f(fields) {}

    // A whole-number field: -1 unless the text converts; false after
    // reporting a value outside low..high.
    template <typename T>
    bool whole(int index, T& store, int low, int high, const char* message)
    {
        int16_t v;
        store = ReadInt16(text(index), &v) ? v : -1;
        return check(store >= low && store <= high, index, message);
    }

    // A decimal field: the preset unless the text converts.
    bool decimal(int index, double& store, double preset, double low, double high, const char* message)
    {
        store = readDecimal(index, preset);
        return check(store >= low && store <= high, index, message);
    }

    // The wind speed: -6 to 400 (the negative whole numbers are status codes
    // of the wind sensor), or exactly 999.9 or -999.9.
    bool wind(int index, double& store)
    {
        store = readDecimal(index, 999.9);
        return check((store >= -6 && store <= 400) || store == 999.9 || store == -999.9, index, "Bad WIND field ");
    }

    // A letter field: "N" 0, the lower-case letter 1, the upper-case letter 2.
    bool letter(int index, int16_t& store, QChar lower, const char* message)
    {
        const QString& t = text(index);
        store = 0;
        if (t == QLatin1String("N"))
            return true;
        if (t.size() == 1 && t[0] == lower) {
            store = 1;
            return true;
        }
        if (t.size() == 1 && t[0] == lower.toUpper()) {
            store = 2;
            return true;
        }
        return check(false, index, message);
    }

private:
    const QString& text(int index) const { return f[static_cast<size_t>(index)]; }

    double readDecimal(int index, double preset) const
    {
        double v;
        return ReadDouble(text(index), &v) ? v : preset;
    }

    bool check(bool valid, int index, const char* message) const
    {
        if (!valid)
            ReportError(QString::fromLatin1(message) + text(index));
        return valid;
    }

    const MsgFields& f;
};

// Raw slices of the record for the debug boxes, by character position
// (1 is the letter); a slice past the end is empty or cut short.
void showDebugBoxes(const QString& msg)
{
    State.Window->SetDebugBoxes(msg.mid(56, 19), msg.mid(75, 26), msg.mid(141, 6), msg.mid(122, 4));
}

// A roof close asked for by the head is held for ten records, so that one
// record that misses it does not open the roof again at once.
void stepRoofClose(int16_t closeFlag)
{
    int16_t& hold = State.Readings.RoofCloseHold;
    if (closeFlag == 1) {
        State.Window->SetRoofCloseLabel(QStringLiteral("Requesting Roof Close"));
        hold = 10;
    }
    if (hold <= 0)
        State.Window->SetRoofCloseLabel(QString());
    else
        --hold;
}

// Checks every field of the record in order into r; false at the first bad
// field, which has been reported.
bool parseFields(const MsgFields& a, HeadReadings& r)
{
    RecordFields f(a);
    if (!f.whole(0, r.HumAmbError, 0, 9, "Bad E field "))
        return false;
    if (r.HumAmbError > 0)
        ReportError(QStringLiteral("Humidity and ambient temperature sensor failure ") + QString::number(r.HumAmbError));
    if (!f.whole(1, r.CloudCondCode, 0, 3, "Bad C field ") || !f.whole(2, r.WindCondCode, 0, 3, "Bad W field ") ||
        !f.whole(3, r.RainCondCode, 0, 3, "Bad R field ") || !f.whole(4, r.SkyCondCode, 0, 4, "Bad 1 field ") ||
        !f.whole(5, r.RoofCloseFlag, 0, 1, "Bad c field "))
        return false;
    // A roof close is never lost to a bad field later in the record.
    stepRoofClose(r.RoofCloseFlag);
    if (!f.decimal(6, r.RelSkyTemp, 999.9, -1000, 1000, "Bad SKY field ") ||
        !f.decimal(7, r.AmbTemp, 999.9, -100, 100, "Bad AMB field ") || !f.wind(8, r.WindSpeed) ||
        !f.letter(9, r.WetCode, 'w', "Bad w field ") || !f.letter(10, r.RainCode, 'r', "Bad r field ") ||
        !f.decimal(11, r.Humidity, 999.9, 0, 100, "Bad HUM field ") ||
        !f.decimal(12, r.DewPoint, 999.9, -100, 100, "Bad DEW field ") ||
        !f.decimal(13, r.CaseTemp, 999.9, -1000, 1000, "Bad CASE field ") ||
        !f.decimal(14, r.HeaterPct, 999.9, 0, 100, "Bad HEA field ") ||
        !f.decimal(15, r.BlockTemp, 999.9, -1000, 1000, "Bad BLK field ") ||
        !f.whole(16, r.HeaterState, 0, 7, "Bad H field ") || !f.whole(24, r.SkyADU, 0, 1023, "Bad ASKY field ") ||
        !f.decimal(18, r.WindTempDif, 99.9, -5, 26.9, "Bad WNDTD field ") ||
        !f.decimal(30, r.DavisWindKmh, 999.9, -1000, 1000, "Bad DKMPH field ") ||
        !f.whole(31, r.DavisVane, 0, 360, "Bad DVNE field "))
        return false;
    if (State.Identity.FirmwareVer < 44) {
        // Older heads send no daylight fields.
        r.DayCondCode = 0;
        return true;
    }
    return f.whole(33, r.DayCondCode, 0, 3, "Bad D field ") && f.whole(34, r.DaylightADU, 0, 1023, "Bad ADAY field ");
}

uint32_t rainColour(int16_t rainCode)
{
    switch (rainCode) {
    case 2: return 0xFF0000;
    case 1: return 0xFFC0C0;
    default: return State.Window->BackgroundColour();
    }
}

uint32_t wetColour(int16_t wetCode)
{
    switch (wetCode) {
    case 2: return 0xFFA000;
    case 1: return 0xD0D090;
    default: return State.Window->BackgroundColour();
    }
}

// Everything that follows a good record, in this order.
void afterGoodRecord(const QString& msg)
{
    MonitorWindow& w = *State.Window;
    ControlCalibration(msg);
    w.showdata();
    w.SetRainShape(rainColour(State.Readings.RainCode));
    w.SetWetShape(wetColour(State.Readings.WetCode));
    w.ReportConditions();
    if (!State.Settings.datafile.isEmpty())
        WriteDataFile(MakeDisplayTexts(State.Readings, State.Settings.tempunit, State.Settings.windunit));
    State.Automation.DataReadyFlags.fill(1);
    State.Link.TicksSinceData = 0;
    State.Link.StartupCountdown = 0;
    w.SetStarting(false);
}

} // namespace

void processsensordata(const QString& msg)
{
    showDebugBoxes(msg);

    MsgFields fields;
    const int16_t last = SplitFields(msg, fields);
    const int16_t expected = State.Identity.FirmwareVer < 44 ? 32 : 34;
    if (last != expected) {
        ReportError(QStringLiteral("D record ended at field ") + QString::number(last));
        return;
    }

    // The readings change only when every field has passed, so that the
    // display and the automation clients never see a value that failed.
    HeadReadings scratch = State.Readings;
    if (!parseFields(fields, scratch))
        return;
    scratch.RoofCloseHold = State.Readings.RoofCloseHold;
    State.Readings = scratch;
    afterGoodRecord(msg);
}
