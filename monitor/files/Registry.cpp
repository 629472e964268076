#include "Registry.h"

#include "Dialogs.h"
#include "Formatting.h"
#include "LockedFile.h"
#include "MonitorState.h"
#include "MonitorWindow.h"
#include "NumberText.h"
#include "Pump.h"
#include "RegularFile.h"
#include "Report.h"
#include "Screen.h"

#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

const QString Missing = QStringLiteral("not in registry");

// The numeric settings after Top and Left, in the order they are read.
struct SmallKey {
    const char* name;
    int16_t MonitorSettings::*field;
    int16_t max;
    int16_t defaultValue;
};

constexpr SmallKey smallKeys[] = {
    {"usbport", &MonitorSettings::usbport, 99, 0},   {"tempunit", &MonitorSettings::tempunit, 1, 0},
    {"windunit", &MonitorSettings::windunit, 2, 0},  {"windowsize", &MonitorSettings::windowsize, 2, 1},
    {"ontopf", &MonitorSettings::ontopf, 1, 0},      {"datafiletype", &MonitorSettings::datafiletype, 1, 0},
    {"cafcl", &MonitorSettings::cafcl, 1, 0},        {"cafk", &MonitorSettings::cafk, 1, 0},
    {"cafvk", &MonitorSettings::cafvk, 1, 0},        {"cafd", &MonitorSettings::cafd, 1, 0},
    {"cafwt", &MonitorSettings::cafwt, 1, 0},        {"cafr", &MonitorSettings::cafr, 1, 0},
    {"cafca", &MonitorSettings::cafca, 1, 0},        {"cafw", &MonitorSettings::cafw, 1, 0},
    {"cafvw", &MonitorSettings::cafvw, 1, 0},        {"catv", &MonitorSettings::catv, 1, 0},
    {"catb", &MonitorSettings::catb, 1, 0},          {"cats", &MonitorSettings::cats, 1, 0},
};

// Settings kept beside the twenty-two: a missing one takes its default and
// never resets the others. The defaults are the values the head and the
// window have always used.
struct ExtraKey {
    const char* name;
    QString MonitorSettings::*field;
    const char* defaultValue;
};

const ExtraKey extraKeys[] = {
    {"serialguard", &MonitorSettings::serialguard, "31416"},
    {"codelarge", &MonitorSettings::codelarge, "zdf"},
    {"codeservice1", &MonitorSettings::codeservice1, "zkb"},
    {"codeservice2", &MonitorSettings::codeservice2, "zkc"},
    {"codeservice3", &MonitorSettings::codeservice3, "zke"},
    {"codeservice4", &MonitorSettings::codeservice4, "zkg"},
    {"codecalstep1", &MonitorSettings::codecalstep1, "zkt"},
};

// One of the twenty-two settings, as against the keys kept beside them.
bool isSettingName(const QString& name)
{
    static const QStringList otherNames = {QStringLiteral("Top"), QStringLiteral("Left"), QStringLiteral("datafile"),
                                           QStringLiteral("firmwfile")};
    return otherNames.contains(name) || std::any_of(std::begin(smallKeys), std::end(smallKeys), [&](const SmallKey& k) {
               return name == QLatin1String(k.name);
           });
}

class Store {
public:
    Store()
        : settings(QStringLiteral("TarnwickSystems"), QStringLiteral("SkyreneII"))
    {
        settings.beginGroup(QStringLiteral("SkyreneII"));
    }
    ~Store() { settings.sync(); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Whether none of the twenty-two settings is stored. A store that holds
    // only keys kept beside them (a guard number set by hand before the first
    // start) has no settings yet.
    bool holdsNoSetting() const
    {
        const QStringList keys = settings.childKeys();
        return std::none_of(keys.begin(), keys.end(), [](const QString& key) {
            return key.startsWith(QLatin1String("frmSkyrene.")) && isSettingName(key.mid(11));
        });
    }

    QString read(const QString& name, const QString& missing) const
    {
        const QVariant v = settings.value(key(name));
        if (!v.isValid())
            return missing;
        // A hand-edited value with unquoted commas comes back as a list.
        if (v.userType() == QMetaType::QStringList)
            return v.toStringList().join(',');
        return v.toString();
    }

    void write(const QString& name, const QString& value) { settings.setValue(key(name), value); }

private:
    static QString key(const QString& name) { return QStringLiteral("frmSkyrene.") + name; }
    QSettings settings;
};

void setDefaults()
{
    MonitorSettings& s = State.Settings;
    s.WinTop = 0;
    s.WinLeft = 0;
    for (const SmallKey& k : smallKeys)
        s.*k.field = k.defaultValue;
    s.datafile.clear();
    s.firmwfile.clear();
}

void readExtraKeys(const Store& store)
{
    for (const ExtraKey& k : extraKeys) {
        const QString text = store.read(QString::fromLatin1(k.name), QString());
        State.Settings.*k.field = text.isEmpty() ? QString::fromLatin1(k.defaultValue) : text;
    }
}

void reportBadKey(const Store& store, const QString& name, int32_t min, int32_t max)
{
    ReportMessage(QStringLiteral("  Regname ") + name + QStringLiteral(", bad value, ") + store.read(name, Missing) +
                  QStringLiteral(", min ") + QString::number(min) + QStringLiteral(", max ") + QString::number(max) +
                  QStringLiteral(" - using defaults"));
}

// Top or Left: bad only when the text is not a number; off the screen it is 0.
bool readPosition(const Store& store, const QString& name, int32_t screenTwips, int32_t* field)
{
    int32_t value = 0;
    if (!ReadInt32(store.read(name, Missing), &value)) {
        reportBadKey(store, name, 0, screenTwips - 1);
        return false;
    }
    *field = (value < 0 || value > screenTwips - 1) ? 0 : value;
    return true;
}

bool readNumericKeys(const Store& store)
{
    const QSize screen = ScreenSizeTwips();
    if (!readPosition(store, QStringLiteral("Top"), screen.height(), &State.Settings.WinTop) ||
        !readPosition(store, QStringLiteral("Left"), screen.width(), &State.Settings.WinLeft))
        return false;
    for (const SmallKey& k : smallKeys) {
        const QString name = QString::fromLatin1(k.name);
        int16_t value = 0;
        if (!ReadInt16(store.read(name, Missing), &value) || value < 0 || value > k.max) {
            reportBadKey(store, name, 0, k.max);
            return false;
        }
        State.Settings.*k.field = value;
    }
    return true;
}

// Probes a stored path; a path that cannot be opened is cleared for this run.
void probeStoredPath(QString& path, ProbeKind kind, const QString& what)
{
    QString description;
    if (path.isEmpty() || ProbeFile(path, kind, &description))
        return;
    Dialogs::current().messageBox(QStringLiteral("For ") + what + QStringLiteral(" file ") + path +
                                      QStringLiteral(" error010: could not open, ") + description +
                                      QStringLiteral(", path\\name cleared to avoid further errors"),
                                  Dialogs::Buttons::Ok, Dialogs::Icon::None, QStringLiteral("SkyreneII"));
    path.clear();
}

bool probeDataFile(const QString& path, bool atStart, QString* description)
{
    const int fd = OpenLockedForWriting(path, description);
    if (fd < 0)
        return false;
    QFile& slot = State.Files.DataFile;
    slot.setFileName(path);
    if (!slot.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *description = slot.errorString();
        return false;
    }
    // Only the start-up probe empties the file. One chosen in the setup
    // dialog is opened under the lock and closed again, so that a wrong pick
    // or a cancelled setup loses nothing; a missing one is created empty.
    bool ok = true;
    if (atStart) {
        ok = ::ftruncate(fd, 0) == 0;
        if (!ok)
            *description = SystemErrorText(errno);
        if (ok) {
            ok = slot.write("\r\n", 2) == 2;
            if (!ok)
                *description = slot.errorString();
        }
    }
    return CloseWrittenFile(slot, ok ? description : nullptr) && ok;
}

// The probe has a file of its own: the firmware slot may be the one a
// running reload reads. Only a regular file is taken, and the open never
// waits, so a FIFO or a device named here cannot hold the window.
bool probeFirmwareFile(const QString& path, QString* description)
{
    QFile probe;
    return OpenRegularFile(probe, path, QIODevice::ReadOnly, description);
}

} // namespace

bool ProbeFile(const QString& path, ProbeKind kind, QString* description)
{
    for (int attempt = 0; attempt < 6; ++attempt) {
        const bool opened = kind == ProbeKind::FirmwareFile
                                ? probeFirmwareFile(path, description)
                                : probeDataFile(path, kind == ProbeKind::DataFileAtStart, description);
        if (opened)
            return true;
        Pump::current().sleep(100);
    }
    return false;
}

void LoadSettings()
{
    bool useDefaults = true;
    {
        const Store store;
        readExtraKeys(store);
        if (store.holdsNoSetting()) {
            ReportMessage(QStringLiteral("Could not find any previous settings in registry - using defaults.  "
                                         "This is normal if SkyreneII has never been run before"));
        } else if (readNumericKeys(store)) {
            useDefaults = false;
            State.Settings.datafile = store.read(QStringLiteral("datafile"), QString());
            State.Settings.firmwfile = store.read(QStringLiteral("firmwfile"), QString());
        }
    }
    if (useDefaults)
        setDefaults();
    State.Settings.TempUnitLabel = TempUnitLabelFor(State.Settings.tempunit);
    if (useDefaults) {
        SaveSettings();
        return;
    }
    probeStoredPath(State.Settings.datafile, ProbeKind::DataFileAtStart, QStringLiteral("data"));
    probeStoredPath(State.Settings.firmwfile, ProbeKind::FirmwareFile, QStringLiteral("firmware"));
}

void SaveSettings()
{
    Store store;
    const MonitorSettings& s = State.Settings;
    const WindowChoices window = State.Window ? State.Window->SavedChoices() : WindowChoices{};
    const QSize screen = ScreenSizeTwips();
    if (window.OnScreen && window.TopTwips >= 0 && window.TopTwips <= screen.height() - 1 && window.LeftTwips >= 0 &&
        window.LeftTwips <= screen.width() - 1) {
        store.write(QStringLiteral("Top"), QString::number(window.TopTwips));
        store.write(QStringLiteral("Left"), QString::number(window.LeftTwips));
    }
    const auto number = [&](const char* name, int value) { store.write(QString::fromLatin1(name), QString::number(value)); };
    number("usbport", s.usbport);
    number("tempunit", s.tempunit);
    number("windunit", s.windunit);
    number("ontopf", window.OnTop);
    number("datafiletype", s.datafiletype);
    number("windowsize", s.windowsize);
    // The alert keys in their stored order, from the boxes they stand for.
    const char* const alertForKeys[] = {"cafcl", "cafk", "cafvk", "cafd", "cafwt", "cafr", "cafca", "cafw", "cafvw"};
    const int alertForBoxes[] = {0, 1, 2, 6, 7, 8, 3, 4, 5};
    for (int i = 0; i < 9; ++i)
        number(alertForKeys[i], window.AlertFor[static_cast<size_t>(alertForBoxes[i])]);
    number("catv", window.AlertType[0]);
    number("catb", window.AlertType[1]);
    number("cats", window.AlertType[2]);
    store.write(QStringLiteral("datafile"), s.datafile);
    store.write(QStringLiteral("firmwfile"), s.firmwfile);
    for (const ExtraKey& k : extraKeys)
        store.write(QString::fromLatin1(k.name), s.*k.field);
}
