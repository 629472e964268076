// The real monitor against the head simulator: its identity, then a stream of
// data records, each of which the data file must follow.

#include "Fakes.h"
#include "HeadMessages.h"
#include "HeadSim.h"
#include "MonitorProcess.h"
#include "TempHome.h"

#include <QFile>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>

using namespace std::chrono_literals;
using headsim::DataRecord;
using headsim::DField;
using headsim::HeadSim;
using headsim::IdentityMessage;

namespace {

constexpr int Port = 6;

class RecordsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        dataFile = TestHome() + "/e2e-skydata.txt";
        QFile::remove(dataFile);
        writeSettings();
        std::string error;
        ASSERT_TRUE(head.start(&error)) << error;
        head.setAutoReply("c", IdentityMessage(44).text());
        ASSERT_TRUE(monitor.start());
    }
    void TearDown() override
    {
        monitor.terminate(3000);
        head.stop();
    }

    // The monitor's settings: the head's port and the data file, everything
    // else at its usual value.
    void writeSettings()
    {
        QSettings settings(QStringLiteral("TarnwickSystems"), QStringLiteral("SkyreneII"));
        settings.remove(QString());
        settings.beginGroup(QStringLiteral("SkyreneII"));
        const auto put = [&](const char* name, const QString& value) {
            settings.setValue(QStringLiteral("frmSkyrene.") + name, value);
        };
        for (const char* name : {"Top", "Left", "tempunit", "windunit", "ontopf", "datafiletype", "cafcl", "cafk",
                                 "cafvk", "cafd", "cafwt", "cafr", "cafca", "cafw", "cafvw", "catv", "catb", "cats"})
            put(name, QStringLiteral("0"));
        put("usbport", QString::number(Port));
        put("windowsize", QStringLiteral("1"));
        put("datafile", dataFile);
        put("firmwfile", QString());
        settings.endGroup();
        settings.sync();
    }

    QString fileText() const
    {
        QFile f(dataFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // The ambient temperature column of the data file's line, counted from
    // the line's end (columns 35 to 40 of the 102).
    QString fileAmbient() const
    {
        const QString line = fileText();
        return line.endsWith("\r\n") ? line.chopped(2).right(68).left(6).trimmed() : QString();
    }

    static bool waitFor(const std::function<bool()>& cond, int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            QThread::usleep(500);
        }
        return true;
    }

    static std::string withAmbient(double ambient)
    {
        DataRecord record(44);
        record.set(DField::AMB, ambient);
        return record.text();
    }

    QString dataFile;
    HeadSim head{Port};
    MonitorProcess monitor{TestHome(), TestHome() + "/records-work"};
};

TEST_F(RecordsEndToEnd, TheDataFileFollowsEachRecordAndABadOneLeavesThePreviousLine)
{
    ASSERT_TRUE(head.waitForFrame("c", 10s)) << "the monitor asks the head for its identity";
    for (int i = 1; i <= 5; ++i) {
        head.queueMessage(withAmbient(10 + i));
        ASSERT_TRUE(waitFor([&] { return fileAmbient() == QString::number(10 + i) + ".0"; }, 5000))
            << i << ": " << fileText().toStdString();
    }
    const QString good = fileText();
    EXPECT_TRUE(good.endsWith(" 1 1 1 2 0\r\n")) << good.toStdString();

    DataRecord bad(44);
    bad.set(DField::AMB, 30.0).set(DField::HUM, "100.1");
    head.queueMessage(bad.text());
    head.queueMessage(withAmbient(-7.5));
    ASSERT_TRUE(waitFor([&] { return fileAmbient() == "-7.5"; }, 5000)) << fileText().toStdString();
    // The bad record came between and never reached the file: its line would
    // have shown 30.0, and the monitor took the records in order.
    EXPECT_EQ(head.observed().count(headsim::Sent::Kind::Message), 8);

    const QStringList log = ReadLines(TestHome() + "/Documents/SkyreneII/" +
                                      QDateTime::currentDateTime().toString("yyyy-MM-dd") + ".txt");
    EXPECT_EQ(log.filter("E ~Bad HUM field 100.1~ ").size(), 1);
}

// Run by hand with --gtest_also_run_disabled_tests: how long a record takes
// from the head writing its frame to the monitor's data file holding its line.
TEST_F(RecordsEndToEnd, DISABLED_MeasureRecordToDataFileLatency)
{
    ASSERT_TRUE(head.waitForFrame("c", 10s));
    std::vector<double> latencies;
    for (int i = 0; i < 50; ++i) {
        const std::string payload = withAmbient(-20 + i);
        head.queueMessage(payload);
        const QString expected = QString::number(-20 + i) + ".0";
        ASSERT_TRUE(waitFor([&] { return fileAmbient() == expected; }, 5000)) << i;
        const auto written = std::chrono::steady_clock::now();
        for (const headsim::Sent& sent : head.observed().sent) {
            if (sent.kind == headsim::Sent::Kind::Message && sent.payload == payload)
                latencies.push_back(std::chrono::duration<double, std::milli>(written - sent.when).count());
        }
    }
    ASSERT_EQ(latencies.size(), 50u);
    std::sort(latencies.begin(), latencies.end());
    std::cout << "monitor: record to data file over 50 records: median " << (latencies[24] + latencies[25]) / 2
              << " ms, max " << latencies.back() << " ms, min " << latencies.front() << " ms\n";
}

} // namespace
