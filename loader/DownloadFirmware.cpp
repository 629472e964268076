// The loader's download: the boot-loader dialogue on the window's serial
// control, with the window's status texts, Cancel, the question after a
// failed line and a message box for every way it ends.

#include "frmOrvaneII_Firmware_Loader.h"

#include "BootLoaderDialogue.h"
#include "Dialogs.h"
#include "FlashFileBox.h"
#include "SerialControl.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

const QString VersionCaption = QStringLiteral("Sensor Head Loader Version: ");

QString FailedLineText(LineFailure kind, int lineNumber)
{
    QString text;
    switch (kind) {
    case LineFailure::Checksum: text = QStringLiteral("Checksum error at line "); break;
    case LineFailure::FlashWrite: text = QStringLiteral("Error writing to flash at line "); break;
    case LineFailure::NoAnswer: text = QStringLiteral("Did not receive a response after sending line "); break;
    }
    return text + QString::number(lineNumber);
}

// What the window shows at the dialogue's steps, and the user's choice after a failed line.
class WindowReactions : public BootLoaderReactions {
public:
    WindowReactions(frmOrvaneII_Firmware_Loader& window, const QString& path) : w(window), path(path) {}

    void waitingForActive() override
    {
        w.Label16->setText(VersionCaption);
        w.Label16->show();
        w.Label2->setText(QStringLiteral("Waiting for Bootloader Active Character"));
    }
    void requestingReady(EntryMode) override { w.Label2->setText(QStringLiteral("Requesting Bootloader Ready")); }
    void readyReceived(const QString& version) override
    {
        w.Label16->setText(VersionCaption + version);
        w.Label16->show();
    }
    void openingFile() override { w.Label2->setText(QStringLiteral("Opening the file ") + path + QStringLiteral(".")); }
    void linesCounted() override
    {
        w.Label2->setText(QStringLiteral("Sending FLASH File - lines remaining "));
        w.Label14->setText(QString::number(w.Load.LinesRemaining));
        w.Label14->show();
        w.Timer3->start();
    }
    void endOfFile() override
    {
        w.Label14->setText(QStringLiteral("0"));
        w.Timer3->stop();
    }
    bool goOnAfterFailedLine(LineFailure kind, int lineNumber) override
    {
        const QString question = FailedLineText(kind, lineNumber) + QStringLiteral(". Continue with download?");
        return Dialogs::current().messageBox(question, Dialogs::Buttons::YesNo, Dialogs::Icon::None,
                                             w.windowTitle()) == Dialogs::Answer::Yes;
    }

private:
    frmOrvaneII_Firmware_Loader& w;
    const QString& path;
};

} // namespace

void frmOrvaneII_Firmware_Loader::DownloadFirmware(int16_t mode)
{
    const auto show = [this](const QString& text, Dialogs::Icon icon) {
        Dialogs::current().messageBox(text, Dialogs::Buttons::Ok, icon, windowTitle());
    };
    // The file is the one named when the download starts; a file browsed
    // meanwhile is for the next one.
    const QString path = txtFlashFile->text();
    if (path.length() < 2) {
        show(QStringLiteral("Select Application file to download."), Dialogs::Icon::None);
        cmdExit->setFocus();
        return;
    }

    SetBusyState();
    downloading = true;
    Label2->setText(QStringLiteral("Initializing the com port"));

    BootLoaderJob job;
    // No entry selected (-1) is port 0, which no device answers to.
    job.portNumber = static_cast<int16_t>(Combo1->currentIndex() + 1);
    job.mode = mode == 0 ? EntryMode::Normal : EntryMode::Fast;
    job.path = path;
    QFile file;
    WindowReactions reactions(*this, path);
    const BootLoaderOutcome outcome = BootLoaderDialogue(*MSComm1, job, file, Load, reactions);
    Timer3->stop();

    using Kind = BootLoaderOutcome::Kind;
    bool finish = true;
    switch (outcome.kind) {
    case Kind::Success: show(QStringLiteral("Flash File successfully downloaded."), Dialogs::Icon::None); break;
    case Kind::DownloadError:
        show(QStringLiteral("Error encountered while downloading file."), Dialogs::Icon::None);
        break;
    case Kind::NoAnswerAtEnd:
        show(QStringLiteral("Error encountered while downloading file.  No response from bootloader at end of file."),
             Dialogs::Icon::None);
        break;
    case Kind::NoReadyAnswer: show(QStringLiteral("No response from target bootloader."), Dialogs::Icon::None); break;
    case Kind::NoActiveAnswer:  // the loader waits for it without a limit
    case Kind::FailedLine:      // the user said No to going on
    case Kind::Abort: break;
    case Kind::Failure:
        finish = false;
        switch (outcome.failure) {
        case FailureClass::Start:
            show(QStringLiteral("Error encountered while accessing the com port."), Dialogs::Icon::Warning);
            break;
        case FailureClass::Dialogue:
            show(QStringLiteral("Error encountered while downloading the firmware file."), Dialogs::Icon::Warning);
            file.close();
            ClosePortIfOpen();
            break;
        case FailureClass::File:
            ClosePortIfOpen();
            file.close();
            show(QStringLiteral("Error opening ") + path + QStringLiteral("."), Dialogs::Icon::Warning);
            break;
        }
        break;
    }
    if (finish) {
        file.close();
        if (MSComm1->isOpen() && MSComm1->close() != 0)
            show(QStringLiteral("Error encountered while closing the com port."), Dialogs::Icon::Warning);
    }
    SetIdleState();
    downloading = false;
    if (closeAfterDownload) {
        closeAfterDownload = false;
        close();
    }
}

void frmOrvaneII_Firmware_Loader::cmdCancelLoad_Click()
{
    Load.AbortLoad = true;
    cmdCancelLoad->setEnabled(false);
}

void frmOrvaneII_Firmware_Loader::Timer3_Timer()
{
    Label14->setText(QString::number(Load.LinesRemaining));
}

void frmOrvaneII_Firmware_Loader::ClosePortIfOpen()
{
    // Nothing more can go wrong that the user could act on: a failed close is let pass.
    if (MSComm1->isOpen())
        (void)MSComm1->close();
}
