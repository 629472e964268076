// The setup dialog's firmware reload on the real link against the head
// simulator: the buttons' states, a fast reload of a file that objcopy made,
// the refusals while it runs, and the link taking records again afterwards.

#include "Fakes.h"
#include "FirmwareSample.h"
#include "HeadMessages.h"
#include "HeadSim.h"
#include "Logging.h"
#include "MonitorState.h"
#include "RunEvents.h"
#include "StoredSettings.h"
#include "TempHome.h"
#include "clsComPort.h"
#include "clsProtocol.h"
#include "frmSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using headsim::Received;

class ReloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(TestHome() + "/Documents/SkyreneII").removeRecursively();
        WriteStoredSettings(FullStoredSettings());
        FreshState(&window);
        OpenLogs();
        window.EnsureLoaded();
        ASSERT_TRUE(head.start());
        State.Settings.usbport = 6;
        State.Settings.firmwfile = SampleFirmware();
        ASSERT_FALSE(State.Settings.firmwfile.isEmpty());
        State.Link.Proto = new clsProtocol;
        ASSERT_TRUE(State.Link.Proto->OpenProtocol(6, 4800, "c"));
        State.Link.ProtocolOpen = true;
        head.forget();
    }
    void TearDown() override
    {
        delete State.Link.Proto;
        ClearMonitorState();
    }

    // Runs `inside` in the dialog's modal loop, then hides the dialog.
    void whileShown(const std::function<void()>& inside)
    {
        QTimer::singleShot(0, &dialog, [&] {
            inside();
            dialog.hide();
        });
        dialog.start();
    }

    // The sample file's lines, as the head should get them.
    static std::vector<std::pair<std::string, int>> sampleLines(int baud)
    {
        QFile f(State.Settings.firmwfile);
        f.open(QIODevice::ReadOnly);
        std::vector<std::pair<std::string, int>> lines;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                lines.emplace_back(line.trimmed().toStdString(), baud);
        return lines;
    }

    std::vector<std::pair<std::string, int>> records() const
    {
        std::vector<std::pair<std::string, int>> got;
        for (const Received& r : head.observed().received)
            if (r.kind == Received::Kind::Record)
                got.emplace_back(r.text, r.baud);
        return got;
    }

    // The sample file's lines, as the head should hold them.
    static std::vector<std::string> sampleRecords()
    {
        std::vector<std::string> texts;
        for (const auto& line : sampleLines(38400))
            texts.push_back(line.first);
        return texts;
    }

    ScriptedDialogs dialogs;
    FakeWindow window;
    EndProgramRecorder endProgram;
    headsim::HeadSim head{6};
    frmSetup dialog;
};

TEST_F(ReloadTest, AFastReloadSendsTheFileAndTheLinkTakesRecordsAgain)
{
    whileShown([&] {
        dialog.cmdLoadF->click();
        EXPECT_EQ(dialog.txtProgress->text(), "ARE YOU SURE?");
        EXPECT_TRUE(dialog.cmdYes->isEnabled());
        EXPECT_TRUE(dialog.cmdNo->isEnabled());
        dialog.cmdYes->click();
    });
    EXPECT_EQ(dialog.txtProgress->text(), "Successfully downloaded.");
    EXPECT_EQ(dialog.txtBootLVers->text(), "Boot Loader Version: 1.4");
    EXPECT_FALSE(dialog.cmdYes->isEnabled());
    EXPECT_TRUE(window.errorLine.isEmpty()) << window.errorLine.toStdString();

    const headsim::Observed seen = head.observed();
    EXPECT_EQ(records(), sampleLines(38400)) << "every line at 38400, and nothing but the lines";
    EXPECT_EQ(seen.count(Received::Kind::Stray), 0);
    ASSERT_EQ(seen.count(Received::Kind::Reset), 1);
    for (const Received& r : seen.received) {
        if (r.kind == Received::Kind::Reset) {
            EXPECT_EQ(r.baud, 1200);
        }
        // The entry sequence is not checked: a pseudo-terminal hands it over
        // at once, and the head may read it only after the move to 38400.
        if (r.kind == Received::Kind::Attention) {
            EXPECT_EQ(r.baud, 4800);
        }
    }

    // The link is back on its port and the next record comes through.
    EXPECT_TRUE(State.Link.ProtocolOpen);
    head.queueMessage(headsim::DataRecord(44).text());
    QString payload;
    for (int i = 0; i < 200 && payload.isEmpty(); ++i) {
        payload = State.Link.Proto->Poll();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(payload.toStdString(), headsim::DataRecord(44).text());
}

TEST_F(ReloadTest, WhileItRunsLoadFirmwareAndOkAreRefused)
{
    headsim::BootScript silent;
    silent.answerAttention = false;
    head.setBootScript(silent);
    const int16_t port = State.Settings.usbport;
    bool checked = false;
    whileShown([&] {
        dialog.cmdLoadF->click();
        QTimer::singleShot(300ms, &dialog, [&] {
            EXPECT_EQ(dialog.txtProgress->text(), "Waiting for Bootloader Active Character");
            dialog.txtComPort->setText("7");
            dialog.cmdOK->click();
            EXPECT_TRUE(dialog.isVisible()) << "OK did nothing";
            dialog.cmdLoadF->click();
            EXPECT_EQ(dialog.txtProgress->text(), "Waiting for Bootloader Active Character");
            EXPECT_FALSE(dialog.cmdYes->isEnabled());
            checked = true;
            head.sendNow("^");
        });
        dialog.cmdYes->click();
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(State.Settings.usbport, port);
    EXPECT_TRUE(State.Link.ProtocolOpen);
}

TEST_F(ReloadTest, GetFirmwareFileDuringAReloadDoesNothing)
{
    // The file the reload reads must stay as it is: a choice would probe the
    // new file and replace the path in force.
    const QString firmware = State.Settings.firmwfile;
    const QString other = TestHome() + "/other.hex";
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(":00000001FF\r\n");
    f.close();
    dialogs.files = {other};

    const std::vector<std::pair<std::string, int>> expected = sampleLines(38400);
    std::size_t recordsAtClick = 0;
    QTimer midway;
    midway.setInterval(0);
    QObject::connect(&midway, &QTimer::timeout, &dialog, [&] {
        const std::size_t got = records().size();
        if (got >= 2) {
            midway.stop();
            recordsAtClick = got;
            dialog.cmdFirmwFile->click();
        }
    });
    whileShown([&] {
        dialog.cmdLoadF->click();
        midway.start();
        dialog.cmdYes->click();
        midway.stop();
    });
    ASSERT_GE(recordsAtClick, 2u) << "clicked while the lines went out";
    ASSERT_LT(recordsAtClick, expected.size());
    EXPECT_TRUE(dialogs.fileDialogs.empty()) << "no file dialog";
    EXPECT_EQ(State.Settings.firmwfile, firmware);
    EXPECT_EQ(dialog.txtProgress->text(), "Successfully downloaded.");
    EXPECT_TRUE(window.errorLine.isEmpty()) << window.errorLine.toStdString();
    EXPECT_EQ(records(), expected) << "every line reached the head";
}

TEST_F(ReloadTest, TheQuestionAndItsAnswers)
{
    whileShown([&] {
        dialog.cmdLoadF->click();
        dialog.cmdNo->click();
        EXPECT_FALSE(dialog.cmdYes->isEnabled());
        EXPECT_FALSE(dialog.cmdNo->isEnabled());
        EXPECT_EQ(dialog.txtProgress->text(), "");

        State.Settings.firmwfile.clear();
        dialog.cmdLoadF->click();
        dialog.cmdYes->click();
        EXPECT_EQ(window.errorLine, "No firmware file has been named");
        EXPECT_EQ(dialog.txtProgress->text(), "");

        State.Link.Simulating = true;
        dialog.cmdLoadF->click();
        EXPECT_EQ(dialog.txtProgress->text(), "") << "nothing while a recorded log is replayed";
        EXPECT_FALSE(dialog.cmdYes->isEnabled());
    });
    EXPECT_TRUE(State.Link.ProtocolOpen);
    EXPECT_TRUE(State.Link.ComPort->IsPortOpen());
    EXPECT_EQ(head.observed().count(Received::Kind::Reset), 0);
}

// The boot loader answers each send once, in order, and a late answer holds
// back those behind it. Whatever becomes of line 3's answers, each line is
// judged on its own: the reload succeeds with every line in the head's memory,
// or names the line that failed; never success with a line missing.
struct AnswerCase {
    const char* name;
    std::map<int, std::vector<std::string>> lineAnswers;
    std::map<int, headsim::Millis> lateAnswers;
    QString progress;
    QString error;
    int lineThreeSends;
    int lineFourSends;
    std::size_t flashed;  // the file's first lines in the head's memory afterwards; 0: all
};

class ReloadAnswers : public ReloadTest {
protected:
    void judge(const AnswerCase& c)
    {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = sampleRecords();
        ASSERT_GE(lines.size(), 5u);
        head.forget();
        window.errorLine.clear();
        headsim::BootScript script;
        script.lineAnswers = c.lineAnswers;
        script.lateAnswers = c.lateAnswers;
        head.setBootScript(script);
        whileShown([&] {
            dialog.cmdLoadF->click();
            dialog.cmdYes->click();
        });
        EXPECT_EQ(dialog.txtProgress->text(), c.progress);
        EXPECT_EQ(window.errorLine, c.error);
        const headsim::Observed seen = head.observed();
        EXPECT_EQ(seen.count(Received::Kind::Record, lines[2]), c.lineThreeSends);
        EXPECT_EQ(seen.count(Received::Kind::Record, lines[3]), c.lineFourSends);
        const std::size_t flashed = c.flashed > 0 ? c.flashed : lines.size();
        EXPECT_EQ(seen.flashed, std::vector(lines.begin(), lines.begin() + std::ptrdiff_t(flashed)));
        EXPECT_TRUE(State.Link.ProtocolOpen);
    }
};

const QString Success = "Successfully downloaded.";

TEST_F(ReloadAnswers, ALateAnswerCountsOnlyForItsOwnSend)
{
    const AnswerCase cases[] = {
        // Between line 3's first and second wait's end.
        {"line 3 accepted late", {}, {{3, 4500ms}}, Success, "", 2, 1, 0},
        {"line 3 accepted late, line 4 refused once", {{4, {"-"}}}, {{3, 4500ms}}, Success, "", 2, 2, 0},
        {"line 3 accepted late, line 4 refused three times", {{4, {"-", "-", "-"}}}, {{3, 4500ms}},
         "Opening the file ", "Checksum error at line 4", 2, 3, 3},
        {"line 3 refused late, then accepted", {{3, {"-", "~"}}}, {{3, 4500ms}}, Success, "", 2, 1, 0},
    };
    for (const AnswerCase& c : cases)
        judge(c);
}

TEST_F(ReloadAnswers, AnAnswerThatNeverComesIsGivenUp)
{
    const AnswerCase cases[] = {
        {"line 3's first answer lost", {{3, {"", "~"}}}, {}, Success, "", 2, 1, 0},
        {"line 3 never answered", {{3, {"", "", ""}}}, {}, "Opening the file ",
         "Did not receive a response after sending line 3", 3, 0, 2},
    };
    for (const AnswerCase& c : cases)
        judge(c);
}

TEST_F(ReloadTest, AHostHeldUpInALinesWaitJudgesEachLineOnItsOwnAnswer)
{
    const std::vector<std::string> lines = sampleRecords();
    headsim::BootScript script;
    // Line 3's answer comes while the monitor is held up; line 4 is refused once.
    script.lateAnswers = {{3, 300ms}};
    script.lineAnswers = {{4, {"-"}}};
    head.setBootScript(script);
    // The setup dialog's file dialog is held open for 4 s while line 3 waits
    // for its answer.
    dialogs.whileFileDialogOpen = [] { RunEventsUntil([] { return false; }, 4000); };
    QTimer choose;
    choose.setInterval(5);
    QObject::connect(&choose, &QTimer::timeout, [&] {
        if (head.observed().count(Received::Kind::Record, lines[2]) == 1) {
            choose.stop();
            dialog.cmdDataFile->click();
        }
    });
    whileShown([&] {
        choose.start();
        dialog.cmdLoadF->click();
        dialog.cmdYes->click();
    });

    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs.front().title, "Data File");
    EXPECT_EQ(dialog.txtProgress->text(), "Successfully downloaded.");
    EXPECT_TRUE(window.errorLine.isEmpty()) << window.errorLine.toStdString();
    const headsim::Observed seen = head.observed();
    EXPECT_EQ(seen.count(Received::Kind::Record, lines[2]), 1) << "its answer came during the wait and counted";
    EXPECT_EQ(seen.count(Received::Kind::Record, lines[3]), 2) << "refused once, sent again";
    EXPECT_EQ(seen.flashed, lines);
}

} // namespace
