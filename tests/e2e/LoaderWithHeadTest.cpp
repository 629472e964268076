// The firmware loader's window on the real serial port against the head
// simulator, with a firmware file that objcopy made: both modes, a line the
// boot loader refuses, and a port that the running monitor holds.

#include "Fakes.h"
#include "FirmwareSample.h"
#include "HeadSim.h"
#include "MonitorWithHead.h"
#include "RunEvents.h"
#include "SerialControl.h"
#include "TempHome.h"
#include "frmOrvaneII_Firmware_Loader.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <deque>
#include <map>
#include <vector>

namespace {

using namespace std::chrono_literals;
using headsim::Received;

constexpr int Port = 6;

// avrbl.txt naming COM<port> and the firmware file.
void WriteLoaderSettings(const QString& firmware)
{
    const QString folder = TestHome() + "/.config/TarnwickSystems";
    QDir().mkpath(folder);
    QFile f(folder + "/avrbl.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray::number(Port - 1) + "\r\n\"" + QFile::encodeName(firmware) + "\"\r\n");
}

// The non-empty lines of a firmware file, without their line ends.
std::vector<std::string> FirmwareLines(const QString& path)
{
    std::vector<std::string> lines;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                lines.push_back(line.trimmed().toStdString());
    return lines;
}

// What the head took as records, each with its rate.
std::vector<std::pair<std::string, int>> Records(const headsim::Observed& seen)
{
    std::vector<std::pair<std::string, int>> got;
    for (const Received& r : seen.received)
        if (r.kind == Received::Kind::Record)
            got.emplace_back(r.text, r.baud);
    return got;
}

class LoaderWithHead : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(head.start(&error)) << error;
        firmware = SampleFirmware();
        ASSERT_FALSE(firmware.isEmpty());
        WriteLoaderSettings(firmware);
    }

    headsim::HeadSim head{Port};
    ScriptedDialogs dialogs;
    QString firmware;
};

TEST_F(LoaderWithHead, BothModesSendEveryLineAtTheirRate)
{
    const std::vector<std::string> lines = FirmwareLines(firmware);
    ASSERT_GE(lines.size(), 4u);
    for (const auto& [fast, baud] : {std::pair{false, 4800}, std::pair{true, 38400}}) {
        SCOPED_TRACE(baud);
        head.forget();
        dialogs.shown.clear();
        frmOrvaneII_Firmware_Loader window;
        window.show();
        (fast ? window.cmdDownloadFast : window.cmdDownload)->click();

        EXPECT_EQ(dialogs.shown, QStringList{"Flash File successfully downloaded."});
        const headsim::Observed seen = head.observed();
        std::vector<std::pair<std::string, int>> expected;
        for (const std::string& line : lines)
            expected.emplace_back(line, baud);
        EXPECT_EQ(Records(seen), expected) << "every non-empty line, as read, at the mode's rate";
        EXPECT_EQ(seen.count(Received::Kind::Stray), 0) << "no line ends, nothing else";
        EXPECT_EQ(seen.count(Received::Kind::Reset), 1);
        EXPECT_FALSE(seen.bootLoader) << "the new firmware runs";
        EXPECT_EQ(window.Label16->text(), "Sensor Head Loader Version: 1.4");
        EXPECT_EQ(window.Label2->text(), "Idle");
        EXPECT_FALSE(window.MSComm1->isOpen());
        window.close();
    }
}

TEST_F(LoaderWithHead, ALineLeftOutWithYesDoesNotStopTheRest)
{
    const std::vector<std::string> lines = FirmwareLines(firmware);
    headsim::BootScript script;
    script.lineAnswers = {{2, {"%"}}};
    head.setBootScript(script);
    dialogs.answers = {Dialogs::Answer::Yes};
    frmOrvaneII_Firmware_Loader window;
    window.cmdDownloadFast->click();
    EXPECT_EQ(dialogs.shown, (QStringList{"Error writing to flash at line 2. Continue with download?",
                                          "Flash File successfully downloaded."}));
    EXPECT_EQ(Records(head.observed()).size(), lines.size());
}

// The boot loader answers each send once, in order, and a late answer holds
// back those behind it. Whatever becomes of line 3's answers, each line is
// judged on its own: the download succeeds with every line in the head's
// memory, or names the line that failed; never success with a line missing.
struct AnswerCase {
    const char* name;
    std::map<int, std::vector<std::string>> lineAnswers;
    std::map<int, headsim::Millis> lateAnswers;
    std::deque<Dialogs::Answer> choices;  // after a failed line
    QStringList shown;
    int lineThreeSends;
    int lineFourSends;
    // The head's memory afterwards: the file's first lines (0: all of them),
    // without the line left out (0: none).
    std::size_t firstLines;
    int leftOut;
};

class LoaderAnswers : public LoaderWithHead {
protected:
    void judge(const AnswerCase& c)
    {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = FirmwareLines(firmware);
        ASSERT_GE(lines.size(), 5u);
        head.forget();
        dialogs.shown.clear();
        dialogs.answers = c.choices;
        headsim::BootScript script;
        script.lineAnswers = c.lineAnswers;
        script.lateAnswers = c.lateAnswers;
        head.setBootScript(script);
        frmOrvaneII_Firmware_Loader window;
        window.cmdDownloadFast->click();

        EXPECT_EQ(dialogs.shown, c.shown);
        const headsim::Observed seen = head.observed();
        EXPECT_EQ(seen.count(Received::Kind::Record, lines[2]), c.lineThreeSends);
        EXPECT_EQ(seen.count(Received::Kind::Record, lines[3]), c.lineFourSends);
        std::vector<std::string> flashed = lines;
        if (c.firstLines > 0)
            flashed.resize(c.firstLines);
        if (c.leftOut > 0)
            flashed.erase(flashed.begin() + c.leftOut - 1);
        EXPECT_EQ(seen.flashed, flashed);
        window.close();
    }
};

const QString Success = "Flash File successfully downloaded.";

TEST_F(LoaderAnswers, ALateAnswerCountsOnlyForItsOwnSend)
{
    const AnswerCase cases[] = {
        // Between line 3's first and second wait's end.
        {"line 3 accepted late", {}, {{3, 4500ms}}, {}, {Success}, 2, 1, 0, 0},
        {"line 3 accepted late, line 4 refused once", {{4, {"-"}}}, {{3, 4500ms}}, {}, {Success}, 2, 2, 0, 0},
        {"line 3 accepted late, line 4 refused three times", {{4, {"-", "-", "-"}}}, {{3, 4500ms}},
         {Dialogs::Answer::No}, {"Checksum error at line 4. Continue with download?"}, 2, 3, 3, 0},
        {"line 3 refused late, then accepted", {{3, {"-", "~"}}}, {{3, 4500ms}}, {}, {Success}, 2, 1, 0, 0},
    };
    for (const AnswerCase& c : cases)
        judge(c);
}

TEST_F(LoaderAnswers, AnAnswerThatNeverComesIsGivenUp)
{
    const AnswerCase cases[] = {
        {"line 3's first answer lost", {{3, {"", "~"}}}, {}, {}, {Success}, 2, 1, 0, 0},
        {"line 3 never answered, left out", {{3, {"", "", ""}}}, {}, {Dialogs::Answer::Yes},
         {"Did not receive a response after sending line 3. Continue with download?", Success}, 3, 1, 0, 3},
    };
    for (const AnswerCase& c : cases)
        judge(c);
}

TEST_F(LoaderWithHead, AHostHeldUpInALinesWaitJudgesEachLineOnItsOwnAnswer)
{
    const std::vector<std::string> lines = FirmwareLines(firmware);
    headsim::BootScript script;
    // Line 3's answer comes while the host is held up; line 4 is refused once.
    script.lateAnswers = {{3, 300ms}};
    script.lineAnswers = {{4, {"-"}}};
    head.setBootScript(script);
    frmOrvaneII_Firmware_Loader window;
    // The Browse dialog, usable during a download, is held open for 4 s
    // while line 3 waits for its answer.
    dialogs.whileFileDialogOpen = [] { RunEventsUntil([] { return false; }, 4000); };
    QTimer browse;
    browse.setInterval(5);
    QObject::connect(&browse, &QTimer::timeout, [&] {
        if (head.observed().count(Received::Kind::Record, lines[2]) == 1) {
            browse.stop();
            window.cmdBrowse->click();
        }
    });
    browse.start();
    window.cmdDownloadFast->click();

    EXPECT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.shown, QStringList{"Flash File successfully downloaded."});
    const headsim::Observed seen = head.observed();
    EXPECT_EQ(seen.count(Received::Kind::Record, lines[2]), 1) << "its answer came during the wait and counted";
    EXPECT_EQ(seen.count(Received::Kind::Record, lines[3]), 2) << "refused once, sent again";
    EXPECT_EQ(seen.flashed, lines);
}

// The monitor holds its port from start-up on; the loader cannot take it.
class LoaderBesideMonitor : public MonitorWithHead {};

TEST_F(LoaderBesideMonitor, APortTheMonitorHoldsIsAStartFailure)
{
    ASSERT_TRUE(head.waitForRequests(2, 20s)) << "the monitor polls the head";
    const QString sample = SampleFirmware();
    WriteLoaderSettings(sample);
    ScriptedDialogs dialogs;
    head.forget();
    frmOrvaneII_Firmware_Loader window;
    window.cmdDownload->click();
    EXPECT_EQ(dialogs.shown, QStringList{"Error encountered while accessing the com port."});
    EXPECT_EQ(dialogs.icons, std::vector{Dialogs::Icon::Warning});
    EXPECT_EQ(head.observed().count(Received::Kind::Reset), 0) << "the head was left alone";
    EXPECT_EQ(window.Label2->text(), "Idle");
    EXPECT_TRUE(monitor.running());
}

// A firmware file of 2,000 lines in fast mode: the loader's own time and the
// CPU of its thread per line, beside what the same bytes take on a real
// 38400-baud line. Run by hand: --gtest_also_run_disabled_tests.
TEST_F(LoaderWithHead, DISABLED_MeasureTwoThousandLinesFast)
{
    QByteArray image(31984, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 37 + 11) & 0xFF);
    const QString bin = TestHome() + "/big.bin";
    const QString hex = TestHome() + "/big.hex";
    {
        QFile f(bin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(image);
    }
    ASSERT_EQ(QProcess::execute(OBJCOPY_PROGRAM, {"-I", "binary", "-O", "ihex", bin, hex}), 0);
    QFile h(hex);
    ASSERT_TRUE(h.open(QIODevice::ReadWrite));
    QByteArray text = h.readAll();
    text.replace("\r\n", "\n");
    text.replace("\n", "\r\n");
    h.resize(0);
    h.write(text);
    h.close();
    const std::vector<std::string> lines = FirmwareLines(hex);
    ASSERT_EQ(lines.size(), 2000u);
    std::size_t bytes = 0;
    for (const std::string& line : lines)
        bytes += line.size();
    WriteLoaderSettings(hex);

    frmOrvaneII_Firmware_Loader window;
    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
    QElapsedTimer clock;
    clock.start();
    window.cmdDownloadFast->click();
    const double seconds = clock.nsecsElapsed() / 1e9;
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    const auto cpu = [](const rusage& u) {
        return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
    };
    ASSERT_EQ(dialogs.shown, QStringList{"Flash File successfully downloaded."});
    const double cpuSeconds = cpu(after) - cpu(before);
    std::printf("2000 lines, %zu bytes: %.2f s in all (%.2f ms a line, with the three 500 ms pauses),"
                " UI thread CPU %.2f s (%.3f ms a line); at 38400 baud the bytes alone take %.1f s\n",
                bytes, seconds, (seconds - 1.5) * 1000 / 2000, cpuSeconds, cpuSeconds * 1000 / 2000,
                bytes * 10.0 / 38400);
}

} // namespace
