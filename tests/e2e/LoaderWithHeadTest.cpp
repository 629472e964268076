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

// The boot loader answers each send once, in order. Line 3's first answer
// comes after its wait has ended, and the answer to its second send queues
// behind it: each must count for its own send only, or every later line is
// judged on its predecessor's answer.
TEST_F(LoaderWithHead, ALateAnswerCountsOnlyForItsOwnSend)
{
    const std::vector<std::string> lines = FirmwareLines(firmware);
    ASSERT_GE(lines.size(), 5u);
    struct Case {
        const char* name;
        std::vector<std::string> lineFour;  // the answers to line 4's sends
        QStringList shown;
        int lineFourSends;
        std::size_t flashed;  // the lines in the head's memory afterwards
    };
    const Case cases[] = {
        {"refused once", {"-"}, {"Flash File successfully downloaded."}, 2, lines.size()},
        {"refused three times", {"-", "-", "-"}, {"Checksum error at line 4. Continue with download?"}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        head.forget();
        dialogs.shown.clear();
        headsim::BootScript script;
        script.lateAnswers = {{3, 4500ms}};  // between its first and its second wait's end
        script.lineAnswers = {{4, c.lineFour}};
        head.setBootScript(script);
        frmOrvaneII_Firmware_Loader window;
        window.cmdDownloadFast->click();

        EXPECT_EQ(dialogs.shown, c.shown);
        const headsim::Observed seen = head.observed();
        EXPECT_EQ(seen.count(Received::Kind::Record, lines[2]), 2) << "line 3 was sent again after its wait";
        EXPECT_EQ(seen.count(Received::Kind::Record, lines[3]), c.lineFourSends);
        EXPECT_EQ(seen.flashed, std::vector(lines.begin(), lines.begin() + std::ptrdiff_t(c.flashed)));
        window.close();
    }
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
