#pragma once
// The monitor's main window.

#include "MonitorWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <array>

class frmSkyrene : public QWidget, public MonitorWindow {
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
    void showdata() override;
    void ReportConditions() override;
    void SetRoofCloseLabel(const QString& text) override;
    void SetDebugBoxes(const QString& m1, const QString& m2, const QString& m3, const QString& m4) override;
    uint32_t BackgroundColour() const override;
    void SetRainShape(uint32_t colour) override;
    void SetWetShape(uint32_t colour) override;
    void SetStarting(bool starting) override;

    // The condition boxes 0 to 3 and the error line, box 4.
    std::array<QLineEdit*, 5> txtAlertAlarmError{};
    QLineEdit* txtLastError = nullptr;
    QLineEdit* txtSimulating = nullptr;
    QPushButton* cmdRemoveSim = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();

    bool loaded = false;
    bool Starting = false;
};
