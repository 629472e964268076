#include "Calibration.h"

#include "Beeper.h"
#include "CalibrationFiles.h"
#include "Dialogs.h"
#include "Formatting.h"
#include "HostCommands.h"
#include "IncomingMsgs.h"
#include "Logging.h"
#include "MonitorState.h"
#include "MonitorWindow.h"
#include "Pump.h"
#include "RegularFile.h"
#include "Report.h"
#include "RunProc.h"
#include "clsProtocol.h"

#include <QDir>

#include <cmath>
#include <limits>

namespace {

// The folder of the calibration logs; the user makes it, as a calibration
// needs it to exist.
QString calLogFolder()
{
    return QDir::homePath() + QStringLiteral("/Orvane2/Serial/");
}

// Appends a line to the calibration log; without an open log nothing is
// written, and a failed write is passed over.
void calLogLine(const QString& line)
{
    QFile& log = State.Files.CalLog;
    if (!log.isOpen())
        return;
    log.write(line.toLatin1() + "\r\n");
    log.flush();
}

void calLogStamped(const QString& text)
{
    calLogLine(State.Log.TimeStamp + text);
}

void failCalibration(const QString& report)
{
    ReportError(report);
    AbandonCalibration();
}

void nextPhase(int32_t phase, int16_t count)
{
    State.Cal.CalPhase = phase;
    State.Cal.CalCount = count;
}

QString commandNumber(double value)
{
    // The record's checks keep temperatures far inside 16 bits.
    return QString::number(CommandValue(value).value());
}

QString heaterCommand(double setPoint)
{
    return CmdHeaterSet + ' ' + commandNumber(setPoint);
}

enum class SendResult { Acked, NotAcked, Superseded };

// Sends a phase's command. Not acknowledged: the phase acts again on the third
// record after. Superseded: a stop or a new start came while the send waited,
// and the step must do nothing more.
SendResult sendStep(const QString& command)
{
    const uint32_t run = State.Cal.CalRun;
    const bool acked = State.Link.Proto->SendMsg(command);
    if (State.Cal.CalRun != run)
        return SendResult::Superseded;
    if (!acked) {
        State.Cal.CalCount = 2;
        return SendResult::NotAcked;
    }
    return SendResult::Acked;
}

void RecordCalPoint(size_t i)
{
    const HeadReadings& r = State.Readings;
    CalibrationState& c = State.Cal;
    c.CalSkyADU.at(i) = r.SkyADU;
    c.CalCaseT.at(i) = r.CaseTemp;
    c.CalAmbT.at(i) = r.AmbTemp;
    if (r.BlockTemp >= -99) {
        c.CalBlockT.at(i) = r.BlockTemp;
    } else {
        // The head has no block temperature.
        c.CalBlockT.at(i) = r.AmbTemp;
        State.Window->ShowConditionGoodAlert(QStringLiteral("No block temperature, ambient used instead"), 0);
    }
}

// Three equal steps from the case temperature of point 0 to 69 degrees C.
void computeSetPoints()
{
    std::array<double, 4>& set = State.Cal.CalSet;
    set[0] = State.Cal.CalCaseT[0];
    const double step = (69 - set[0]) / 3;
    for (size_t i = 1; i < set.size(); ++i)
        set[i] = set[i - 1] + step;
}

// Records point i and sends the next set point (the heater off after the
// last point); on success the log gets the point's record.
void recordPoint(size_t i, const QString& msg, int16_t nextCount)
{
    RecordCalPoint(i);
    if (i == 0)
        computeSetPoints();
    const QString sent = i < 3 ? heaterCommand(State.Cal.CalSet[i + 1]) : CmdHeaterSet + QStringLiteral(" 0");
    if (sendStep(sent) != SendResult::Acked)
        return;
    if (i == 0)
        calLogStamped(' ' + DataColumnsHeading());
    calLogStamped(' ' + QString::number(i + 1) + ' ' + msg);
    nextPhase(static_cast<int32_t>(7 + i), nextCount);
}

void handOver()
{
    DebugLog(QStringLiteral("e"), QStringLiteral("start calibration computation"));
    QString failure;
    if (!WriteCalExchangeFiles(&failure)) {
        failCalibration(failure);
        return;
    }
    StartProcess(QStringLiteral("Quadrafit"));
    nextPhase(11, 20);
}

// Phase 11, on every record: Quadrafit's result once its flag reads 1.
void checkResult()
{
    CalibrationState& c = State.Cal;
    QString failure;
    bool ready = false;
    if (!ReadCalDataFlag(&ready, &failure)) {
        failCalibration(failure);
        return;
    }
    if (!ready) {
        if (--c.CalCount <= 0)
            failCalibration(QStringLiteral("Quadrafit timeout"));
        return;
    }
    CalValues values;
    if (!ReadCalDataOut(&values, &failure)) {
        failCalibration(failure.isEmpty() ? QStringLiteral("Bad Quadrafit result") : failure);
        return;
    }
    CalValuesToState(values);
    calLogLine(CalResultHeading());
    calLogLine(CalResultLine());
    DebugLog(QStringLiteral("f"), QStringLiteral("end calibration computation"));

    const std::optional<int16_t> a = CommandValue(c.CalK * 1e10);
    const std::optional<int16_t> b = CommandValue(c.CalD * 1000);
    const std::optional<int16_t> d = CommandValue(c.CalOffs * 1000);
    if (!a || !b || !d) {
        failCalibration(QStringLiteral("Bad Quadrafit result"));
        return;
    }
    // Only a good result is taken: Quadrafit is left to end by itself.
    CloseProcessHandles();
    const SendResult sent = sendStep(CmdThermopileCal + ' ' + QString::number(*a) + ' ' + QString::number(*b) +
                                     ' ' + QString::number(*d));
    if (sent == SendResult::Superseded)
        return;
    if (sent == SendResult::Acked)
        c.CalPhase = 12;
    c.CalCount = 2;
}

void complete()
{
    CalibrationState& c = State.Cal;
    c.CalLogActive = false;
    calLogStamped(QStringLiteral(" E Calibration completed"));
    State.Files.CalLog.close();
    DebugLog(QStringLiteral("C"), QStringLiteral("Calibration done"));
    State.Window->ClearNewSerialNum();
    const uint32_t run = c.CalRun;
    Pump& pump = Pump::current();
    for (int i = 0; i < 3; ++i) {
        Beeper::current().beep(500, 300);
        pump.pump();
        pump.sleep(200);
        pump.pump();
    }
    // A stop and a new start may have come during the pumps: that one stays.
    if (c.CalRun == run)
        c.CalPhase = 0;
}

// The phase acts on the record that finds its count-down at 0.
void act(const QString& msg)
{
    CalibrationState& c = State.Cal;
    switch (c.CalPhase) {
    case 1: nextPhase(2, 0); break;
    case 2:
        if (sendStep(CmdCalStep1) == SendResult::Acked)
            nextPhase(3, 2);
        break;
    case 3:
        if (sendStep(CmdCalStep2) == SendResult::Acked)
            nextPhase(4, 2);
        break;
    case 4: nextPhase(5, 2); break;
    case 5:
        if (sendStep(heaterCommand(State.Readings.AmbTemp + 2)) == SendResult::Acked)
            nextPhase(6, 12);
        break;
    case 6: recordPoint(0, msg, 16); break;
    case 7: recordPoint(1, msg, 16); break;
    case 8: recordPoint(2, msg, 25); break;
    case 9: recordPoint(3, msg, 2); break;
    case 10: handOver(); break;
    case 12:
        c.CalLogActive = true;
        if (sendStep(CmdReport) == SendResult::Acked)
            nextPhase(13, 2);
        break;
    case 13: complete(); break;
    default: break;
    }
}

void stepPhase(const QString& msg)
{
    const CalibrationState& c = State.Cal;
    const HeadReadings& r = State.Readings;
    switch (c.CalPhase) {
    case 0: return;
    // A wet sky sensor (998 or more) holds phase 6 without counting.
    case 6:
        if (std::abs(r.RelSkyTemp) >= 998)
            return;
        break;
    // Points 1 to 3 wait, without counting, for the heater to hold its set point.
    case 7:
    case 8:
    case 9:
        if (r.HeaterState != 1)
            return;
        break;
    // A Quadrafit still running here belongs to a calibration that has
    // ended, and nothing it writes is wanted: running beside a new one, it
    // could write its result into this calibration's exchange. It is ended,
    // killed after a short grace if need be, and the hand-over waits for it,
    // without counting.
    case 10:
        if (ProcessRunning()) {
            EndProcess();
            ReportMessage(QStringLiteral("Earlier Quadrafit still running"));
            return;
        }
        break;
    // No count-down wait: the result check runs on every record.
    case 11: checkResult(); return;
    default: break;
    }
    if (State.Cal.CalCount != 0) {
        --State.Cal.CalCount;
        return;
    }
    act(msg);
}

QString debugText()
{
    const QString pattern = QStringLiteral("00.0");
    QString text = FormatDblRight(State.Readings.BlockTemp, pattern, 4);
    for (const double set : State.Cal.CalSet)
        text += FormatDblRight(set, pattern, 5);
    return text;
}

} // namespace

bool ValidSerialText(const QString& text)
{
    if (text.size() != 5)
        return false;
    for (const QChar ch : text) {
        if (ch < '0' || ch > '9')
            return false;
    }
    const int n = text.toInt();
    return n >= 500 && n <= 65535;
}

std::optional<int16_t> CommandValue(double value)
{
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<int16_t>::min() && rounded <= std::numeric_limits<int16_t>::max()))
        return std::nullopt;
    return static_cast<int16_t>(rounded);
}

bool StartCalibration(const QString& serial)
{
    if (State.Cal.CalPhase != 0)
        return false;
    if (!ValidSerialText(serial)) {
        ReportError(QStringLiteral("Bad serial number field ~") + serial + '~');
        return false;
    }
    const QString name = QStringLiteral("cal") + serial + QStringLiteral(".txt");
    // The log keeps no name of its own once open: the path is kept here.
    const QString path = calLogFolder() + name;
    QString description;
    if (!OpenRegularFile(State.Files.CalLog, path, QIODevice::WriteOnly | QIODevice::Append, &description)) {
        Dialogs::current().messageBox(QStringLiteral("For file ") + name + QStringLiteral(" error: ") + description,
                                      Dialogs::Buttons::Ok, Dialogs::Icon::None, QStringLiteral("SkyreneII"));
        return false;
    }
    State.Identity.SerialText = serial;
    DebugLog(QStringLiteral("C"), QStringLiteral("open ") + path);
    calLogLine(QString());
    calLogStamped(QStringLiteral(" S Calibration Starting for #") + serial);
    Beeper::current().beep(2500, 400);
    ++State.Cal.CalRun;
    nextPhase(1, 0);
    State.Window->SetCalibratePhase(QStringLiteral("1"));
    return true;
}

void StopCalibration()
{
    CalibrationState& c = State.Cal;
    c.CalStopping = true;
    const bool acked = State.Link.Proto->SendMsg(CmdHeaterSet + QStringLiteral(" 0"));
    c.CalStopping = false;
    if (!acked)
        return;
    Beeper::current().beep(2500, 400);
    c.CalCount = 0;
    AbandonCalibration();
}

void ControlCalibration(const QString& msg)
{
    if (State.Link.Simulating)
        return;
    if (State.Cal.CalPhase != 0)
        State.Window->SetDebugText(debugText());
    // The same rule as the poll tick's: the link is stepped only while it is open.
    if (State.Link.ProtocolOpen)
        State.Link.Proto->PollNoMsg();
    if (!State.Cal.CalStopping)
        stepPhase(msg);
    State.Window->SetCalibratePhase(QString::number(State.Cal.CalPhase));
    State.Window->SetCalibrateCount(QString::number(State.Cal.CalCount));
}

void AbandonCalibration()
{
    CalibrationState& c = State.Cal;
    c.CalPhase = 0;
    c.CalLogActive = false;
    ++c.CalRun;
    // A Quadrafit still running, whether or not it gave its result, could
    // otherwise write into the exchange files that the next calibration reads.
    EndProcess();
    calLogStamped(QStringLiteral(" X Calibration aborted"));
    State.Files.CalLog.close();
}
