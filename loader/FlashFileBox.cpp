/*
 * A line edit that takes its text from a local file dropped onto it and signals when it gains
 * focus. Drag enter and drag move accept only data that carries a local file URL, so other drags
 * show as refused; a drop then sets the text to that file.
 */
#include "FlashFileBox.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// The last local file among the dropped data; empty when it holds none.
// Other data (text, remote addresses) is ignored, never inserted.
QString lastDroppedFile(const QMimeData* data)
{
    QString file;
    if (!data || !data->hasUrls())
        return file;
    // Each local file overwrites the one before, so when two files are dropped the second one
    // becomes the text.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            file = url.toLocalFile();
    }
    return file;
}

} // namespace

FlashFileBox::FlashFileBox(QWidget* parent)
    : QLineEdit(parent)
{
    setAcceptDrops(true);
}

void FlashFileBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (lastDroppedFile(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void FlashFileBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (lastDroppedFile(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void FlashFileBox::dropEvent(QDropEvent* event)
{
    const QString file = lastDroppedFile(event->mimeData());
    if (file.isEmpty()) {
        event->ignore();
        return;
    }
    setText(file);
    event->acceptProposedAction();
}

void FlashFileBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Emitted after the base handler has taken the focus.
    emit gotFocus();
}
