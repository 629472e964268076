/*
 * Builds the one-line data file from the window's texts and the shared state, and puts it in place
 * of the file's contents. WriteDataFile gets a locked descriptor from OpenLockedForWriting and
 * hands it to the QFile slot in State.Files. It then empties the file, writes the Latin-1 line and
 * its CR LF in a single write, and closes through CloseWrittenFile. DataFileLine picks the layout
 * from datafiletype and swaps the locale's decimal separator for the file's, and DayNumber
 * supplies the day column.
 */
#include "DataFile.h"

#include "Clock.h"
#include "Formatting.h"
#include "LockedFile.h"
#include "MonitorState.h"
#include "Pump.h"
#include "Report.h"

#include <QFile>

#include <cerrno>
#include <cmath>
#include <unistd.h>

namespace {

QString code(int32_t value)
{
    return QString::number(value);
}

// Seconds since the previous good record, from the poll ticks (50 ms each).
QString secondsColumn()
{
    // Worked example: 37 ticks give 37 × 50 / 1000 = 1.85 s, plus 0.5 is 2.35, which nearbyint
    // makes 2; the column is then five characters wide.
    const double seconds = std::nearbyint(State.Link.TicksSinceData * 50.0 / 1000.0 + 0.5);
    return FormatDblRight(seconds, QStringLiteral("00000"), 5);
}

// Empties the file and writes the whole line in one write; false with the
// reason when that fails.
bool writeLine(int fd, const QByteArray& bytes, QString* description)
{
    // Emptying first means a new line shorter than the old one leaves no tail of the old line
    // behind it.
    if (::ftruncate(fd, 0) != 0) {
        *description = SystemErrorText(errno);
        return false;
    }
    const ssize_t written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    // A short write counts as a failure just like an error, so a reader of the file never sees a
    // half line reported as written.
    if (written == bytes.size())
        return true;
    *description = written < 0 ? SystemErrorText(errno) : QStringLiteral("only part of the line was written");
    return false;
}

// The line in the layout that datafiletype selects (1 old, any other new).
QString composedLine(const DisplayTexts& texts, double dayNumber)
{
    const HeadReadings& r = State.Readings;
    const MonitorSettings& s = State.Settings;
    const QString day = FormatDblRight(dayNumber, QStringLiteral("000000.00000"), 12);
    const QChar sp(' ');
    // The old layout folds WetCode into 0 or 1 and leaves out wind, humidity, dew point and the
    // condition codes.
    if (s.datafiletype == 1) {
        return State.Log.TimeStamp + s.TempUnitLabel + texts.SkyTemp + sp + ChopRight(texts.AmbientTemp, 2) + sp +
               ChopRight(texts.SensorTemp, 2) + sp + ChopRight(texts.Heater, 1) + sp +
               (r.WetCode > 0 ? QChar('1') : QChar('0')) + sp + secondsColumn() + sp + day + sp + code(r.RainCode);
    }
    return State.Log.TimeStamp + s.TempUnitLabel + s.WindUnitLabel + texts.SkyText + sp +
           ChopRight(texts.AmbientTemp, 2) + sp + ChopRight(texts.SensorTemp, 2) + sp + texts.WindText + sp +
           ChopRight(texts.Humidity, 1) + sp + ChopRight(texts.DewPointTemp, 2) + sp + ChopRight(texts.Heater, 1) +
           sp + code(r.RainCode) + sp + code(r.WetCode) + sp + secondsColumn() + sp + day + sp +
           code(r.CloudCondCode) + sp + code(r.WindCondCode) + sp + code(r.RainCondCode) + sp +
           code(r.DayCondCode) + sp + code(r.RoofCloseFlag);
}

} // namespace

double DayNumber(const QDateTime& local)
{
    // Worked example: noon on 31 December 1899 is 1 day plus 43200000 / 86400000, which gives 1.5.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(local.date())) +
           local.time().msecsSinceStartOfDay() / 86400000.0;
}

QString DataFileLine(const DisplayTexts& texts, double dayNumber)
{
    // The values are the window's texts; a separator the 8-bit file cannot
    // hold becomes a point there.
    return composedLine(texts, dayNumber).replace(DecimalSeparator(), FileDecimalSeparator());
}

void WriteDataFile(const DisplayTexts& texts)
{
    const QString path = State.Settings.datafile;
    QFile& slot = State.Files.DataFile;
    QString description;
    // Only a failed open is tried again; once a descriptor is got, the loop returns after one
    // write, whether or not that write worked.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int fd = OpenLockedForWriting(path, &description);
        if (fd < 0) {
            // Waits 100 ms through the pump before the next try, so another writer holding the
            // lock has time to finish.
            Pump::current().sleep(100);
            continue;
        }
        slot.setFileName(path);
        const bool opened =
            slot.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
        if (!opened) {
            // The descriptor is not the slot's: close it here, and never write through it.
            description = slot.errorString();
            ::close(fd);
        }
        const QByteArray bytes =
            DataFileLine(texts, DayNumber(Clock::current().localNow())).toLatin1() + QByteArrayLiteral("\r\n");
        bool written = opened && writeLine(fd, bytes, &description);
        // The close gets the description only when the write worked, so the reason for a failed
        // write is not overwritten by the reason from the close.
        if (opened && !CloseWrittenFile(slot, written ? &description : nullptr))
            written = false;
        if (!written)
            ReportError(QStringLiteral("For data file ") + path + QStringLiteral(" error071: could not write, ") +
                        description);
        return;
    }
    // Reached only after four failed opens; description holds the reason from the last one.
    ReportError(QStringLiteral("For data file ") + path + QStringLiteral(" error070: could not open, ") + description);
}
