#include "frmSetup.h"

frmSetup::frmSetup(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Setup"));
    setModal(true);
}

void frmSetup::start()
{
    exec();
}
