/*
 * Shows modal message boxes and Open file dialogs and maps their results onto the Dialogs enums;
 * current() returns an installed replacement, else the real implementation.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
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
    // A box closed without a button, such as by Escape, counts as No for Yes/No and as Ok
    // otherwise.
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

std::optional<QString> Dialogs::openFile(const FileChoice& choice)
{
    QFileDialog dialog(QApplication::activeWindow(), choice.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!choice.startPath.isEmpty()) {
        const QFileInfo start(choice.startPath);
        // A file path starts the dialog in that file's folder, a folder path in the folder itself.
        dialog.setDirectory(start.isDir() ? start.absoluteFilePath() : start.absolutePath());
    }
    if (!choice.filter.isEmpty())
        dialog.setNameFilter(choice.filter);
    if (!choice.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(choice.defaultSuffix);
    // Cancelling, or accepting with nothing selected, yields no path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

Dialogs& Dialogs::current()
{
    return installed ? *installed : realDialogs;
}

void Dialogs::install(Dialogs* dialogs)
{
    installed = dialogs;
}
