#pragma once
// The setup dialog. For now an empty modal window: the head's thresholds,
// the units, the port and the data file come to it later.

#include <QDialog>

class frmSetup : public QDialog {
    Q_OBJECT
public:
    explicit frmSetup(QWidget* parent = nullptr);

    // Shows the dialog modally; returns when it is closed.
    void start();
};
