#include "frmSetup.h"

#include <QPushButton>

frmSetup::frmSetup(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("SkyreneII Setup"));
    setModal(true);
    BuildControls();
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSetup::start()
{
    // A firmware-load confirmation left from an earlier showing is dropped.
    cmdYes->setEnabled(false);
    cmdNo->setEnabled(false);
    exec();
}
