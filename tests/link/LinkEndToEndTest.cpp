// The link end to end: the real termios port against the head simulator on a
// pseudo-terminal, driven by the monitor's own poll tick.

#include "LinkFixture.h"

#include "HeadSim.h"
#include "MonitorState.h"
#include "XMain.h"
#include "clsComPort.h"
#include "clsProtocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <thread>

using namespace std::chrono_literals;
using headsim::AckMode;
using headsim::HeadSim;
using headsim::Observed;
using headsim::Received;

namespace {

// The same COM number is given to HeadSim and to OpenProtocol, so the protocol opens the line the
// simulator serves.
constexpr int Port = 7;

class LinkEndToEnd : public LinkTestBase {
protected:
    // The head is started before the protocol opens its port, and a failed start or open stops the
    // test at once with the simulator's error text.
    void SetUp() override
    {
        LinkTestBase::SetUp();
        std::string error;
        ASSERT_TRUE(head.start(&error)) << error;
        proto = std::make_unique<clsProtocol>();
        State.Link.Proto = proto.get();
        State.Link.ProtocolOpen = proto->OpenProtocol(Port, 4800, "c");
        ASSERT_TRUE(State.Link.ProtocolOpen);
    }
    // Teardown runs in reverse: the protocol closes its port and leaves State.Link before it is
    // destroyed, so State never holds a dangling pointer, and only then is the head stopped.
    void TearDown() override
    {
        proto->CloseProtocol();
        State.Link.Proto = nullptr;
        proto.reset();
        head.stop();
        LinkTestBase::TearDown();
    }

    // Runs the poll tick as its timer would, until cond holds or ms pass.
    bool tickUntil(const std::function<bool()>& cond, int ms)
    {
        QElapsedTimer t;
        t.start();
        // The condition is tested after each tick, and once more when time runs out; processEvents
        // between ticks lets Qt timers, such as a test's QTimer, fire as they would in the
        // program.
        while (t.elapsed() < ms) {
            PollTick();
            if (cond())
                return true;
            QCoreApplication::processEvents();
        }
        return cond();
    }
    // The condition never holds, so this runs ticks for the whole time given.
    void tickFor(int ms)
    {
        tickUntil([] { return false; }, ms);
    }
    // Runs ticks until the debug log has a line with this start; true when it came.
    bool tickUntilLogged(const QString& start, int ms)
    {
        // Each line read is kept in seenLines for the failure message; on a match, the rest of
        // that batch is already consumed from the log but is not kept.
        return tickUntil([&] {
            for (const QString& line : newLogLines()) {
                seenLines << line;
                if (line.startsWith(start))
                    return true;
            }
            return false;
        }, ms);
    }
    // Counts come from a fresh snapshot of what the head has observed, so they include everything
    // since the last forget.
    int received(Received::Kind kind) const { return head.observed().count(kind); }

    HeadSim head{Port};
    std::unique_ptr<clsProtocol> proto;
    QStringList seenLines;
};

// One poll tick must make the head see a request within a second; then a command frame carries a
// good CRC at 4800 baud, and the head's acknowledgement is logged under tag cA as STX followed by
// A.
TEST_F(LinkEndToEnd, FirstPollRequestsAndACommandIsFramedAndAcknowledged)
{
    PollTick();
    EXPECT_TRUE(head.waitForRequests(1, 1s));
    EXPECT_TRUE(proto->SendMsg("c"));
    const Observed seen = head.observed();
    ASSERT_TRUE(seen.hasFrame("c"));
    for (const Received& r : seen.received)
        if (r.kind == Received::Kind::Frame) {
            EXPECT_TRUE(r.crcOk);
            EXPECT_EQ(r.baud, 4800);
        }
    EXPECT_TRUE(newLogLines().contains("cA ~" + QString(QChar(2)) + "A~"));
}

TEST_F(LinkEndToEnd, ADataFrameIsAcknowledgedAndDispatched)
{
    head.queueMessage("D 1 2 3");
    // A dispatched data frame appears in the debug log under the "M " tag, with its payload
    // between tildes.
    EXPECT_TRUE(tickUntilLogged("M  ~D 1 2 3~", 5000)) << seenLines.join('\n').toStdString();
    EXPECT_TRUE(head.waitForReceived(Received::Kind::Ack, 1, 1s));
    EXPECT_EQ(received(Received::Kind::Nak), 0);
}

TEST_F(LinkEndToEnd, ABadOrLowerCaseCrcIsRefused)
{
    // Each fault runs in turn; forget clears what the head saw, so the Nak count starts again from
    // zero.
    for (unsigned fault : {unsigned(headsim::WrongCrc), unsigned(headsim::LowerCaseCrc)}) {
        SCOPED_TRACE(fault);
        head.forget();
        // The CRC of this payload has letters, so that lower case differs.
        ASSERT_NE(headsim::CrcText("D 1 2"), "4d42");
        head.queueMessage("D 1 2", fault);
        // Waiting for the Nak and then finding no "M " line shows the refused frame was never
        // dispatched.
        EXPECT_TRUE(tickUntil([&] { return received(Received::Kind::Nak) == 1; }, 5000));
        for (const QString& line : newLogLines())
            EXPECT_FALSE(line.startsWith("M ")) << line.toStdString();
    }
}

TEST_F(LinkEndToEnd, PollsReadTogetherAreAnsweredOnce)
{
    // The head stays silent for 300 ms so that nothing it sent earlier is still being answered;
    // after forget, three polls go out in one write and only one acknowledgement may come back.
    head.setSilent(true);
    tickFor(300);
    head.forget();
    head.sendNow(headsim::PollLine() + headsim::PollLine() + headsim::PollLine());
    tickFor(500);
    EXPECT_EQ(received(Received::Kind::Ack), 1);
}

TEST_F(LinkEndToEnd, APurgeThrowsAwayWhatCameWithIt)
{
    head.setSilent(true);
    tickFor(300);
    head.forget();
    // The purge and a poll arrive in one write; once the purge is logged under cU, a further 300
    // ms must bring no acknowledgement, because the poll went with the purge.
    head.sendNow("!**!\n" + headsim::PollLine());
    EXPECT_TRUE(tickUntilLogged("cU ~!**!~", 2000));
    tickFor(300);
    EXPECT_EQ(received(Received::Kind::Ack), 0);
}

TEST_F(LinkEndToEnd, NoReplyIsTimeout2)
{
    // The head takes the frame, then says nothing more.
    head.setAckMode(AckMode::Ignore);
    // This thread silences the head once the "c" frame reaches it, so no reply and no poll follow
    // while SendMsg waits on the main thread; it is joined only after SendMsg gives up.
    std::thread quiet([&] {
        if (head.waitForFrame("c", 5s))
            head.setSilent(true);
    });
    EXPECT_FALSE(proto->SendMsg("c"));
    quiet.join();
    EXPECT_EQ(window.errorLine, "cmessage sending timeout 2");
}

TEST_F(LinkEndToEnd, ASlotThatStaysBusyIsTimeout1)
{
    head.setSilent(true);
    proto->ResetOrvane();  // no poll comes: the reset stays pending
    EXPECT_EQ(window.errorLine, "");
    // The reset still holds the send slot, so SendMsg fails with timeout 1 and does not send "c".
    EXPECT_FALSE(proto->SendMsg("c"));
    EXPECT_EQ(window.errorLine, "cmessage sending timeout 1");
    // The reset went with the timeout: the head's next poll is just answered.
    head.setSilent(false);
    // Three seconds of ticks with the head polling again must bring no reset and no "c" frame,
    // only acknowledgements.
    tickFor(3000);
    EXPECT_EQ(received(Received::Kind::Reset), 0);
    EXPECT_FALSE(head.observed().hasFrame("c"));
    EXPECT_GT(received(Received::Kind::Ack), 0);
}

TEST_F(LinkEndToEnd, ANestedSendMsgLearnsItsOwnOutcome)
{
    // The head refuses the first command and takes the second.
    head.setAckMode(AckMode::Refuse);
    // This thread switches the head to acknowledging once it has seen "w", so the outer command is
    // refused and the inner one taken.
    std::thread flip([&] {
        if (head.waitForFrame("w", 5s))
            head.setAckMode(AckMode::Ack);
    });
    bool innerStarted = false;
    bool inner = false;
    QTimer button;
    // The timer fires every 5 ms while the outer SendMsg waits for its reply; once "w" has reached
    // the head it starts one inner SendMsg, as a button press would.
    QObject::connect(&button, &QTimer::timeout, [&] {
        if (!innerStarted && head.observed().hasFrame("w")) {
            innerStarted = true;
            inner = proto->SendMsg("k");
        }
    });
    button.start(5);
    const bool outer = proto->SendMsg("w");
    button.stop();
    flip.join();
    EXPECT_TRUE(innerStarted);
    EXPECT_FALSE(outer);
    EXPECT_TRUE(inner);
    // The error line names the refused outer command, and the head saw the two frames in the order
    // w, then k.
    EXPECT_EQ(window.errorLine, "cBad CRC seen at sensor head, msg ~w~");
    EXPECT_EQ(head.observed().frameTexts(), (std::vector<std::string>{"w", "k"}));
}

TEST_F(LinkEndToEnd, AnUnpluggedHeadIsPickedUpAgainWhenItReturns)
{
    // Two requests show the link is running before the head hangs up.
    ASSERT_TRUE(tickUntil([&] { return head.observed().requests >= 2; }, 3000));
    head.hangUp();
    EXPECT_TRUE(tickUntil([&] { return window.errorLine == QString("Cannot open Orvane on port COM%1").arg(Port); }, 3000))
        << window.errorLine.toStdString();
    // The hang-up fails the next read, or the request written just before it.
    const QStringList lines = newLogLines();
    EXPECT_TRUE(lines.contains("E ~cerror 5 reading Orvane II USB~ ") ||
                lines.contains("E ~cWritePort: WriteFile failure~ "))
        << lines.join('\n').toStdString();
    tickFor(300);  // still gone: the reopen attempts are silent
    EXPECT_EQ(newLogLines().filter("Cannot open").size(), 0);

    // After comeBack and forget, a new request from the port shows it was reopened; the reopen is
    // logged and a command goes through again.
    ASSERT_TRUE(head.comeBack());
    head.forget();
    EXPECT_TRUE(tickUntil([&] { return head.observed().requests >= 1; }, 5000));
    EXPECT_TRUE(newLogLines().contains("c0 OpenPort done, succeeded True"));
    EXPECT_TRUE(proto->SendMsg("c"));
}

TEST_F(LinkEndToEnd, ASecondProgramCannotTakeTheHeldPort)
{
    // A separate port object opening the same COM number fails while the fixture's protocol holds
    // it, and reports the same error line as a lost head.
    clsComPort other(MakeSerialDevice());
    EXPECT_FALSE(other.OpenPort(Port, 4800, "c"));
    EXPECT_EQ(window.errorLine, QString("Cannot open Orvane on port COM%1").arg(Port));
    // The holder goes on undisturbed.
    EXPECT_TRUE(proto->SendMsg("c"));
}

TEST_F(LinkEndToEnd, TheResetPulseArrivesAt1200Baud)
{
    // The reset pulse must reach the head at 1200 baud; after forget, every request that follows
    // is at 4800 baud.
    proto->ResetOrvane();
    ASSERT_TRUE(head.waitForReceived(Received::Kind::Reset, 1, 2s));
    for (const Received& r : head.observed().received) {
        if (r.kind == Received::Kind::Reset) {
            EXPECT_EQ(r.baud, 1200);
        }
    }
    // Then the line is back at 4800 baud.
    head.forget();
    ASSERT_TRUE(tickUntil([&] { return head.observed().requests >= 1; }, 5000));
    for (const Received& r : head.observed().received)
        EXPECT_EQ(r.baud, 4800);
}

} // namespace
