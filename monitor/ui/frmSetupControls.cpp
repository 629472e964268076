// The setup dialog's controls and their layout, top to bottom: the
// thresholds with the unit choices below their rows, the head's identity, the
// port and the data file, OK and Cancel, then the firmware reload.

#include "frmSetup.h"

#include "FixedPitch.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The widest text each box shows: a cloud threshold down to "-180.0" (deg F),
// a wind threshold up to "100.0", a daylight threshold up to "32767", rain
// up to "100" and wet up to "1000".
constexpr int CloudBoxChars = 6;
constexpr int WindBoxChars = 5;
constexpr int DayBoxChars = 5;
// Rain and wet share one width: wet's widest text, "1000", needs four characters, and rain's "100"
// fits inside it.
constexpr int CountBoxChars = 4;

// Makes an editable box that SetFixedPitch sizes to hold chars characters; a null tip leaves it
// without a tooltip.
QLineEdit* numberBox(QWidget* parent, int chars, const char* tip = nullptr)
{
    auto* box = new QLineEdit(parent);
    SetFixedPitch(box, chars);
    if (tip)
        box->setToolTip(QString::fromUtf8(tip));
    return box;
}

// Like numberBox, but the box can neither be typed in nor take the focus, so Tab and clicks pass
// over display-only boxes such as the head's identity and the reload progress.
QLineEdit* readOnlyNumberBox(QWidget* parent, int chars, const char* tip = nullptr)
{
    QLineEdit* box = numberBox(parent, chars, tip);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QPushButton* button(const char* caption, QWidget* parent, const char* tip = nullptr)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    // With auto-default off, a button does not become the default when it takes focus, so Enter in
    // the dialog still goes to OK, which BuildControls makes the default.
    b->setAutoDefault(false);
    if (tip)
        b->setToolTip(QString::fromUtf8(tip));
    return b;
}

// A frame of option buttons side by side, each with its caption.
template <size_t N>
QGroupBox* optionFrame(QWidget* parent, std::array<QRadioButton*, N>& options, const char* const (&captions)[N])
{
    // Fills options in place. All N buttons share the frame as parent, and radio buttons with one
    // parent are auto-exclusive, so checking one clears the others.
    auto* frame = new QGroupBox(parent);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(6, 2, 6, 2);
    for (size_t i = 0; i < N; ++i) {
        options[i] = new QRadioButton(QString::fromUtf8(captions[i]), frame);
        row->addWidget(options[i]);
    }
    // The stretch keeps the buttons packed to the left when the frame is wider than they are.
    row->addStretch(1);
    return frame;
}

// Puts a caption and its box into a grid row, the caption right-aligned.
void addLabelled(QGridLayout* grid, int row, int column, const char* caption, QWidget* box)
{
    // The caption is made without a parent; the grid reparents it once the grid is placed in the
    // dialog's layout.
    grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, column, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(box, row, column + 1, Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

void frmSetup::BuildControls()
{
    // Passing this installs the column as the dialog's layout; the threshold grid, the OK and
    // Cancel row and the firmware grid go into it in that order, top to bottom.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);

    column->addWidget(new QLabel(QStringLiteral("Thresholds:"), this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Each pair of boxes and each option frame takes one row, so every unit frame lands directly
    // under the rows it applies to.
    int row = 0;

    txtCloudyThresh = numberBox(this, CloudBoxChars, "threshold between clear and cloudy for alerts");
    txtVCloudyThresh = numberBox(this, CloudBoxChars, "threshold between cloudy and very cloudy for alerts");
    addLabelled(grid, row, 0, "Clear/Cloudy", txtCloudyThresh);
    // Only the second call advances row, so both boxes of a pair share one row: captions in
    // columns 0 and 2, boxes in 1 and 3.
    addLabelled(grid, row++, 2, "Cloudy/V.C.", txtVCloudyThresh);

    fraTUnits = optionFrame(this, optTUnits, {"°C", "°F"});
    for (QRadioButton* option : optTUnits)
        option->setToolTip(QStringLiteral("units used to display temperatures (ActiveX interfaces are all in °C)"));
    // The frame spans columns 1 to 3, under the cloud boxes, whose values the temperature unit
    // governs.
    grid->addWidget(fraTUnits, row++, 1, 1, 3);

    txtWindyThresh = numberBox(this, WindBoxChars, "threshold between calm and windy for alerts");
    txtVwindythresh = numberBox(this, WindBoxChars, "threshold between windy and very windy for alerts");
    addLabelled(grid, row, 0, "Calm/Windy", txtWindyThresh);
    addLabelled(grid, row++, 2, "Windy/V.W.", txtVwindythresh);

    Frame1 = optionFrame(this, optWUnits, {"kph", "mph", "m/s"});
    // The wind unit frame sits in the same way under the wind boxes; rain and wet, in oscillator
    // counts, get no unit frame.
    grid->addWidget(Frame1, row++, 1, 1, 3);

    txtDayThresh = numberBox(this, DayBoxChars, "threshold between dark and light for alerts");
    txtVDayThresh = numberBox(this, DayBoxChars, "threshold between light and very light for alerts");
    addLabelled(grid, row, 0, "Dark/Light", txtDayThresh);
    addLabelled(grid, row++, 2, "Light/V.L.", txtVDayThresh);

    txtRainThresh = numberBox(this, CountBoxChars, "threshold in oscillator counts for rain drops");
    txtWetThresh = numberBox(this, CountBoxChars, "threshold in oscillator counts for wetness");
    addLabelled(grid, row, 0, "Rain", txtRainThresh);
    addLabelled(grid, row++, 2, "Wet", txtWetThresh);

    txtSensorHeadInfo = readOnlyNumberBox(this, 9, "Serial #, wetness calibration status, thermopile calibration status");
    txtFirmWVersion = readOnlyNumberBox(this, 4, "firmware version number");
    addLabelled(grid, row, 0, "Ser# WC SC", txtSensorHeadInfo);
    addLabelled(grid, row++, 2, "Firmw. V.", txtFirmWVersion);

    txtComPort = numberBox(this, 3, "number of the PC's COM port to which the sensor head is connected by USB");
    cmdDataFile = button("Data File", this, "set the file path and file name for the data file");
    addLabelled(grid, row, 0, "Port:", txtComPort);
    // The data file button fills columns 2 and 3 of the port row, where the second box of a pair
    // would stand.
    grid->addWidget(cmdDataFile, row++, 2, 1, 2, Qt::AlignLeft);

    Frame2 = optionFrame(this, optDataFileType, {"New", "Old"});
    optDataFileType[0]->setToolTip(QStringLiteral("use the new format in the data file"));
    optDataFileType[1]->setToolTip(QStringLiteral("use the old format in the data file"));
    // A frame has no caption of its own here, so the Format caption is placed by hand in column 0.
    grid->addWidget(new QLabel(QStringLiteral("Format:"), this), row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(Frame2, row++, 1, 1, 3);
    // Column 4 takes any spare width, so the caption and box columns keep their natural sizes and
    // stay at the left.
    grid->setColumnStretch(4, 1);
    column->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    cmdOK = button("OK", this);
    // OK is the only button made default, so Enter accepts the dialog.
    cmdOK->setDefault(true);
    cmdCancel = button("Cancel", this);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    column->addLayout(buttons);

    auto* firmware = new QGridLayout;
    firmware->setHorizontalSpacing(6);
    cmdFirmwFile = button("Get Firmware File", this);
    firmware->addWidget(cmdFirmwFile, 0, 0, 1, 2, Qt::AlignLeft);
    txtBootLVers = readOnlyNumberBox(this, 8);
    addLabelled(firmware, 1, 0, "Boot Loader", txtBootLVers);
    txtProgress = readOnlyNumberBox(this, 16);
    addLabelled(firmware, 2, 0, "Firmware Load Progress", txtProgress);
    auto* load = new QHBoxLayout;
    cmdLoadF = button("Load Firmware", this);
    cmdYes = button("Yes", this);
    cmdNo = button("No", this);
    // Yes and No start disabled: cmdLoadF_Click enables them to confirm a reload, and cmdNo_Click
    // and cmdYes_Click disable them again.
    cmdYes->setEnabled(false);
    cmdNo->setEnabled(false);
    load->addWidget(cmdLoadF);
    load->addWidget(cmdYes);
    load->addWidget(cmdNo);
    load->addStretch(1);
    firmware->addLayout(load, 3, 0, 1, 2);
    // Column 2 absorbs spare width so the reload controls stay at the left.
    firmware->setColumnStretch(2, 1);
    column->addLayout(firmware);
}
