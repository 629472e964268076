#pragma once
// The monitor's main window.

#include "MonitorWindow.h"
#include "NoDataWatch.h"
#include "StatusDisplay.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <array>

class Shape;
class frmSetup;

// The shared start values that the window's load gives: the start-up hold-off,
// the ticks since data, the error line's count-down and the calibration phase.
void SetWindowLoadStartValues();

class frmSkyrene : public QWidget, public MonitorWindow, public StatusDisplay {
    Q_OBJECT
public:
    frmSkyrene();

    // MonitorWindow
    void EnsureLoaded() override;
    void InstallReg() override;
    void tmrTic() override;
    void ApplyWindowSize() override;
    void BeepTick() override;
    void SoundTick() override;
    void SetErrorLine(const QString& text, uint32_t colour, int fontSize) override;
    void SetLastError(const QString& timeStamp) override;
    void ShowSimulating() override;
    void UnloadAll() override;
    WindowChoices SavedChoices() const override;
    void showdata() override;
    void ReportConditions() override;
    void SetRoofCloseLabel(const QString& text) override;
    void SetDebugBoxes(const QString& m1, const QString& m2, const QString& m3, const QString& m4) override;
    uint32_t BackgroundColour() const override;
    void SetRainShape(uint32_t colour) override;
    void SetWetShape(uint32_t colour) override;
    void SetStarting(bool starting) override;
    void SetDebugText(const QString& text) override;
    void SetCalibratePhase(const QString& text) override;
    void SetCalibrateCount(const QString& text) override;
    void ClearNewSerialNum() override;
    void ShowConditionGoodAlert(const QString& text, int16_t box) override;

    // StatusDisplay
    void ShowStatus(int box, const QString& text, uint32_t colour, int fontSize) override;
    void RestoreWindow() override;
    void ClearErrorLine() override;
    void ClearRainWetShapes() override;
    bool AlertFor(int index) const override;
    bool AlertType(int index) const override;

    // The setup dialog, made and loaded on its first use; one for the run.
    frmSetup& SetupDialog();

    // The window's choices, always shown at the top.
    QCheckBox* chkOnTop = nullptr;
    QCheckBox* chkLarge = nullptr;
    Shape* shaMsg = nullptr;
    QLineEdit* txtSimulating = nullptr;
    QPushButton* cmdRemoveSim = nullptr;

    // The condition boxes 0 to 3 (cloud, wind, rain, daylight) and the error line, box 4.
    std::array<QLineEdit*, 5> txtAlertAlarmError{};

    // The readings.
    QLineEdit* txtSkyTemp = nullptr;
    QLineEdit* txtAmbientTemp = nullptr;
    QLineEdit* txtSensorTemp = nullptr;
    QLineEdit* txtWind = nullptr;
    QLineEdit* txtHumidity = nullptr;
    QLineEdit* txtDewPointTemp = nullptr;
    QLineEdit* txtDaylight = nullptr;
    QLineEdit* txtHeater = nullptr;
    QLineEdit* txtWindDif = nullptr;
    QLineEdit* txtDavisWind = nullptr;
    QLineEdit* txtDavisVane = nullptr;
    Shape* shaRain = nullptr;
    Shape* shaWet = nullptr;
    QLabel* lblRoofClose = nullptr;

    // The head's identity.
    QLineEdit* txtSensorHeadInfo = nullptr;
    QLineEdit* txtFirmWVersion = nullptr;
    QLineEdit* txtEeversion = nullptr;
    QLineEdit* txtEtype = nullptr;

    // The alert choices, the setup dialog and the hidden service codes.
    std::array<QCheckBox*, 12> chkAlertFor{};
    std::array<QCheckBox*, 3> chkAlertType{};
    QPushButton* cmdSetup = nullptr;
    QLineEdit* txtSecretCode = nullptr;

    // The service of the head, shown in the largest size only.
    QPushButton* cmdResetOrvaneII = nullptr;
    QLineEdit* txtNewSerialNum = nullptr;
    QPushButton* cmdSetSerNum = nullptr;
    QPushButton* cmdCalibrate = nullptr;
    QPushButton* cmdStopCalibrate = nullptr;
    QLineEdit* txtCalibratePhase = nullptr;
    QLineEdit* txtCalibrateCount = nullptr;
    QLineEdit* txtSend = nullptr;
    QPushButton* cmdSend = nullptr;
    QLineEdit* txtDebug = nullptr;
    QLineEdit* txtDMsg1 = nullptr;
    QLineEdit* txtDMsg2 = nullptr;
    QLineEdit* txtDMsg3 = nullptr;
    QLineEdit* txtDMsg4 = nullptr;
    QLineEdit* txtLastError = nullptr;
    QPushButton* cmdClearErr = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    // Gives the keyboard focus to chkLarge while the window is shown.
    void ParkFocus();
    void BuildControls();
    void BuildSmallBand();
    void BuildNormalBand();
    void BuildLargeBand();
    void ConnectHandlers();

    // The handlers of the window's controls.
    template <typename Work>
    void Guarded(Work work);
    void SetOnTop(int16_t v);
    void chkAlertFor_Click(int index);
    void chkAlertType_Click(int index);
    void chkOnTop_Click();
    void chkLarge_Click();
    void cmdSend_Click();
    void cmdSetSerNum_Click();
    void cmdResetOrvaneII_Click();
    void cmdCalibrate_Click();
    void cmdStopCalibrate_Click();
    void cmdSetup_Click();
    void cmdClearErr_Click();
    void txtSecretCode_Change();
    void cmdRemoveSim_Click();

    // The three bands of the window, one for each size.
    QWidget* smallBand = nullptr;
    QWidget* normalBand = nullptr;
    QWidget* largeBand = nullptr;

    frmSetup* setupDialog = nullptr;
    bool loaded = false;
    // A handler of the window runs: 1 while it does, 0 otherwise.
    int16_t Busy = 0;
    // Starting, NoData and LastOpenTick of the window's tick.
    NoDataWatch watch;
};
