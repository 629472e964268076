#include "IncomingMsgs.h"

#include "Formatting.h"
#include "Logging.h"
#include "MonitorState.h"
#include "NumberText.h"
#include "Report.h"
#include "SensorData.h"

namespace {

const QString TagHeading = QStringLiteral("h");
const QString TagMessage = QStringLiteral("M");

const QString ResetHeading1 = QStringLiteral("  I  Sensor Head Reset Occurred");
const QString ResetHeading2 = QStringLiteral("  I  Ser# Firmw MCUC Cra Lcyc Serrs");
const QString ThermopileHeading = QStringLiteral("  C V          K     d  offs");
const QString WetnessCalHeading = QStringLiteral("  K V Factr Rawav Case Ambt Nomos Oscdry Minwav Dif");
const QString WetnessHeading = QStringLiteral("  W Case Ambt Wavgw Wavgc Nomos Rawwt Wetav");

// The message between tildes, so that a replay finds "~" in column 27 and
// the letter in column 28 of the debug line.
QString messageText(const QString& msg)
{
    return QStringLiteral(" ~") + msg + '~';
}

// A data record's line ends with the calibration phase and count and both unit labels.
QString dataSuffix()
{
    return FormatIntRight(static_cast<int16_t>(State.Cal.CalPhase), QStringLiteral("#0"), 2) +
           FormatIntRight(State.Cal.CalCount, QStringLiteral("#0"), 3) + State.Settings.TempUnitLabel +
           State.Settings.WindUnitLabel;
}

void spacerLine()
{
    DebugLog(QStringLiteral(" "), QString());
}

// A calibration status is the first character of the message's first field.
QString calStatus(const QString& msg)
{
    return msg.mid(2, 1);
}

void countMessage(const QString& msg)
{
    int16_t& count = State.Log.DHeadingCount;
    if (count == 0 && !msg.startsWith('D'))
        return;
    if (++count == 10)
        count = 0;
}

// A status or identity message: its heading and line in the debug log.
void logWithHeading(const QString& heading, const QString& line)
{
    DebugLog(TagHeading, heading);
    DebugLog(TagMessage, line);
}

// The same at once in the long-term log, while the head's identity and status
// messages are to be kept there (from start-up or a reset to the next "C").
void copyToLongTerm(const QString& heading, const QString& line)
{
    if (!State.Link.LogNextT)
        return;
    LongTermLogNow(TagHeading, heading);
    LongTermLogNow(TagMessage, line);
}

// While a calibration runs, its log also keeps the head's identity and
// calibration statuses, each under its heading (the debug heading without its
// letter); a failed write is passed over, as every write to that log is.
void copyToCalLog(const QString& heading, const QString& line)
{
    QFile& log = State.Files.CalLog;
    if (!State.Cal.CalLogActive || !log.isOpen())
        return;
    const QString& stamp = State.Log.TimeStamp;
    log.write((stamp + QStringLiteral(" H ") + heading.mid(4)).toLatin1() + "\r\n");
    log.write((stamp + ' ' + line).toLatin1() + "\r\n");
}

void processData(const QString& msg)
{
    const QString line = QStringLiteral(" ~") + msg + QStringLiteral("~ ") + dataSuffix();
    DebugLog(TagMessage, line);
    LongTermLog(TagMessage, line);
    // Until an identity message has told the firmware version, the record's
    // layout is unknown: it is only logged.
    if (State.Identity.FirmwareVer != 0)
        processsensordata(msg);
}

void processReset(const QString& msg)
{
    const QString line = messageText(msg);
    spacerLine();
    DebugLog(TagHeading, ResetHeading1);
    DebugLog(TagHeading, ResetHeading2);
    DebugLog(TagMessage, line);
    // After a reset the head's next identity and status messages go to the long-term log too.
    State.Link.LogNextT = true;
    LongTermLogNow(TagHeading, ResetHeading1);
    LongTermLogNow(TagHeading, ResetHeading2);
    LongTermLogNow(TagMessage, line);
}

void processIdentity(const QString& msg)
{
    const QString line = QStringLiteral(" ~") + msg + QStringLiteral("~ ") + ProgramVersion;
    logWithHeading(IdentityHeading(), line);
    ParseTMsg(msg);
    copyToCalLog(IdentityHeading(), msg + QStringLiteral("  ") + ProgramVersion);
    copyToLongTerm(IdentityHeading(), line);
}

void processThermopileCal(const QString& msg)
{
    const QString line = messageText(msg);
    logWithHeading(ThermopileHeading, line);
    State.Identity.ThermopileCalStatus = calStatus(msg);
    copyToCalLog(ThermopileHeading, msg);
    if (State.Link.LogNextT) {
        copyToLongTerm(ThermopileHeading, line);
        State.Link.LogNextT = false;
    }
}

void processWetnessCal(const QString& msg)
{
    const QString line = messageText(msg);
    logWithHeading(WetnessCalHeading, line);
    State.Identity.WetCalStatus = calStatus(msg);
    copyToCalLog(WetnessCalHeading, msg);
    copyToLongTerm(WetnessCalHeading, line);
}

void processWetness(const QString& msg)
{
    const QString line = messageText(msg);
    logWithHeading(WetnessHeading, line);
    copyToLongTerm(WetnessHeading, line);
}

enum class Width { Short, Long };

// A whole-number field: the preset, replaced by the text's value when it
// converts and fits the width.
int32_t wholeOr(const QString& text, int32_t preset, Width width)
{
    if (width == Width::Short) {
        int16_t v;
        return ReadInt16(text, &v) ? v : preset;
    }
    int32_t v;
    return ReadInt32(text, &v) ? v : preset;
}

double decimalOr(const QString& text, double preset)
{
    double v;
    return ReadDouble(text, &v) ? v : preset;
}

template <typename T>
bool inRange(T value, T low, T high)
{
    return value >= low && value <= high;
}

bool typeValid(int32_t value)
{
    return value == 255 || inRange(value, -1, 10);
}

} // namespace

QString DataColumnsHeading()
{
    return QStringLiteral("  D E C W R 1 c    SKY   AMB  WIND w r HUM") + QStringLiteral("   DEW  CASE HEA  BLKT H") +
           QStringLiteral("  PWR WNDTD WDROP  WAVG  WDRY RHT AHT") +
           QStringLiteral(" ASKY ACSE APSV ABLK AWND AVNE DKMPH VNE") + QStringLiteral(" RWOSC");
}

QString DataHeading()
{
    return DataColumnsHeading() + QStringLiteral(" D ADAY  PH CN T S");
}

QString IdentityHeading()
{
    return QStringLiteral("  T  Ser# Firmw Serrs  Cldy VCldy Windy VWindy  Rain   Wet  DC   Day  Vday  Ty SNBot "
                          "SNTop EV WCC  SkyrV");
}

void ProcessMsg(const QString& msg)
{
    if (msg.startsWith('D') && State.Log.DHeadingCount == 0) {
        spacerLine();
        DebugLog(TagHeading, DataHeading());
    }
    countMessage(msg);

    const char16_t letter = msg.isEmpty() ? u'\0' : msg.front().unicode();
    switch (letter) {
    case 'D': processData(msg); break;
    case 'I': processReset(msg); break;
    case 'T': processIdentity(msg); break;
    case 'C': processThermopileCal(msg); break;
    case 'K': processWetnessCal(msg); break;
    case 'W': processWetness(msg); break;
    default: DebugLog(TagMessage, messageText(msg)); break;
    }
}

void ParseTMsg(const QString& msg)
{
    MsgFields f;
    SplitFields(msg, f);
    HeadIdentity& id = State.Identity;
    HeadThresholds& th = State.Thresholds;
    const auto check = [&f](bool valid, const char* message, int index) {
        if (!valid)
            ReportError(QString::fromLatin1(message) + f[static_cast<size_t>(index)]);
        return valid;
    };

    id.SerialNum = wholeOr(f[0], 0, Width::Long);
    if (!check(inRange(id.SerialNum, 500, 65534), "T - Bad Ser# field ", 0))
        return;
    id.SerialText = f[0];
    // A firmware number that is out of range, not a number or missing is never
    // taken: it opens the way for data records and decides their length, and
    // a 0 taken in silence would shut that way until the no-data reopen.
    int32_t firmware = 0;
    if (!check(ReadInt32(f[1], &firmware) && inRange(firmware, 0, 65534), "T - Bad Firmw field ", 1))
        return;
    id.FirmwareVer = firmware;
    id.FirmwareText = f[1];

    th.CloudyThresh = decimalOr(f[3], 0);
    if (!check(inRange(th.CloudyThresh, -100.0, 0.0), "T - Bad Cldy field ", 3))
        return;
    th.VCloudyThresh = decimalOr(f[4], 0);
    if (!check(inRange(th.VCloudyThresh, -100.0, 0.0), "T - Bad VCldy field ", 4))
        return;
    th.WindyThresh = decimalOr(f[5], 0);
    if (!check(inRange(th.WindyThresh, 0.0, 100.0), "T - Bad Windy field ", 5))
        return;
    th.VWindyThresh = decimalOr(f[6], 0);
    if (!check(inRange(th.VWindyThresh, 0.0, 100.0), "T - Bad VWindy field ", 6))
        return;
    th.RainThresh = static_cast<int16_t>(wholeOr(f[7], 0, Width::Short));
    if (!check(inRange<int16_t>(th.RainThresh, 0, 100), "T - Bad Rain field ", 7))
        return;
    th.WetThresh = static_cast<int16_t>(wholeOr(f[8], 0, Width::Short));
    if (!check(inRange<int16_t>(th.WetThresh, 0, 1000), "T - Bad Wet field ", 8))
        return;
    th.DayThresh = static_cast<int16_t>(wholeOr(f[10], 0, Width::Short));
    if (!check(th.DayThresh >= 1, "T - Bad Day field ", 10))
        return;
    th.VDayThresh = static_cast<int16_t>(wholeOr(f[11], 0, Width::Short));
    if (!check(th.VDayThresh >= 1, "T - Bad VDay field ", 11))
        return;

    id.DcVal = wholeOr(f[9], 254, Width::Short);
    if (!check(id.DcVal == 0 || id.DcVal == 1 || id.DcVal == 255, "T - Bad DC field ", 9))
        return;
    id.DcText = f[9];
    id.TyVal = wholeOr(f[12], -1, Width::Short);
    if (!check(typeValid(id.TyVal), "T - Bad Ty field ", 12))
        return;
    id.TyText = f[12];
    id.EvVal = wholeOr(f[15], -1, Width::Short);
    if (!check(typeValid(id.EvVal), "T - Bad EV field ", 15))
        return;
    id.EvText = f[15];
    id.ThresholdsKnown = true;
}

int16_t SplitFields(const QString& msg, MsgFields& fields)
{
    QString s = msg.mid(2) + ' ';
    const QChar separator = DecimalSeparator();
    if (separator != '.')
        s.replace('.', separator);
    for (int16_t i = 0; i < 50; ++i) {
        const qsizetype blank = s.indexOf(' ');
        if (blank < 0)
            return static_cast<int16_t>(i - 1);
        fields[static_cast<size_t>(i)] = s.left(blank);
        qsizetype next = blank + 1;
        while (next < s.size() && s[next] == ' ')
            ++next;
        s = s.mid(next);
    }
    return 49;
}

void ResetHeadingCount()
{
    State.Log.DHeadingCount = 0;
}
