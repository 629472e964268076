// The setup dialog's firmware reload: "Load Firmware" asks, "Yes" reloads,
// "No" drops the question.

#include "frmSetup.h"

#include "Report.h"

#include <QLineEdit>
#include <QPushButton>

void frmSetup::ShowProgress(const QString& text)
{
    txtProgress->setText(text);
}

void frmSetup::ShowBootLoaderVersion(const QString& text)
{
    txtBootLVers->setText(text);
}

SerialControl& frmSetup::comBoot()
{
    return *BootControl;
}

void frmSetup::cmdLoadF_Click()
{
    // While simulating, or while a reload is already running, the confirmation question is not
    // shown at all.
    if (State.Link.Simulating || Reloading)
        return;
    txtProgress->setText(QStringLiteral("ARE YOU SURE?"));
    cmdYes->setEnabled(true);
    cmdNo->setEnabled(true);
}

void frmSetup::cmdNo_Click()
{
    cmdYes->setEnabled(false);
    cmdNo->setEnabled(false);
    txtProgress->clear();
}

void frmSetup::cmdYes_Click()
{
    cmdYes->setEnabled(false);
    cmdNo->setEnabled(false);
    txtProgress->clear();
    // An empty firmware path is refused before the reload flag is set, so nothing touches the
    // port.
    if (State.Settings.firmwfile.isEmpty()) {
        ReportError(QStringLiteral("No firmware file has been named"));
        return;
    }
    // Reloading stays set for the whole LoadFirmware call, so Load Firmware clicks that come
    // through its waits return at once.
    Reloading = true;
    LoadFirmware(State.Settings.firmwfile, *State.Link.ComPort, State.Settings.usbport, *this);
    Reloading = false;
}
