// The dialogue on the real serial port against the head simulator, with a
// firmware file that objcopy made: both entry modes, a boot loader that
// refuses a line, and a port that another program holds.

#include "BootLoaderDialogue.h"
#include "FirmwareSample.h"
#include "HeadSim.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using namespace std::chrono_literals;
using Kind = BootLoaderOutcome::Kind;

// Runs the boot loader dialogue over a real serial link against a head simulator and checks what
// the simulator recorded. SetUp starts the simulator on port 6 and keeps the sample firmware's
// trimmed, non-blank lines as the records the head should get. run() drives one dialogue through a
// fresh SerialControl and closes both the file and the port, so a test can call it more than once.
// records() reduces the simulator's log to the record lines, each with the baud rate it arrived
// at.
class DialogueWithHeadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(head.start(&error)) << error;
        // This must match the 6 given to the simulator below, or the dialogue would open a port
        // the simulator does not serve.
        job.portNumber = 6;
        job.path = SampleFirmware();
        ASSERT_FALSE(job.path.isEmpty());
        QFile f(job.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Blank pieces, such as the empty one after a final newline, are dropped, because every
        // entry here must be a line the head receives as a record.
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                lines.push_back(line.trimmed().toStdString());
    }

    BootLoaderOutcome run()
    {
        SerialControl control(MakeSerialDevice());
        BootLoaderReactions quiet;
        const BootLoaderOutcome o = BootLoaderDialogue(control, job, file, progress, quiet);
        // Closing the file after each dialogue lets the same fixture run the dialogue again, as
        // the two-mode loop does.
        file.close();
        EXPECT_EQ(control.close(), 0);
        return o;
    }

    // What the head took as records, each with its rate.
    std::vector<std::pair<std::string, int>> records() const
    {
        std::vector<std::pair<std::string, int>> got;
        for (const headsim::Received& r : head.observed().received)
            if (r.kind == headsim::Received::Kind::Record)
                got.emplace_back(r.text, r.baud);
        return got;
    }

    headsim::HeadSim head{6};
    BootLoaderJob job;
    QFile file;
    LoadProgress progress;
    std::vector<std::string> lines;
};

TEST_F(DialogueWithHeadTest, BothModesSendEveryLineAtTheirRate)
{
    for (const auto& [mode, baud] : {std::pair{EntryMode::Fast, 38400}, std::pair{EntryMode::Normal, 4800}}) {
        SCOPED_TRACE(baud);
        // Without this, records() would still hold the previous mode's lines and could not equal
        // this pass's list.
        head.forget();
        job.mode = mode;
        EXPECT_EQ(run().kind, Kind::Success);
        std::vector<std::pair<std::string, int>> expected;
        for (const std::string& line : lines)
            expected.emplace_back(line, baud);
        EXPECT_EQ(records(), expected);
        const headsim::Observed seen = head.observed();
        EXPECT_EQ(seen.count(headsim::Received::Kind::Stray), 0) << "no line ends, nothing else";
        EXPECT_FALSE(seen.bootLoader) << "the new firmware runs";
        EXPECT_EQ(progress.LinesRemaining, progress.TotalLines - int(lines.size()));
    }
}

TEST_F(DialogueWithHeadTest, ARefusedLineEndsTheDownloadWithItsNumber)
{
    headsim::BootScript script;
    script.lineAnswers = {{3, {"-", "-", "-"}}};
    head.setBootScript(script);
    const BootLoaderOutcome o = run();
    EXPECT_EQ(o.kind, Kind::FailedLine);
    EXPECT_EQ(o.line, LineFailure::Checksum);
    EXPECT_EQ(o.lineNumber, 3);
    EXPECT_EQ(records().size(), 5u);
}

TEST_F(DialogueWithHeadTest, APortThatAnotherProgramHoldsIsAStartFailure)
{
    auto holder = MakeSerialDevice();
    // The second device keeps the simulator's link open, so the dialogue's own open fails before a
    // reset is sent.
    ASSERT_EQ(holder->open(QString::fromStdString(head.linkPath())), 0);
    const BootLoaderOutcome o = run();
    EXPECT_EQ(o.kind, Kind::Failure);
    EXPECT_EQ(o.failure, FailureClass::Start);
    EXPECT_EQ(head.observed().count(headsim::Received::Kind::Reset), 0);
}

} // namespace
