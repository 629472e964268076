#pragma once
// The firmware file's path box: a file dropped on it replaces its text, and
// it selects its whole text whenever it gets the focus.

#include <QLineEdit>

class FlashFileBox : public QLineEdit {
    Q_OBJECT
public:
    explicit FlashFileBox(QWidget* parent = nullptr);

signals:
    void gotFocus();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};
