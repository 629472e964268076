#include "clsProtocol.h"

#include "HostCommands.h"
#include "Logging.h"
#include "MonitorState.h"
#include "MonitorWindow.h"
#include "Pump.h"
#include "Report.h"
#include "clsComPort.h"

#include <algorithm>

namespace {

const QChar STX(2);
const QString RequestByte(QChar(1));
const QString ResetMsg(QChar(0));

// Polls until the next request byte: after an answered exchange, at the
// start of a memory dump and after each line of it.
constexpr int16_t RequestEvery = 45;
constexpr int16_t DumpStartWait = 960;
constexpr int16_t DumpLineWait = 192;

constexpr int SendTimeoutMs = 10000;
constexpr int WaitStepMs = 50;
constexpr int AfterFailureMs = 200;

bool isPoll(const QString& line)
{
    return line.size() == 2 && line[1] == 'P';
}

// A message frame as it may be logged: the serial-number command's guard
// number is masked, and so is the frame's CRC, which would give it away.
QString FrameForLog(const QString& frame)
{
    if (frame.size() < 6 || frame[0] != STX || frame[1] != 'm')
        return frame;
    const QString msg = frame.mid(2, frame.size() - 6);
    const QString shown = CommandForLog(msg);
    if (shown == msg)
        return frame;
    return frame.left(2) + shown + QStringLiteral("****");
}

} // namespace

// Registers a waiter for as long as it waits.
class clsProtocol::WaiterScope {
public:
    WaiterScope(clsProtocol& p, Waiter& w)
        : proto(p), waiter(w)
    {
        waiter.id = ++proto.LastId;
        if (waiter.id == 0)
            waiter.id = ++proto.LastId;
        proto.Waiters.push_back(&waiter);
    }
    ~WaiterScope() { std::erase(proto.Waiters, &waiter); }
    WaiterScope(const WaiterScope&) = delete;
    WaiterScope& operator=(const WaiterScope&) = delete;

private:
    clsProtocol& proto;
    Waiter& waiter;
};

clsProtocol::clsProtocol(std::unique_ptr<SerialDevice> device)
    : Port(std::make_unique<clsComPort>(std::move(device)))
{
    State.Link.ComPort = Port.get();
}

clsProtocol::~clsProtocol()
{
    if (State.Link.ComPort == Port.get())
        State.Link.ComPort = nullptr;
}

void clsProtocol::Log(char letter, const QString& text)
{
    DebugLog(Chan + QChar::fromLatin1(letter), text);
}

bool clsProtocol::OpenProtocol(int16_t portnum, int32_t bps, const QString& chan)
{
    Chan = chan;
    Log('0', QStringLiteral("OpenProtocol Port ") + QString::number(portnum));
    const bool opened = Port->OpenPort(portnum, bps, Chan);
    dropPending();
    dropAwaited();
    HeldLine.clear();
    State.Link.RequestCountdown = 1;
    return opened;
}

void clsProtocol::CloseProtocol()
{
    Port->ClosePort();
}

void clsProtocol::SendRequest()
{
    if (State.Link.ProtocolOpen)
        Port->WritePort(RequestByte);
}

void clsProtocol::Purge()
{
    Port->PurgePort();
    dropPending();
    dropAwaited();
    HeldLine.clear();
}

void clsProtocol::CancelMsg()
{
    dropPending();
    dropAwaited();
}

QString clsProtocol::Poll()
{
    int16_t& countdown = State.Link.RequestCountdown;
    if (--countdown <= 0) {
        SendRequest();
        countdown = RequestEvery;
    }
    const QString line = GetLine();
    if (line.isEmpty())
        return QString();

    // An answered exchange brings the next request, except while a memory
    // dump runs.
    const auto requestRule = [&] {
        if (countdown < DumpLineWait) {
            SendRequest();
            countdown = RequestEvery;
        }
    };
    const QString quoted = '~' + line + '~';

    if (line == QLatin1String("!**!")) {
        Log('U', quoted);
        Purge();
    } else if (line == QLatin1String("!") || line.startsWith('/')) {
        SendRequest();
        countdown = DumpStartWait;
        Log('h', QString());
        Log('h', line == QLatin1String("!") ? QStringLiteral("RAM Dump Initiating From Boot Loader")
                                            : QStringLiteral("RAM Dump Initiating From OrvaneII Firmware"));
    } else if (line.size() >= 2 && (line[0] == '|' || line[0] == '\\')) {
        Log('h', line[0] == '|' ? QStringLiteral("RAM Dump From Boot Loader")
                                : QStringLiteral("RAM Dump From OrvaneII Firmware"));
        Log('2', QStringLiteral("\\"));
        LogRamDump(line.mid(1));
        SendRequest();
        countdown = DumpLineWait;
        if (State.Window)
            State.Window->SetDebugText(QString());
    } else if (line.size() < 2 || line[0] != STX) {
        Log('G', quoted);
    } else if (AwaitingAck) {
        Acked = line == QString(STX) + 'A';
        if (Acked)
            Log('A', quoted);
        else if (line == QString(STX) + 'N')
            Log('N', quoted);
        else
            Log('S', quoted);
        requestRule();
        AwaitingAck = false;
        settle(AwaitedId, Acked ? 2 : 1);
        AwaitedId = 0;
    } else if (isPoll(line)) {
        if (MsgPending) {
            Log('W', '~' + FrameForLog(PendingMsg) + '~');
            const bool replyAwaited = Port->WriteLine(PendingMsg);
            MsgPending = false;
            AwaitingAck = replyAwaited;
            AwaitedId = PendingId;
            PendingId = 0;
            if (!replyAwaited) {
                settle(AwaitedId, 1);
                AwaitedId = 0;
            }
        } else {
            Port->WriteLine(QString(STX) + 'a');
            requestRule();
        }
    } else if (line[1] == 'M' && line.size() >= 7) {
        if (CheckCrc(line.mid(2))) {
            Port->WriteLine(QString(STX) + 'a');
            requestRule();
            return line.mid(2, line.size() - 6);
        }
        Log('E', QStringLiteral("~") + STX + QStringLiteral("n~"));
        Port->WriteLine(QString(STX) + 'n');
        requestRule();
    } else {
        Log('F', quoted);
    }
    return QString();
}

QString clsProtocol::GetLine()
{
    QString result;
    if (!HeldLine.isEmpty()) {
        result = HeldLine;
        HeldLine.clear();
        return result;
    }
    // Polls received together collapse into the last of them; a line read
    // ahead of a poll is held for the next call.
    QString line;
    for (;;) {
        HeldLine = line;
        if (!Port->ReadLine(line)) {
            result = HeldLine;
            HeldLine.clear();
            return result;
        }
        if (!isPoll(line))
            break;
    }
    if (HeldLine.isEmpty())
        return line;
    result = HeldLine;
    HeldLine = line;
    return result;
}

void clsProtocol::QueueMsg(const QString& msg, uint32_t id)
{
    if (!State.Link.ProtocolOpen)
        return;
    dropPending();
    PendingMsg = STX + QStringLiteral("m") + msg + CalcCrc(msg);
    PendingId = id;
    Log('Q', QStringLiteral(" ~") + FrameForLog(PendingMsg) + '~');
    MsgPending = true;
    Acked = false;
}

void clsProtocol::waitStep()
{
    Pump& pump = Pump::current();
    pump.pump();
    pump.sleep(WaitStepMs);
    PollNoMsg();
}

bool clsProtocol::SendMsg(const QString& msg)
{
    const Deadline deadline(SendTimeoutMs);
    if (!State.Link.ProtocolOpen)
        return false;
    Pump& pump = Pump::current();
    while (MsgPending && !deadline.passed())
        waitStep();
    if (MsgPending) {
        ReportError(Chan + QStringLiteral("message sending timeout 1"));
        clearForTimeout(nullptr);
        pump.sleep(AfterFailureMs);
        pump.pump();
        return false;
    }

    Waiter me;
    WaiterScope scope(*this, me);
    QueueMsg(msg, me.id);
    // The link was closed while we waited for the slot: nothing was sent.
    if (PendingId != me.id)
        return false;
    while (me.outcome == 0 && !deadline.passed())
        waitStep();
    if (me.outcome == 0) {
        ReportError(Chan + QStringLiteral("message sending timeout 2"));
        clearForTimeout(&me);
        pump.sleep(AfterFailureMs);
        pump.pump();
        return false;
    }
    if (me.outcome == 1) {
        ReportError(Chan + QStringLiteral("Bad CRC seen at sensor head, msg ~") + CommandForLog(msg) + '~');
        pump.sleep(AfterFailureMs);
        pump.pump();
        return false;
    }
    return true;
}

void clsProtocol::ResetOrvane()
{
    // Like every command, the reset is refused while the link is closed:
    // there is no head to poll for it, and waiting would only try to reopen
    // a port that the link does not hold.
    if (!State.Link.ProtocolOpen)
        return;
    Waiter me;
    WaiterScope scope(*this, me);
    dropPending();
    PendingMsg = ResetMsg;
    PendingId = me.id;
    MsgPending = true;
    // Nothing is reported when the head does not poll in time: the reset
    // stays pending for a later poll.
    const Deadline deadline(SendTimeoutMs);
    while (me.outcome == 0 && !deadline.passed())
        waitStep();
}

void clsProtocol::PollNoMsg()
{
    const QString m = Poll();
    if (!m.isEmpty())
        Log('E', QStringLiteral("unexpected message in PollNoMsg ~") + m + '~');
}

void clsProtocol::settle(uint32_t id, int outcome)
{
    if (id == 0)
        return;
    for (Waiter* w : Waiters)
        if (w->id == id)
            w->outcome = outcome;
}

bool clsProtocol::owned(uint32_t id, const Waiter* except) const
{
    return std::any_of(Waiters.begin(), Waiters.end(),
                       [&](const Waiter* w) { return w != except && w->id == id && id != 0; });
}

void clsProtocol::dropPending()
{
    if (MsgPending)
        settle(PendingId, 1);
    MsgPending = false;
    PendingId = 0;
}

void clsProtocol::dropAwaited()
{
    if (AwaitingAck)
        settle(AwaitedId, 1);
    AwaitingAck = false;
    AwaitedId = 0;
}

void clsProtocol::clearForTimeout(const Waiter* me)
{
    // A message that another caller still waits for is that caller's to give up.
    if (!owned(PendingId, me))
        dropPending();
    if (!owned(AwaitedId, me))
        dropAwaited();
}

QString clsProtocol::CalcCrc(const QString& s)
{
    // Over the bytes that go on the line: the serial port writes Latin-1, so a
    // character beyond it is sent, and checked, as "?".
    uint16_t crc = 0;
    for (const char c : s.toLatin1()) {
        crc ^= static_cast<uint16_t>(static_cast<uint8_t>(c) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return QStringLiteral("%1").arg(crc, 4, 16, QChar('0')).toUpper();
}

bool clsProtocol::CheckCrc(const QString& s)
{
    if (s.size() < 4)
        return false;
    return s.right(4) == CalcCrc(s.left(s.size() - 4));
}

void clsProtocol::LogRamDump(const QString& hex)
{
    const int bytes = static_cast<int>(hex.size()) / 2;
    const int rows = bytes / 16;
    for (int i = 1; i <= rows; ++i)
        LogRamDumpLine((i + 5) * 16, hex.mid((i - 1) * 32, 32));
    if (const int rest = bytes % 16; rest > 0)
        LogRamDumpLine((rows + 6) * 16, hex.mid(rows * 32, rest * 2));
}

void clsProtocol::LogRamDumpLine(int address, const QString& hex)
{
    QString text = QStringLiteral("%1").arg(address, 4, 16, QChar('0')).toUpper();
    const int bytes = static_cast<int>(hex.size()) / 2;
    for (int j = 1; j <= bytes; ++j) {
        text += ' ' + hex.mid((j - 1) * 2, 2);
        if (j == 8)
            text += ' ';
    }
    Log('D', text);
}
