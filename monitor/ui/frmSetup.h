#pragma once
// The setup dialog: the head's thresholds in the chosen units, the monitor's
// temperature and wind units, the head's COM port, the data file and its
// layout, and the firmware reload. One dialog for the whole run, hidden and
// shown again; start fills it from the shared state each time.

#include "FirmwareLoader.h"
#include "MonitorState.h"
#include "Registry.h"
#include "SetupThresholds.h"

#include <QDialog>

#include <array>
#include <cstddef>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmSetup : public QDialog, public FirmwareLoadView {
    Q_OBJECT
public:
    explicit frmSetup(QWidget* parent = nullptr);
    ~frmSetup() override;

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

    // What the firmware reload shows, and the serial control it runs on.
    void ShowProgress(const QString& text) override;
    void ShowBootLoaderVersion(const QString& text) override;
    SerialControl& comBoot() override;

    // The firmware reload's buttons (frmSetupReload.cpp).
    void cmdLoadF_Click();
    void cmdYes_Click();
    void cmdNo_Click();

private:
    void BuildControls();
    void ConnectHandlers();
    void Form_Load();
    // Puts the focus on Cancel while the dialog is shown.
    void FocusCancel();
    // Writes a threshold, in storage units, into its box in the chosen unit,
    // and keeps in Shown what it wrote.
    void ShowThresh(std::size_t row, double value);
    QLineEdit* ThresholdBox(std::size_t row) const;
    void message(const QString& text);

    void cmdOK_Click();
    void cmdCancel_Click();
    // Reads every box into the working fields; false after the first refusal.
    bool ReadEntries();
    // Moves the link to NewComPort; false, back on the old port, when it cannot be opened.
    bool ChangePort();
    void Commit();

    // The two file buttons. The data path waits in NewDataFile for OK; the
    // firmware path takes effect at once.
    void cmdDataFile_Click();
    void cmdFirmwFile_Click();
    void ChooseFile(const QString& inForce, ProbeKind kind, QString& path);

    template <typename Work>
    void OptionGuarded(Work work);
    void optTUnits_Click(int index);
    void optWUnits_Click(int index);
    void optDataFileType_Click(int index);

    // The working fields: start fills them from the shared state, OK checks
    // the boxes into them and commits them. Thresholds in storage units.
    HeadThresholds NewThresh;  // NewCloudyThresh to NewWetThresh
    int16_t NewComPort = 0;
    QString NewDataFile;
    int16_t TUnits = 0;        // 0 deg C, 1 deg F
    int16_t WUnits = 0;        // 0 km/h, 1 mph, 2 m/s
    int16_t DataFileType = 0;  // 0 new, 1 old
    // What each threshold box was last given, in the order of ThresholdRows:
    // OK takes the value behind a text it finds unchanged, since the one
    // decimal in the chosen unit would not bring it back exactly.
    std::array<ShownThreshold, 8> Shown;
    // The threshold boxes and unit options were open to edits when the
    // dialog was shown: the head had told its thresholds by then.
    bool ThresholdsEditable = false;
    // An option handler runs.
    bool OptBusy = false;
    // A firmware reload runs; its waits let clicks through, and a second
    // reload or a port change would pull the port from under it.
    bool Reloading = false;
    std::unique_ptr<SerialControl> BootControl;
};
