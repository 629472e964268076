#pragma once
// The firmware loader's one window: the COM port, the firmware file (typed,
// browsed or dropped), the two download buttons, Cancel and the status.

#include "LoadProgress.h"
#include "SerialDevice.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class FlashFileBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class SerialControl;

// The program's title, used by the message boxes of the settings file.
inline const QString LoaderTitle = QStringLiteral("OrvaneII Firmware Loader");

class frmOrvaneII_Firmware_Loader : public QWidget {
    Q_OBJECT
public:
    // Builds the controls and loads the window: port, caption, settings file.
    // The boot-loader dialogue talks through the given port.
    explicit frmOrvaneII_Firmware_Loader(std::unique_ptr<SerialDevice> port = MakeSerialDevice());
    ~frmOrvaneII_Firmware_Loader() override;

    // Selects the whole text of the box.
    static void AutoSelect(QLineEdit* control);

    void SetIdleState();
    void SetBusyState();

    // Resets the head and downloads the chosen file through its boot loader:
    // mode 0 at 4800 baud, any other at 38400. Returns when the window is idle again.
    void DownloadFirmware(int16_t mode);

    QGroupBox* Frame1 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* Combo1 = nullptr;
    FlashFileBox* txtFlashFile = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdDownload = nullptr;
    QPushButton* cmdDownloadFast = nullptr;
    QPushButton* cmdCancelLoad = nullptr;
    QPushButton* cmdExit = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;   // the status line
    QLabel* Label16 = nullptr;  // the boot loader's version
    QLabel* Label14 = nullptr;  // lines remaining during a download
    QTimer* Timer3 = nullptr;
    std::unique_ptr<SerialControl> MSComm1;

    // The download's progress; AbortLoad is set by Cancel.
    LoadProgress Load;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void ConnectHandlers();

    void Form_Load();
    void Form_Unload();
    void cmdBrowse_Click();
    void cmdExit_Click();
    void cmdCancelLoad_Click();
    void Timer3_Timer();
    void ClosePortIfOpen();

    void LoadDefaultLoaderSettings();
    void LoadLoaderSettings(const QString& path);
    void SaveLoaderSettings(const QString& path);

    // A download runs; a close of the window meanwhile acts as Cancel and
    // closes the window once the download has ended.
    bool downloading = false;
    bool closeAfterDownload = false;
};
