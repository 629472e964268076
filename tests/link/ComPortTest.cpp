// The serial port object on a scripted device: opening and its failures, the
// receive buffer's rules, writes, the purge and the reset pulse.

#include "LinkFixture.h"
#include "ScriptedDevice.h"
#include "clsComPort.h"

#include "MonitorState.h"

#include <cerrno>

namespace {

// The port owns the ScriptedDevice; dev is a raw pointer to it, kept for scripting and reading
// events, valid as long as port lives.
class ComPortTest : public LinkFixture {
protected:
    ComPortTest()
    {
        auto d = std::make_unique<ScriptedDevice>();
        dev = d.get();
        port = std::make_unique<clsComPort>(std::move(d));
    }

    // Opens COM5 at 4800, then clears the device's events and the new log lines, so a test checks
    // only what follows.
    void openOk()
    {
        ASSERT_TRUE(port->OpenPort(5, 4800, "c"));
        dev->events.clear();
        newLogLines();
    }

    ScriptedDevice* dev = nullptr;
    std::unique_ptr<clsComPort> port;
};

// Port number 5 opens /dev/ttyUSB4; the open sets timeouts and 8N1 at the rate, then drains and
// flushes what was pending, and logs one success line.
TEST_F(ComPortTest, OpenConfiguresRawLineAndPurges)
{
    EXPECT_TRUE(port->OpenPort(5, 4800, "c"));
    EXPECT_TRUE(port->IsPortOpen());
    EXPECT_EQ(dev->events, QStringList({"open /dev/ttyUSB4", "timeouts 6/1/1", "settings 4800 8N1", "drain", "flush"}));
    EXPECT_EQ(newLogLines(), QStringList({"c0 OpenPort done, succeeded True"}));
}

TEST_F(ComPortTest, PortOutOfRangeClosesAndKeepsTheLastGoodNumber)
{
    // Both 0 and 100 are rejected and close the port.
    for (int bad : {0, 100}) {
        openOk();
        EXPECT_FALSE(port->OpenPort(static_cast<int16_t>(bad), 4800, "c"));
        EXPECT_FALSE(port->IsPortOpen());
        EXPECT_EQ(newLogLines(), QStringList({QStringLiteral("c1 port# %1 out of range").arg(bad)}));
        // The reopen of a closed port goes to the last port accepted.
        QString msg;
        port->ReadLine(msg);
        EXPECT_TRUE(dev->events.contains("open /dev/ttyUSB4")) << dev->events.join(", ").toStdString();
    }
}

TEST_F(ComPortTest, AMissingPortIsReportedOnceUntilAnOpenSucceeds)
{
    // Each open takes the next error from the list, 0 meaning success: the first three opens fail,
    // the fourth succeeds and the fifth fails.
    dev->openErrors = {ENOENT, ENOENT, ENOENT, 0, ENOENT};
    // Only the first failure logs, with the path and the error number, and puts the COM3 message
    // on the window.
    EXPECT_FALSE(port->OpenPort(3, 4800, "c"));
    EXPECT_EQ(newLogLines(), QStringList({"c2 OpenPort fail 1 ~/dev/ttyUSB2~, error 0002",
                                          "E ~Cannot open Orvane on port COM3~ "}));
    EXPECT_EQ(window.errorLine, "Cannot open Orvane on port COM3");

    // Later attempts, by hand or by the reads of a closed port, stay silent.
    EXPECT_FALSE(port->OpenPort(3, 4800, "c"));
    QString msg;
    EXPECT_FALSE(port->ReadLine(msg));
    EXPECT_EQ(newLogLines(), QStringList());

    // The port comes back; its next loss is reported again.
    EXPECT_TRUE(port->OpenPort(3, 4800, "c"));
    newLogLines();
    EXPECT_FALSE(port->OpenPort(3, 4800, "c"));
    // After a success, the next failure logs its two lines again.
    EXPECT_EQ(newLogLines().size(), 2);
}

// Unlike a missing device, a failure to read settings, set timeouts or apply settings closes the
// port and is reported every time, as the two passes per case show.
TEST_F(ComPortTest, ConfigurationFailuresCloseThePortAndAreAlwaysReported)
{
    struct Case {
        const char* name;
        int getSettings, setTimeouts, setSettings;
        const char* message;
    };
    for (const Case& c : {Case{"settings read", EIO, 0, 0, "cOpenPort fail 2"},
                          Case{"timeouts", 0, EIO, 0, "cOpenPort fail 3"},
                          Case{"settings applied", 0, 0, EINVAL, "cOpenPort fail 4"}}) {
        SCOPED_TRACE(c.name);
        for (int time = 0; time < 2; ++time) {
            dev->getSettingsError = c.getSettings;
            dev->setTimeoutsError = c.setTimeouts;
            dev->setSettingsErrors = {c.setSettings};
            EXPECT_FALSE(port->OpenPort(5, 4800, "c"));
            EXPECT_FALSE(port->IsPortOpen());
            EXPECT_EQ(window.errorLine, c.message);
            EXPECT_EQ(newLogLines(), QStringList({QStringLiteral("E ~%1~ ").arg(c.message)}));
        }
    }
}

TEST_F(ComPortTest, LinesAreHandedOutOneAtATime)
{
    struct Call {
        bool result;
        QString msg;
    };
    struct Case {
        const char* name;
        std::vector<QByteArray> chunks;
        std::vector<Call> calls;
        int reads;
    };
    // ^ and zero bytes are dropped, a CR is kept and an LF ends the line. A call finding a full
    // line already buffered does not read the device; otherwise it reads once. An empty line sets
    // msg to empty and returns false, while an incomplete one leaves msg as it was.
    const std::vector<Case> cases = {
        {"lone LF", {"\n"}, {{false, ""}}, 1},
        {"only ^ and zero bytes", {QByteArray("^\0^\0\n", 5)}, {{false, ""}}, 1},
        {"^ and zero bytes left out", {QByteArray("a^b\0c\n", 6)}, {{true, "abc"}}, 1},
        {"CR kept", {"abc\r\n"}, {{true, "abc\r"}}, 1},
        {"two lines in one read", {"one\ntwo\n"}, {{true, "one"}, {true, "two"}}, 1},
        {"a line in pieces", {"pa", "r", "t\nx"}, {{false, "?"}, {false, "?"}, {true, "part"}, {false, "?"}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openOk();
        for (const QByteArray& chunk : c.chunks)
            dev->arrive(chunk);
        dev->reads = 0;
        for (const Call& call : c.calls) {
            QString msg = "?";
            EXPECT_EQ(port->ReadLine(msg), call.result);
            EXPECT_EQ(msg, call.msg);
        }
        EXPECT_EQ(dev->reads, c.reads);
    }
}

TEST_F(ComPortTest, ALineTooLongForTheBufferIsThrownAway)
{
    // 87 chunks of 50 hold 4350 bytes with no LF, so the next read still goes ahead; the 50-byte
    // chunk ending in LF brings 4400, a line of 4399.
    openOk();
    // 4350 bytes held without an LF: the port is still read, up to 4400.
    for (int i = 0; i < 87; ++i)
        dev->arrive(QByteArray(50, 'x'));
    dev->arrive(QByteArray(49, 'y') + '\n');
    QString msg;
    for (int i = 0; i < 87; ++i)
        EXPECT_FALSE(port->ReadLine(msg));
    EXPECT_TRUE(port->ReadLine(msg));
    EXPECT_EQ(msg.size(), 4399);

    // 4351 held: all of it is discarded at the start of the next call.
    for (int i = 0; i < 87; ++i)
        dev->arrive(QByteArray(50, 'x'));
    // One more byte makes 4351 held with no LF after the 88th call; the next call discards all of
    // it before reading, so "ok" comes out alone.
    dev->arrive("z");
    for (int i = 0; i < 88; ++i)
        EXPECT_FALSE(port->ReadLine(msg));
    dev->arrive("ok\n");
    EXPECT_TRUE(port->ReadLine(msg));
    EXPECT_EQ(msg, "ok");
}

// "partial" is held after the first call; the second read fails, the port is closed and reopened
// and the buffer emptied, so the third call returns "line" without the old bytes.
TEST_F(ComPortTest, AFailedReadReopensThePortWithAnEmptyBuffer)
{
    openOk();
    dev->arrive("partial");
    dev->failRead(EIO);
    dev->arrive("line\n");
    QString msg;
    EXPECT_FALSE(port->ReadLine(msg));
    EXPECT_FALSE(port->ReadLine(msg));
    EXPECT_EQ(window.errorLine, "cerror 5 reading Orvane II USB");
    EXPECT_EQ(dev->events.mid(0, 2), QStringList({"close", "open /dev/ttyUSB4"}));
    EXPECT_TRUE(port->IsPortOpen());
    EXPECT_TRUE(port->ReadLine(msg));
    EXPECT_EQ(msg, "line");
}

// A failed read reports the error, closes the port and tries to reopen it at once; that open's
// failure is reported, the next read's failed open is silent, and the third open succeeds within a
// read that still returns false.
TEST_F(ComPortTest, AReadOfAClosedPortTriesToReopenIt)
{
    openOk();
    dev->openErrors = {ENOENT, ENOENT, 0};
    dev->failRead(EIO);  // the head is unplugged
    QString msg;
    EXPECT_FALSE(port->ReadLine(msg));
    EXPECT_FALSE(port->IsPortOpen());
    EXPECT_EQ(newLogLines(), QStringList({"E ~cerror 5 reading Orvane II USB~ ",
                                          "c2 OpenPort fail 1 ~/dev/ttyUSB4~, error 0002",
                                          "E ~Cannot open Orvane on port COM5~ "}));
    EXPECT_FALSE(port->ReadLine(msg));  // still gone: silent
    EXPECT_EQ(newLogLines(), QStringList());
    EXPECT_FALSE(port->ReadLine(msg));  // back
    EXPECT_TRUE(port->IsPortOpen());
    EXPECT_EQ(newLogLines(), QStringList({"c0 OpenPort done, succeeded True"}));
}

// A port closed by hand is noted as not open on the first read only.
TEST_F(ComPortTest, ClosedPortIsNotedOnceInTheLog)
{
    openOk();
    port->ClosePort();
    dev->openErrors = {ENOENT, ENOENT};
    QString msg;
    EXPECT_FALSE(port->ReadLine(msg));
    const QStringList lines = newLogLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "c0 ReadLine port not open");
    EXPECT_FALSE(port->ReadLine(msg));
    EXPECT_EQ(newLogLines(), QStringList());
}

// A write error and a short write both report on the window and close and reopen the port.
TEST_F(ComPortTest, WriteFailuresAreReportedAndReopenThePort)
{
    struct Case {
        int error, shortBy;
        const char* message;
    };
    for (const Case& c : {Case{EIO, 0, "cWritePort: WriteFile failure"}, Case{0, 1, "cWritePort: wrong length written"}}) {
        SCOPED_TRACE(c.message);
        openOk();
        dev->writeError = c.error;
        dev->writeShortBy = c.shortBy;
        EXPECT_TRUE(port->WriteLine("x"));  // a line counts as written whatever the write did
        EXPECT_EQ(window.errorLine, c.message);
        EXPECT_TRUE(dev->events.contains("close"));
        EXPECT_TRUE(dev->events.contains("open /dev/ttyUSB4"));
        dev->writeError = 0;
        dev->writeShortBy = 0;
    }
}

// No open was made, so WritePort neither writes nor logs.
TEST_F(ComPortTest, AClosedPortWritesAndReportsNothing)
{
    port->WritePort("abc");
    EXPECT_TRUE(dev->written.isEmpty());
    EXPECT_EQ(newLogLines(), QStringList());
}

// A text of one zero character alone triggers the pulse, and WriteLine returns false; the events
// show the bytes in hex with the rate they left at. The pulse takes at least 400 ms.
TEST_F(ComPortTest, ALoneZeroCharacterSendsTheResetPulse)
{
    openOk();
    const long long before = elapsedMs();
    EXPECT_FALSE(port->WriteLine(QString(QChar(0))));
    // The zero byte leaves at 1200 baud and is drained before the purge
    // throws away what arrived, then the rate goes back.
    EXPECT_EQ(dev->events, QStringList({"settings 1200 8N1", "write 00@1200", "drain", "flush", "settings 4800 8N1"}));
    EXPECT_GE(elapsedMs() - before, 400);

    // A zero inside a longer text is just a byte.
    dev->events.clear();
    EXPECT_TRUE(port->WriteLine(QString("a") + QChar(0)));
    EXPECT_EQ(dev->events, QStringList({"write 61000a@4800"}));
}

// The two settings errors fail the change to 1200 and the restore; the write error brings two
// reports, one for the failure and one for zero bytes written, and the flush still runs.
TEST_F(ComPortTest, ResetPulseFailuresAreEachReportedAndTheStepsGoOn)
{
    openOk();
    dev->setSettingsErrors = {EIO, EIO};
    dev->writeError = EIO;
    port->ResetOrvane();
    QStringList errors;
    for (const QString& l : newLogLines())
        if (l.startsWith("E "))
            errors << l;
    EXPECT_EQ(errors, QStringList({"E ~cSetCommState failed for reset of Orvane~ ",
                                   "E ~cWriteFile failed for reset of Orvane~ ",
                                   "E ~cWriteFile wrote 0 bytes for reset of Orvane~ ",
                                   "E ~cSetCommState failed for restore of baud rate~ "}));
    EXPECT_TRUE(dev->events.contains("flush"));
}

// A closed port gets no device step and no wait.
TEST_F(ComPortTest, ResetPulseOnAClosedPortDoesNothing)
{
    const long long before = elapsedMs();
    port->ResetOrvane();
    EXPECT_TRUE(dev->events.isEmpty());
    EXPECT_EQ(elapsedMs(), before);
}

// On a closed port the change fails and is reported; on an open one it is a single settings step
// at the new rate.
TEST_F(ComPortTest, AFailedRateChangeIsReported)
{
    openOk();
    port->ClosePort();
    port->ChangeRate(38400);  // closed: the change cannot be applied
    EXPECT_EQ(window.errorLine, "cChangeRate baud rate change to 38400 failed");
    openOk();
    port->ChangeRate(38400);
    EXPECT_EQ(dev->events, QStringList({"settings 38400 8N1"}));
}

} // namespace
