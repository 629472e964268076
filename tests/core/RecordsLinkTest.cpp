// The head's records end to end: the head simulator on a pseudo-terminal,
// the real serial port and link, the monitor's poll timer, the dispatcher,
// the record parser and the data file on disk.

#include "Fakes.h"
#include "Formatting.h"
#include "HeadMessages.h"
#include "HeadSim.h"
#include "IncomingMsgs.h"
#include "Logging.h"
#include "MonitorState.h"
#include "TempHome.h"
#include "Timers.h"
#include "XMain.h"
#include "clsProtocol.h"
#include "RunEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

using namespace std::chrono_literals;
using headsim::DataRecord;
using headsim::DField;
using headsim::HeadSim;
using headsim::IdentityMessage;

namespace {

constexpr int Port = 5;

class RecordsOverTheLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreshState(&window);
        window.EnsureLoaded();
        OpenLogs();
        SetUnitLabels();
        State.Link.LogNextT = true;
        State.Settings.datafile = TestHome() + "/link-skydata.txt";
        QFile::remove(State.Settings.datafile);

        std::string error;
        ASSERT_TRUE(head.start(&error)) << error;
        head.setAutoReply("c", IdentityMessage(44).text());
        proto = std::make_unique<clsProtocol>();
        State.Link.Proto = proto.get();
        State.Link.ProtocolOpen = proto->OpenProtocol(Port, 4800, "c");
        ASSERT_TRUE(State.Link.ProtocolOpen);
        // As at start-up: the first command, which the head answers with its identity.
        ASSERT_TRUE(proto->SendMsg("c"));
        pollTimer = Timers::current().SetTimer(50, PollTimerProc);
        ASSERT_NE(pollTimer, 0);
        ASSERT_TRUE(RunEventsUntil([] { return State.Identity.FirmwareVer == 44; }, 5000));
    }
    void TearDown() override
    {
        if (pollTimer != 0)
            Timers::current().KillTimer(pollTimer);
        proto->CloseProtocol();
        State.Link.Proto = nullptr;
        proto.reset();
        head.stop();
        ClearMonitorState();
    }

    // The ambient temperature column of the data file, or "" while there is none.
    static QString fileAmbient()
    {
        QFile f(State.Settings.datafile);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromLatin1(f.readAll()).mid(34, 6).trimmed();
    }

    static std::string withAmbient(double ambient)
    {
        DataRecord record(44);
        record.set(DField::AMB, ambient);
        return record.text();
    }

    FakeWindow window;
    EndProgramRecorder endProgram;
    ScriptedDialogs dialogs;
    HeadSim head{Port};
    std::unique_ptr<clsProtocol> proto;
    int pollTimer = 0;
};

TEST_F(RecordsOverTheLink, TheDataFileFollowsEachRecordAndABadOneLeavesThePreviousLine)
{
    for (int i = 1; i <= 5; ++i) {
        head.queueMessage(withAmbient(10 + i));
        ASSERT_TRUE(RunEventsUntil([&] { return fileAmbient() == QString::number(10 + i) + ".0"; }, 3000)) << i;
    }
    const QString before = ReadFileText(State.Settings.datafile);
    EXPECT_EQ(before.size(), 104);
    EXPECT_TRUE(before.endsWith(" 1 1 1 2 0\r\n"));

    DataRecord bad(44);
    bad.set(DField::AMB, 30.0).set(DField::HUM, "100.1");
    head.queueMessage(bad.text());
    ASSERT_TRUE(RunEventsUntil([&] { return window.errorLine == "Bad HUM field 100.1"; }, 3000));
    EXPECT_EQ(ReadFileText(State.Settings.datafile), before);
    EXPECT_EQ(State.Readings.AmbTemp, 15);

    head.queueMessage(withAmbient(-7.5));
    EXPECT_TRUE(RunEventsUntil([&] { return fileAmbient() == "-7.5"; }, 3000));
}

// Run by hand with --gtest_also_run_disabled_tests: prints how long a record
// takes from the head writing its frame to the data file holding its line.
TEST_F(RecordsOverTheLink, DISABLED_MeasureRecordToDataFileLatency)
{
    std::vector<double> latencies;
    for (int i = 0; i < 50; ++i) {
        const double ambient = -20 + i;
        const std::string payload = withAmbient(ambient);
        head.queueMessage(payload);
        const QString expected = FormatDblRight(ambient, "##0.0;-##0.0", 6).trimmed();
        ASSERT_TRUE(RunEventsUntil([&] { return fileAmbient() == expected; }, 3000)) << i;
        const auto written = std::chrono::steady_clock::now();
        for (const headsim::Sent& sent : head.observed().sent) {
            if (sent.kind == headsim::Sent::Kind::Message && sent.payload == payload)
                latencies.push_back(std::chrono::duration<double, std::milli>(written - sent.when).count());
        }
    }
    ASSERT_EQ(latencies.size(), 50u);
    std::sort(latencies.begin(), latencies.end());
    std::cout << "record to data file over 50 records: median " << (latencies[24] + latencies[25]) / 2
              << " ms, max " << latencies.back() << " ms, min " << latencies.front() << " ms\n";

    // The monitor's own share: dispatching one record, its log lines and the data file.
    Timers::current().KillTimer(pollTimer);
    pollTimer = 0;
    const QString record = QString::fromStdString(withAmbient(21.5));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 200; ++i)
        ProcessMsg(record);
    std::cout << "dispatch, parse, log and data file per record: " << t.nsecsElapsed() / 200 / 1000 << " us\n";
}

} // namespace
