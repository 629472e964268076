// The boot-loader dialogue against a scripted boot loader on the fake clock:
// the line's rates and bytes, every outcome and failure class, the judging of
// answers, retries, line counting and numbering, and the abort points.

#include "BootHeadScript.h"
#include "BootLoaderCodes.h"
#include "BootLoaderDialogue.h"
#include "TempHome.h"
#include "UnreadFifo.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>

namespace {

using Kind = BootLoaderOutcome::Kind;
using namespace std::chrono_literals;

// Notes every reaction; stops or goes on after a failed line as told.
struct Recorder : BootLoaderReactions {
    // Keeps a reference to the progress so each note reads TotalLines and LinesRemaining as they
    // are at that reaction.
    explicit Recorder(const LoadProgress& p) : progress(p) {}
    void waitingForActive() override { note("waiting"); }
    void activeReceived() override { note("active"); }
    void requestingReady(EntryMode mode) override { note(mode == EntryMode::Fast ? "requesting fast" : "requesting normal"); }
    void rateChanged() override { note("rate"); }
    void readyReceived(const QString& version) override { note("ready " + version); }
    void openingFile() override { note("opening"); }
    void fileOpened() override { note("opened"); }
    void linesCounted() override { note(QStringLiteral("counted %1").arg(progress.TotalLines)); }
    void beforeLine() override { note(QStringLiteral("before %1").arg(progress.LinesRemaining)); }
    void endOfFile() override { note("end"); }
    // Returns goOn, which decides whether the dialogue carries on after a failed line; the note
    // reads, for example, "failed flash 1".
    bool goOnAfterFailedLine(LineFailure kind, int n) override
    {
        // Indexed by int(kind), so this order must follow LineFailure's values for notes such as
        // "failed checksum 3" to match.
        const char* names[] = {"checksum", "flash", "no answer"};
        note(QStringLiteral("failed %1 %2").arg(names[int(kind)]).arg(n));
        return goOn;
    }
    // The note is added before the hook runs, so a hook that sets AbortLoad acts after that
    // reaction is already recorded.
    void note(const QString& what)
    {
        seen << what;
        if (hook)
            hook(what);
    }

    const LoadProgress& progress;
    QStringList seen;
    bool goOn = false;
    std::function<void(const QString&)> hook;  // runs after each note
};

class DialogueTest : public ::testing::Test {
protected:
    // Port 4 opens /dev/ttyUSB3, as the first case's events show; the default firmware is three
    // lines ended by CR LF.
    DialogueTest()
    {
        fresh();
        job.portNumber = 4;
        job.path = WriteFirmware("fw.hex", ":A\r\n:B\r\n:C\r\n");
    }

    // A new port, boot loader and progress, for the next case of a table.
    void fresh()
    {
        // Closes whatever a previous run left open, so each run starts with the file closed.
        file.close();
        // dev stays a plain pointer into the device that SerialControl then owns; it is valid
        // until control is replaced.
        auto d = std::make_unique<ScriptedDevice>();
        dev = d.get();
        control = std::make_unique<SerialControl>(std::move(d));
        head = std::make_unique<BootHeadScript>(*dev, pump);
        // Assigned in place, not replaced, because reactions holds a reference to this member.
        progress = LoadProgress{};
        reactions.seen.clear();
        reactions.goOn = false;
        reactions.hook = nullptr;
    }

    // The file is a member so cases can check how far it was read after the run.
    BootLoaderOutcome run() { return BootLoaderDialogue(*control, job, file, progress, reactions); }
    QStringList sentLines() const { return head->sentLines(); }

    FakePump pump;
    ScriptedDevice* dev = nullptr;
    std::unique_ptr<SerialControl> control;
    std::unique_ptr<BootHeadScript> head;
    BootLoaderJob job;
    QFile file;
    LoadProgress progress;
    // Declared after progress so the reference it takes is to a member already built.
    Recorder reactions{progress};
};

// Reset at 1200 with one zero byte, entry at 4800 with XON, then a reopen at 38400 for the lines,
// which are written without their line ends. The empty second line still gets a beforeLine, so
// "before 2" shows twice while LinesRemaining goes 3, 2, 1 and ends at 0.
TEST_F(DialogueTest, FastModeResetsEntersAt4800AndSendsTheLinesAt38400)
{
    job.path = WriteFirmware("fw.hex", ":A\r\n\r\n:B\n:C");
    head->answers = {"~", "~", "~|@#"};
    const BootLoaderOutcome o = run();
    EXPECT_EQ(o.kind, Kind::Success);
    EXPECT_EQ(dev->events,
              QStringList({"open /dev/ttyUSB3", "settings 1200 8N1", "timeouts 0/0/0", "write 00@1200", "drain",
                           "close", "open /dev/ttyUSB3", "settings 4800 8N1 xon", "timeouts 0/0/0", "write 1b@4800",
                           "write 424c46@4800", "drain", "close", "open /dev/ttyUSB3", "settings 38400 8N1 xon",
                           "timeouts 0/0/0", "write 3a41@38400", "write 3a42@38400", "write 3a43@38400"}));
    EXPECT_EQ(reactions.seen,
              QStringList({"waiting", "active", "requesting fast", "rate", "ready 1.4", "opening", "opened",
                           "counted 3", "before 3", "before 2", "before 2", "before 1", "end"}));
    EXPECT_EQ(progress.TotalLines, 3);
    EXPECT_EQ(progress.LinesRemaining, 0) << "the empty line is read but not counted down";
}

// Normal mode sends a different last entry byte, reports no rate change and sends every line at
// 4800.
TEST_F(DialogueTest, NormalModeStaysAt4800)
{
    job.mode = EntryMode::Normal;
    head->answers = {"~", "~", "@#"};
    EXPECT_EQ(run().kind, Kind::Success);
    const QStringList after = dev->events.mid(dev->events.indexOf("write 1b@4800"));
    EXPECT_EQ(after, QStringList({"write 1b@4800", "write 424c4e@4800", "write 3a41@4800", "write 3a42@4800",
                                  "write 3a43@4800"}));
    EXPECT_TRUE(reactions.seen.contains("requesting normal"));
    EXPECT_FALSE(reactions.seen.contains("rate"));
}

TEST_F(DialogueTest, LinesAreJudgedRetriedAndNumbered)
{
    struct Case {
        const char* name;
        QByteArray file;
        std::deque<QByteArray> answers;
        Kind kind;
        LineFailure line;
        int number;
        int sends;
    };
    const QByteArray three = ":A\r\n:B\r\n:C\r\n";
    const Case cases[] = {
        {"checksum three times", three, {"~", "-", "-", "-"}, Kind::FailedLine, LineFailure::Checksum, 2, 4},
        {"checksum, then accepted", three, {"-", "~", "~", "~@#"}, Kind::Success, {}, 0, 4},
        {"# and @ accept a line", three, {"#", "@", "~|@#"}, Kind::Success, {}, 0, 3},
        {"flash error stops the sends", three, {"%"}, Kind::FailedLine, LineFailure::FlashWrite, 1, 1},
        {"checksum judged before acceptance", three, {"-~"}, Kind::FailedLine, LineFailure::Checksum, 1, 1},
        {"checksum judged before flash", three, {"-", "-", "%-"}, Kind::FailedLine, LineFailure::Checksum, 1, 3},
        {"silence three times", three, {"~", "~", "", "", ""}, Kind::FailedLine, LineFailure::NoAnswer, 3, 5},
        {"other bytes are no answer", three, {"xyz", "V", "^?"}, Kind::FailedLine, LineFailure::NoAnswer, 1, 3},
        {"empty lines are not counted", ":A\r\n\r\n\n:B\r\n", {"~", "%"}, Kind::FailedLine, LineFailure::FlashWrite, 2, 2},
        {"# alone at the end", three, {"~", "~", "~|#"}, Kind::DownloadError, {}, 0, 3},
        {"@ without # at the end", three, {"~", "~", "~@"}, Kind::Success, {}, 0, 3},
        {"silence at the end", three, {}, Kind::NoAnswerAtEnd, {}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // fresh gives each case its own port, boot loader and progress; job.path is set per case,
        // the rest of job is shared.
        fresh();
        head->answers = c.answers;
        job.path = WriteFirmware("fw.hex", c.file);
        const BootLoaderOutcome o = run();
        EXPECT_EQ(o.kind, c.kind);
        if (c.kind == Kind::FailedLine) {
            EXPECT_EQ(o.line, c.line);
            EXPECT_EQ(o.lineNumber, c.number);
        }
        EXPECT_EQ(head->lines.size(), c.sends);
    }
}

// The boot loader answers every send with one character, in order. An answer
// that comes late still belongs to its own send: an acceptance accepts its
// line, a refusal of an earlier send judges nothing, and no answer ever counts
// for another line. One that never comes is given up before the next line.
TEST_F(DialogueTest, EachAnswerCountsForItsOwnSend)
{
    struct Case {
        const char* name;
        std::deque<QByteArray> answers;                   // one per send, in order
        std::map<int, std::chrono::milliseconds> late;  // sends whose answer is held back
        bool goOn;                                        // after a failed line
        Kind kind;
        QStringList sent;
    };
    // late maps a send, counted from 1, to the delay of its answer: with {1, 3200ms} the first
    // :A's answer misses its 3 s wait, so :A is sent again before :B, and the late ~ is still
    // taken as :A's.
    const Case cases[] = {
        {"a late answer, then a refused line", {"~", "~", "-", "~", "~@#"}, {{1, 3200ms}}, false, Kind::Success,
         {":A", ":A", ":B", ":B", ":C"}},
        {"a late answer, then a line refused three times", {"~", "~", "-", "-", "-"}, {{1, 3200ms}}, false,
         Kind::FailedLine, {":A", ":A", ":B", ":B", ":B"}},
        {"two sends owed", {"~", "~", "~", "-", "~", "~@#"}, {{1, 7000ms}}, false, Kind::Success,
         {":A", ":A", ":A", ":B", ":B", ":C"}},
        {"a stale answer before a send", {"~|~", "-", "~", "~@#"}, {}, false, Kind::Success,
         {":A", ":B", ":B", ":C"}},
        {"a late end answer ends the download", {"~", "~", "@#", ""}, {{3, 3200ms}}, false, Kind::Success,
         {":A", ":B", ":C", ":C"}},
        {"an answer lost, the resend accepted", {"~", "", "~", "~@#"}, {}, false, Kind::Success,
         {":A", ":B", ":B", ":C"}},
        {"an answer garbled, the resend accepted", {"~", "x", "~", "~@#"}, {}, false, Kind::Success,
         {":A", ":B", ":B", ":C"}},
        {"a late refusal of an earlier send", {"~", "-", "~", "~@#"}, {{2, 3200ms}}, false, Kind::Success,
         {":A", ":B", ":B", ":C"}},
        {"a line left out whose answers come after it", {"~", "~", "~", "-", "~", "~@#"}, {{1, 9500ms}}, true,
         Kind::Success, {":A", ":A", ":A", ":B", ":B", ":C"}},
        {"a line left out whose answers never come", {"", "", "", "~", "~@#"}, {}, true, Kind::Success,
         {":A", ":A", ":A", ":B", ":C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        head->answers = c.answers;
        head->late = c.late;
        reactions.goOn = c.goOn;
        const BootLoaderOutcome o = run();
        EXPECT_EQ(o.kind, c.kind);
        if (c.kind == Kind::FailedLine) {
            EXPECT_EQ(o.line, LineFailure::Checksum);
            EXPECT_EQ(o.lineNumber, 2);
        }
        EXPECT_EQ(sentLines(), c.sent);
    }
}

// An answer still owed holds the next line back for one answer wait at most;
// a download whose answers all come at once waits for nothing.
TEST_F(DialogueTest, OnlyAnAnswerStillOwedHoldsTheNextLineBack)
{
    // Sends are :A, :B, :B, :C; the first :B's answer never comes, so :C waits one answer wait, 3
    // s, even though the resend was accepted at once.
    head->answers = {"~", "", "~", "~@#"};
    ASSERT_EQ(run().kind, Kind::Success);
    ASSERT_EQ(head->lineTimes.size(), 4u);
    const auto held = head->lineTimes[3] - head->lineTimes[2];
    EXPECT_GE(held, 3s);
    EXPECT_LE(held, 3s + 5ms);

    fresh();
    head->answers = {"~", "~", "~@#"};
    ASSERT_EQ(run().kind, Kind::Success);
    ASSERT_EQ(head->lineTimes.size(), 3u);
    // All three answers come at once, so all three lines go out within 5 ms.
    EXPECT_LE(head->lineTimes[2] - head->lineTimes[0], 5ms);
}

// A modal dialog or a busy machine can hold the host up inside a wait's pump
// for longer than the wait: what came meanwhile is read before the wait ends.
TEST_F(DialogueTest, AnAnswerThatCameWhileTheHostWasHeldUpStillCounts)
{
    struct Case {
        const char* name;
        std::function<bool()> inTheWait;
        QByteArray ready;
        std::deque<QByteArray> answers;
        QByteArray arrives;  // while the host is held up
    };
    const Case cases[] = {
        {"the ready wait", [this] { return reactions.seen.contains("rate"); }, "", {"~", "~", "~@#"}, "V1.4?"},
        {"a line's wait", [this] { return !head->lines.isEmpty(); }, "V1.4?", {"", "~", "~@#"}, "~"},
        // The end wait pumps nothing; a busy machine holds it up in its sleep.
        {"the end wait", [this] { return reactions.seen.contains("end"); }, "V1.4?", {"~", "~", "~"}, "@#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        head->ready = c.ready;
        head->answers = c.answers;
        bool heldUp = false;
        // Runs once, the first time the case's wait is reached: it moves the pump's time on 4 s,
        // past a 3 s wait, and only then delivers the bytes.
        const auto holdUp = [&] {
            if (!heldUp && c.inTheWait()) {
                heldUp = true;
                pump.time += 4s;
                dev->arrive(c.arrives);
            }
        };
        // Both hooks are set because the end wait sleeps without pumping; they are cleared after
        // the run because they capture this iteration's locals.
        pump.onPump = holdUp;
        pump.onSleep = holdUp;
        const BootLoaderOutcome o = run();
        pump.onPump = nullptr;
        pump.onSleep = nullptr;
        EXPECT_TRUE(heldUp);
        EXPECT_EQ(o.kind, Kind::Success);
        EXPECT_EQ(sentLines(), QStringList({":A", ":B", ":C"}));
    }
}

TEST_F(DialogueTest, EachSendOfASilentLineWaitsThreeSeconds)
{
    head->answers = {"", "", ""};
    const BootLoaderOutcome o = run();
    ASSERT_EQ(o.kind, Kind::FailedLine);
    EXPECT_EQ(o.line, LineFailure::NoAnswer);
    ASSERT_EQ(head->lineTimes.size(), 3u);
    for (int i = 1; i <= 2; ++i) {
        const auto gap = head->lineTimes[i] - head->lineTimes[i - 1];
        EXPECT_GE(gap, 3s);
        EXPECT_LE(gap, 3s + 5ms);
    }
    EXPECT_EQ(sentLines(), QStringList({":A", ":A", ":A"}));
}

TEST_F(DialogueTest, GoingOnAfterAFailedLineCountsItAndEmptiesTheReply)
{
    reactions.goOn = true;
    job.path = WriteFirmware("fw.hex", ":A\r\n:B\r\n\r\n:C\r\n");
    // Line 1 fails; its "@" must not make the end a success once the reply
    // buffer has been emptied. Line 3 gets no answer at all, and the end wait
    // finds nothing.
    head->answers = {"%@", "~", "", "", ""};
    // Five answers for five sends: :A once, refused by flash; :B once; :C three times in silence.
    const BootLoaderOutcome o = run();
    EXPECT_EQ(o.kind, Kind::NoAnswerAtEnd);
    EXPECT_TRUE(reactions.seen.contains("failed flash 1"));
    EXPECT_TRUE(reactions.seen.contains("failed no answer 3")) << reactions.seen.join(", ").toStdString();
    EXPECT_EQ(progress.TotalLines, 3);
    EXPECT_EQ(progress.LinesRemaining, 0);
}

TEST_F(DialogueTest, ALastFailedLineGoneOnFromLeadsToTheEndWait)
{
    reactions.goOn = true;
    // The last line's reply is emptied when the download goes on; the end
    // wait then takes what follows it.
    head->answers = {"~", "~", "-", "-", "-|#"};
    EXPECT_EQ(run().kind, Kind::DownloadError);
    EXPECT_TRUE(reactions.seen.contains("failed checksum 3"));
    EXPECT_TRUE(reactions.seen.contains("end"));
}

TEST_F(DialogueTest, TheReadyReplyGivesTheVersion)
{
    struct Case {
        QByteArray reply;
        Kind kind;
        QString version;
    };
    // The cases show the version taken after the first V up to the ?, or the whole text before ?
    // when there is no V; a V after the ? is a dialogue failure, and no ? is no ready answer, with
    // the raw reply returned and no file opened.
    const Case cases[] = {
        {"V1.4?", Kind::Success, "1.4"},
        {"xxV2V3?", Kind::Success, "2V3"},
        {"12?", Kind::Success, "12"},
        {"?", Kind::Success, ""},
        {"?V", Kind::Failure, ""},
        {"V1.4", Kind::NoReadyAnswer, ""},
        {"", Kind::NoReadyAnswer, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        fresh();
        head->ready = c.reply;
        // Answers every line with @# so each successful case ends in Success.
        head->defaultAnswer = "@#";
        const BootLoaderOutcome o = run();
        EXPECT_EQ(o.kind, c.kind);
        if (c.kind == Kind::Success) {
            EXPECT_TRUE(reactions.seen.contains("ready " + c.version)) << reactions.seen.join(", ").toStdString();
        }
        if (c.kind == Kind::Failure) {
            EXPECT_EQ(o.failure, FailureClass::Dialogue);
        }
        if (c.kind == Kind::NoReadyAnswer) {
            EXPECT_EQ(o.reply, c.reply);
            EXPECT_FALSE(reactions.seen.contains("opening"));
        }
    }
}

// With no lines nothing is sent and both counts stay -1; the end wait finds # and @ in the ready
// reply, so the order #@ succeeds too.
TEST_F(DialogueTest, AnEmptyFileSendsNothingAndTheEndWaitSearchesTheReadyReply)
{
    job.path = WriteFirmware("empty.hex", "");
    head->ready = "V1?|#@";
    EXPECT_EQ(run().kind, Kind::Success);
    EXPECT_TRUE(head->lines.isEmpty());
    EXPECT_EQ(progress.TotalLines, -1);
    EXPECT_EQ(progress.LinesRemaining, -1);
}

// The count starts at 0 for one line and drops to -1 after its send.
TEST_F(DialogueTest, AOneLineFileCountsFromZeroToMinusOne)
{
    job.path = WriteFirmware("one.hex", ":A");
    head->answers = {"~@#"};
    EXPECT_EQ(run().kind, Kind::Success);
    EXPECT_TRUE(reactions.seen.contains("before 0"));
    EXPECT_EQ(progress.LinesRemaining, -1);
}

// 32767 lines are taken, with TotalLines 32766; twice as many plus an empty line is a dialogue
// failure before any send, and file.pos shows the count stopped before the end of the file.
TEST_F(DialogueTest, TheLineCountMustFitSixteenBits)
{
    QByteArray lines;
    for (int i = 0; i < 32767; ++i)
        lines += ":00\r\n";
    job.path = WriteFirmware("big.hex", lines);
    head->answers = {};
    EXPECT_EQ(run().kind, Kind::NoAnswerAtEnd);
    EXPECT_EQ(head->lines.size(), 32767);
    EXPECT_EQ(progress.TotalLines, 32766);
    EXPECT_EQ(progress.LinesRemaining, -1);

    fresh();
    job.path = WriteFirmware("big.hex", lines + "\r\n" + lines);
    const BootLoaderOutcome o = run();
    EXPECT_EQ(o.kind, Kind::Failure);
    EXPECT_EQ(o.failure, FailureClass::Dialogue);
    EXPECT_TRUE(head->lines.isEmpty());
    EXPECT_LT(file.pos(), 2 * lines.size()) << "the count stops once it is too high";
}

TEST_F(DialogueTest, ALineLongerThan64KiBIsAFailureToReadTheFile)
{
    const QByteArray longest(64 * 1024, 'A');
    struct Case {
        const char* name;
        QByteArray file;
        bool taken;
    };
    // 64 KiB is the longest line taken whole, with either line end or none; one byte more, or 4
    // MiB with no line end, fails as Dialogue while lines are counted, so nothing is sent.
    const Case cases[] = {
        {"the longest line, CR LF", longest + "\r\n:B\r\n", true},
        {"the longest line, LF", longest + "\n:B\n", true},
        {"the longest line, last and unended", ":B\r\n" + longest, true},
        {"one more, CR LF", longest + "A\r\n:B\r\n", false},
        {"one more, last and unended", ":B\r\n" + longest + "A", false},
        {"a file without line ends", QByteArray(4 * 1024 * 1024, 'A'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        job.path = WriteFirmware("long.hex", c.file);
        head->defaultAnswer = "~@#";
        const BootLoaderOutcome o = run();
        if (c.taken) {
            EXPECT_EQ(o.kind, Kind::Success);
            EXPECT_TRUE(head->lines.contains(longest)) << "sent whole";
        } else {
            EXPECT_EQ(o.kind, Kind::Failure);
            EXPECT_EQ(o.failure, FailureClass::Dialogue);
            EXPECT_TRUE(head->lines.isEmpty()) << "found while the lines are counted";
        }
    }
}

TEST_F(DialogueTest, FailuresFallIntoTheirClasses)
{
    // The FIFO has no writer; the case checks that opening it as firmware does not block.
    UnreadFifo fifo("fw.fifo");
    QDir().mkpath(TestHome() + "/folder.hex");
    struct Case {
        const char* name;
        std::function<void(ScriptedDevice&, BootLoaderJob&)> arrange;
        FailureClass failure;
    };
    // openErrors gives one result per open in turn, 0 for success: {0, EBUSY} lets the 1200 reset
    // open and fails the 4800 one. Start failures, the reset's open and port 0, write no reset
    // byte; goOnAfterStartFailure turns the same open error into a dialogue failure.
    const Case cases[] = {
        {"the reset's open", [](ScriptedDevice& d, BootLoaderJob&) { d.openErrors = {EBUSY}; }, FailureClass::Start},
        {"port 0", [](ScriptedDevice&, BootLoaderJob& j) { j.portNumber = 0; }, FailureClass::Start},
        {"the reset's open, gone on from",
         [](ScriptedDevice& d, BootLoaderJob& j) {
             d.openErrors = {EBUSY};
             j.goOnAfterStartFailure = true;
         },
         FailureClass::Dialogue},
        {"the 4800 open", [](ScriptedDevice& d, BootLoaderJob&) { d.openErrors = {0, EBUSY}; }, FailureClass::Dialogue},
        {"the 38400 open", [](ScriptedDevice& d, BootLoaderJob&) { d.openErrors = {0, 0, ENOENT}; }, FailureClass::Dialogue},
        {"a read", [](ScriptedDevice& d, BootLoaderJob&) { d.failRead(EIO); }, FailureClass::Dialogue},
        {"a write", [](ScriptedDevice& d, BootLoaderJob&) { d.writeError = EIO; }, FailureClass::Dialogue},
        {"the firmware file", [](ScriptedDevice&, BootLoaderJob& j) { j.path += ".missing"; }, FailureClass::File},
        {"a FIFO as the firmware file", [&](ScriptedDevice&, BootLoaderJob& j) { j.path = fifo.path(); },
         FailureClass::File},
        {"a device as the firmware file", [](ScriptedDevice&, BootLoaderJob& j) { j.path = "/dev/zero"; },
         FailureClass::File},
        {"a folder as the firmware file",
         [](ScriptedDevice&, BootLoaderJob& j) { j.path = TestHome() + "/folder.hex"; }, FailureClass::File},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // fresh does not reset job, so the unchanged job is kept and put back after the run.
        const BootLoaderJob plain = job;
        c.arrange(*dev, job);
        const BootLoaderOutcome o = run();
        job = plain;
        EXPECT_EQ(o.kind, Kind::Failure);
        EXPECT_EQ(o.failure, c.failure);
        if (c.failure == FailureClass::Start) {
            EXPECT_FALSE(dev->events.contains("write 00@1200"));
        }
    }
    EXPECT_FALSE(fifo.writerWasStuck()) << "the open did not wait for the FIFO's other end";
}

TEST_F(DialogueTest, TheWaitForTheActiveAnswerHasOnlyTheCallersLimit)
{
    // No active answer: the wait runs to the 30000 ms limit on the pump's clock, less than 2 s
    // over it, with no time-out of its own.
    head->active = "";
    job.activeWaitLimitMs = 30000;
    const auto start = pump.now();
    EXPECT_EQ(run().kind, Kind::NoActiveAnswer);
    EXPECT_GE(pump.now() - start, 30s);
    EXPECT_LT(pump.now() - start, 32s);
    EXPECT_FALSE(reactions.seen.contains("active"));
}

TEST_F(DialogueTest, AbortEndsAtEachAbortPointAndShowsNothingMore)
{
    struct Case {
        const char* name;
        const char* abortAfter;  // the reaction after which the flag is set
        QByteArray active;       // the answer to the attention byte
        QByteArray ready;
        int sends;               // lines sent before the end
        const char* lastSeen;
    };
    // The hook sets AbortLoad right after the named reaction; the last note shows nothing follows,
    // except that an abort at "requesting fast" still reports the rate change before the ready
    // wait ends. An abort at "before 1" comes after two lines, so :C is never sent.
    const Case cases[] = {
        {"waiting for the active answer", "waiting", "", "V1?", 0, "waiting"},
        {"before the entry", "active", "^", "V1?", 0, "active"},
        {"waiting for the ready answer", "requesting fast", "^", "", 0, "rate"},
        {"before a line", "before 1", "^", "V1?", 2, "before 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        head->active = c.active;
        head->ready = c.ready;
        const QString after = c.abortAfter;
        reactions.hook = [&](const QString& what) {
            if (what == after)
                progress.AbortLoad = true;
        };
        const BootLoaderOutcome o = run();
        EXPECT_EQ(o.kind, Kind::Abort);
        EXPECT_EQ(head->lines.size(), c.sends);
        EXPECT_EQ(reactions.seen.last(), c.lastSeen);
    }
}

TEST_F(DialogueTest, AbortDuringALinesWaitEndsEachWaitAtOnce)
{
    // The first line gets no answer; the flag comes while its wait runs.
    head->answers = {"", "", ""};
    pump.onPump = [&] {
        if (!head->lines.isEmpty())
            progress.AbortLoad = true;
    };
    reactions.goOn = true;
    const BootLoaderOutcome o = run();
    pump.onPump = nullptr;
    EXPECT_EQ(o.kind, Kind::Abort) << "the next line's abort point ends it";
    EXPECT_EQ(sentLines(), QStringList({":A", ":A", ":A"}));
    EXPECT_TRUE(reactions.seen.contains("failed no answer 1"));
    // All three sends and the failure report fall within 100 ms of the first send.
    EXPECT_LT(pump.now() - head->lineTimes[0], 100ms) << "no wait ran its time";
}

} // namespace
