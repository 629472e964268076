#pragma once
// A monitor in the middle of its run, for the calibration's tests: the real
// logs in the test's home, a fake window, a link to a scripted head that
// acknowledges every command (unless told otherwise), waits that take no time,
// and records fed one at a time.

#include "AudioFakes.h"
#include "Calibration.h"
#include "Fakes.h"
#include "Logging.h"
#include "MonitorState.h"
#include "ScriptedDevice.h"
#include "TempHome.h"
#include "TestHead.h"
#include "clsProtocol.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

// What the head reports in a record, as far as the calibration reads it.
struct CalReading {
    double ambient = 20.5;
    double caseTemp = 30;
    double block = 25.25;
    double relSky = -20;
    int16_t heater = 1;
    int16_t skyAdu = 500;
};

class CalibrationFixture : public ::testing::Test {
protected:
    static constexpr int StampLength = 22;

    void SetUp() override
    {
        QDir(TestHome() + "/Documents/SkyreneII").removeRecursively();
        QDir(CalFolder()).removeRecursively();
        QDir().mkpath(CalFolder());
        for (const char* name : {"caldatain", "caldataflag", "caldataout"})
            QFile::remove(name);
        FreshState(&window);
        window.EnsureLoaded();
        OpenLogs();
        auto d = std::make_unique<ScriptedDevice>();
        dev = d.get();
        proto = std::make_unique<clsProtocol>(std::move(d));
        head = std::make_unique<TestHead>(*dev);
        State.Link.Proto = proto.get();
        State.Link.ProtocolOpen = proto->OpenProtocol(5, 4800, "c");
        ASSERT_TRUE(State.Link.ProtocolOpen);
    }
    void TearDown() override
    {
        State.Link.Proto = nullptr;
        ClearMonitorState();
    }

    static QString CalFolder() { return TestHome() + "/Orvane2/Serial/"; }
    static QString CalLogPath(const QString& serial = "00500") { return CalFolder() + "cal" + serial + ".txt"; }

    // The calibration log's lines without their time stamps.
    static QStringList CalLogTexts(const QString& serial = "00500")
    {
        QStringList texts;
        for (const QString& line : ReadLines(CalLogPath(serial)))
            texts << line.mid(StampLength);
        return texts;
    }

    // Feeds n good records; every command the head gets is noted with the
    // number of the record that sent it.
    void Feed(int n, const CalReading& r = {})
    {
        for (int i = 0; i < n; ++i) {
            ++recordNumber;
            HeadReadings& h = State.Readings;
            h.AmbTemp = r.ambient;
            h.CaseTemp = r.caseTemp;
            h.BlockTemp = r.block;
            h.RelSkyTemp = r.relSky;
            h.HeaterState = r.heater;
            h.SkyADU = r.skyAdu;
            const qsizetype before = head->commands.size();
            ControlCalibration(QStringLiteral("D record %1").arg(recordNumber));
            for (qsizetype k = before; k < head->commands.size(); ++k)
                sent.emplace_back(recordNumber, head->commands[k]);
        }
    }

    // Feeds records until the phase box shows `phase` (at most `limit` records).
    void FeedUntilPhase(int32_t phase, const CalReading& r = {}, int limit = 200)
    {
        for (int i = 0; i < limit && State.Cal.CalPhase != phase; ++i)
            Feed(1, r);
        ASSERT_EQ(State.Cal.CalPhase, phase);
    }

    static void WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QStringList Commands() const { return head->commands; }

    FakeClock clock;
    FakePump pump;
    ScriptedDialogs dialogs;
    RecordingBeeper beeper;
    EndProgramRecorder endProgram;
    FakeWindow window;
    ScriptedDevice* dev = nullptr;
    std::unique_ptr<clsProtocol> proto;
    std::unique_ptr<TestHead> head;
    int recordNumber = 0;
    std::vector<std::pair<int, QString>> sent;
};
