// The real monitor against a head that misbehaves in every way the line
// allows, in a fixed random order: bad frames, junk, garbage bytes, random
// messages, silence, unplugging. The monitor must stay up, take the next good
// record afterwards and end cleanly.

#include "Fakes.h"
#include "MonitorWithHead.h"

#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <random>

using namespace std::chrono_literals;
using headsim::DataRecord;
using headsim::DField;

namespace {

using FaultSoak = MonitorWithHead;

// A head message of a random letter and random fields: numbers, words, huge
// and odd values, so that every parser sees what it never should.
std::string randomMessage(std::mt19937& rng)
{
    static const char* const tokens[] = {"0",     "-1",   "999.9", "1e309", "nan",  "inf",   "-0",    "32768",
                                         "1.5",   "N",    "w",     "R",     "x",    "",      "0.5",   "-999.9",
                                         "12345", "4401", "2.5e3", "--1",   "1,5",  "00044", "-32769"};
    static const char letters[] = "DTICKWQR";
    std::string m(1, letters[rng() % (sizeof letters - 1)]);
    const int fields = static_cast<int>(rng() % 60);
    for (int i = 0; i < fields; ++i)
        m += ' ' + std::string(tokens[rng() % std::size(tokens)]);
    return m;
}

std::string garbage(std::mt19937& rng)
{
    std::string bytes(static_cast<size_t>(rng() % 300), '\0');
    for (char& b : bytes)
        b = static_cast<char>(rng() % 256);
    return bytes;
}

TEST_F(FaultSoak, TheMonitorOutlivesAMisbehavingHeadAndTakesTheNextGoodRecord)
{
    ASSERT_TRUE(head.waitForFrame("c", 10s));
    std::mt19937 rng(20261217);
    int hangUps = 0;
    for (int step = 0; step < 50; ++step) {
        switch (rng() % 14) {
        case 0:
        case 1: head.queueMessage(withAmbient(static_cast<double>(rng() % 400) / 10.0 - 20.0)); break;
        case 2: head.queueMessage(withAmbient(5.0), headsim::WrongCrc); break;
        case 3: head.queueMessage(withAmbient(6.0), headsim::LowerCaseCrc | headsim::CrBeforeLf); break;
        case 4: head.queueMessage(withAmbient(7.0), headsim::Padding); break;
        case 5: head.queueJunk(); break;
        case 6: head.queuePurge(); break;
        case 7:
            head.queueDumpStart(headsim::DumpSource::Firmware);
            head.queueDumpData("00112233445566778899AABBCCDDEEFF", headsim::DumpSource::Firmware);
            break;
        case 8:
            head.setSilent(true);
            QThread::msleep(300);
            head.setSilent(false);
            break;
        case 9:
            if (hangUps++ < 3) {
                head.hangUp();
                QThread::msleep(400);
                ASSERT_TRUE(head.comeBack());
            }
            break;
        case 10: head.sendNow(garbage(rng)); break;
        case 11: {
            DataRecord shortRecord(44);
            shortRecord.truncate(static_cast<int>(rng() % 34));
            head.queueMessage(shortRecord.text());
            break;
        }
        default: head.queueMessage(randomMessage(rng)); break;
        }
        head.waitForQueueEmpty(1s);
        ASSERT_TRUE(monitor.running()) << "step " << step;
    }

    head.queueMessage(withAmbient(42.5));
    EXPECT_TRUE(waitFor([&] { return fileAmbient() == "42.5"; }, 15000)) << fileText().toStdString();
    ASSERT_TRUE(monitor.running());
    ASSERT_TRUE(monitor.terminate(3000));
    EXPECT_EQ(monitor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(monitor.exitCode(), 0);
    const QStringList log = debugLog();
    const QStringList thisRun = log.mid(log.lastIndexOf(QRegularExpression(".* SkyreneII Start Up .*")));
    EXPECT_EQ(thisRun.filter("   SkyreneII Shut Down").size(), 1);
    EXPECT_TRUE(thisRun.last().endsWith("   SkyreneII Shut Down"));
}

} // namespace
