// The setup dialog on the offscreen platform.

#include "Fakes.h"
#include "MonitorState.h"
#include "ShownDialog.h"
#include "StoredSettings.h"
#include "TempHome.h"
#include "UnreadFifo.h"
#include "frmSetup.h"

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

namespace {

// The top edge of a control in the dialog's coordinates.
int topOf(const frmSetup& dialog, const QWidget* control)
{
    // Mapping the origin through mapTo gives positions comparable across nested layouts, which a
    // widget's own y() would not be.
    return control->mapTo(&dialog, QPoint(0, 0)).y();
}

TEST(SetupLayout, RowsStandInTheirOrderWithTheFirmwareSectionLast)
{
    frmSetup dialog;
    // Activating the layout first gives every control its final geometry before positions are
    // compared.
    dialog.layout()->activate();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "SkyreneII Setup");

    const QWidget* rows[] = {dialog.txtCloudyThresh, dialog.fraTUnits,        dialog.txtWindyThresh,
                             dialog.Frame1,          dialog.txtDayThresh,     dialog.txtRainThresh,
                             dialog.txtSensorHeadInfo, dialog.txtComPort,     dialog.Frame2,
                             dialog.cmdOK,           dialog.cmdFirmwFile,     dialog.txtBootLVers,
                             dialog.txtProgress,     dialog.cmdLoadF};
    // Each row is compared with the one before it, so the list order is the required top-to-bottom
    // order; the index in the message names the failing pair.
    for (size_t i = 1; i < std::size(rows); ++i)
        EXPECT_LT(topOf(dialog, rows[i - 1]), topOf(dialog, rows[i])) << i;
    // Side by side in their rows.
    const std::pair<const QWidget*, const QWidget*> pairs[] = {
        {dialog.txtCloudyThresh, dialog.txtVCloudyThresh}, {dialog.txtWindyThresh, dialog.txtVwindythresh},
        {dialog.txtDayThresh, dialog.txtVDayThresh},       {dialog.txtRainThresh, dialog.txtWetThresh},
        {dialog.txtSensorHeadInfo, dialog.txtFirmWVersion}, {dialog.txtComPort, dialog.cmdDataFile},
        {dialog.cmdOK, dialog.cmdCancel},                  {dialog.cmdLoadF, dialog.cmdYes},
        {dialog.cmdYes, dialog.cmdNo}};
    for (const auto& [left, right] : pairs) {
        // Controls in one row may differ in height, so their vertical centres are compared rather
        // than their top edges; both sides use the same integer halving.
        EXPECT_EQ(topOf(dialog, left) + left->height() / 2, topOf(dialog, right) + right->height() / 2);
        EXPECT_LT(left->mapTo(&dialog, QPoint()).x(), right->mapTo(&dialog, QPoint()).x());
    }

    EXPECT_TRUE(dialog.cmdOK->isDefault());
    // Yes and No stay disabled until a firmware load asks for confirmation.
    EXPECT_FALSE(dialog.cmdYes->isEnabled());
    EXPECT_FALSE(dialog.cmdNo->isEnabled());
    // The number boxes use the system fixed font so digits of right-aligned values line up.
    const QString fixedFamily = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    for (const QLineEdit* box : {dialog.txtCloudyThresh, dialog.txtWetThresh, dialog.txtComPort, dialog.txtFirmWVersion})
        EXPECT_EQ(box->font().family(), fixedFamily);
    EXPECT_EQ(dialog.optTUnits[1]->text(), "°F");
    EXPECT_EQ(dialog.optWUnits[2]->text(), "m/s");
    EXPECT_EQ(dialog.optDataFileType[1]->toolTip(), "use the old format in the data file");
}

// The members are built before SetUp runs, so the dialog exists before the state is filled and
// picks it up only when start() is called. SetUp writes a full settings store and then sets the
// in-memory settings to other values (for example tempunit 0 against the stored "1"), so a test
// can tell whether the store was written.
class SetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteStoredSettings(FullStoredSettings());
        FreshState(&window);
        MonitorSettings& s = State.Settings;
        s.usbport = 4;
        s.tempunit = 0;
        s.windunit = 0;
        s.datafiletype = 0;
        // The aggregate's order differs from the boxes': 5 and 200 appear in the rain and wet
        // boxes, 8 and 512 in the daylight boxes.
        State.Thresholds = {-10, -2.2, 10, 30, 5, 200, 8, 512};
        State.Identity.ThresholdsKnown = true;
    }
    // The monitor state is global, so it is cleared to keep one test's values out of the next.
    void TearDown() override { ClearMonitorState(); }

    // Boxes in dialog row order, the same order as ThresholdRows indexes 0 to 7.
    std::array<QLineEdit*, 8> thresholdBoxes() const
    {
        return {dialog.txtCloudyThresh, dialog.txtVCloudyThresh, dialog.txtWindyThresh, dialog.txtVwindythresh,
                dialog.txtDayThresh,    dialog.txtVDayThresh,    dialog.txtRainThresh,  dialog.txtWetThresh};
    }
    QStringList thresholdTexts() const
    {
        QStringList texts;
        for (const QLineEdit* box : thresholdBoxes())
            texts << box->text();
        return texts;
    }

    // Declared in this order, the dialog is destroyed first and the scripted dialogs and fake
    // window outlive it.
    ScriptedDialogs dialogs;
    FakeWindow window;
    frmSetup dialog;
};

// With the thresholds unknown, zeros are shown in disabled boxes. With them known in deg F and
// mph, -10 C shows as -18.0, -2.2 C as -3.96 rounded to -4.0, 10 and 30 km/h as 6.2 and 18.6 mph,
// and the daylight, rain and wet values are unchanged. The port, data file choices and load button
// are enabled either way.
TEST_F(SetupTest, StartFillsTheBoxesAndEnablesThemOnceTheHeadToldItsThresholds)
{
    const struct {
        bool known;
        int16_t tempunit, windunit, datafiletype, usbport;
        QStringList texts;
    } cases[] = {
        {false, 1, 2, 1, 0, {"   0.0", "   0.0", "  0.0", "  0.0", "    0", "    0", "   0", "   0"}},
        {true, 1, 1, 0, 12, {" -18.0", "  -4.0", "  6.2", " 18.6", "    8", "  512", "   5", " 200"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.known);
        State.Identity.ThresholdsKnown = c.known;
        State.Thresholds = c.known ? HeadThresholds{-10, -2.2, 10, 30, 5, 200, 8, 512} : HeadThresholds{};
        State.Settings.tempunit = c.tempunit;
        State.Settings.windunit = c.windunit;
        State.Settings.datafiletype = c.datafiletype;
        State.Settings.usbport = c.usbport;
        dialog.cmdYes->setEnabled(true);  // a load confirmation left pending
        dialog.cmdNo->setEnabled(true);
        whileShown(dialog, [&] {
            EXPECT_EQ(thresholdTexts(), c.texts);
            EXPECT_EQ(dialog.txtComPort->text(), QString::number(c.usbport));
            EXPECT_TRUE(dialog.optTUnits[c.tempunit]->isChecked());
            EXPECT_TRUE(dialog.optWUnits[c.windunit]->isChecked());
            EXPECT_TRUE(dialog.optDataFileType[c.datafiletype]->isChecked());
            for (const QWidget* w : thresholdBoxes())
                EXPECT_EQ(w->isEnabled(), c.known);
            for (const QWidget* w : {dialog.optTUnits[0], dialog.optTUnits[1], dialog.optWUnits[0], dialog.optWUnits[2]})
                EXPECT_EQ(w->isEnabled(), c.known);
            EXPECT_EQ(dialog.txtSensorHeadInfo->isEnabled(), c.known);
            EXPECT_EQ(dialog.txtFirmWVersion->isEnabled(), c.known);
            for (const QWidget* w : {static_cast<QWidget*>(dialog.txtComPort), static_cast<QWidget*>(dialog.optDataFileType[1]),
                                     static_cast<QWidget*>(dialog.cmdDataFile), static_cast<QWidget*>(dialog.cmdLoadF)})
                EXPECT_TRUE(w->isEnabled());
            EXPECT_FALSE(dialog.cmdYes->isEnabled());
            EXPECT_FALSE(dialog.cmdNo->isEnabled());
            // whileShown fails the test if the steps leave the dialog open.
            dialog.cmdCancel->click();
        });
    }
}

TEST_F(SetupTest, AUnitClickShowsTheStoredValuesInThatUnitAndCancelKeepsEverything)
{
    const HeadThresholds before = State.Thresholds;
    whileShown(dialog, [&] {
        for (QLineEdit* box : thresholdBoxes())
            box->setText("9");
        // An identity message changed the head's value meanwhile.
        State.Thresholds.CloudyThresh = -20;
        dialog.optTUnits[1]->click();
        EXPECT_EQ(thresholdTexts(), QStringList({" -36.0", "  -4.0", "9", "9", "9", "9", "9", "9"}));
        dialog.optWUnits[2]->click();
        EXPECT_EQ(thresholdTexts(), QStringList({" -36.0", "  -4.0", "  2.8", "  8.3", "9", "9", "9", "9"}));
        dialog.optDataFileType[1]->click();
        // After an option click the focus is on Cancel.
        EXPECT_EQ(dialog.focusWidget(), dialog.cmdCancel);
        EXPECT_EQ(State.Settings.tempunit, 0) << "nothing is shared before OK";
        // Restored so the checks after Cancel can compare with the values from before the dialog.
        State.Thresholds.CloudyThresh = before.CloudyThresh;
        dialog.cmdCancel->click();
    });
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(State.Settings.tempunit, 0);
    EXPECT_EQ(State.Settings.windunit, 0);
    EXPECT_EQ(State.Settings.datafiletype, 0);
    EXPECT_EQ(State.Thresholds.CloudyThresh, before.CloudyThresh);
    // FullStoredSettings holds "1" for both keys, while the state holds 0, so equality here shows
    // nothing was saved.
    EXPECT_EQ(StoredSetting("tempunit"), "1") << "the store is untouched";
    EXPECT_EQ(StoredSetting("datafiletype"), "1");
    EXPECT_FALSE(window.calls.contains("showdata"));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // Showing the dialog again redisplays from the state in deg C and km/h and checks the first
    // unit option again, whatever the cancelled session showed.
    whileShown(dialog, [&] {
        EXPECT_EQ(thresholdTexts(), QStringList({" -10.0", "  -2.2", " 10.0", " 30.0", "    8", "  512", "   5", " 200"}));
        EXPECT_TRUE(dialog.optTUnits[0]->isChecked());
        dialog.cmdCancel->click();
    });
}

// A unit or layout can be chosen in many ways, and assistive technology
// (screen readers, switch access) checks an option without clicking it.
TEST_F(SetupTest, EveryWayOfChoosingAnOptionRunsItsHandlerOnceAndOkStoresTheUnitShown)
{
    using Choose = std::function<void(QRadioButton* from, QRadioButton* to)>;
    const struct {
        const char* way;
        Choose choose;
    } ways[] = {
        {"mouse", [](QRadioButton*, QRadioButton* to) { QTest::mouseClick(to, Qt::LeftButton); }},
        {"arrow key",
         [](QRadioButton* from, QRadioButton*) {
             // Arrow keys move among the options only in the active window,
             // which the offscreen platform does not make of a dialog shown again.
             QApplication::setActiveWindow(from->window());
             // Right moves one option on, from the `from` option to the next, which is why each
             // pair below is one step apart.
             from->setFocus();
             QTest::keyClick(from, Qt::Key_Right);
         }},
        {"space bar",
         [](QRadioButton*, QRadioButton* to) {
             to->setFocus();
             QTest::keyClick(to, Qt::Key_Space);
         }},
        {"program", [](QRadioButton*, QRadioButton* to) { to->setChecked(true); }},
        {"accessibility action",
         [](QRadioButton*, QRadioButton* to) {
             QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(to);
             ASSERT_NE(accessible, nullptr);
             QAccessibleActionInterface* actions = accessible->actionInterface();
             ASSERT_NE(actions, nullptr);
             const QString toggle = QAccessibleActionInterface::toggleAction();
             // The toggle action must be offered, or doAction would do nothing and the check after
             // it would fail for the wrong reason.
             ASSERT_TRUE(actions->actionNames().contains(toggle));
             actions->doAction(toggle);
         }},
    };
    State.Link.Simulating = true;  // no head here: OK sends nothing
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        State.Settings.tempunit = 0;
        State.Settings.windunit = 1;  // one step from m/s, as an arrow key goes
        State.Settings.datafiletype = 0;
        State.Thresholds = {-10, -2.2, 10, 30, 5, 200, 8, 512};
        whileShown(dialog, [&] {
            dialog.txtCloudyThresh->setText("9");
            dialog.txtWindyThresh->setText("9");
            {
                // Each redisplay moves the shared value on, so that a second
                // run of a handler would show yet another text.
                QObject counting;
                int redisplays = 0;
                // The returned lambda captures `shared` by reference, so each emission changes the
                // state field itself.
                const auto moveOn = [&](double& shared) {
                    return [&] {
                        ++redisplays;
                        shared -= 1;
                    };
                };
                QObject::connect(dialog.txtCloudyThresh, &QLineEdit::textChanged, &counting,
                                 moveOn(State.Thresholds.CloudyThresh));
                QObject::connect(dialog.txtWindyThresh, &QLineEdit::textChanged, &counting,
                                 moveOn(State.Thresholds.WindyThresh));
                w.choose(dialog.optTUnits[0], dialog.optTUnits[1]);
                w.choose(dialog.optWUnits[1], dialog.optWUnits[2]);
                w.choose(dialog.optDataFileType[0], dialog.optDataFileType[1]);
                // One redisplay per unit change: the temperature option redraws the cloud box and
                // the wind option the wind box, while the data file layout redraws neither. A
                // handler run twice would count more and show a text from the decremented value.
                EXPECT_EQ(redisplays, 2);
            }
            EXPECT_TRUE(dialog.optTUnits[1]->isChecked());
            EXPECT_TRUE(dialog.optWUnits[2]->isChecked());
            EXPECT_TRUE(dialog.optDataFileType[1]->isChecked());
            // Only the temperature and wind boxes are compared, the other boxes keep their texts
            // in every unit.
            EXPECT_EQ(thresholdTexts().mid(0, 4), QStringList({" -18.0", "  -4.0", "  2.8", "  8.3"}));
            dialog.cmdOK->click();
        });
        EXPECT_TRUE(dialogs.shown.isEmpty());
        EXPECT_EQ(State.Settings.tempunit, 1);
        EXPECT_EQ(State.Settings.windunit, 2);
        EXPECT_EQ(State.Settings.datafiletype, 1);
        EXPECT_EQ(StoredSetting("windunit"), "2");
        // OK reads the boxes back: " -18.0" in deg F is -10 C and "  2.8" m/s is about 10 km/h, so
        // the decrements made during redisplay are overwritten.
        EXPECT_EQ(State.Thresholds.CloudyThresh, -10) << "the value the box was given";
        EXPECT_EQ(State.Thresholds.WindyThresh, 10);
    }
}

TEST_F(SetupTest, TheFirstBadEntryIsTheOneMessageTheDialogClosesAndNothingIsStored)
{
    // Member pointers let one table name which box holds the bad text and which later box also
    // holds a bad one.
    const struct {
        QLineEdit* frmSetup::*box;
        const char* text;
        QString message;
        // Checked after `box`, so its refusal must not be shown: the wind box comes before rain,
        // and wet before the port.
        QLineEdit* frmSetup::*laterBox;  // also bad, but checked after the first
    } cases[] = {
        {&frmSetup::txtWindyThresh, "abc", "Wind Thresh. abc error: Invalid argument", &frmSetup::txtRainThresh},
        {&frmSetup::txtWetThresh, "1001", "Illegal Wet Thresh. value 1001", &frmSetup::txtComPort},
        {&frmSetup::txtComPort, "0", "Illegal COM Port value 0", nullptr},
        {&frmSetup::txtComPort, "", "COM Port  error: 22 Invalid argument", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared per case so each case sees only its own messages and redisplays.
        dialogs.shown.clear();
        window.calls.clear();
        whileShown(dialog, [&] {
            dialog.optTUnits[1]->click();
            dialog.txtCloudyThresh->setText("-50");  // good, but never stored
            if (c.laterBox)
                (dialog.*c.laterBox)->setText("x");
            (dialog.*c.box)->setText(c.text);
            dialog.cmdOK->click();
        });
        EXPECT_EQ(dialogs.shown, QStringList{c.message});
        EXPECT_EQ(dialogs.titles, QStringList(dialogs.shown.size(), "SkyreneII"));
        EXPECT_EQ(window.calls.count("showdata"), 1) << "every end of OK redisplays";
        // The good -50 typed in the cloud box is not kept when a later box is refused, and neither
        // is the deg F choice, in the state or in the store.
        EXPECT_EQ(State.Thresholds.CloudyThresh, -10);
        EXPECT_EQ(State.Settings.tempunit, 0);
        EXPECT_EQ(StoredSetting("tempunit"), "1");
        // Titles are cleared after the check so the next case starts with none.
        dialogs.titles.clear();
    }
}

// The file buttons, with the thresholds not yet known, so that OK sends nothing.
class FileChoiceTest : public SetupTest {
protected:
    // The base SetUp runs first; its state is then changed so that the file paths point at files
    // this fixture writes.
    void SetUp() override
    {
        SetupTest::SetUp();
        State.Identity.ThresholdsKnown = false;
        State.Settings.datafile = inForce;
        State.Settings.firmwfile = firmware;
        write(inForce, "in force\r\n");
        write(firmware, ":00000001FF\r\n");
    }
    // ASSERT is allowed here because the function returns void; a failed open ends only this call.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Clicks the button with the scripted answer (nothing: a cancel), then
    // OK or Cancel.
    void choose(QPushButton* frmSetup::*button, std::optional<QString> answer, QPushButton* frmSetup::*close)
    {
        dialogs.files.push_back(answer);
        whileShown(dialog, [&] {
            (dialog.*button)->click();
            EXPECT_EQ(dialog.focusWidget(), dialog.cmdCancel);
            (dialog.*close)->click();
        });
    }

    const QString inForce = TestHome() + "/skydata.txt";
    const QString firmware = TestHome() + "/head.hex";
    // The fake pump's clock, read through now(), measures the waits between open attempts below.
    FakePump pump;
};

// The chosen data file takes effect only through OK: Cancel leaves the setting in force, OK saves
// it in the state and in the store, and no choice writes to an existing file.
TEST_F(FileChoiceTest, AChosenDataFileKeepsItsBytesAndReachesTheSettingsOnlyThroughOk)
{
    const QString other = TestHome() + "/other.txt";
    write(other, "someone else's data\r\n");

    choose(&frmSetup::cmdDataFile, other, &frmSetup::cmdCancel);
    EXPECT_EQ(ReadFileText(other), "someone else's data\r\n") << "choosing a file never empties it";
    EXPECT_EQ(State.Settings.datafile, inForce);
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].title, "Data File");
    EXPECT_EQ(dialogs.fileDialogs[0].startPath, inForce);
    EXPECT_TRUE(dialogs.fileDialogs[0].filter.isEmpty());

    choose(&frmSetup::cmdDataFile, other, &frmSetup::cmdOK);
    EXPECT_EQ(State.Settings.datafile, other);
    EXPECT_EQ(StoredSetting("datafile"), other);
    EXPECT_EQ(ReadFileText(other), "someone else's data\r\n");

    // A file that does not exist yet is created, empty, when the choice is confirmed.
    const QString missing = TestHome() + "/new data.txt";
    choose(&frmSetup::cmdDataFile, missing, &frmSetup::cmdOK);
    EXPECT_EQ(dialogs.fileDialogs.back().startPath, other) << "the dialog starts at the path in force";
    EXPECT_EQ(State.Settings.datafile, missing);
    EXPECT_TRUE(QFile::exists(missing));
    EXPECT_EQ(ReadFileText(missing), "") << "a missing file is created empty";

    // Cancelling the file dialog and then pressing OK saves an empty data file path.
    choose(&frmSetup::cmdDataFile, std::nullopt, &frmSetup::cmdOK);
    EXPECT_EQ(State.Settings.datafile, "") << "a cancelled choice switches the data file off";
    EXPECT_EQ(StoredSetting("datafile"), "");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(FileChoiceTest, AFileThatCannotBeOpenedIsTriedSixTimesReportedAndItsPathEmptied)
{
    const QString locked = TestHome() + "/locked.txt";
    write(locked, "held\r\n");
    // A second descriptor holding an exclusive flock makes the file unopenable for the dialog
    // while its content stays in place.
    const int holder = ::open(QFile::encodeName(locked).constData(), O_WRONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // Opened the usual way, these would hold the dialog (and with it the
    // link) in the open or in an endless read.
    UnreadFifo fifo("head.fifo");

    const struct {
        const char* what;
        QString path;
        QPushButton* frmSetup::*button;
        ProbeKind kind;
    } cases[] = {
        {"a data file another program writes", locked, &frmSetup::cmdDataFile, ProbeKind::DataFileChosen},
        {"a data file in a missing folder", TestHome() + "/no such folder/sky.txt", &frmSetup::cmdDataFile,
         ProbeKind::DataFileChosen},
        {"a firmware file that does not exist", TestHome() + "/no such.hex", &frmSetup::cmdFirmwFile,
         ProbeKind::FirmwareFile},
        {"a FIFO as the firmware file", fifo.path(), &frmSetup::cmdFirmwFile, ProbeKind::FirmwareFile},
        {"a device as the firmware file", "/dev/zero", &frmSetup::cmdFirmwFile, ProbeKind::FirmwareFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        State.Settings.datafile = inForce;
        State.Settings.firmwfile = firmware;
        dialogs.shown.clear();
        // Six attempts with 100 ms between them take 600 ms on the pump's clock.
        const auto started = pump.now();
        choose(c.button, c.path, &frmSetup::cmdOK);
        EXPECT_EQ(pump.now() - started, std::chrono::milliseconds(600)) << "six tries 100 ms apart";
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(dialogs.shown[0].startsWith("For file " + c.path + " error130: could not open, "))
            << dialogs.shown[0].toStdString();
        EXPECT_TRUE(dialogs.shown[0].endsWith(", path\\name cleared to avoid further errors"));
        // The message is longer than the one with an empty reason, so some reason appears between
        // "could not open, " and the ending.
        EXPECT_GT(dialogs.shown[0].size(), QString("For file " + c.path + " error130: could not open, , path\\name "
                                                   "cleared to avoid further errors").size())
            << "the reason is given";
        EXPECT_EQ(dialogs.titles.last(), "SkyreneII");
        // The firmware button clears the firmware path and the data file button the data file
        // path.
        const QString& emptied = c.kind == ProbeKind::FirmwareFile ? State.Settings.firmwfile : State.Settings.datafile;
        EXPECT_EQ(emptied, "");
    }
    // The failed attempts neither truncated nor wrote to the locked file.
    EXPECT_EQ(ReadFileText(locked), "held\r\n");
    EXPECT_FALSE(fifo.writerWasStuck()) << "no open waited for the FIFO's other end";
    ::close(holder);
}

TEST_F(FileChoiceTest, TheFirmwarePathTakesEffectAtOnceAndSurvivesCancel)
{
    const QString other = TestHome() + "/other.hex";
    write(other, ":00000001FF\r\n");

    // The firmware path is stored in the state as soon as it is chosen, so Cancel keeps it, while
    // the settings store still holds no firmware path.
    choose(&frmSetup::cmdFirmwFile, other, &frmSetup::cmdCancel);
    EXPECT_EQ(State.Settings.firmwfile, other);
    EXPECT_EQ(dialogs.fileDialogs.back().title, "Data File");
    EXPECT_EQ(dialogs.fileDialogs.back().startPath, firmware);
    EXPECT_EQ(StoredSetting("firmwfile"), "") << "the next save stores it";
    EXPECT_EQ(ReadFileText(other), ":00000001FF\r\n");

    // A cancelled firmware choice empties the path at once and leaves the data file path as it
    // was.
    choose(&frmSetup::cmdFirmwFile, std::nullopt, &frmSetup::cmdCancel);
    EXPECT_EQ(State.Settings.firmwfile, "") << "a cancel empties it at once";
    EXPECT_EQ(State.Settings.datafile, inForce);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

} // namespace
