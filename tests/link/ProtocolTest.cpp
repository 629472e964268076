// The link protocol on a scripted line: the poll step's decision table, the
// request count-downs, the look-ahead, SendMsg and its waits, the reset, the
// threshold command and the CRC.

#include "LinkFixture.h"
#include "ScriptedDevice.h"
#include "TestHead.h"

#include "HostCommands.h"
#include "MonitorState.h"
#include "XMain.h"
#include "clsProtocol.h"

namespace {

// Texts that start with STX; written apart so that no hex escape eats the next letter.
QByteArray stx(const char* rest)
{
    return QByteArray("\x02") + rest;
}
QString Stx(const QString& rest)
{
    return QChar(2) + rest;
}
QByteArray dataFrame(const QString& payload)
{
    // A data frame is STX, the letter M, the payload and its four-character CRC text; callers add
    // the newline. For example, dataFrame("D 1 2") gives STX "MD 1 2" followed by CalcCrc("D 1
    // 2").
    return (Stx("M") + payload + clsProtocol::CalcCrc(payload)).toLatin1();
}

class ProtocolTest : public LinkFixture {
protected:
    // The protocol owns the scripted device; dev is a raw pointer into it, kept to script arrivals
    // and read what was written, and stays valid only while proto lives. TestHead plays the head
    // on that same device.
    ProtocolTest()
    {
        auto d = std::make_unique<ScriptedDevice>();
        dev = d.get();
        proto = std::make_unique<clsProtocol>(std::move(d));
        head = std::make_unique<TestHead>(*dev);
    }
    void SetUp() override
    {
        LinkFixture::SetUp();
        // Free functions called by the tests, such as PollTick and SendThresholds, reach the
        // protocol through State.Link.Proto; teardown clears it before the protocol is destroyed.
        State.Link.Proto = proto.get();
    }
    void TearDown() override
    {
        State.Link.Proto = nullptr;
        LinkFixture::TearDown();
    }

    void open()
    {
        // Port 5 at 4800 baud; clearSeen then drops the open's device events and log lines, so
        // each check sees only what follows.
        State.Link.ProtocolOpen = proto->OpenProtocol(5, 4800, "c");
        ASSERT_TRUE(State.Link.ProtocolOpen);
        clearSeen();
    }
    void clearSeen()
    {
        dev->events.clear();
        dev->written.clear();
        // Called only for its effect: the log watch moves past all lines written so far.
        newLogLines();
    }
    // Polls until a request byte goes out; the number of polls it took.
    int pollsToNextRequest()
    {
        // written is cleared before each poll, so only that poll's output counts; a request on the
        // first poll gives 1, and none within 2000 polls gives -1.
        for (int n = 1; n <= 2000; ++n) {
            dev->written.clear();
            proto->Poll();
            if (dev->written.contains('\x01'))
                return n;
        }
        return -1;
    }

    ScriptedDevice* dev = nullptr;
    std::unique_ptr<clsProtocol> proto;
    std::unique_ptr<TestHead> head;
};

TEST(Crc, StandardCheckValues)
{
    // CalcCrc gives four upper-case hex digits; CheckCrc takes the payload followed by them, so a
    // lower-case digit, a wrong digit or a text too short for a CRC all fail.
    EXPECT_EQ(clsProtocol::CalcCrc("123456789"), "31C3");
    EXPECT_EQ(clsProtocol::CalcCrc("A"), "58E5");
    EXPECT_EQ(clsProtocol::CalcCrc(""), "0000");
    EXPECT_TRUE(clsProtocol::CheckCrc("12345678931C3"));
    EXPECT_FALSE(clsProtocol::CheckCrc("12345678931c3"));  // compared character by character
    EXPECT_FALSE(clsProtocol::CheckCrc("12345678931C4"));
    EXPECT_FALSE(clsProtocol::CheckCrc("31C"));
    // A character the line cannot carry goes out as "?", and its CRC is that of "?".
    EXPECT_EQ(clsProtocol::CalcCrc(QString::fromUtf8("x €")), clsProtocol::CalcCrc("x ?"));
}

TEST_F(ProtocolTest, OpeningLogsAndTheFirstPollRequestsAtOnce)
{
    State.Link.ProtocolOpen = proto->OpenProtocol(5, 4800, "c");
    // With pollsWhenAsked false the head never answers, so the request byte 0x01 on the first poll
    // comes from the protocol alone, and the next one comes 45 polls later.
    EXPECT_EQ(newLogLines(), QStringList({"c0 OpenProtocol Port 5", "c0 OpenPort done, succeeded True"}));
    head->pollsWhenAsked = false;
    dev->written.clear();
    proto->Poll();
    EXPECT_EQ(dev->written, "\x01");
    EXPECT_EQ(pollsToNextRequest(), 45);
}

TEST_F(ProtocolTest, PollDecisionTable)
{
    head->pollsWhenAsked = false;
    // 35 hex digits: the dump line shows 16 bytes at address 0060 and then AB at 0070, so the odd
    // last digit C is dropped.
    const QString hex35 = "00112233445566778899AABBCCDDEEFFABC";
    const QString goodCrc = clsProtocol::CalcCrc("D 1 2");
    // The check only means something when the CRC contains letters, so that lower-casing changes
    // it.
    ASSERT_NE(goodCrc, goodCrc.toLower());
    // Each case gives the count-down before the poll, the bytes that arrive, what Poll returns,
    // the bytes written, the new log lines and the count-down after.
    struct Case {
        const char* name;
        int countdown;
        QByteArray arrives;
        QString result;
        QByteArray written;
        QStringList log;
        int countdownAfter;
    };
    // Traced from the rows: a line that is not accepted only lowers the count-down, 10 to 9; a
    // good poll or data frame with nothing pending is acknowledged and followed by a request,
    // which sets it to 45; during a dump (500, 300) it is only acknowledged and the count-down
    // drops by one; a dump start requests at once and sets 960, a dump line sets 192. A CR before
    // the newline spoils a purge, a poll or a frame.
    const std::vector<Case> cases = {
        {"purge", 10, "!**!\n", "", "", {"cU ~!**!~"}, 9},
        {"purge with CR is no purge", 10, "!**!\r\n", "", "", {"cG ~!**!\r~"}, 9},
        {"dump from the boot loader starts", 10, "!\n", "", "\x01", {"ch ", "ch RAM Dump Initiating From Boot Loader"}, 960},
        {"dump from the firmware starts", 10, "/ram\n", "", "\x01", {"ch ", "ch RAM Dump Initiating From OrvaneII Firmware"}, 960},
        {"dump line from the boot loader", 10, ("|" + hex35 + "\n").toLatin1(), "", "\x01",
         {"ch RAM Dump From Boot Loader", "c2 \\", "cD 0060 00 11 22 33 44 55 66 77  88 99 AA BB CC DD EE FF",
          "cD 0070 AB"},
         192},
        {"dump line from the firmware", 10, "\\0102\n", "", "\x01",
         {"ch RAM Dump From OrvaneII Firmware", "c2 \\", "cD 0060 01 02"}, 192},
        {"one character", 10, "x\n", "", "", {"cG ~x~"}, 9},
        {"a bar alone", 10, "|\n", "", "", {"cG ~|~"}, 9},
        {"no STX", 10, "ab\n", "", "", {"cG ~ab~"}, 9},
        {"poll, nothing pending", 10, stx("P\n"), "", stx("a\n") + "\x01", {}, 45},
        {"poll during a dump", 500, stx("P\n"), "", stx("a\n"), {}, 499},
        {"poll with CR", 10, stx("P\r\n"), "", "", {"cF ~" + Stx("P\r~")}, 9},
        {"data frame", 10, dataFrame("D 1 2") + "\n", "D 1 2", stx("a\n") + "\x01", {}, 45},
        {"data frame during a dump", 300, dataFrame("D 1 2") + "\n", "D 1 2", stx("a\n"), {}, 299},
        {"shortest data frame", 10, dataFrame("x") + "\n", "x", stx("a\n") + "\x01", {}, 45},
        {"lower-case CRC", 10, stx("MD 1 2") + goodCrc.toLower().toLatin1() + "\n", "", stx("n\n") + "\x01",
         {"cE ~" + Stx("n~")}, 45},
        {"CR after the CRC", 10, dataFrame("D 1 2") + "\r\n", "", stx("n\n") + "\x01", {"cE ~" + Stx("n~")}, 45},
        {"data frame too short", 10, stx("MABCD\n"), "", "", {"cF ~" + Stx("MABCD~")}, 9},
        {"acknowledgement not awaited", 10, stx("A\n"), "", "", {"cF ~" + Stx("A~")}, 9},
        {"unknown frame", 10, stx("X\n"), "", "", {"cF ~" + Stx("X~")}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // Each case reopens the link and then sets the count-down directly, so no case leaks into
        // the next.
        State.Link.RequestCountdown = static_cast<int16_t>(c.countdown);
        window.calls.clear();
        dev->arrive(c.arrives);
        EXPECT_EQ(proto->Poll(), c.result);
        EXPECT_EQ(dev->written.toHex(), c.written.toHex());
        EXPECT_EQ(newLogLines(), c.log);
        EXPECT_EQ(State.Link.RequestCountdown, c.countdownAfter);
        // The debug text is set exactly in the cases that end at 192, the two dump-line rows.
        EXPECT_EQ(window.calls.contains("SetDebugText"), c.countdownAfter == 192);
    }
}

TEST_F(ProtocolTest, RequestCountDowns)
{
    head->pollsWhenAsked = false;
    open();
    // From the open: a request at once, then every 45 polls; a dump start asks at once and then
    // waits 960 polls, and a dump line asks at once, waits 192, then returns to 45.
    EXPECT_EQ(pollsToNextRequest(), 1);
    EXPECT_EQ(pollsToNextRequest(), 45);
    dev->arrive("!\n");
    EXPECT_EQ(pollsToNextRequest(), 1);  // the dump's start asks at once
    EXPECT_EQ(pollsToNextRequest(), 960);
    dev->arrive("\\0102\n");
    EXPECT_EQ(pollsToNextRequest(), 1);
    EXPECT_EQ(pollsToNextRequest(), 192);
    EXPECT_EQ(pollsToNextRequest(), 45);
}

TEST_F(ProtocolTest, PollsReceivedTogetherCollapseAndNoLineIsLost)
{
    head->pollsWhenAsked = false;
    open();
    State.Link.RequestCountdown = 10;
    // Three polls read at once get one acknowledgement, and the next Poll writes nothing, so the
    // extra polls are folded into the first and not answered later.
    dev->arrive(stx("P\n") + stx("P\n") + stx("P\n"));
    EXPECT_EQ(proto->Poll(), "");
    EXPECT_EQ(dev->written.count(stx("a\n")), 1);
    dev->written.clear();
    EXPECT_EQ(proto->Poll(), "");
    EXPECT_TRUE(dev->written.isEmpty());

    // A data frame read behind a poll is held for the next step.
    dev->arrive(stx("P\n") + stx("P\n") + dataFrame("D 7") + "\n");
    EXPECT_EQ(proto->Poll(), "");
    EXPECT_EQ(proto->Poll(), "D 7");
}

TEST_F(ProtocolTest, AReopenedLinkForgetsTheLineItReadAhead)
{
    head->pollsWhenAsked = false;
    open();
    State.Link.RequestCountdown = 10;
    dev->arrive(stx("P\n") + dataFrame("D 7") + "\n");
    EXPECT_EQ(proto->Poll(), "");  // the poll; the record behind it is held
    // Reopening the protocol drops the data frame held behind the poll, so neither later Poll
    // returns it.
    State.Link.ProtocolOpen = proto->OpenProtocol(5, 4800, "c");
    EXPECT_EQ(proto->Poll(), "") << "a line read before the reopen belongs to the old port";
    EXPECT_EQ(proto->Poll(), "");
}

TEST_F(ProtocolTest, TheHeadsReplyBringsTheNextRequestAtOnce)
{
    open();
    // The frame is STX, m, the command c and its CRC 5CC5; the head's acknowledgement then brings
    // the request byte at once and resets the count-down to 45.
    EXPECT_TRUE(proto->SendMsg("c"));
    // Request, the head's poll, the frame, its acknowledgement: the reply
    // itself asks the head for more, without waiting for the count-down.
    EXPECT_TRUE(dev->written.endsWith(Stx("mc5CC5\n").toLatin1() + "\x01")) << dev->written.toHex().toStdString();
    EXPECT_EQ(State.Link.RequestCountdown, 45);
}

TEST_F(ProtocolTest, AfterTheResetPulseTheHeadsReportIsAcknowledgedAndDispatched)
{
    open();
    proto->ResetOrvane();
    ASSERT_EQ(head->resets, 1);
    // No reply follows a reset: what the head sends next is its own message.
    clearSeen();
    // After a reset no reply is awaited, so a data frame that follows is acknowledged and
    // dispatched by an ordinary poll tick.
    dev->arrive(dataFrame("I 1234 44 0 0 0 0") + "\n");
    PollTick();
    EXPECT_TRUE(dev->written.startsWith(stx("a\n")));
    EXPECT_TRUE(newLogLines().contains("M  ~I 1234 44 0 0 0 0~"));
}

TEST_F(ProtocolTest, RequestsAndCommandsDoNothingWhileTheLinkIsClosed)
{
    head->pollsWhenAsked = false;
    open();
    // The port is still open, but the link is not (a firmware reload, the
    // setup dialog changing ports): no request goes out...
    State.Link.ProtocolOpen = false;
    // With the count-down at 1 a request would be due on this poll; the closed link lets only the
    // acknowledgement out.
    State.Link.RequestCountdown = 1;
    dev->arrive(stx("P\n"));
    proto->Poll();
    EXPECT_EQ(dev->written, stx("a\n"));

    // ...and a command whose slot frees only after the link was closed is not queued.
    State.Link.ProtocolOpen = true;
    proto->ResetOrvane();  // left pending: the head does not poll
    clearSeen();
    bool closed = false;
    // On the first pump of SendMsg's wait the link is closed and a poll arrives that takes the
    // pending reset; SendMsg must then return false without queueing "c", which would be logged
    // under cQ.
    pump.onPump = [&] {
        if (closed)
            return;
        closed = true;
        State.Link.ProtocolOpen = false;
        dev->arrive(stx("P\n"));  // takes the reset, which frees the slot
    };
    EXPECT_FALSE(proto->SendMsg("c"));
    pump.onPump = nullptr;
    EXPECT_EQ(head->resets, 1);
    EXPECT_TRUE(head->commands.isEmpty());
    for (const QString& line : newLogLines())
        EXPECT_FALSE(line.startsWith("cQ")) << line.toStdString();
    // Nothing is left pending to go out once the link is open again.
    State.Link.ProtocolOpen = true;
    clearSeen();
    dev->arrive(stx("P\n"));
    proto->Poll();
    EXPECT_TRUE(dev->written.startsWith(stx("a\n")));
    EXPECT_TRUE(head->commands.isEmpty());
}

TEST_F(ProtocolTest, PurgeEmptiesTheBufferAndForgetsThePendingMessage)
{
    head->pollsWhenAsked = false;
    open();
    proto->ResetOrvane();  // the head does not poll: the reset stays pending
    clearSeen();
    // A purge and a poll read together flush the device and drop the pending reset, so the next
    // poll is acknowledged and no reset reaches the head.
    dev->arrive("!**!\n" + stx("P\n"));
    proto->Poll();
    EXPECT_TRUE(dev->events.contains("flush"));
    dev->arrive(stx("P\n"));
    proto->Poll();
    EXPECT_EQ(head->resets, 0);
    EXPECT_TRUE(dev->written.startsWith(stx("a\n")));
}

TEST_F(ProtocolTest, CommandsWithTheLinkClosedReturnAtOnce)
{
    // With the link never opened, neither call touches the device, logs anything or lets fake time
    // pass.
    EXPECT_FALSE(proto->SendMsg("c"));
    proto->ResetOrvane();
    EXPECT_TRUE(dev->events.isEmpty());
    EXPECT_EQ(newLogLines(), QStringList());
    EXPECT_EQ(elapsedMs(), 0);
}

TEST_F(ProtocolTest, SendMsgOutcomeFollowsTheHeadsReply)
{
    const QByteArray dataReply = dataFrame("D 1");
    struct Case {
        const char* name;
        QByteArray reply;
        bool result;
        QString replyLog;
    };
    // Only a bare STX A reply counts as success; a negative, an acknowledgement with CR, a poll or
    // a data frame all fail, take at least 300 ms of fake time and set the Bad CRC error line.
    for (const Case& c : {Case{"acknowledged", stx("A"), true, "cA ~" + Stx("A~")},
                          Case{"negative", stx("N"), false, "cN ~" + Stx("N~")},
                          Case{"acknowledgement with CR", stx("A\r"), false, "cS ~" + Stx("A\r~")},
                          Case{"a poll", stx("P"), false, "cS ~" + Stx("P~")},
                          Case{"a data frame", dataReply, false, "cS ~" + QString::fromLatin1(dataReply) + "~"}}) {
        SCOPED_TRACE(c.name);
        open();
        head->replies["c"] = c.reply;
        window.errorLine.clear();
        const long long before = elapsedMs();
        EXPECT_EQ(proto->SendMsg("c"), c.result);
        const long long took = elapsedMs() - before;
        const QString frame = Stx("mc5CC5");
        // Each send logs the queued frame under cQ, the written frame under cW, then the reply
        // under its own tag.
        EXPECT_EQ(newLogLines().mid(0, 3), QStringList({"cQ  ~" + frame + "~", "cW ~" + frame + "~", c.replyLog}));
        if (c.result) {
            EXPECT_LT(took, 200);  // no pause after an acknowledgement
            EXPECT_EQ(window.errorLine, "");
        } else {
            EXPECT_GE(took, 300);
            EXPECT_EQ(window.errorLine, "cBad CRC seen at sensor head, msg ~c~");
        }
        // A data frame taken as the reply is neither acknowledged nor handed out.
        EXPECT_FALSE(dev->written.contains(stx("a\n")) && c.reply == dataReply);
    }
}

TEST_F(ProtocolTest, ADataMessageDuringTheWaitIsDropped)
{
    open();
    // A data frame already waiting before the command is logged as unexpected and acknowledged,
    // but not returned, and SendMsg still succeeds.
    dev->arrive(dataFrame("D 9") + "\n");
    EXPECT_TRUE(proto->SendMsg("c"));
    EXPECT_TRUE(newLogLines().contains("cE unexpected message in PollNoMsg ~D 9~"));
    EXPECT_TRUE(dev->written.contains(stx("a\n")));
}

TEST_F(ProtocolTest, NoReplyInTimeIsTimeout2)
{
    open();
    // The head takes the frame and then falls silent: no reply, no poll.
    head->replies["c"] = "";
    // The head keeps polling until it has taken "c", then falls silent; timeout 2 must come
    // between 10 and 10.5 seconds of fake time.
    pump.onPump = [&] { head->pollsWhenAsked = head->commands.isEmpty(); };
    const long long before = elapsedMs();
    EXPECT_FALSE(proto->SendMsg("c"));
    pump.onPump = nullptr;
    head->pollsWhenAsked = true;
    EXPECT_EQ(window.errorLine, "cmessage sending timeout 2");
    EXPECT_GE(elapsedMs() - before, 10000);
    EXPECT_LT(elapsedMs() - before, 10500);
    // The slot is free again: the next command goes through.
    head->replies["c"] = stx("A");
    EXPECT_TRUE(proto->SendMsg("c"));
}

TEST_F(ProtocolTest, ABusySlotIsTimeout1AndTheNewMessageIsNotSent)
{
    head->pollsWhenAsked = false;
    open();
    proto->ResetOrvane();  // left pending, nobody waits for it any more
    EXPECT_EQ(window.errorLine, "");
    clearSeen();
    // No cQ line follows: the new message was never queued.
    EXPECT_FALSE(proto->SendMsg("c"));
    EXPECT_EQ(window.errorLine, "cmessage sending timeout 1");
    for (const QString& line : newLogLines())
        EXPECT_FALSE(line.startsWith("cQ")) << line.toStdString();
    // The reset was cleared with it: the head's next poll gets an acknowledgement.
    dev->arrive(stx("P\n"));
    proto->Poll();
    EXPECT_EQ(head->resets, 0);
    EXPECT_TRUE(dev->written.contains(stx("a\n")));
}

TEST_F(ProtocolTest, ResetIsSentAtTheHeadsNextPoll)
{
    open();
    const long long before = elapsedMs();
    // With the head polling, the reset goes out at its next poll within a second; it is written as
    // a single NUL character and never logged as queued.
    proto->ResetOrvane();
    EXPECT_EQ(head->resets, 1);
    EXPECT_LT(elapsedMs() - before, 1000);
    const QStringList log = newLogLines();
    EXPECT_TRUE(log.contains("cW ~" + QString(QChar(0)) + "~"));
    for (const QString& line : log)
        EXPECT_FALSE(line.startsWith("cQ"));
}

TEST_F(ProtocolTest, AResetRequestedWhileTheHeadIsSilentStaysPending)
{
    // A silent head leaves the reset pending; the first poll takes it and a second poll does not
    // send it again.
    head->pollsWhenAsked = false;
    open();
    proto->ResetOrvane();
    EXPECT_EQ(head->resets, 0);
    EXPECT_EQ(window.errorLine, "");
    dev->arrive(stx("P\n"));
    proto->Poll();
    EXPECT_EQ(head->resets, 1);
    dev->arrive(stx("P\n"));
    proto->Poll();
    EXPECT_EQ(head->resets, 1);
}

TEST_F(ProtocolTest, NestedSendMsgEachLearnsItsOwnOutcome)
{
    struct Case {
        QByteArray outerReply, innerReply;
        bool outer, inner;
        const char* error;
    };
    // Each nested SendMsg must get its own result, and the error line names whichever of w or k
    // was refused.
    for (const Case& c : {Case{stx("N"), stx("A"), false, true, "cBad CRC seen at sensor head, msg ~w~"},
                          Case{stx("A"), stx("N"), true, false, "cBad CRC seen at sensor head, msg ~k~"}}) {
        open();
        window.errorLine.clear();
        head->replies["w"] = c.outerReply;
        head->replies["k"] = c.innerReply;
        head->commands.clear();
        bool started = false;
        // inner starts as the opposite of the expected value, so a call that never assigns it
        // fails the check.
        bool inner = !c.inner;
        // A button pressed while the first command waits for its reply.
        pump.onPump = [&] {
            if (!started && head->commands.contains("w")) {
                started = true;
                inner = proto->SendMsg("k");
            }
        };
        EXPECT_EQ(proto->SendMsg("w"), c.outer);
        pump.onPump = nullptr;
        EXPECT_TRUE(started);
        EXPECT_EQ(inner, c.inner);
        // The inner frame reaches the head after the outer one, never in its place.
        EXPECT_EQ(head->commands, QStringList({"w", "k"}));
        EXPECT_EQ(window.errorLine, c.error);
    }
}

TEST_F(ProtocolTest, TheSerialNumberGuardIsMaskedInTheLog)
{
    open();
    // In the log the five digits become ***** and the CRC ****, and neither the digits nor the CRC
    // appear in any line; the error line masks them the same way.
    head->replies["i 12345 678"] = stx("N");
    EXPECT_FALSE(proto->SendMsg("i 12345 678"));
    const QString crc = clsProtocol::CalcCrc("i 12345 678");
    const QStringList log = newLogLines();
    EXPECT_EQ(log.mid(0, 2), QStringList({"cQ  ~" + Stx("mi ***** 678****~"), "cW ~" + Stx("mi ***** 678****~")}));
    for (const QString& line : log) {
        EXPECT_FALSE(line.contains("12345")) << line.toStdString();
        EXPECT_FALSE(line.contains(crc)) << line.toStdString();
    }
    EXPECT_EQ(window.errorLine, "cBad CRC seen at sensor head, msg ~i ***** 678~");
    // The head itself got the real command.
    EXPECT_EQ(head->commands, QStringList({"i 12345 678"}));
}

TEST(ThresholdsCommand, EncodesTenthsWithHalvesToEven)
{
    struct Case {
        HeadThresholds t;
        QString command;
    };
    // The first four values go out in tenths, halves rounded to even: -2.25 gives -22, 0.25 gives
    // 2, 0.75 gives 8, -0.05 gives 0; the last four go out as given. A tenths value outside
    // -32768..32767, such as 3276.8 or -3276.9, gives an empty command.
    const std::vector<Case> cases = {
        {{-13.5, -2.25, 10, 30, 5, 200, 8, 512}, "t -135 -22 100 300 5 200 8 512"},
        {{0.25, -0.05, 0.75, -3276.8, -1, 0, 32767, -32768}, "t 2 0 8 -32768 -1 0 32767 -32768"},
        {{1, 2, 3276.7, 4, 0, 0, 0, 0}, "t 10 20 32767 40 0 0 0 0"},
        {{1, 2, 3276.8, 4, 0, 0, 0, 0}, ""},
        {{-3276.9, 2, 3, 4, 0, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        State.Thresholds = c.t;
        EXPECT_EQ(ThresholdsCommand(), c.command);
    }
}

TEST_F(ProtocolTest, ThresholdsAreSentOnlyOnceTheyAreTheHeads)
{
    open();
    State.Thresholds = {0, -2.25, 10, 30, 5, 200, 8, 512};
    State.Identity.ThresholdsKnown = false;
    // While the head's thresholds are unknown, nothing is sent.
    SendThresholds();
    EXPECT_TRUE(head->commands.isEmpty());

    // A clear/cloudy threshold of 0 is a value the head allows.
    State.Identity.ThresholdsKnown = true;
    SendThresholds();
    EXPECT_EQ(head->commands, QStringList({"t 0 -22 100 300 5 200 8 512"}));

    // An out-of-range value makes the command empty, so nothing is sent and no error line is set.
    State.Thresholds.WindyThresh = 3276.8;
    SendThresholds();
    EXPECT_EQ(head->commands.size(), 1);
    EXPECT_EQ(window.errorLine, "");
}

} // namespace
