// The monitor's reload on scripted ports: what it shows, logs and reports
// for each outcome, and that the link always comes back on its port after
// the boot loader's control has let go of it.

#include "BootHeadScript.h"
#include "BootLoaderCodes.h"
#include "FirmwareLoader.h"
#include "LinkFixture.h"
#include "MonitorState.h"
#include "TempHome.h"
#include "UnreadFifo.h"
#include "clsComPort.h"

#include <QRegularExpression>

#include <cerrno>
#include <functional>
#include <optional>

namespace {

// Boot-loader view that records every progress text and the last version text, and gives the
// loader a serial control over a scripted device.
class FakeLoadView : public FirmwareLoadView {
public:
    FakeLoadView()
    {
        auto d = std::make_unique<ScriptedDevice>();
        // The raw pointer is taken before ownership moves into the control, so tests can still
        // script the device afterwards.
        device = d.get();
        control = std::make_unique<SerialControl>(std::move(d));
    }
    void ShowProgress(const QString& text) override { progress << text; }
    void ShowBootLoaderVersion(const QString& text) override { version = text; }
    SerialControl& comBoot() override { return *control; }

    ScriptedDevice* device = nullptr;
    std::unique_ptr<SerialControl> control;
    QStringList progress;
    QString version;
};

// Fixture that opens a scripted main port on port 4 and writes a three-line firmware file before
// each test.
class FirmwareLoaderTest : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        auto d = std::make_unique<ScriptedDevice>();
        mainDevice = d.get();
        mainPort = std::make_unique<clsComPort>(std::move(d));
        ASSERT_TRUE(mainPort->OpenPort(4, 4800, "c"));
        // Records whether the boot control was still open at the moment the main port reopened;
        // expectLinkBack requires that it was not.
        mainDevice->onOpen = [this] { bootOpenAtReopen = view->control->isOpen(); };
        fresh();
        path = WriteFirmware("fw.hex", ":A\r\n:B\r\n:C\r\n");
    }

    // A new boot-loader control and script, for the next case of a table.
    void fresh()
    {
        // A new view and script per case, the link flag set as if the link were up, no error
        // shown, and earlier log lines read off so that the next newLogLines returns only this
        // case's lines.
        view = std::make_unique<FakeLoadView>();
        head = std::make_unique<BootHeadScript>(*view->device, pump);
        State.Link.ProtocolOpen = true;
        window.errorLine.clear();
        newLogLines();
    }

    // Port 4 by default, the port the main port was opened on in SetUp.
    void load(int16_t port = 4) { LoadFirmware(path, *mainPort, port, *view); }

    // The link is back: its flag set, its port open again after the control closed.
    void expectLinkBack()
    {
        EXPECT_TRUE(State.Link.ProtocolOpen);
        EXPECT_TRUE(mainPort->IsPortOpen());
        EXPECT_FALSE(view->control->isOpen());
        EXPECT_FALSE(bootOpenAtReopen) << "the control let go of the port before the link took it";
        // The firmware file must be closed again on every outcome.
        EXPECT_FALSE(State.Files.FirmwareFile.isOpen());
    }

    ScriptedDevice* mainDevice = nullptr;
    std::unique_ptr<clsComPort> mainPort;
    std::unique_ptr<FakeLoadView> view;
    std::unique_ptr<BootHeadScript> head;
    QString path;
    bool bootOpenAtReopen = true;
};

TEST_F(FirmwareLoaderTest, ASuccessfulReloadShowsAndLogsEachStep)
{
    QByteArray lines;
    for (int i = 0; i < 21; ++i)
        lines += ":" + QByteArray::number(i) + "\r\n";
    path = WriteFirmware("fw.hex", lines);
    // With no listed answers, every sent line is answered with the default, so all 21 lines are
    // accepted.
    head->answers = {};
    head->defaultAnswer = "~@#";
    State.Load.AbortLoad = true;  // left from nothing: the reload clears it

    load();

    // With 21 lines, the remaining count is shown at 20, 10 and 0.
    EXPECT_EQ(view->progress, QStringList({"Waiting for Bootloader Active Character", "Requesting Bootloader Ready",
                                           "Opening the file ", "Lines remaining 20", "Lines remaining 10",
                                           "Lines remaining 0", "Successfully downloaded."}));
    EXPECT_EQ(view->version, "Boot Loader Version: 1.4");
    const QStringList log = newLogLines();
    const QStringList bootLines = log.filter(QRegularExpression("^B "));
    EXPECT_EQ(bootLines, QStringList({"B Reset Orvane II in preparation to reload firmware",
                                      "B '^' received from the boot loader", "B Sending 'BLF' to Orvane II",
                                      "B bit rate successfully changed to 38400 and ready received",
                                      "B Orvane II has responded with ?", "B boot loader version 1.4",
                                      "B firmware file opened", "B firmware successfully downloaded"}))
        << log.join("\n").toStdString();
    EXPECT_TRUE(window.errorLine.isEmpty());
    // After a successful reload the remaining-lines count is -1.
    EXPECT_EQ(State.Load.LinesRemaining, -1);
    expectLinkBack();
    // One open in SetUp and one reopen after the reload, both on port 4.
    EXPECT_EQ(mainDevice->events.filter("open").size(), 2) << "closed once, opened again on the same port";
    EXPECT_EQ(mainDevice->events.last(), "flush") << "the reopen empties what waits";
}

TEST_F(FirmwareLoaderTest, EachOutcomeIsShownOrReportedAndTheLinkComesBack)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString error;     // the error line afterwards
        QString progress;  // the progress box's last text
    };
    UnreadFifo fifo("fw.fifo");
    const QString waiting = "Waiting for Bootloader Active Character";
    const QString requesting = "Requesting Bootloader Ready";
    // Each case arranges one outcome on a fresh view. An empty expected progress means that
    // nothing was shown, as when the boot port never opens or the first read fails.
    const Case cases[] = {
        {"# at the end", [this] { head->answers = {"~", "~", "~#"}; }, "", "Download error."},
        {"silence at the end", [] {}, "",
         "Download error.  No response from bootloader at end of file."},
        {"no ready answer", [this] { head->ready = "V1"; },
         "Bad response from target bootloader. ~V1~", requesting},
        {"checksum", [this] { head->answers = {"~", "-", "-", "-"}; },
         "Checksum error at line 2", "Opening the file "},
        {"flash", [this] { head->answers = {"%"}; }, "Error writing to flash at line 1",
         "Opening the file "},
        {"no answer", [this] { head->answers = {"", "", ""}; },
         "Did not receive a response after sending line 1", "Opening the file "},
        {"no firmware file", [this] { path += ".gone"; },
         "firmware loader error opening " + TestHome() + "/fw.hex.gone.", "Opening the file "},
        {"a FIFO as the firmware file", [&] { path = fifo.path(); },
         "firmware loader error opening " + fifo.path() + ".", "Opening the file "},
        {"a device as the firmware file", [this] { path = "/dev/zero"; },
         "firmware loader error opening /dev/zero.", "Opening the file "},
        {"a line longer than 64 KiB", [this] { path = WriteFirmware("fw.hex", ":A\r\n" + QByteArray(70000, 'B')); },
         "firmware loader error encountered while downloading the firmware file.", "Opening the file "},
        {"the boot port does not open", [this] { view->device->openErrors = {EBUSY}; },
         "firmware loader error encountered while downloading the firmware file.", ""},
        {"a read fails", [this] { view->device->failRead(EIO); },
         "firmware loader error encountered while downloading the firmware file.", ""},
        {"no active answer", [this] { head->active = ""; }, "no answer from the boot loader",
         waiting},
        {"the close fails", [this] {
             head->answers = {"~", "~", "~@#"};
             view->device->drainErrors = {0, 0, EIO};  // the reset's and the entry's closes go well
         },
         "firmware loader error encountered while closing the com port.", "Successfully downloaded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // Written again per case, since some cases replace the path or the file.
        path = WriteFirmware("fw.hex", ":A\r\n:B\r\n:C\r\n");
        c.arrange();
        load();
        EXPECT_EQ(window.errorLine, c.error);
        // An empty progress list is compared as an empty text, so the cases that show nothing can
        // be checked too.
        EXPECT_EQ(view->progress.isEmpty() ? QString() : view->progress.last(), c.progress);
        expectLinkBack();
    }
    // Opening the FIFO as a firmware file must fail without blocking for a writer at the other
    // end.
    EXPECT_FALSE(fifo.writerWasStuck()) << "the open did not wait for the FIFO's other end";
}

// A head whose boot loader never shows itself keeps the link off for 30 s of
// the pump's clock and no longer; one that shows itself within them is taken.
TEST_F(FirmwareLoaderTest, TheBootLoaderHasThirtySecondsToShowItself)
{
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        // Time from the attention byte to the active character; no value means it never comes.
        std::optional<std::chrono::milliseconds> activeAfter;  // after the attention byte
        QString error;
        QString progress;
    };
    const Case cases[] = {
        {"active after 29 s", 29s, "", "Successfully downloaded."},
        {"never active", std::nullopt, "no answer from the boot loader", "Waiting for Bootloader Active Character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        head->active.clear();
        head->answers = {"~", "~", "~@#"};
        std::optional<Pump::Time> attention;
        // The script's write handler is kept and called after the time of the attention byte has
        // been noted, so the script still answers.
        const auto answer = view->device->onWrite;
        view->device->onWrite = [&, answer](const QByteArray& bytes) {
            if (bytes == QByteArray(1, bootcodes::AttentionByte))
                attention = pump.now();
            answer(bytes);
        };
        bool active = false;
        // Runs on each pump turn and delivers "^" once, when the case's delay has passed on the
        // pump's clock.
        pump.onPump = [&] {
            if (!active && attention && c.activeAfter && pump.now() - *attention >= *c.activeAfter) {
                active = true;
                view->device->arrive("^");
            }
        };
        load();
        // Cleared before the case's locals go out of scope, since the handler captures them.
        pump.onPump = nullptr;
        EXPECT_EQ(window.errorLine, c.error);
        EXPECT_EQ(view->progress.last(), c.progress);
        ASSERT_TRUE(attention);
        if (!c.activeAfter) {
            // A boot loader that never answers costs at least 30 s of the pump's clock and less
            // than 31 s.
            EXPECT_GE(pump.now() - *attention, 30s);
            EXPECT_LT(pump.now() - *attention, 31s);
        }
        expectLinkBack();
    }
}

TEST_F(FirmwareLoaderTest, WithPortZeroTheLinkFlagStaysClear)
{
    // Port 0 is used: the load fails with the download error, and the link flag is left clear
    // rather than set back.
    load(0);
    EXPECT_EQ(window.errorLine, "firmware loader error encountered while downloading the firmware file.");
    EXPECT_FALSE(State.Link.ProtocolOpen);
}

} // namespace
