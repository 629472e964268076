#include "frmSetup.h"

#include "Dialogs.h"
#include "Formatting.h"
#include "HostCommands.h"
#include "Logging.h"
#include "MonitorWindow.h"
#include "clsProtocol.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Runs the group's handler with the index of the option that becomes
// checked, whoever checks it: assistive technology and the program emit no
// click. The option that its neighbour unchecks runs nothing.
template <std::size_t N, typename Handler>
void connectChosen(QObject* context, const std::array<QRadioButton*, N>& options, Handler handler)
{
    for (std::size_t i = 0; i < N; ++i)
        QObject::connect(options[i], &QRadioButton::toggled, context, [handler, i](bool on) {
            if (on)
                handler(static_cast<int>(i));
        });
}

} // namespace

frmSetup::frmSetup(QWidget* parent)
    : QDialog(parent), BootControl(std::make_unique<SerialControl>(MakeSerialDevice()))
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("SkyreneII Setup"));
    setModal(true);
    BuildControls();
    ConnectHandlers();
    Form_Load();
}

frmSetup::~frmSetup() = default;

void frmSetup::ConnectHandlers()
{
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdDataFile, &QPushButton::clicked, this, [this] { cmdDataFile_Click(); });
    connect(cmdFirmwFile, &QPushButton::clicked, this, [this] { cmdFirmwFile_Click(); });
    connect(cmdLoadF, &QPushButton::clicked, this, [this] { cmdLoadF_Click(); });
    connect(cmdYes, &QPushButton::clicked, this, [this] { cmdYes_Click(); });
    connect(cmdNo, &QPushButton::clicked, this, [this] { cmdNo_Click(); });
    connectChosen(this, optTUnits, [this](int i) { optTUnits_Click(i); });
    connectChosen(this, optWUnits, [this](int i) { optWUnits_Click(i); });
    connectChosen(this, optDataFileType, [this](int i) { optDataFileType_Click(i); });
}

void frmSetup::Form_Load()
{
    OptBusy = false;
}

void frmSetup::FocusCancel()
{
    if (isVisible())
        cmdCancel->setFocus();
}

QLineEdit* frmSetup::ThresholdBox(std::size_t row) const
{
    QLineEdit* const boxes[] = {txtCloudyThresh, txtVCloudyThresh, txtWindyThresh, txtVwindythresh,
                                txtDayThresh,    txtVDayThresh,    txtRainThresh,  txtWetThresh};
    return boxes[row];
}

void frmSetup::ShowThresh(std::size_t row, double value)
{
    Shown[row] = {ThresholdText(ThresholdRows[row], value, TUnits, WUnits), value};
    ThresholdBox(row)->setText(Shown[row].text);
}

void frmSetup::message(const QString& text)
{
    Dialogs::current().messageBox(text, Dialogs::Buttons::Ok, Dialogs::Icon::None, QStringLiteral("SkyreneII"));
}

void frmSetup::start()
{
    const MonitorSettings& s = State.Settings;
    NewThresh = State.Thresholds;
    NewComPort = s.usbport;

    // Selecting an option here runs its handler when the choice changes; it
    // sets the same field and the same boxes as these steps do, and leaves
    // the focus alone while the dialog is hidden.
    TUnits = s.tempunit;
    optTUnits.at(static_cast<std::size_t>(TUnits))->setChecked(true);
    WUnits = s.windunit;
    optWUnits.at(static_cast<std::size_t>(WUnits))->setChecked(true);
    DataFileType = s.datafiletype;
    optDataFileType.at(static_cast<std::size_t>(DataFileType))->setChecked(true);

    for (std::size_t row = 0; row < ThresholdRows.size(); ++row)
        ShowThresh(row, ThresholdValue(State.Thresholds, ThresholdRows[row]));
    txtComPort->setText(QString::number(s.usbport));
    NewDataFile = s.datafile;

    // Until the head has told its thresholds there is nothing to edit.
    ThresholdsEditable = State.Identity.ThresholdsKnown;
    for (std::size_t row = 0; row < ThresholdRows.size(); ++row)
        ThresholdBox(row)->setEnabled(ThresholdsEditable);
    for (QRadioButton* option : optTUnits)
        option->setEnabled(ThresholdsEditable);
    for (QRadioButton* option : optWUnits)
        option->setEnabled(ThresholdsEditable);
    txtSensorHeadInfo->setEnabled(ThresholdsEditable);
    txtFirmWVersion->setEnabled(ThresholdsEditable);

    // A firmware-load confirmation left from an earlier showing is dropped.
    cmdYes->setEnabled(false);
    cmdNo->setEnabled(false);

    cmdCancel->setFocus();
    exec();
}

template <typename Work>
void frmSetup::OptionGuarded(Work work)
{
    if (OptBusy)
        return;
    OptBusy = true;
    work();
    FocusCancel();
    OptBusy = false;
}

// A unit click shows the stored values in the new unit: what was typed into
// that unit's two boxes is replaced.
void frmSetup::optTUnits_Click(int index)
{
    OptionGuarded([&] {
        TUnits = static_cast<int16_t>(index);
        ShowThresh(0, State.Thresholds.CloudyThresh);
        ShowThresh(1, State.Thresholds.VCloudyThresh);
    });
}

void frmSetup::optWUnits_Click(int index)
{
    OptionGuarded([&] {
        WUnits = static_cast<int16_t>(index);
        ShowThresh(2, State.Thresholds.WindyThresh);
        ShowThresh(3, State.Thresholds.VWindyThresh);
    });
}

void frmSetup::optDataFileType_Click(int index)
{
    OptionGuarded([&] { DataFileType = static_cast<int16_t>(index); });
}

void frmSetup::cmdOK_Click()
{
    if (Reloading)
        return;
    setCursor(Qt::WaitCursor);
    if (ReadEntries() && (NewComPort == State.Settings.usbport || ChangePort())) {
        Commit();
        SaveSettings();
        if (!State.Link.Simulating)
            SendThresholds();
        SetUnitLabels();
    }
    // Every end of OK shows the readings in the units now in force and
    // closes the dialog, also after a refused entry.
    if (State.Window)
        State.Window->showdata();
    FocusCancel();
    unsetCursor();
    hide();
}

bool frmSetup::ReadEntries()
{
    QString refusal;
    // The boxes are read only when they were filled with the head's values
    // and open to edits. Otherwise the thresholds and units the monitor holds
    // now are kept: the head may have told its own while the dialog was open.
    if (!ThresholdsEditable) {
        NewThresh = State.Thresholds;
    } else {
        for (std::size_t row = 0; row < ThresholdRows.size(); ++row) {
            // Only an edited box is read back: the dialog's own text stands
            // for the stored value, also where it had to show blanks. The
            // blanks around a number are no edit, as the reading ignores them.
            const QString text = ThresholdBox(row)->text();
            const bool good = text.trimmed() == Shown[row].text.trimmed()
                                  ? KeepThreshold(ThresholdRows[row], Shown[row], &NewThresh, &refusal)
                                  : ReadThreshold(ThresholdRows[row], text, TUnits, WUnits, &NewThresh, &refusal);
            if (!good) {
                message(refusal);
                return false;
            }
        }
    }
    if (!ReadComPort(txtComPort->text(), &NewComPort, &refusal)) {
        message(refusal);
        return false;
    }
    return true;
}

bool frmSetup::ChangePort()
{
    LinkState& link = State.Link;
    if (link.ProtocolOpen) {
        link.Proto->CloseProtocol();
        link.ProtocolOpen = false;
    }
    DebugLog(QStringLiteral("B"), QStringLiteral("cmdOK opening cprotocol"));
    link.ProtocolOpen = link.Proto->OpenProtocol(NewComPort, 4800, QStringLiteral("c"));
    if (!link.ProtocolOpen) {
        const int16_t old = State.Settings.usbport;
        txtComPort->setText(QString::number(old));
        message(QStringLiteral("c Cannot open COM port ") + QString::number(NewComPort));
        link.ProtocolOpen = link.Proto->OpenProtocol(old, 4800, QStringLiteral("c"));
        return false;
    }
    State.Settings.usbport = NewComPort;
    return true;
}

void frmSetup::Commit()
{
    State.Thresholds = NewThresh;
    MonitorSettings& s = State.Settings;
    s.tempunit = TUnits;
    s.windunit = WUnits;
    s.datafile = NewDataFile;
    s.datafiletype = DataFileType;
}

void frmSetup::cmdCancel_Click()
{
    hide();
}

void frmSetup::cmdDataFile_Click()
{
    ChooseFile(State.Settings.datafile, ProbeKind::DataFileChosen, NewDataFile);
}

// During a reload the button does nothing, as "Load Firmware" and OK: a
// choice would probe and replace the path in force while the reload reads it.
void frmSetup::cmdFirmwFile_Click()
{
    if (Reloading)
        return;
    ChooseFile(State.Settings.firmwfile, ProbeKind::FirmwareFile, State.Settings.firmwfile);
}

// The Open dialog starts at the path in force. A cancel empties the path (the
// way to switch the file off); a chosen file is taken once it can be opened.
void frmSetup::ChooseFile(const QString& inForce, ProbeKind kind, QString& path)
{
    Dialogs::FileChoice choice;
    choice.title = QStringLiteral("Data File");
    choice.startPath = inForce;
    const std::optional<QString> chosen = Dialogs::current().openFile(choice);
    if (!chosen) {
        path.clear();
    } else if (!chosen->isEmpty()) {
        QString description;
        if (ProbeFile(*chosen, kind, &description)) {
            path = *chosen;
        } else {
            message(QStringLiteral("For file ") + *chosen + QStringLiteral(" error130: could not open, ") + description +
                    QStringLiteral(", path\\name cleared to avoid further errors"));
            path.clear();
        }
    }
    FocusCancel();
}
