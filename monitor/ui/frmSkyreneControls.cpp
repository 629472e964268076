// The main window's controls and their layout. The window is three bands, one
// below the other: the small size shows the first, the normal size the first
// two, the largest size all three; the service controls lie in the third.

#include "frmSkyrene.h"

#include "ColourHelpers.h"
#include "Conditions.h"
#include "FixedPitch.h"
#include "Shape.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The error line's reports come at this size; the box starts with it.
constexpr int ErrorLineFontSize = 8;

QLineEdit* readOnlyBox(QWidget* parent, const char* tip = nullptr)
{
    // Display-only box: it cannot be typed in and never takes the focus, so Tab and clicks pass it
    // by.
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    if (tip)
        box->setToolTip(QString::fromLatin1(tip));
    return box;
}

// A reading box in a fixed-pitch font, as wide as its fixed-length text, so
// that the values stand in columns.
QLineEdit* readingBox(QWidget* parent, int chars)
{
    QLineEdit* box = readOnlyBox(parent);
    SetFixedPitch(box, chars);
    return box;
}

QLabel* label(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

// The readings of the small and the normal band stand in the same three
// columns of caption and box.
void alignReadingColumns(QGridLayout* grid, QWidget* band)
{
    // The caption column is as wide as "Anemometer", the longest caption in either band by
    // letters, plus 4 pixels.
    const int captionWidth = band->fontMetrics().horizontalAdvance(QStringLiteral("Anemometer")) + 4;
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The box column is ten W's wide in the system fixed font, plus 12 pixels. Ten is the widest
    // reading box (Wind, Anemometer), and in a fixed font every character is as wide as a W.
    const int boxWidth = QFontMetrics(fixed).horizontalAdvance(QString(10, 'W')) + 12;
    // The column goes 0, 2, 4, a caption then a box for each of the three pairs. Both bands get
    // the same widths, so their columns line up.
    for (int column = 0; column < 6; column += 2) {
        grid->setColumnMinimumWidth(column, captionWidth);
        grid->setColumnMinimumWidth(column + 1, boxWidth);
    }
    // Column 6 takes the spare width, so the three pairs stay at the left.
    grid->setColumnStretch(6, 1);
}

// Puts a caption and its control into a grid row, the caption right-aligned.
void addLabelled(QGridLayout* grid, int row, int column, QLabel* caption, QWidget* control)
{
    grid->addWidget(caption, row, column, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(control, row, column + 1, Qt::AlignLeft | Qt::AlignVCenter);
}

QPushButton* button(const char* caption, QWidget* parent, const char* tip = nullptr)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    if (tip)
        b->setToolTip(QString::fromLatin1(tip));
    return b;
}

QLineEdit* entryBox(QWidget* parent, const char* tip = nullptr)
{
    auto* box = new QLineEdit(parent);
    if (tip)
        box->setToolTip(QString::fromLatin1(tip));
    return box;
}

} // namespace

void frmSkyrene::BuildControls()
{
    // Passing this installs the column as the window's layout. The bands stack top to bottom, and
    // the final stretch keeps them at the top when the window is taller than the bands that are
    // shown.
    auto* bands = new QVBoxLayout(this);
    bands->setContentsMargins(8, 6, 8, 6);
    bands->setSpacing(6);
    smallBand = new QWidget(this);
    normalBand = new QWidget(this);
    largeBand = new QWidget(this);
    bands->addWidget(smallBand);
    bands->addWidget(normalBand);
    bands->addWidget(largeBand);
    bands->addStretch(1);
    BuildSmallBand();
    BuildNormalBand();
    BuildLargeBand();
    // Focus given to the window goes on to chkLarge, the same box ParkFocus picks. chkLarge exists
    // only after BuildSmallBand, so this line must follow it.
    setFocusProxy(chkLarge);
}

// Always shown: the window choices, the data indicator, the four condition
// words, the main readings, the roof request and the error line.
void frmSkyrene::BuildSmallBand()
{
    QWidget* band = smallBand;
    auto* column = new QVBoxLayout(band);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    chkOnTop = new QCheckBox(band);
    chkOnTop->setToolTip(QStringLiteral("check this to keep the window on top"));
    top->addWidget(chkOnTop);
    top->addWidget(label(" On Top", band));
    top->addSpacing(12);
    chkLarge = new QCheckBox(band);
    chkLarge->setToolTip(QStringLiteral("check this for the large version of the window"));
    top->addWidget(chkLarge);
    top->addWidget(label("Large", band));
    top->addSpacing(12);
    top->addWidget(label("Msg", band));
    shaMsg = new Shape(band);
    top->addWidget(shaMsg);
    top->addStretch(1);
    txtSimulating = readOnlyBox(band);
    txtSimulating->setText(QStringLiteral("SIMULATING"));
    // The box is fixed to its own text's width plus 16 pixels and starts hidden; ShowSimulating
    // shows it together with Remove Sim.File.
    txtSimulating->setFixedWidth(txtSimulating->fontMetrics().horizontalAdvance(txtSimulating->text()) + 16);
    txtSimulating->setVisible(false);
    top->addWidget(txtSimulating);
    cmdRemoveSim = button("Remove Sim.File", band);
    cmdRemoveSim->setVisible(false);
    top->addWidget(cmdRemoveSim);
    column->addLayout(top);

    static const char* const tips[5] = {"cloud status messages", "wind status messages", "rain status messages",
                                        "daylight status messages", "error messages"};
    auto* words = new QGridLayout;
    words->setSpacing(4);
    // Only boxes 0 to 3 are made here, at the condition size; i % 2 picks the column, so cloud and
    // rain stand left and wind and daylight right. The error line, box 4, is made at the bottom of
    // the band.
    for (int i = 0; i < 4; ++i) {
        txtAlertAlarmError[i] = readOnlyBox(band, tips[i]);
        QFont font = txtAlertAlarmError[i]->font();
        font.setPointSize(ConditionFontSize);
        txtAlertAlarmError[i]->setFont(font);
        // Cloud and wind on the first row, rain and daylight on the second.
        words->addWidget(txtAlertAlarmError[i], i == 0 || i == 1 ? 0 : 1, i % 2);
    }
    column->addLayout(words);

    auto* readings = new QGridLayout;
    readings->setHorizontalSpacing(6);
    readings->setVerticalSpacing(2);
    // Each width, in characters, fits its reading's fixed-length text; alignReadingColumns later
    // sets the column width itself.
    txtSkyTemp = readingBox(band, 8);
    txtAmbientTemp = readingBox(band, 8);
    txtWind = readingBox(band, 10);
    txtHumidity = readingBox(band, 4);
    txtDewPointTemp = readingBox(band, 8);
    addLabelled(readings, 0, 0, label("Sky", band), txtSkyTemp);
    addLabelled(readings, 0, 2, label("Ambient", band), txtAmbientTemp);
    addLabelled(readings, 0, 4, label("Wind", band), txtWind);
    addLabelled(readings, 1, 0, label("Humidity", band), txtHumidity);
    addLabelled(readings, 1, 2, label("Dew Point", band), txtDewPointTemp);
    auto* rainWet = new QHBoxLayout;
    shaRain = new Shape(band);
    shaWet = new Shape(band);
    rainWet->setSpacing(4);
    rainWet->addStretch(1);
    rainWet->addWidget(label("Rain", band));
    rainWet->addWidget(shaRain);
    rainWet->addSpacing(12);
    rainWet->addWidget(label("Wet", band));
    rainWet->addWidget(shaWet);
    rainWet->addStretch(3);
    // The Rain and Wet shapes take the third pair's place in row 1, spanning its caption and box
    // columns 4 and 5.
    readings->addLayout(rainWet, 1, 4, 1, 2);
    // This runs after every widget is placed, so the minimum widths cover all three pairs.
    alignReadingColumns(readings, band);
    column->addLayout(readings);

    lblRoofClose = new QLabel(band);
    QFont bold = lblRoofClose->font();
    bold.setBold(true);
    lblRoofClose->setFont(bold);
    QPalette red = lblRoofClose->palette();
    // A QLabel draws its text in WindowText, so setting that role in the label's own palette
    // colours only this label.
    red.setColor(QPalette::WindowText, FromBgr(0xFF));
    lblRoofClose->setPalette(red);
    column->addWidget(lblRoofClose);

    // The error line is made after the reading grid and the roof request, so it lies at the very
    // bottom of the always-shown band.
    txtAlertAlarmError[4] = readOnlyBox(band, tips[4]);
    QFont errorFont = txtAlertAlarmError[4]->font();
    errorFont.setPointSize(ErrorLineFontSize);
    txtAlertAlarmError[4]->setFont(errorFont);
    column->addWidget(txtAlertAlarmError[4]);
}

// The normal size adds the other readings, the head's identity, the alert
// choices and the setup dialog.
void frmSkyrene::BuildNormalBand()
{
    QWidget* band = normalBand;
    auto* column = new QVBoxLayout(band);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* readings = new QGridLayout;
    readings->setHorizontalSpacing(6);
    readings->setVerticalSpacing(2);
    // These reading widths also fit alignReadingColumns' ten-character box column, so the normal
    // band lines up with the small one.
    txtSensorTemp = readingBox(band, 8);
    txtHeater = readingBox(band, 4);
    txtDaylight = readingBox(band, 4);
    txtWindDif = readingBox(band, 7);
    txtDavisWind = readingBox(band, 10);
    txtDavisVane = readingBox(band, 4);
    addLabelled(readings, 0, 0, label("Sensor", band), txtSensorTemp);
    addLabelled(readings, 0, 2, label("Heater", band), txtHeater);
    addLabelled(readings, 0, 4, label("Daylight", band), txtDaylight);
    addLabelled(readings, 1, 0, label("Wind Dif", band), txtWindDif);
    addLabelled(readings, 1, 2, label("Anemometer", band), txtDavisWind);
    addLabelled(readings, 1, 4, label("Vane", band), txtDavisVane);
    alignReadingColumns(readings, band);
    column->addLayout(readings);

    auto* identity = new QGridLayout;
    identity->setHorizontalSpacing(6);
    // showdata fills these four boxes; it writes the first two together with the setup dialog's
    // pair.
    txtSensorHeadInfo = readingBox(band, 9);
    txtFirmWVersion = readingBox(band, 4);
    txtEeversion = readingBox(band, 4);
    txtEtype = readingBox(band, 4);
    addLabelled(identity, 0, 0, label("Head", band), txtSensorHeadInfo);
    addLabelled(identity, 0, 2, label("Firmware", band), txtFirmWVersion);
    addLabelled(identity, 0, 4, label("EE", band), txtEeversion);
    addLabelled(identity, 0, 6, label("Type", band), txtEtype);
    // Column 8 takes the spare width, keeping the identity pairs at the left.
    identity->setColumnStretch(8, 1);
    column->addLayout(identity);

    // Three captions per category, in the order cloud, wind, rain, daylight. Index i goes to row 1
    // + i % 3 and column i / 3, so i = 4 (Windy) lands in row 2, column 1.
    static const char* const forCaptions[12] = {"Clear", "Cloudy", "V.Cloudy", "Calm", "Windy", "V.Windy",
                                                "Dry",   "Wet",    "Rain",     "Dark", "Light", "V.Light"};
    static const char* const forTips[12] = {
        "alert if sky is cooler than clear/cloudy threshold",
        "alert if sky is warmer than clear/cloudy threshold but less than the very cloudy threshold",
        "alert if sky is warmer than cloudy/V.C. threshold",
        "alert if the wind speed is less than the calm/windy threshold",
        "alert if the wind speed is greater than the calm/windy threshold and less than the windy/very windy threshold",
        "alert if the wind speed is greater than the windy/very windy threshold",
        "alert if sensor head is dry",
        "alert if sensor head is wet",
        "alert if sensor head detects rain drops",
        "alert if it is dark",
        "alert if it is light",
        "alert if it is very light"};
    // AlertType(index) and SavedChoices read these boxes by this index: 0 Visual, 1 Beeper, 2
    // Sound.
    static const char* const typeCaptions[3] = {"Visual", "Beeper", "Sound"};
    static const char* const typeTips[3] = {"when alerting color the status fields in the window",
                                            "use PC's internal speaker for alerts",
                                            "use computer's sound card for alerts"};

    auto* alerts = new QGridLayout;
    alerts->setHorizontalSpacing(10);
    alerts->setVerticalSpacing(0);
    alerts->addWidget(label("Alert For:", band), 0, 0, 1, 4);
    // One column per category: cloud, wind, rain, daylight.
    for (int i = 0; i < 12; ++i) {
        chkAlertFor[i] = new QCheckBox(QString::fromLatin1(forCaptions[i]), band);
        chkAlertFor[i]->setToolTip(QString::fromLatin1(forTips[i]));
        // AlertFor(index) and SavedChoices read these boxes by the same index i, so reordering the
        // captions would change what each saved choice means.
        alerts->addWidget(chkAlertFor[i], 1 + i % 3, i / 3);
    }
    // Column 4 stays empty as a 12-pixel gap between the Alert For columns 0 to 3 and the Alert
    // Types column 5.
    alerts->setColumnMinimumWidth(4, 12);
    alerts->addWidget(label("Alert Types:", band), 0, 5);
    for (int i = 0; i < 3; ++i) {
        chkAlertType[i] = new QCheckBox(QString::fromLatin1(typeCaptions[i]), band);
        chkAlertType[i]->setToolTip(QString::fromLatin1(typeTips[i]));
        alerts->addWidget(chkAlertType[i], 1 + i, 5);
    }
    // Column 6 takes the spare width, pushing Setup and the code box out to column 7 at the right
    // edge.
    alerts->setColumnStretch(6, 1);
    cmdSetup = button("Setup", band, "show the setup window");
    alerts->addWidget(cmdSetup, 1, 7);
    txtSecretCode = new QLineEdit(band);
    // The box is editable, has no tooltip, and is sized to four W's plus 12 pixels.
    txtSecretCode->setFixedWidth(txtSecretCode->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 12);
    alerts->addWidget(txtSecretCode, 3, 7, Qt::AlignRight);
    column->addLayout(alerts);
}

// The largest size adds the service of the head: raw commands, serial number,
// reset, calibration, the raw record slices and the time of the last error.
void frmSkyrene::BuildLargeBand()
{
    QWidget* band = largeBand;
    // Passing the band installs this grid as its layout. Captions stand in column 0, and each
    // row's controls fill column 1 as a nested layout.
    auto* grid = new QGridLayout(band);
    grid->setContentsMargins(0, 6, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    cmdResetOrvaneII = button("Reset Head", band, "send a hardware signal to the sensor head to reset its CPU");
    txtNewSerialNum = entryBox(band, "serial number (5 digits, leading zeros) for a new sensor head");
    // Six zeros plus 16 pixels: one character wider than the five digits the tooltip asks for.
    txtNewSerialNum->setFixedWidth(txtNewSerialNum->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    cmdSetSerNum = button("Set Ser.#", band);
    auto* serial = new QHBoxLayout;
    serial->addWidget(txtNewSerialNum);
    serial->addWidget(cmdSetSerNum);
    serial->addStretch(1);
    serial->addWidget(cmdResetOrvaneII);
    grid->addWidget(label("New Ser#", band), 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addLayout(serial, 0, 1);

    cmdCalibrate = button("Cal", band, "initialize and calibrate a new sensor head entirely");
    cmdStopCalibrate = button("Stop", band, "stop calibration");
    txtCalibratePhase = readingBox(band, 3);
    txtCalibratePhase->setToolTip(QStringLiteral("calibration phase currently occurring"));
    txtCalibrateCount = readingBox(band, 4);
    txtCalibrateCount->setToolTip(QStringLiteral("count down for the current calibration phase"));
    auto* calibration = new QHBoxLayout;
    calibration->addWidget(cmdCalibrate);
    calibration->addWidget(cmdStopCalibrate);
    calibration->addSpacing(12);
    calibration->addWidget(label("Ph", band));
    calibration->addWidget(txtCalibratePhase);
    calibration->addWidget(label("Cnt", band));
    calibration->addWidget(txtCalibrateCount);
    calibration->addStretch(1);
    grid->addLayout(calibration, 1, 1);

    txtSend = entryBox(band, "raw message to send to the sensor head's CPU");
    cmdSend = button("Send", band, "send the message to the sensor head's CPU");
    auto* send = new QHBoxLayout;
    // The stretch factor of 1 lets the message box take the row's width while Send keeps its own.
    send->addWidget(txtSend, 1);
    send->addWidget(cmdSend);
    grid->addWidget(label("Message", band), 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addLayout(send, 2, 1);

    txtDebug = readOnlyBox(band);
    grid->addWidget(label("Debug Info", band), 3, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(txtDebug, 3, 1);

    txtDMsg1 = readingBox(band, 19);
    txtDMsg2 = readingBox(band, 26);
    txtDMsg3 = readingBox(band, 6);
    txtDMsg4 = readingBox(band, 4);
    auto* slices = new QGridLayout;
    slices->setHorizontalSpacing(6);
    slices->addWidget(txtDMsg1, 0, 0);
    slices->addWidget(txtDMsg2, 0, 1);
    // The second row puts DMsg4 under DMsg1 and DMsg3 under DMsg2, so it reads 4 then 3.
    slices->addWidget(txtDMsg4, 1, 0, Qt::AlignLeft);
    slices->addWidget(txtDMsg3, 1, 1, Qt::AlignLeft);
    slices->setColumnStretch(2, 1);
    grid->addLayout(slices, 4, 1);

    txtLastError = readOnlyBox(band);
    cmdClearErr = button("Clear Err", band);
    auto* lastError = new QHBoxLayout;
    lastError->addWidget(txtLastError, 1);
    lastError->addWidget(cmdClearErr);
    grid->addWidget(label("Last Error", band), 5, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addLayout(lastError, 5, 1);
    // Column 1 takes all spare width, so the nested rows widen with the window and the captions
    // keep their size.
    grid->setColumnStretch(1, 1);
}
