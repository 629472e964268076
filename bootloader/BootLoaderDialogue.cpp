#include "BootLoaderDialogue.h"

#include "BootLoaderCodes.h"
#include "Pump.h"
#include "RegularFile.h"

#include <limits>
#include <optional>

namespace {

using Outcome = BootLoaderOutcome;
using Kind = BootLoaderOutcome::Kind;
using namespace bootcodes;

constexpr int PauseMs = 500;
constexpr int AnswerWaitMs = 3000;
constexpr int MaxSends = 3;
// A wait's pass gives the processor back for this long when nothing came.
constexpr int PassMs = 1;

// The answers that end the wait for a line's answer, and those that stop its
// further sends.
constexpr char AnyAnswer[] = {ChecksumErrorChar, DownloadOkChar, DownloadEndChar, FlashErrorChar,
                              LineAcceptedChar, '\0'};
constexpr char FinalAnswer[] = {FlashErrorChar, LineAcceptedChar, DownloadEndChar, DownloadOkChar, '\0'};
constexpr char Acceptance[] = {LineAcceptedChar, DownloadEndChar, DownloadOkChar, '\0'};

bool IsAnswer(char c)
{
    return std::string_view(AnyAnswer).find(c) != std::string_view::npos;
}

Outcome Failed(FailureClass where)
{
    Outcome o;
    o.kind = Kind::Failure;
    o.failure = where;
    return o;
}

Outcome Ended(Kind kind)
{
    Outcome o;
    o.kind = kind;
    return o;
}

QByteArray Bytes(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

bool HasAny(const QByteArray& buffer, std::string_view chars)
{
    for (const char c : chars)
        if (buffer.contains(c))
            return true;
    return false;
}

// What is wrong with a line whose last send got this reply, in the order the
// reply is judged; nothing when the line was accepted.
std::optional<LineFailure> Judged(const QByteArray& reply)
{
    if (reply.contains(ChecksumErrorChar))
        return LineFailure::Checksum;
    if (reply.contains(FlashErrorChar))
        return LineFailure::FlashWrite;
    if (!HasAny(reply, Acceptance))
        return LineFailure::NoAnswer;
    return std::nullopt;
}

// The longest line taken from a firmware file. An Intel HEX record is at
// most 521 characters; 64 KiB leaves room for any firmware text, while a file
// without line ends can neither fill the memory nor hold the window in one
// endless read.
constexpr qint64 MaxLineLength = 64 * 1024;

// A line as read, without its LF or CR LF; false when it cannot be read or is
// longer than MaxLineLength.
bool ReadLine(QFile& file, QByteArray& line)
{
    // Room for the longest line with its CR LF, and a byte more that tells a
    // longer one.
    line = file.readLine(MaxLineLength + 3);
    if (line.isEmpty() && file.error() != QFileDevice::NoError)
        return false;
    if (line.endsWith('\n')) {
        line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return line.size() <= MaxLineLength;
}

class Exchange {
public:
    Exchange(SerialControl& control, const BootLoaderJob& job, QFile& file, LoadProgress& progress,
             BootLoaderReactions& reactions)
        : comm(control), job(job), file(file), progress(progress), react(reactions)
    {
    }

    Outcome run()
    {
        if (auto o = reset())
            return *o;
        if (auto o = wake())
            return *o;
        if (auto o = enter())
            return *o;
        if (auto o = ready())
            return *o;
        if (auto o = openAndCount())
            return *o;
        if (auto o = transfer())
            return *o;
        return endOfFile();
    }

private:
    Pump& pump() { return Pump::current(); }

    // Appends what came to the reply buffer. The boot loader answers every
    // send with one character, in order: answers still owed by earlier sends
    // of the current line come first and are paid here, oldest first, so
    // that only the current send's own answer reaches the buffer. Every send
    // of a line carried the same record: an earlier send's acceptance accepts
    // the line, while its refusal says nothing of the current send. "@" or "#"
    // says the boot loader has ended the download: nothing is owed any more,
    // and it counts for the current send.
    void settle(const QByteArray& came)
    {
        for (const char c : came) {
            if (c == DownloadOkChar || c == DownloadEndChar)
                owed = 0;
            if (owed > 0 && IsAnswer(c)) {
                --owed;
                if (c == LineAcceptedChar)
                    acceptedEarlier = true;
            } else {
                buffer += c;
            }
        }
    }

    // Takes what waits; false when the port failed.
    bool take(QByteArray& came)
    {
        if (comm.input(came) != 0)
            return false;
        settle(came);
        return true;
    }

    bool take()
    {
        QByteArray came;
        return take(came);
    }

    std::optional<Outcome> reset()
    {
        comm.setBaud(ResetBaud);
        comm.setHandshaking(false);
        const bool started = comm.setCommPort(job.portNumber) == 0 && comm.open() == 0;
        if (!started && !job.goOnAfterStartFailure)
            return Failed(FailureClass::Start);
        pump().sleep(PauseMs);
        // Whatever the head said before its reset is of no use.
        QByteArray stale;
        do {
            if (comm.input(stale) != 0)
                return Failed(FailureClass::Dialogue);
        } while (!stale.isEmpty());
        if (comm.output(QByteArray(1, ResetByte)) != 0)
            return Failed(FailureClass::Dialogue);
        pump().sleep(PauseMs);
        if (comm.close() != 0)
            return Failed(FailureClass::Dialogue);
        comm.setBaud(LineBaud);
        comm.setHandshaking(true);
        if (comm.open() != 0)
            return Failed(FailureClass::Dialogue);
        return std::nullopt;
    }

    std::optional<Outcome> wake()
    {
        pump().sleep(PauseMs);
        if (comm.output(QByteArray(1, AttentionByte)) != 0)
            return Failed(FailureClass::Dialogue);
        buffer.clear();
        react.waitingForActive();
        const auto limit = pump().now() + std::chrono::milliseconds(job.activeWaitLimitMs);
        while (!buffer.contains(BootActiveChar)) {
            int waiting = 0;
            for (;;) {
                if (comm.inBufferCount(waiting) != 0)
                    return Failed(FailureClass::Dialogue);
                if (waiting > 0)
                    break;
                if (progress.AbortLoad)
                    return Ended(Kind::Abort);
                if (job.activeWaitLimitMs > 0 && pump().now() >= limit)
                    return Ended(Kind::NoActiveAnswer);
                pump().pump();
                pump().sleep(PassMs);
            }
            if (!take())
                return Failed(FailureClass::Dialogue);
        }
        react.activeReceived();
        return std::nullopt;
    }

    std::optional<Outcome> enter()
    {
        if (progress.AbortLoad)
            return Ended(Kind::Abort);
        react.requestingReady(job.mode);
        if (job.mode == EntryMode::Normal)
            return comm.output(Bytes(NormalEntrySequence)) == 0 ? std::nullopt
                                                                 : std::optional(Failed(FailureClass::Dialogue));
        // The boot loader changes its rate as soon as it has the sequence:
        // reopen at once, so that its ready answer is not lost.
        if (comm.output(Bytes(FastEntrySequence)) != 0 || comm.close() != 0)
            return Failed(FailureClass::Dialogue);
        comm.setBaud(FastBaud);
        if (comm.open() != 0)
            return Failed(FailureClass::Dialogue);
        react.rateChanged();
        return std::nullopt;
    }

    std::optional<Outcome> ready()
    {
        buffer.clear();
        const Deadline wait(AnswerWaitMs);
        // Each pass reads before it looks at the clock: a reply that came
        // while the host was held up inside the pump still counts.
        for (;;) {
            if (progress.AbortLoad)
                return Ended(Kind::Abort);
            int waiting = 0;
            if (comm.inBufferCount(waiting) != 0)
                return Failed(FailureClass::Dialogue);
            if (waiting > 0 && !take())
                return Failed(FailureClass::Dialogue);
            if (buffer.contains(BootReadyChar) || wait.passed())
                break;
            pump().pump();
            if (waiting == 0)
                pump().sleep(PassMs);
        }
        if (!buffer.contains(BootReadyChar)) {
            Outcome o = Ended(Kind::NoReadyAnswer);
            o.reply = buffer;
            return o;
        }
        // The version runs from after the first "V" to the last character
        // but one; a reply that ends with its first "V" carries none.
        QByteArray version = buffer;
        const qsizetype v = buffer.indexOf(VersionChar);
        if (v >= 0) {
            version = buffer.mid(v + 1);
            if (version.isEmpty())
                return Failed(FailureClass::Dialogue);
        }
        version.chop(1);
        react.readyReceived(QString::fromLatin1(version));
        return std::nullopt;
    }

    std::optional<Outcome> openAndCount()
    {
        react.openingFile();
        // A FIFO would hold the window in the open, and a device would read
        // as one endless line: only a regular file is taken.
        QString description;
        if (!OpenRegularFile(file, job.path, QIODevice::ReadOnly, &description))
            return Failed(FailureClass::File);
        react.fileOpened();
        int lines = 0;
        QByteArray line;
        while (!file.atEnd()) {
            if (!ReadLine(file, line))
                return Failed(FailureClass::Dialogue);
            // The counters are 16 bits wide: a longer file fails here,
            // without the window waiting for the rest of it to be read.
            if (++lines > std::numeric_limits<int16_t>::max())
                return Failed(FailureClass::Dialogue);
        }
        progress.LinesRemaining = static_cast<int16_t>(lines - 1);
        progress.TotalLines = progress.LinesRemaining;
        if (!file.seek(0))
            return Failed(FailureClass::Dialogue);
        react.linesCounted();
        return std::nullopt;
    }

    // One send of a line and the wait for its answer; buffer then holds the
    // send's own answer, or nothing when it did not come in time. No send
    // goes out once an earlier send's acceptance has come.
    bool send(const QByteArray& line)
    {
        // What came since the last wait first pays answers still owed; the
        // rest answers nothing that was sent.
        if (!take())
            return false;
        buffer.clear();
        if (acceptedEarlier)
            return true;
        if (comm.output(line) != 0)
            return false;
        const Deadline wait(AnswerWaitMs);
        // Each pass reads before it looks at the clock: an answer that came
        // while the host was held up inside the pump still counts.
        for (;;) {
            QByteArray came;
            if (!take(came))
                return false;
            if (HasAny(buffer, AnyAnswer) || acceptedEarlier || progress.AbortLoad || wait.passed())
                break;
            pump().pump();
            if (came.isEmpty())
                pump().sleep(PassMs);
        }
        if (!HasAny(buffer, AnyAnswer))
            ++owed;
        return true;
    }

    // The line just dealt with may still owe answers. They are given the
    // answer wait to come before the next line goes out; those that have not
    // come by then are taken as lost, so that no answer pays across lines.
    std::optional<Outcome> collectOwed()
    {
        const Deadline wait(AnswerWaitMs);
        for (;;) {
            if (progress.AbortLoad)
                return Ended(Kind::Abort);
            QByteArray came;
            if (!take(came))
                return Failed(FailureClass::Dialogue);
            if (owed == 0 || wait.passed()) {
                owed = 0;
                return std::nullopt;
            }
            pump().pump();
            if (came.isEmpty())
                pump().sleep(PassMs);
        }
    }

    // Counts a line as dealt with; false when the counter would overflow
    // (a file that grew after it was counted).
    bool countDown()
    {
        if (progress.LinesRemaining == std::numeric_limits<int16_t>::min())
            return false;
        --progress.LinesRemaining;
        return true;
    }

    std::optional<Outcome> transfer()
    {
        QByteArray line;
        while (!file.atEnd()) {
            if (progress.AbortLoad)
                return Ended(Kind::Abort);
            react.beforeLine();
            if (!ReadLine(file, line))
                return Failed(FailureClass::Dialogue);
            if (!line.isEmpty()) {
                if (auto o = deal(line))
                    return *o;
            }
            pump().pump();
        }
        return std::nullopt;
    }

    std::optional<Outcome> deal(const QByteArray& line)
    {
        if (owed > 0) {
            if (auto o = collectOwed())
                return *o;
        }
        acceptedEarlier = false;
        for (int sends = 0; sends < MaxSends && !acceptedEarlier; ++sends) {
            if (!send(line))
                return Failed(FailureClass::Dialogue);
            if (HasAny(buffer, FinalAnswer))
                break;
        }
        const std::optional<LineFailure> failure = acceptedEarlier ? std::nullopt : Judged(buffer);
        if (!failure)
            return countDown() ? std::nullopt : std::optional(Failed(FailureClass::Dialogue));
        const int number = progress.TotalLines - progress.LinesRemaining + 1;
        if (number > std::numeric_limits<int16_t>::max())
            return Failed(FailureClass::Dialogue);
        if (!react.goOnAfterFailedLine(*failure, number)) {
            Outcome o = Ended(Kind::FailedLine);
            o.line = *failure;
            o.lineNumber = number;
            return o;
        }
        buffer.clear();
        return countDown() ? std::nullopt : std::optional(Failed(FailureClass::Dialogue));
    }

    Outcome endOfFile()
    {
        react.endOfFile();
        // No pumping here: the end answer comes within moments of the last
        // line. Each pass reads before it looks at the clock, so that an end
        // answer that came while a busy machine held the host up still counts.
        const Deadline wait(AnswerWaitMs);
        for (;;) {
            QByteArray more;
            if (comm.input(more) != 0)
                return Failed(FailureClass::Dialogue);
            buffer += more;
            if (buffer.contains(DownloadEndChar) || wait.passed())
                break;
            if (more.isEmpty())
                pump().sleep(PassMs);
        }
        if (buffer.contains(DownloadOkChar))
            return Ended(Kind::Success);
        return Ended(buffer.contains(DownloadEndChar) ? Kind::DownloadError : Kind::NoAnswerAtEnd);
    }

    SerialControl& comm;
    const BootLoaderJob& job;
    QFile& file;
    LoadProgress& progress;
    BootLoaderReactions& react;
    QByteArray buffer;             // the reply buffer
    int owed = 0;                  // answers still owed by earlier sends
    bool acceptedEarlier = false;  // an earlier send of the current line was accepted
};

} // namespace

BootLoaderOutcome BootLoaderDialogue(SerialControl& control, const BootLoaderJob& job, QFile& file,
                                     LoadProgress& progress, BootLoaderReactions& reactions)
{
    return Exchange(control, job, file, progress, reactions).run();
}
