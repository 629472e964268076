// The loader's download on a scripted boot loader and the fake clock: the
// two modes, the window's texts at each step, every way a download ends, the
// question after a failed line, Cancel, and a close of the window meanwhile.

#include "BootHeadScript.h"
#include "BootLoaderCodes.h"
#include "Fakes.h"
#include "FlashFileBox.h"
#include "PortResolver.h"
#include "ScriptedDevice.h"
#include "SerialControl.h"
#include "TempHome.h"
#include "UnreadFifo.h"
#include "frmOrvaneII_Firmware_Loader.h"

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace {

using namespace bootcodes;

// Every message box of a download is expected to carry this title with its version, while the
// window test's settings warnings carry the bare name.
const QString Caption = "OrvaneII Firmware Loader - V 1.4";

// Message boxes answered from the script, noting what the window showed as each came up.
class WindowDialogs : public ScriptedDialogs {
public:
    // Records the status label, the lines-remaining label and whether the port is open at the
    // moment each box appears, then hands the box to ScriptedDialogs, whose shown, icons and
    // titles lists the tests read.
    Answer messageBox(const QString& text, Buttons b, Icon icon, const QString& title) override
    {
        // window stays null until build has made the window, so a box raised while the window is
        // still being constructed is answered without reading its labels.
        if (window) {
            statusAtBox << window->Label2->text();
            linesAtBox << window->Label14->text();
            portOpenAtBox.push_back(window->MSComm1->isOpen());
        }
        return ScriptedDialogs::messageBox(text, b, icon, title);
    }

    frmOrvaneII_Firmware_Loader* window = nullptr;
    // These three lists run in step: entry n belongs to the nth box raised after window was set.
    QStringList statusAtBox;
    QStringList linesAtBox;
    std::vector<bool> portOpenAtBox;
};

// Each test drives a real loader window whose serial port is a ScriptedDevice answered by
// BootHeadScript, and whose waits run on the FakePump clock; a test may call build again to start
// over with a fresh window, device and head.
class LoaderDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        firmware = WriteFirmware("fw.hex", ":A\r\n:B\r\n:C\r\n");
        build();
    }

    // A fresh window on COM 3 with the firmware, on a new scripted port.
    void build(const QByteArray& portIndex = "2")
    {
        // The window reads its port and file from this settings file when it is built, so the file
        // must be written before the window is made.
        const QString folder = TestHome() + "/.config/TarnwickSystems";
        QDir().mkpath(folder);
        QFile f(folder + "/avrbl.txt");
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // With the default "2" the window selects its third entry, which is why the port expected
        // to open is PortDevicePath(3).
        f.write(portIndex + "\r\n\"" + QFile::encodeName(firmware) + "\"\r\n");
        f.close();

        // The old dialogs go first: each uninstalls itself when it goes.
        window.reset();
        dialogs.reset();
        dialogs = std::make_unique<WindowDialogs>();
        // The window takes ownership of the device; dev keeps a plain pointer to it that is valid
        // while this window lives, and the head is built on the same device and pump.
        auto d = std::make_unique<ScriptedDevice>();
        dev = d.get();
        head = std::make_unique<BootHeadScript>(*dev, pump);
        // The head's own write handler is kept and called after noteStatus, so the status shown at
        // every write is recorded before the head answers it.
        const auto answer = dev->onWrite;
        dev->onWrite = [this, answer](const QByteArray& bytes) {
            noteStatus();
            answer(bytes);
        };
        window = std::make_unique<frmOrvaneII_Firmware_Loader>(std::move(d));
        dialogs->window = window.get();
        window->show();
        // Statuses from construction and show are dropped, and onPump and pumps start fresh, but
        // activeGiven is not reset here, so a test that relies on it clears it itself.
        statuses.clear();
        onPump = nullptr;
        pumps = 0;
        // Every pump of the fake clock counts itself, notes the status and then runs the test's
        // own hook, if one is set.
        pump.onPump = [this] {
            ++pumps;
            noteStatus();
            if (onPump)
                onPump();
        };
    }

    void noteStatus()
    {
        // Consecutive repeats are folded: notes of "Idle", "Idle", "Sending" give {"Idle",
        // "Sending"}, while a status that comes back later is noted again.
        if (statuses.isEmpty() || statuses.last() != window->Label2->text())
            statuses << window->Label2->text();
    }

    // The head answers "^" only once the window waits for it.
    void answerActiveWhenWaiting()
    {
        // With no scripted active character the head stays silent; the hook gives "^" once, at the
        // first pump that finds the window waiting, and activeGiven stops a second one.
        head->active.clear();
        onPump = [this] {
            if (!activeGiven && window->Label2->text() == "Waiting for Bootloader Active Character") {
                activeGiven = true;
                dev->arrive("^");
            }
        };
    }

    void expectIdleWithPortClosed() const
    {
        // The state a download must end in, whether it succeeded, failed or was cancelled: status
        // Idle, Download and Exit usable, Cancel hidden, the line timer stopped and the port
        // closed.
        EXPECT_EQ(window->Label2->text(), "Idle");
        EXPECT_TRUE(window->cmdDownload->isVisible() && window->cmdDownload->isEnabled());
        EXPECT_TRUE(window->cmdExit->isEnabled());
        EXPECT_FALSE(window->cmdCancelLoad->isVisible());
        EXPECT_FALSE(window->Timer3->isActive());
        EXPECT_FALSE(window->MSComm1->isOpen());
    }

    QStringList linesSent() const { return head->sentLines(); }

    FakePump pump;
    std::unique_ptr<WindowDialogs> dialogs;
    ScriptedDevice* dev = nullptr;
    std::unique_ptr<BootHeadScript> head;
    // Members are destroyed in reverse order, so the window, which owns the device, goes before
    // the head built on that device and before dialogs and pump.
    std::unique_ptr<frmOrvaneII_Firmware_Loader> window;
    QString firmware;
    QStringList statuses;
    std::function<void()> onPump;
    int pumps = 0;
    bool activeGiven = false;
};

TEST_F(LoaderDownload, NormalStaysAt4800FastGoesTo38400AndTheWindowFollowsTheSteps)
{
    struct Case {
        // button points at a member of the window, so each case clicks its own button on whichever
        // window build has just made; entry is the sequence whose first three bytes must go out,
        // and lineBaud the rate the lines are expected at.
        QPushButton* frmOrvaneII_Firmware_Loader::*button;
        std::string_view entry;
        int lineBaud;
    };
    for (const Case c : {Case{&frmOrvaneII_Firmware_Loader::cmdDownload, NormalEntrySequence, 4800},
                         Case{&frmOrvaneII_Firmware_Loader::cmdDownloadFast, FastEntrySequence, 38400}}) {
        build();
        // build does not clear activeGiven, so the second case would otherwise never get its "^".
        activeGiven = false;
        answerActiveWhenWaiting();
        // One answer per line: "~" for :A and :B and "~@#" for :C, whose trailing @ and # end the
        // file as a success, as the next test's cases show.
        head->answers = {"~", "~", "~@#"};
        bool timerShown = false;
        QString linesAfterATick;
        // The active-character hook is kept and run first, so this hook adds to it rather than
        // replacing it.
        const auto active = onPump;
        onPump = [&] {
            active();
            if (window->Label2->text().startsWith("Sending"))
                timerShown = window->Timer3->isActive() && window->Label14->isVisible();
            // After the first line, let a second of real time run the window's timer.
            if (head->lines.size() == 1 && linesAfterATick.isEmpty()) {
                // No further line can go out while this hook runs, so the change from "2" here to
                // "1" after the real second is made by Timer3's tick, not by a line being sent.
                EXPECT_EQ(window->Label14->text(), "2") << "shown when the lines were counted";
                QEventLoop loop;
                QTimer::singleShot(1100, &loop, &QEventLoop::quit);
                loop.exec();
                linesAfterATick = window->Label14->text();
            }
        };
        (window.get()->*c.button)->click();

        // dev->events reads like a log: "open <path>" first, then entries "write <hex>@<baud>"
        // naming the bytes in hex and the rate they went at.
        EXPECT_EQ(dev->events.first(), "open " + PortDevicePath(3));
        // Only the first three bytes of the entry sequence are checked, at 4800 in both modes; in
        // the fast case :C at 38400 shows that the rate changes after entry.
        EXPECT_TRUE(dev->events.contains(QString("write %1@4800").arg(QString(QByteArray(c.entry.data(), 3).toHex()))));
        EXPECT_TRUE(dev->events.contains(QString("write %1@%2").arg(QString(QByteArray(":C").toHex())).arg(c.lineBaud)));
        EXPECT_EQ(linesSent(), (QStringList{":A", ":B", ":C"}));
        // Statuses are sampled only at writes and pumps, so the closing Idle is not among them: no
        // write or pump comes after it.
        EXPECT_EQ(statuses, (QStringList{"Initializing the com port", "Waiting for Bootloader Active Character",
                                         "Requesting Bootloader Ready", "Sending FLASH File - lines remaining "}));
        EXPECT_TRUE(timerShown) << "the lines remaining are shown and kept up to date during the transfer";
        EXPECT_EQ(linesAfterATick, "1");
        EXPECT_EQ(dialogs->shown, QStringList{"Flash File successfully downloaded."});
        // The success box appears with the lines-remaining label already at "0".
        EXPECT_EQ(dialogs->linesAtBox, QStringList{"0"});
        EXPECT_EQ(dialogs->icons, std::vector{Dialogs::Icon::None});
        EXPECT_EQ(dialogs->titles, QStringList{Caption});
        EXPECT_EQ(window->Label16->text(), "Sensor Head Loader Version: 1.4");
        EXPECT_TRUE(window->Label16->isVisible());
        expectIdleWithPortClosed();
        EXPECT_FALSE(window->Label14->isVisible());
    }
}

TEST_F(LoaderDownload, EveryWayADownloadEndsHasItsMessage)
{
    struct Case {
        const char* what;
        std::function<void(BootHeadScript&, ScriptedDevice&)> setup;
        QString message;
        Dialogs::Icon icon;
        QString version;  // Label16 afterwards
    };
    const QString versionCaption = "Sensor Head Loader Version: ";
    // All cases use the fast download; a ready answer of "V1.4" counts as no answer and one whose
    // V is last as a failure, both leaving the version caption bare.
    const Case cases[] = {
        {"@ at the end", [](BootHeadScript& h, ScriptedDevice&) { h.answers = {"~", "~", "~@|#"}; },
         "Flash File successfully downloaded.", Dialogs::Icon::None, versionCaption + "1.4"},
        {"# alone at the end", [](BootHeadScript& h, ScriptedDevice&) { h.answers = {"~", "~", "#"}; },
         "Error encountered while downloading file.", Dialogs::Icon::None, versionCaption + "1.4"},
        {"nothing at the end", [](BootHeadScript&, ScriptedDevice&) {},
         "Error encountered while downloading file.  No response from bootloader at end of file.", Dialogs::Icon::None,
         versionCaption + "1.4"},
        {"no ready answer", [](BootHeadScript& h, ScriptedDevice&) { h.ready = "V1.4"; }, "No response from target bootloader.",
         Dialogs::Icon::None, versionCaption},
        {"a ready answer whose V is last", [](BootHeadScript& h, ScriptedDevice&) { h.ready = "?V"; },
         "Error encountered while downloading the firmware file.", Dialogs::Icon::Warning, versionCaption},
        {"a port that does not open", [](BootHeadScript&, ScriptedDevice& d) { d.openErrors = {EBUSY}; },
         "Error encountered while accessing the com port.", Dialogs::Icon::Warning, ""},
        {"a read that fails", [](BootHeadScript&, ScriptedDevice& d) { d.failRead(EIO); },
         "Error encountered while downloading the firmware file.", Dialogs::Icon::Warning, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        c.setup(*head, *dev);
        window->cmdDownloadFast->click();
        EXPECT_EQ(dialogs->shown, QStringList{c.message});
        EXPECT_EQ(dialogs->icons, std::vector{c.icon});
        EXPECT_EQ(dialogs->titles, QStringList{Caption});
        // An empty version means unchecked rather than expected empty: the port and read failures
        // leave Label16 unconstrained.
        if (!c.version.isEmpty()) {
            EXPECT_EQ(window->Label16->text(), c.version);
        }
        expectIdleWithPortClosed();
    }
}

TEST_F(LoaderDownload, APortThatFailsToCloseAfterTheDownloadIsReported)
{
    // The three lines are answered and the file ends as a success, so the only failure left is the
    // close.
    head->answers = {"~", "~", "@#"};
    dev->drainErrors = {0, EIO};  // the reset's close goes well, the last one not
    window->cmdDownload->click();
    // The success message still comes first, and the close failure follows as a separate warning.
    EXPECT_EQ(dialogs->shown,
              (QStringList{"Flash File successfully downloaded.", "Error encountered while closing the com port."}));
    EXPECT_EQ(dialogs->icons, (std::vector{Dialogs::Icon::None, Dialogs::Icon::Warning}));
    expectIdleWithPortClosed();
}

TEST_F(LoaderDownload, AFileThatDoesNotOpenIsNamedAfterThePortIsClosed)
{
    // A FIFO or a device would hold the window in the open or in an endless
    // read, with Cancel out of reach.
    UnreadFifo fifo("fw.fifo");
    for (const QString& path : {TestHome() + "/no such.hex", fifo.path(), QString("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        firmware = path;
        build();
        window->cmdDownload->click();
        EXPECT_EQ(dialogs->shown, QStringList{"Error opening " + firmware + "."});
        EXPECT_EQ(dialogs->icons, std::vector{Dialogs::Icon::Warning});
        // While its box is up the status still names the file, and the port is already closed.
        EXPECT_EQ(dialogs->statusAtBox, QStringList{"Opening the file " + firmware + "."});
        EXPECT_EQ(dialogs->portOpenAtBox, std::vector{false});
        expectIdleWithPortClosed();
    }
    // Checked once after all three paths, so it speaks only for the FIFO case.
    EXPECT_FALSE(fifo.writerWasStuck()) << "the open did not wait for the FIFO's other end";
}

TEST_F(LoaderDownload, ALineLongerThan64KiBEndsTheDownloadAsAFailureToReadIt)
{
    // 70000 bytes exceed 65536; the first line :A is short, yet no line reaches the head, so the
    // file is refused before any line is sent.
    firmware = WriteFirmware("fw.hex", ":A\r\n" + QByteArray(70000, 'B') + "\r\n");
    build();
    window->cmdDownload->click();
    EXPECT_EQ(dialogs->shown, QStringList{"Error encountered while downloading the firmware file."});
    EXPECT_EQ(dialogs->icons, std::vector{Dialogs::Icon::Warning});
    EXPECT_TRUE(head->lines.isEmpty());
    expectIdleWithPortClosed();
}

TEST_F(LoaderDownload, NoPortSelectedIsAStartFailure)
{
    // "-1" leaves the combo box with no selection, which the assert confirms before the click.
    build("-1");
    ASSERT_EQ(window->Combo1->currentIndex(), -1);
    window->cmdDownload->click();
    EXPECT_EQ(dialogs->shown, QStringList{"Error encountered while accessing the com port."});
    EXPECT_FALSE(dev->events.join(' ').contains("open")) << "port 0 names no device";
    expectIdleWithPortClosed();
}

TEST_F(LoaderDownload, APathShorterThanTwoCharactersAsksForAFileAndStaysIdle)
{
    // An empty path and a one-character path both count as too short.
    for (const QString& path : {QString(), QString("x")}) {
        build();
        window->txtFlashFile->setText(path);
        window->cmdDownload->click();
        EXPECT_EQ(dialogs->shown, QStringList{"Select Application file to download."});
        EXPECT_EQ(dialogs->icons, std::vector{Dialogs::Icon::None});
        EXPECT_EQ(dialogs->titles, QStringList{Caption});
        // Focus goes to Exit, and neither a device event nor a status appears, so the check comes
        // before the port is touched.
        EXPECT_EQ(window->focusWidget(), window->cmdExit);
        EXPECT_TRUE(dev->events.isEmpty());
        EXPECT_TRUE(statuses.isEmpty());
        expectIdleWithPortClosed();
    }
}

TEST_F(LoaderDownload, AfterAFailedLineYesLeavesItOutAndCountsItAndNoEnds)
{
    struct Case {
        std::deque<QByteArray> answers;
        std::deque<Dialogs::Answer> choices;
        QStringList shown;
        QStringList sent;
    };
    const QString goOn = ". Continue with download?";
    // Checksum errors and silence are tried three times before the question, so "-" three times
    // sends :A three times, while "%" asks after a single send; in the third case No after three
    // silences on :B means :C never goes out.
    const Case cases[] = {
        {{"-", "-", "-", "~", "@#"}, {Dialogs::Answer::Yes},
         {"Checksum error at line 1" + goOn, "Flash File successfully downloaded."},
         {":A", ":A", ":A", ":B", ":C"}},
        {{"%", "%", "@#"}, {Dialogs::Answer::Yes, Dialogs::Answer::Yes},
         {"Error writing to flash at line 1" + goOn, "Error writing to flash at line 2" + goOn,
          "Flash File successfully downloaded."},
         {":A", ":B", ":C"}},
        {{"~", "", "", ""}, {Dialogs::Answer::No},
         {"Did not receive a response after sending line 2" + goOn},
         {":A", ":B", ":B", ":B"}},
        // The answers of a line left out that never come are given up: the
        // next line goes out after one answer wait.
        {{"", "", "", "~", "~@#"}, {Dialogs::Answer::Yes},
         {"Did not receive a response after sending line 1" + goOn, "Flash File successfully downloaded."},
         {":A", ":A", ":A", ":B", ":C"}},
    };
    for (const Case& c : cases) {
        build();
        head->answers = c.answers;
        dialogs->answers = c.choices;
        window->cmdDownload->click();
        EXPECT_EQ(dialogs->shown, c.shown);
        // Only the first box is checked for buttons, icon and title; the texts of the rest are
        // checked through shown.
        EXPECT_EQ(dialogs->buttons.front(), Dialogs::Buttons::YesNo);
        EXPECT_EQ(dialogs->icons.front(), Dialogs::Icon::None);
        EXPECT_EQ(dialogs->titles.front(), Caption);
        EXPECT_EQ(linesSent(), c.sent);
        expectIdleWithPortClosed();
    }
}

TEST_F(LoaderDownload, CancelWhileWaitingForTheBootLoaderEndsQuietly)
{
    head->active.clear();  // a head that never answers
    onPump = [this] {
        // By the 200th pump the window has sat in its wait for the active character; Cancel is
        // clicked from inside that wait and must turn disabled at once.
        if (pumps == 200) {
            EXPECT_EQ(window->Label2->text(), "Waiting for Bootloader Active Character");
            EXPECT_EQ(window->Label16->text(), "Sensor Head Loader Version: ");
            window->cmdCancelLoad->click();
            EXPECT_FALSE(window->cmdCancelLoad->isEnabled());
        }
    };
    window->cmdDownload->click();
    EXPECT_GE(pumps, 200);
    // Cancel ends the download with no box and without sending a line.
    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_TRUE(head->lines.isEmpty());
    expectIdleWithPortClosed();

    // The next download starts afresh: Cancel does not carry over.
    head->active = "^";
    window->cmdDownload->click();
    EXPECT_EQ(linesSent(), (QStringList{":A", ":B", ":C"}));
}

TEST_F(LoaderDownload, CancelDuringALinesWaitSendsItOutAndStillAsks)
{
    struct Case {
        QByteArray file;
        QStringList shown;
    };
    const QString question = "Did not receive a response after sending line 1. Continue with download?";
    const Case cases[] = {
        {":A\r\n:B\r\n", {question}},
        // Yes after the last line leads to the end of the file and its message.
        {":A\r\n", {question, "Error encountered while downloading file.  No response from bootloader at end of file."}},
    };
    for (const Case& c : cases) {
        firmware = WriteFirmware("fw.hex", c.file);
        build();
        // With answers empty and no default answer, every line meets silence.
        head->defaultAnswer.clear();  // no line is ever answered
        dialogs->answers = {Dialogs::Answer::Yes};
        onPump = [this] {
            // The enabled check keeps Cancel to a single click, since the button turns disabled
            // once pressed.
            if (!head->lines.isEmpty() && window->cmdCancelLoad->isEnabled())
                window->cmdCancelLoad->click();
        };
        const Pump::Time start = pump.now();
        window->cmdDownload->click();
        EXPECT_EQ(dialogs->shown, c.shown);
        // :A still goes out three times after Cancel, and the question is still asked.
        EXPECT_EQ(linesSent(), (QStringList{":A", ":A", ":A"}));
        // The whole download must take under five seconds of fake time from the click.
        EXPECT_LT(pump.now() - start, std::chrono::seconds(2 + 3)) << "the waits after Cancel end at once";
        expectIdleWithPortClosed();
    }
}

TEST_F(LoaderDownload, ClosingTheWindowDuringADownloadCancelsItAndClosesAfterwards)
{
    // The settings file is removed so that finding it again afterwards shows the close ran to its
    // end.
    QFile::remove(TestHome() + "/.config/TarnwickSystems/avrbl.txt");
    head->active.clear();
    onPump = [this] {
        // The close comes at the 100th pump, while the window waits for a head that never sends
        // "^"; the window stays up until the download has unwound.
        if (pumps == 100) {
            window->close();
            EXPECT_TRUE(window->isVisible()) << "the window waits for the download's end";
        }
    };
    window->cmdDownload->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_FALSE(window->MSComm1->isOpen());
    EXPECT_TRUE(QFile::exists(TestHome() + "/.config/TarnwickSystems/avrbl.txt")) << "the settings are written";
}

} // namespace
