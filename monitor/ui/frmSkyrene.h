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
};
