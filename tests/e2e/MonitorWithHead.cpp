/*
 * Fixture that runs a head simulator and the real monitor against it. The monitor's settings point
 * it at the head's port and at a fresh data file. SetUp writes the settings and starts the head
 * before the monitor, so both are in place when the monitor starts up. Tests then read the data
 * file and the dated debug log, and time the head's requests.
 */
#include "MonitorWithHead.h"

#include "Fakes.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <optional>

void MonitorWithHead::SetUp()
{
    dataFile = TestHome() + "/e2e-skydata.txt";
    // With the old file removed, fileText stays empty until the monitor writes a record.
    QFile::remove(dataFile);
    writeSettings();
    std::string error;
    ASSERT_TRUE(head.start(&error)) << error;
    head.setAutoReply("c", headsim::IdentityMessage(44).text());
    ASSERT_TRUE(monitor.start());
}

void MonitorWithHead::TearDown()
{
    monitor.terminate(3000);
    head.stop();
}

// The monitor's settings: the head's port and the data file, everything else
// at its usual value.
void MonitorWithHead::writeSettings()
{
    QSettings settings(QStringLiteral("TarnwickSystems"), QStringLiteral("SkyreneII"));
    // Removing with an empty key clears every key, so no setting from an earlier run survives.
    settings.remove(QString());
    settings.beginGroup(QStringLiteral("SkyreneII"));
    const auto put = [&](const char* name, const QString& value) {
        settings.setValue(QStringLiteral("frmSkyrene.") + name, value);
    };
    for (const char* name : {"Top", "Left", "tempunit", "windunit", "ontopf", "datafiletype", "cafcl", "cafk", "cafvk",
                             "cafd", "cafwt", "cafr", "cafca", "cafw", "cafvw", "catv", "catb", "cats"})
        put(name, QStringLiteral("0"));
    put("usbport", QString::number(Port));
    put("windowsize", QStringLiteral("1"));
    put("datafile", dataFile);
    put("firmwfile", QString());
    settings.endGroup();
    settings.sync();
}

QString MonitorWithHead::fileText() const
{
    QFile f(dataFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

QString MonitorWithHead::fileAmbient() const
{
    const QString line = fileText();
    // Of the text before the final CRLF, the last 68 characters are taken, then the first six of
    // those, trimmed, as the ambient field. A file that does not end in CRLF gives an empty
    // string, so a half-written line never matches.
    return line.endsWith("\r\n") ? line.chopped(2).right(68).left(6).trimmed() : QString();
}

bool MonitorWithHead::waitFor(const std::function<bool()>& cond, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QThread::usleep(500);
    }
    return true;
}

std::string MonitorWithHead::withAmbient(double ambient)
{
    headsim::DataRecord record(44);
    record.set(headsim::DField::AMB, ambient);
    return record.text();
}

QStringList MonitorWithHead::debugLog()
{
    return ReadLines(TestHome() + "/Documents/SkyreneII/" + QDateTime::currentDateTime().toString("yyyy-MM-dd") +
                     ".txt");
}

std::vector<double> MonitorWithHead::requestGapsDuring(const std::function<void()>& during)
{
    // forget clears what the head has observed, so only requests made during the call count. The
    // gaps are the milliseconds between consecutive requests, sorted ascending: n requests give
    // n-1 gaps.
    head.forget();
    during();
    std::vector<double> gaps;
    std::optional<headsim::Clock::time_point> last;
    for (const headsim::Received& r : head.observed().received)
        if (r.kind == headsim::Received::Kind::Request) {
            if (last)
                gaps.push_back(std::chrono::duration<double, std::milli>(r.when - *last).count());
            last = r.when;
        }
    std::sort(gaps.begin(), gaps.end());
    return gaps;
}
