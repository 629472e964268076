/*
 * Builds the loader window in code, wires its buttons, focus signal and timer to handlers, then
 * sets the caption's version and restores the saved port and file. The constructor's order
 * matters: BuildControls creates every widget, ConnectHandlers needs them to exist, and Form_Load
 * fills them from the settings file. SetBusyState and SetIdleState swap the download buttons and
 * Cancel around a download, and the downloading and closeAfterDownload flags turn a close during
 * one into a Cancel. The settings are read once on load and written back in LoaderSettings' format
 * when the window closes.
 */
#include "frmOrvaneII_Firmware_Loader.h"

#include "Dialogs.h"
#include "FlashFileBox.h"
#include "LoaderSettings.h"
#include "SerialControl.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The program's version 1.04: the caption shows each number in plain decimal.
constexpr int VersionMajor = 1;
constexpr int VersionMinor = 4;

// The entries of Combo1 are "Com 1" to "Com 8"; -1 selects none of them.
constexpr int PortCount = 8;

} // namespace

// The window owns the port through the SerialControl built around it, so both go with the window.
frmOrvaneII_Firmware_Loader::frmOrvaneII_Firmware_Loader(std::unique_ptr<SerialDevice> port)
    : MSComm1(std::make_unique<SerialControl>(std::move(port)))
{
    BuildControls();
    ConnectHandlers();
    // Runs last, since it sets Combo1, the caption and txtFlashFile, which BuildControls has just
    // made.
    Form_Load();
}

frmOrvaneII_Firmware_Loader::~frmOrvaneII_Firmware_Loader() = default;

// Every widget and layout gets this window or one of its frames as parent, so Qt deletes them with
// the window.
void frmOrvaneII_Firmware_Loader::BuildControls()
{
    setWindowTitle(LoaderTitle);

    Frame1 = new QGroupBox(QStringLiteral("Connection"), this);
    Label4 = new QLabel(QStringLiteral("Com Port Selection:"), Frame1);
    Combo1 = new QComboBox(Frame1);
    // Entry index i-1 holds "Com i": index 0 is "Com 1" and index 7 is "Com 8"; this index is what
    // the settings file stores.
    for (int i = 1; i <= PortCount; ++i)
        Combo1->addItem(QStringLiteral("Com ") + QString::number(i));
    auto* connection = new QHBoxLayout(Frame1);
    connection->addWidget(Label4);
    connection->addWidget(Combo1);
    connection->addStretch(1);

    auto* fileFrame = new QGroupBox(this);
    txtFlashFile = new FlashFileBox(fileFrame);
    // Wide enough for 48 'x' characters in the box's font; its stretch factor of 1 in the row then
    // takes any extra width.
    txtFlashFile->setMinimumWidth(txtFlashFile->fontMetrics().horizontalAdvance(QString(48, 'x')));
    cmdBrowse = new QPushButton(QStringLiteral("&Browse"), fileFrame);
    auto* fileRow = new QHBoxLayout(fileFrame);
    fileRow->addWidget(txtFlashFile, 1);
    fileRow->addWidget(cmdBrowse);

    auto* buttonFrame = new QGroupBox(this);
    // A doubled ampersand shows one '&' and a single one marks the next letter as the Alt
    // shortcut, so this reads "Start Bootloader & Download" with Alt+D.
    cmdDownload = new QPushButton(QStringLiteral(" Start Bootloader && &Download"), buttonFrame);
    cmdDownloadFast = new QPushButton(QStringLiteral("Start Bootloader && &Fast Download"), buttonFrame);
    cmdCancelLoad = new QPushButton(QStringLiteral("Cancel"), buttonFrame);
    cmdExit = new QPushButton(QStringLiteral("E&xit"), buttonFrame);
    auto* buttons = new QHBoxLayout(buttonFrame);
    // Cancel takes the place of the download buttons, which a download hides.
    buttons->addWidget(cmdDownload);
    buttons->addWidget(cmdDownloadFast);
    buttons->addWidget(cmdCancelLoad);
    buttons->addStretch(1);
    buttons->addWidget(cmdExit);
    // Stays hidden until SetBusyState shows it in place of the two download buttons.
    cmdCancelLoad->hide();

    Label3 = new QLabel(QStringLiteral("Status:"), this);
    Label2 = new QLabel(QStringLiteral("Idle"), this);
    Label16 = new QLabel(QStringLiteral("Sensor Head Loader Version: "), this);
    Label14 = new QLabel(this);
    Label16->hide();
    Label14->hide();
    auto* status = new QHBoxLayout;
    status->addWidget(Label3);
    status->addWidget(Label2, 1);
    status->addWidget(Label14);
    auto* version = new QHBoxLayout;
    version->addWidget(Label16);
    version->addStretch(1);

    auto* window = new QVBoxLayout(this);
    window->addWidget(Frame1);
    window->addWidget(fileFrame);
    window->addWidget(buttonFrame);
    window->addLayout(status);
    window->addLayout(version);

    Timer3 = new QTimer(this);
    // Fires once a second once started; it is not started here, and each tick goes to
    // Timer3_Timer.
    Timer3->setInterval(1000);
}

void frmOrvaneII_Firmware_Loader::ConnectHandlers()
{
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(txtFlashFile, &FlashFileBox::gotFocus, this, [this] { AutoSelect(txtFlashFile); });
    // Both buttons share one download routine and differ only by the mode: 0 for the plain
    // download, 1 for the fast one.
    connect(cmdDownload, &QPushButton::clicked, this, [this] { DownloadFirmware(0); });
    connect(cmdDownloadFast, &QPushButton::clicked, this, [this] { DownloadFirmware(1); });
    connect(cmdCancelLoad, &QPushButton::clicked, this, [this] { cmdCancelLoad_Click(); });
    connect(Timer3, &QTimer::timeout, this, [this] { Timer3_Timer(); });
}

void frmOrvaneII_Firmware_Loader::Form_Load()
{
    Combo1->setCurrentIndex(0);
    // BuildControls set the bare title; with 1 and 4 this appends " - V 1.4".
    setWindowTitle(windowTitle() + QStringLiteral(" - V ") + QString::number(VersionMajor) + QStringLiteral(".") +
                   QString::number(VersionMinor));
    // Runs after index 0 was set, so a good settings file overrides it and a failed one falls back
    // to the same defaults.
    LoadLoaderSettings(LoaderSettingsPath());
}

// Reached only from closeEvent when no download runs; the port is closed before the settings are
// written.
void frmOrvaneII_Firmware_Loader::Form_Unload()
{
    ClosePortIfOpen();
    SaveLoaderSettings(LoaderSettingsPath());
}

void frmOrvaneII_Firmware_Loader::closeEvent(QCloseEvent* event)
{
    // Closing the port under a running download would end it in a failure;
    // it is stopped at its next abort point instead, and the window closes then.
    if (downloading) {
        cmdCancelLoad_Click();
        // Marks the close as pending so the window can close once the download ends; ignoring the
        // event keeps it open for now.
        closeAfterDownload = true;
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void frmOrvaneII_Firmware_Loader::cmdExit_Click()
{
    // Goes through closeEvent like any other close, so Exit also saves the settings.
    close();
}

void frmOrvaneII_Firmware_Loader::cmdBrowse_Click()
{
    Dialogs::FileChoice choice;
    choice.title = QStringLiteral("Select File to Download");
    choice.startPath = txtFlashFile->text();
    choice.filter = QStringLiteral("Hex Files (*.hex);;Binary Files (*.bin)");
    choice.defaultSuffix = QStringLiteral("hex");
    // Cancel leaves the box as it was.
    if (const std::optional<QString> file = Dialogs::current().openFile(choice))
        txtFlashFile->setText(*file);
}

void frmOrvaneII_Firmware_Loader::AutoSelect(QLineEdit* control)
{
    // Selects from position 0 for the text's full length, so typing replaces the whole path.
    control->setSelection(0, control->text().length());
}

// Disables the row first, then shows and enables Cancel, hiding both download buttons and locking
// the port list, so Cancel is the only usable button of that row.
void frmOrvaneII_Firmware_Loader::SetBusyState()
{
    cmdExit->setEnabled(false);
    cmdDownload->setEnabled(false);
    cmdDownloadFast->setEnabled(false);
    cmdCancelLoad->setEnabled(false);
    txtFlashFile->setEnabled(false);
    Label2->clear();
    // Cleared on entry so an abort left over from an earlier Cancel does not stop this download.
    Load.AbortLoad = false;
    cmdCancelLoad->show();
    cmdCancelLoad->setEnabled(true);
    cmdCancelLoad->raise();
    cmdDownload->hide();
    cmdDownloadFast->hide();
    Combo1->setEnabled(false);
}

// Undoes SetBusyState and resets the status to "Idle"; the remaining-lines label is hidden and
// emptied for the next run.
void frmOrvaneII_Firmware_Loader::SetIdleState()
{
    cmdExit->setEnabled(true);
    cmdDownload->show();
    cmdDownload->setEnabled(true);
    cmdDownloadFast->show();
    cmdDownloadFast->setEnabled(true);
    cmdCancelLoad->hide();
    txtFlashFile->setEnabled(true);
    Combo1->setEnabled(true);
    Label2->setText(QStringLiteral("Idle"));
    Label14->hide();
    Label14->clear();
}

void frmOrvaneII_Firmware_Loader::LoadDefaultLoaderSettings()
{
    Combo1->setCurrentIndex(0);
    txtFlashFile->clear();
}

// Each failure ends in the same warning and the defaults: no file, a text ending before the path,
// a first field that is no 16-bit number, or an index outside -1 to 7. For example 3, a line end
// and then "/fw.hex" in quotes selects "Com 4", while a saved 8 is refused because the list has
// eight entries.
void frmOrvaneII_Firmware_Loader::LoadLoaderSettings(const QString& path)
{
    QFile file(path);
    std::optional<LoaderSettings> settings;
    if (file.open(QIODevice::ReadOnly))
        settings = ParseLoaderSettings(file.readAll());
    // The list takes its eight entries, or -1 for none of them.
    if (settings && settings->PortIndex >= -1 && settings->PortIndex < Combo1->count()) {
        Combo1->setCurrentIndex(settings->PortIndex);
        // Applied only once the index is known to be good, so a bad file never leaves half its
        // settings in place.
        txtFlashFile->setText(settings->FlashFile);
        return;
    }
    Dialogs::current().messageBox(QStringLiteral("An error occured while loading file ") + path +
                                      QStringLiteral(". The default settings will be loaded instead."),
                                  Dialogs::Buttons::Ok, Dialogs::Icon::Warning, LoaderTitle);
    LoadDefaultLoaderSettings();
}

void frmOrvaneII_Firmware_Loader::SaveLoaderSettings(const QString& path)
{
    // The whole file is replaced at once, so a failed write leaves the old one.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // With no entry selected currentIndex is -1, written as "-1", which LoadLoaderSettings accepts
    // again.
    const QByteArray bytes = FormatLoaderSettings({static_cast<int16_t>(Combo1->currentIndex()), txtFlashFile->text()});
    // Stops at the first failure; the one warning covers a failed open, a short write and a commit
    // that could not replace the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        Dialogs::current().messageBox(QStringLiteral("An error occured while saving file ") + path,
                                      Dialogs::Buttons::Ok, Dialogs::Icon::Warning, LoaderTitle);
}
