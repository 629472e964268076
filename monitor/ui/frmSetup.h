#pragma once
// The setup dialog: the head's thresholds in the chosen units, the monitor's
// temperature and wind units, the head's COM port, the data file and its
// layout, and the firmware reload. One dialog for the whole run, hidden and
// shown again; start fills it from the shared state each time.

#include <QDialog>

#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmSetup : public QDialog {
    Q_OBJECT
public:
    explicit frmSetup(QWidget* parent = nullptr);

    // Fills the dialog from the shared state and shows it modally; returns
    // once OK or Cancel has hidden it, or it was closed.
    void start();

    // The eight threshold boxes, in the order OK checks them.
    QLineEdit* txtCloudyThresh = nullptr;
    QLineEdit* txtVCloudyThresh = nullptr;
    QLineEdit* txtWindyThresh = nullptr;
    QLineEdit* txtVwindythresh = nullptr;
    QLineEdit* txtDayThresh = nullptr;
    QLineEdit* txtVDayThresh = nullptr;
    QLineEdit* txtRainThresh = nullptr;
    QLineEdit* txtWetThresh = nullptr;

    QGroupBox* fraTUnits = nullptr;
    std::array<QRadioButton*, 2> optTUnits{};        // deg C, deg F
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 3> optWUnits{};        // kph, mph, m/s
    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, 2> optDataFileType{};  // new, old

    QLineEdit* txtComPort = nullptr;
    // The head's identity, written by the main window's display refresh.
    QLineEdit* txtSensorHeadInfo = nullptr;
    QLineEdit* txtFirmWVersion = nullptr;

    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdDataFile = nullptr;

    // The firmware reload.
    QPushButton* cmdFirmwFile = nullptr;
    QLineEdit* txtBootLVers = nullptr;
    QLineEdit* txtProgress = nullptr;
    QPushButton* cmdLoadF = nullptr;
    QPushButton* cmdYes = nullptr;
    QPushButton* cmdNo = nullptr;

private:
    void BuildControls();
};
