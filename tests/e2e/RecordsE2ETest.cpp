// The real monitor against the head simulator: its identity, then a stream of
// data records, each of which the data file must follow.

#include "Fakes.h"
#include "MonitorWithHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>

using namespace std::chrono_literals;
using headsim::DataRecord;
using headsim::DField;

namespace {

using RecordsEndToEnd = MonitorWithHead;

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
    EXPECT_EQ(good.size(), 104) << "the new layout's 102 characters with both unit labels, and CR LF";

    DataRecord bad(44);
    bad.set(DField::AMB, 30.0).set(DField::HUM, "100.1");
    head.queueMessage(bad.text());
    head.queueMessage(withAmbient(-7.5));
    ASSERT_TRUE(waitFor([&] { return fileAmbient() == "-7.5"; }, 5000)) << fileText().toStdString();
    // The bad record came between and never reached the file: its line would
    // have shown 30.0, and the monitor took the records in order.
    EXPECT_EQ(head.observed().count(headsim::Sent::Kind::Message), 8);

    EXPECT_EQ(debugLog().filter("E ~Bad HUM field 100.1~ ").size(), 1);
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
