#pragma once
// The firmware loader's one window: the COM port, the firmware file (typed,
// browsed or dropped), the two download buttons, Cancel and the status.

#include <QWidget>

class FlashFileBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The program's title, used by the message boxes of the settings file.
inline const QString LoaderTitle = QStringLiteral("OrvaneII Firmware Loader");

class frmOrvaneII_Firmware_Loader : public QWidget {
    Q_OBJECT
public:
    // Builds the controls and loads the window: port, caption, settings file.
    frmOrvaneII_Firmware_Loader();

    // Selects the whole text of the box.
    static void AutoSelect(QLineEdit* control);

    void SetIdleState();
    void SetBusyState();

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void ConnectHandlers();

    void Form_Load();
    void Form_Unload();
    void cmdBrowse_Click();
    void cmdExit_Click();

    void LoadDefaultLoaderSettings();
    void LoadLoaderSettings(const QString& path);
    void SaveLoaderSettings(const QString& path);
};
