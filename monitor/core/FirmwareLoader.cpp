/*
 * Runs a firmware reload for the monitor around the shared BootLoaderDialogue. LoadFirmware takes
 * the link off its port and fills a BootLoaderJob for fast entry. It passes MonitorReactions, so
 * each step of the dialogue either shows progress in the view or writes a "B" line to the debug
 * log. State.Load carries the abort flag and the lines remaining between the dialogue and these
 * reactions. Afterwards the outcome becomes a message, the firmware file and the boot control are
 * closed, and the link's port is reopened at 4800.
 */
#include "FirmwareLoader.h"

#include "BootLoaderCodes.h"
#include "BootLoaderDialogue.h"
#include "Logging.h"
#include "MonitorState.h"
#include "Report.h"
#include "clsComPort.h"

namespace {

// Every loader line in the debug log carries the tag "B".
void Log(const QString& text)
{
    DebugLog(QStringLiteral("B"), text);
}

// The monitor's texts and log lines at the dialogue's steps.
class MonitorReactions : public BootLoaderReactions {
public:
    explicit MonitorReactions(FirmwareLoadView& v) : view(v) {}

    void waitingForActive() override { view.ShowProgress(QStringLiteral("Waiting for Bootloader Active Character")); }
    void activeReceived() override { Log(QStringLiteral("'^' received from the boot loader")); }
    void requestingReady(EntryMode) override
    {
        // The fast entry sequence is logged whatever mode the dialogue passes in, since the
        // parameter is not looked at.
        const auto& sequence = bootcodes::FastEntrySequence;
        Log(QStringLiteral("Sending '") + QString::fromLatin1(sequence.data(), qsizetype(sequence.size())) +
            QStringLiteral("' to Orvane II"));
        view.ShowProgress(QStringLiteral("Requesting Bootloader Ready"));
    }
    // Logged before the ready answer has come, as the log has always read.
    void rateChanged() override { Log(QStringLiteral("bit rate successfully changed to 38400 and ready received")); }
    void readyReceived(const QString& version) override
    {
        view.ShowBootLoaderVersion(QStringLiteral("Boot Loader Version: ") + version);
        Log(QStringLiteral("Orvane II has responded with ?"));
        Log(QStringLiteral("boot loader version ") + version);
    }
    void openingFile() override { view.ShowProgress(QStringLiteral("Opening the file ")); }
    void fileOpened() override { Log(QStringLiteral("firmware file opened")); }
    void beforeLine() override
    {
        const int16_t remaining = State.Load.LinesRemaining;
        // Progress is shown only on multiples of ten: with 125 lines remaining nothing appears
        // until 120, then 110, and so on down to 0.
        if (remaining % 10 == 0)
            view.ShowProgress(QStringLiteral("Lines remaining ") + QString::number(remaining));
    }

private:
    FirmwareLoadView& view;
};

// What the monitor says to an outcome that is no failure.
void Report(const BootLoaderOutcome& o, FirmwareLoadView& view)
{
    using Kind = BootLoaderOutcome::Kind;
    // Only non-failure outcomes reach this switch; LoadFirmware reports a Failure itself.
    switch (o.kind) {
    case Kind::Success:
        Log(QStringLiteral("firmware successfully downloaded"));
        view.ShowProgress(QStringLiteral("Successfully downloaded."));
        break;
    case Kind::DownloadError:
        view.ShowProgress(QStringLiteral("Download error."));
        break;
    case Kind::NoAnswerAtEnd:
        view.ShowProgress(QStringLiteral("Download error.  No response from bootloader at end of file."));
        break;
    // Failures to enter the boot loader or to send a line go to ReportError, while the download
    // errors above only show in the view.
    case Kind::NoActiveAnswer:
        ReportError(QStringLiteral("no answer from the boot loader"));
        break;
    case Kind::NoReadyAnswer:
        // The reply is framed in tildes so that an empty reply, or one with blanks, can still be
        // seen in the message.
        ReportError(QStringLiteral("Bad response from target bootloader. ~") + QString::fromLatin1(o.reply) +
                    QStringLiteral("~"));
        break;
    case Kind::FailedLine: {
        const QString n = QString::number(o.lineNumber);
        switch (o.line) {
        case LineFailure::Checksum:
            ReportError(QStringLiteral("Checksum error at line ") + n);
            break;
        case LineFailure::FlashWrite:
            ReportError(QStringLiteral("Error writing to flash at line ") + n);
            break;
        case LineFailure::NoAnswer:
            ReportError(QStringLiteral("Did not receive a response after sending line ") + n);
            break;
        }
        break;
    }
    // An abort shows nothing.
    case Kind::Abort:
    case Kind::Failure:
        break;
    }
}

} // namespace

void LoadFirmware(const QString& firmwpath, clsComPort& ComPort, int16_t portnum, FirmwareLoadView& view)
{
    LinkState& link = State.Link;
    QFile& file = State.Files.FirmwareFile;
    SerialControl& comBoot = view.comBoot();

    // Cleared first, so an abort left over from an earlier reload does not end this one at once.
    State.Load.AbortLoad = false;
    // The protocol flag is dropped and the link's port closed before the boot control opens the
    // same port for the dialogue.
    link.ProtocolOpen = false;
    ComPort.ClosePort();
    Log(QStringLiteral("Reset Orvane II in preparation to reload firmware"));

    BootLoaderJob job;
    job.portNumber = portnum;
    job.mode = EntryMode::Fast;
    job.path = firmwpath;
    // Bounds the wait for the boot loader's active character, so a silent head cannot keep the
    // link off for good.
    job.activeWaitLimitMs = BootActiveWaitMs;
    // A port that did not open for the reset fails at the next step's read.
    job.goOnAfterStartFailure = true;
    MonitorReactions reactions(view);
    const BootLoaderOutcome outcome = BootLoaderDialogue(comBoot, job, file, State.Load, reactions);

    // Whether the failure lies with the file or with the download decides which message is
    // reported.
    if (outcome.kind == BootLoaderOutcome::Kind::Failure) {
        file.close();
        if (outcome.failure == FailureClass::File)
            ReportError(QStringLiteral("firmware loader error opening ") + firmwpath + QStringLiteral("."));
        else
            ReportError(QStringLiteral("firmware loader error encountered while downloading the firmware file."));
        // The control lets go of the port before the link takes it back.
        [[maybe_unused]] const int ignored = comBoot.close();
    } else {
        Report(outcome, view);
        file.close();
        // A failed close is reported only on this path; after a Failure one error has already been
        // reported, so the close result is dropped.
        if (comBoot.close() != 0)
            ReportError(QStringLiteral("firmware loader error encountered while closing the com port."));
    }
    // The link's port is reopened at 4800 whatever the outcome, so the monitor goes back to its
    // head after a failed load too.
    ComPort.OpenPort(portnum, 4800, QStringLiteral("c"));
    // Port 0 names no port: a link flag set on it would have the poll report
    // the bad number on every tick.
    link.ProtocolOpen = portnum != 0;
}
