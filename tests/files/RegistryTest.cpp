/*
 * Checks LoadSettings and SaveSettings against a settings store that each test writes. It covers
 * defaults and a full save when nothing is stored, a whole read of good keys, a reset of every
 * setting on one bad or missing key, rounding and off-screen window positions, and the probing of
 * stored file paths. SetUp empties the store and the log folder, opens the logs, loads the window
 * and marks it on screen. Probes are timed on the pump's clock: a failed path costs six tries 100
 * ms apart, then is cleared for the run only, and the store keeps it until the next save.
 */
#include "FailingClose.h"
#include "Fakes.h"
#include "Logging.h"
#include "MonitorState.h"
#include "Registry.h"
#include "Screen.h"
#include "StoredSettings.h"
#include "TempHome.h"
#include "UnreadFifo.h"

#include <QDir>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(TestHome() + "/Documents/SkyreneII").removeRecursively();
        WriteStoredSettings({});
        FreshState(&window);
        OpenLogs();
        window.EnsureLoaded();
        window.choices.OnScreen = true;
    }
    void TearDown() override { ClearMonitorState(); }

    // Starts with a path stored under key that cannot be opened: after six
    // tries it is cleared for the run, and the start goes on.
    void loadWithUnopenedPath(const QString& key, QString MonitorSettings::*field, const QString& path)
    {
        // Clears earlier dialogs so each call's checks see only this load's dialog; every other
        // key comes from the full good store, whose port is 4.
        dialogs.shown.clear();
        QMap<QString, QString> keys = FullStoredSettings();
        keys.insert(key, path);
        WriteStoredSettings(keys);
        const auto started = pump.now();
        LoadSettings();
        EXPECT_TRUE((State.Settings.*field).isEmpty());
        EXPECT_EQ(State.Settings.usbport, 4) << "the other settings stand";
        EXPECT_EQ(pump.now() - started, std::chrono::milliseconds(600)) << "six tries, as for any failed open";
    }

    FakeClock clock;
    FakePump pump;
    ScriptedDialogs dialogs;
    FakeWindow window;
};

// A store lacking the settings, or holding only a guard number, gives defaults, the message on the
// window and in the debug log, and a write of every key. Top and Left are taken from the window's
// twips, and a guard number already present is kept.
TEST_F(RegistryTest, AStoreWithoutSettingsGivesDefaultsAMessageAndIsWrittenWhole)
{
    const struct {
        const char* name;
        QMap<QString, QString> keys;
        const char* serialguard;
    } cases[] = {{"an empty store", {}, "31416"},
                 {"only a guard number set by hand before the first start", {{"serialguard", "55555"}}, "55555"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.choices.TopTwips = 120;
        window.choices.LeftTwips = 240;
        WriteStoredSettings(c.keys);
        LoadSettings();

        EXPECT_EQ(window.errorLine, "Could not find any previous settings in registry - using defaults.  "
                                    "This is normal if SkyreneII has never been run before");
        EXPECT_EQ(ReadLines(TestHome() + "/Documents/SkyreneII/2024-01-05.txt").last(),
                  "2024-01-05 12:34:56.78 E " + window.errorLine);
        EXPECT_EQ(State.Settings.windowsize, 1);
        EXPECT_EQ(State.Settings.usbport, 0);
        EXPECT_EQ(State.Settings.TempUnitLabel, " C ");
        EXPECT_EQ(StoredSetting("usbport"), "0");
        EXPECT_EQ(StoredSetting("windowsize"), "1");
        EXPECT_EQ(StoredSetting("datafile"), "");
        EXPECT_EQ(StoredSetting("Top"), "120");
        EXPECT_EQ(StoredSetting("Left"), "240");
        EXPECT_EQ(StoredSetting("cats"), "0");
        EXPECT_EQ(StoredSetting("serialguard"), c.serialguard);
    }
}

TEST_F(RegistryTest, AGoodStoreIsReadWhole)
{
    WriteStoredSettings(FullStoredSettings());
    LoadSettings();
    const MonitorSettings& s = State.Settings;
    EXPECT_TRUE(window.errorLine.isEmpty());
    EXPECT_EQ(s.WinTop, 150);
    EXPECT_EQ(s.WinLeft, 300);
    EXPECT_EQ(s.usbport, 4);
    EXPECT_EQ(s.tempunit, 1);
    EXPECT_EQ(s.windunit, 2);
    EXPECT_EQ(s.windowsize, 0);
    EXPECT_EQ(s.ontopf, 1);
    EXPECT_EQ(s.datafiletype, 1);
    EXPECT_EQ(s.cafcl + s.cafk + s.cafvk + s.cafd + s.cafwt + s.cafr + s.cafca + s.cafw + s.cafvw, 9);
    EXPECT_EQ(s.catv + s.catb + s.cats, 3);
    EXPECT_EQ(s.TempUnitLabel, " F ");
    EXPECT_EQ(s.codelarge, "zdf");
    EXPECT_EQ(s.codecalstep1, "zkt");
}

TEST_F(RegistryTest, OneBadOrMissingKeyResetsEverySetting)
{
    // The largest Top allowed is one less than the screen height in twips, so the Top message
    // carries this screen-dependent bound.
    const int maxTop = ScreenSizeTwips().height() - 1;
    const struct {
        const char* key;
        const char* text;  // nullptr: the key is missing
        QString message;
    } cases[] = {
        {"windowsize", "3", "  Regname windowsize, bad value, 3, min 0, max 2 - using defaults"},
        {"usbport", "100", "  Regname usbport, bad value, 100, min 0, max 99 - using defaults"},
        {"usbport", "-1", "  Regname usbport, bad value, -1, min 0, max 99 - using defaults"},
        {"cats", nullptr, "  Regname cats, bad value, not in registry, min 0, max 1 - using defaults"},
        {"tempunit", "", "  Regname tempunit, bad value, , min 0, max 1 - using defaults"},
        {"ontopf", "nan", "  Regname ontopf, bad value, nan, min 0, max 1 - using defaults"},
        {"windunit", "70000", "  Regname windunit, bad value, 70000, min 0, max 2 - using defaults"},
        {"Top", "x", QString("  Regname Top, bad value, x, min 0, max %1 - using defaults").arg(maxTop)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QMap<QString, QString> keys = FullStoredSettings();
        // A data path is added so each case can show it is lost with the reset.
        keys.insert("datafile", TestHome() + "/data.txt");
        // A null text removes the key, which the message reports as "not in registry".
        if (c.text)
            keys.insert(c.key, c.text);
        else
            keys.remove(c.key);
        WriteStoredSettings(keys);
        FreshState(&window);
        window.choices.OnScreen = true;
        LoadSettings();
        EXPECT_EQ(window.errorLine, c.message);
        EXPECT_EQ(State.Settings.usbport, 0) << "the stored port is lost as well";
        EXPECT_EQ(State.Settings.windowsize, 1);
        EXPECT_TRUE(State.Settings.datafile.isEmpty());
        EXPECT_EQ(StoredSetting("usbport"), "0") << "the defaults are saved";
        EXPECT_TRUE(dialogs.shown.isEmpty()) << "nothing is probed";
    }
}

// windowsize rounds half to even: 1.5 gives 2 and 0.5 gives 0. A Top of -50 or 99999999 lies off
// screen and becomes 0 with no message, and the port read alongside stays 4.
TEST_F(RegistryTest, NumbersRoundHalvesToEvenAndPositionsOffScreenBecomeZero)
{
    const struct {
        const char* key;
        const char* text;
        int expected;
        // Exactly one of the two member pointers is set, choosing a 32-bit position or a 16-bit
        // setting to compare.
        int32_t MonitorSettings::*wide;
        int16_t MonitorSettings::*narrow;
    } cases[] = {
        {"windowsize", "1.5", 2, nullptr, &MonitorSettings::windowsize},
        {"windowsize", "0.5", 0, nullptr, &MonitorSettings::windowsize},
        {"windowsize", "2", 2, nullptr, &MonitorSettings::windowsize},
        {"Top", "-50", 0, &MonitorSettings::WinTop, nullptr},
        {"Top", "99999999", 0, &MonitorSettings::WinTop, nullptr},
        {"Left", "15", 15, &MonitorSettings::WinLeft, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        QMap<QString, QString> keys = FullStoredSettings();
        keys.insert(c.key, c.text);
        WriteStoredSettings(keys);
        FreshState(&window);
        LoadSettings();
        EXPECT_TRUE(window.errorLine.isEmpty()) << window.errorLine.toStdString();
        EXPECT_EQ(c.wide ? State.Settings.*c.wide : State.Settings.*c.narrow, c.expected);
        EXPECT_EQ(State.Settings.usbport, 4);
    }
}

// An extra key such as serialguard is read without counting as bad, and a missing code key takes
// its default instead of resetting the rest.
TEST_F(RegistryTest, KeysBesideTheTwentyTwoNeverResetTheOthers)
{
    QMap<QString, QString> keys = FullStoredSettings();
    keys.insert("serialguard", "55555");
    WriteStoredSettings(keys);
    LoadSettings();
    EXPECT_TRUE(window.errorLine.isEmpty());
    EXPECT_EQ(State.Settings.usbport, 4);
    EXPECT_EQ(State.Settings.serialguard, "55555");
    EXPECT_EQ(State.Settings.codeservice1, "zkb") << "a missing code takes its default";
}

TEST_F(RegistryTest, StoredPathsAreProbedAndAFailedOneIsClearedForTheRun)
{
    // The good path holds commas, quotes, an equals sign and a semicolon to show the store keeps
    // it verbatim.
    const QString good = TestHome() + "/data, with \"commas\" = and; more.txt";
    const QString gone = TestHome() + "/no such folder/firmware.hex";
    QFile old(good);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("yesterday's line\r\n");
    old.close();
    QMap<QString, QString> keys = FullStoredSettings();
    keys.insert("datafile", good);
    keys.insert("firmwfile", gone);
    WriteStoredSettings(keys);

    const auto started = pump.now();
    LoadSettings();

    EXPECT_EQ(State.Settings.datafile, good) << "the path reads back unchanged";
    // The probe opens the data file for writing, which replaces yesterday's line with a single CR
    // LF.
    EXPECT_EQ(ReadFileText(good), "\r\n") << "the start-up probe leaves one empty line";
    // The firmware path's folder does not exist, so all six tries fail; one dialog under the
    // program's title names the file and the reason, and only the run's setting is cleared.
    EXPECT_TRUE(State.Settings.firmwfile.isEmpty());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith("For firmware file " + gone + " error010: could not open, "));
    EXPECT_TRUE(dialogs.shown[0].endsWith(", path\\name cleared to avoid further errors"));
    EXPECT_EQ(dialogs.titles[0], "SkyreneII");
    EXPECT_EQ(pump.now() - started, std::chrono::milliseconds(600)) << "six tries 100 ms apart";
    EXPECT_EQ(StoredSetting("firmwfile"), gone) << "the store keeps the old path until the next save";
}

// A reload in progress holds State.Files.FirmwareFile open with one line read; probing another
// firmware path must neither close it nor move its position.
TEST_F(RegistryTest, TheFirmwareProbeLeavesTheFileOfARunningReloadAlone)
{
    const QString reloading = TestHome() + "/reloading.hex";
    const QString chosen = TestHome() + "/chosen.hex";
    for (const QString& path : {reloading, chosen}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(":A\r\n:B\r\n");
    }
    QFile& slot = State.Files.FirmwareFile;
    slot.setFileName(reloading);
    ASSERT_TRUE(slot.open(QIODevice::ReadOnly));
    EXPECT_EQ(slot.readLine(), ":A\r\n");

    QString description;
    EXPECT_TRUE(ProbeFile(chosen, ProbeKind::FirmwareFile, &description)) << description.toStdString();
    EXPECT_TRUE(slot.isOpen());
    EXPECT_EQ(slot.readLine(), ":B\r\n") << "the reload reads on where it was";
}

// A FIFO with no writer and /dev/zero are both refused as not regular files, each after the six
// tries, and no open waits on the FIFO's other end.
TEST_F(RegistryTest, AStoredFirmwarePathThatIsNoRegularFileIsClearedWithoutHangingTheStart)
{
    UnreadFifo fifo("head.fifo");
    for (const QString& path : {fifo.path(), QString("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        loadWithUnopenedPath("firmwfile", &MonitorSettings::firmwfile, path);
        EXPECT_EQ(dialogs.shown, QStringList{"For firmware file " + path +
                                             " error010: could not open, not a regular file, "
                                             "path\\name cleared to avoid further errors"});
    }
    EXPECT_FALSE(fifo.writerWasStuck()) << "no open waited for the FIFO's other end";
}

// The data file is opened for writing: a FIFO with no reader fails with the system's "No such
// device or address" text instead of waiting. A close that fails with ENOSPC counts as a failed
// open, once on each of the six tries.
TEST_F(RegistryTest, AStoredDataPathThatCannotBeWrittenIsClearedWithoutHangingTheStart)
{
    {
        SCOPED_TRACE("a FIFO nobody reads");
        UnreadFifo fifo("skydata.fifo");
        loadWithUnopenedPath("datafile", &MonitorSettings::datafile, fifo.path());
        EXPECT_FALSE(fifo.writerWasStuck());
        EXPECT_EQ(dialogs.shown, QStringList{"For data file " + fifo.path() +
                                             " error010: could not open, No such device or address, "
                                             "path\\name cleared to avoid further errors"});
    }
    {
        SCOPED_TRACE("a network file system that finds the disk full at the close");
        const QString path = TestHome() + "/skydata.txt";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        FailingClose fullAtClose(path, ENOSPC);
        loadWithUnopenedPath("datafile", &MonitorSettings::datafile, path);
        EXPECT_EQ(fullAtClose.failures(), 6);
        EXPECT_EQ(dialogs.shown, QStringList{"For data file " + path +
                                             " error010: could not open, No space left on device, "
                                             "path\\name cleared to avoid further errors"});
    }
}

// With the window off screen its Top of 0 is ignored and the stored 150 and 300 are kept; the
// alert boxes give the other values. AlertFor index 0 is Clear and index 8 is Rain, stored as
// cafcl and cafr, and AlertType index 1 is stored as catb.
TEST_F(RegistryTest, SaveTakesTheWindowsBoxesAndKeepsThePositionOfAMinimizedWindow)
{
    WriteStoredSettings(FullStoredSettings());
    window.choices.OnScreen = false;
    window.choices.TopTwips = 0;
    window.choices.OnTop = 0;
    window.choices.AlertFor = {1, 0, 0, 0, 0, 0, 0, 0, 1};  // Clear and Rain
    window.choices.AlertType = {0, 1, 0};
    const QString commaPath = TestHome() + "/a,b.txt";
    State.Settings.datafile = commaPath;
    SaveSettings();

    EXPECT_EQ(StoredSetting("Top"), "150");
    EXPECT_EQ(StoredSetting("Left"), "300");
    EXPECT_EQ(StoredSetting("ontopf"), "0");
    EXPECT_EQ(StoredSetting("cafcl"), "1");
    EXPECT_EQ(StoredSetting("cafr"), "1") << "Rain is box 8";
    EXPECT_EQ(StoredSetting("cafca"), "0");
    EXPECT_EQ(StoredSetting("cafvw"), "0");
    EXPECT_EQ(StoredSetting("catb"), "1");
    EXPECT_EQ(StoredSetting("datafile"), commaPath);

    // Reloading from fresh state shows that the saved comma path survives the store's format.
    FreshState(&window);
    LoadSettings();
    EXPECT_EQ(State.Settings.datafile, commaPath) << "a path with a comma survives the round trip";
}

} // namespace
