#include "Dialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace {
Dialogs realDialogs;
Dialogs* installed = nullptr;
} // namespace

Dialogs::Answer Dialogs::messageBox(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title, text,
                    buttons == Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

Dialogs& Dialogs::current()
{
    return installed ? *installed : realDialogs;
}

void Dialogs::install(Dialogs* dialogs)
{
    installed = dialogs;
}
