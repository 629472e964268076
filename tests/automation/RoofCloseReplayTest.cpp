// A replaying monitor refuses every command to the head: a roof close asked
// for by a client is answered False at once.

#include "BusClient.h"
#include "HeadMessages.h"
#include "MonitorProcess.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The work folder's simdata.txt makes the monitor replay an identity message and 200 data records,
// each line starting with the same stamp; the created OrvaneII's RoofClose must then reply False
// well inside 5 s.
TEST(RoofCloseInReplay, IsFalseAtOnce)
{
    const QString work = TestHome() + "/replay-work";
    QDir().mkpath(work);
    QFile sim(work + "/simdata.txt");
    ASSERT_TRUE(sim.open(QIODevice::WriteOnly));
    const QByteArray stamp = "2024-01-05 12:00:00.00 M  ~";
    sim.write(stamp + headsim::IdentityMessage(44).text().c_str() + "\r\n");
    for (int i = 0; i < 200; ++i)
        sim.write(stamp + headsim::DataRecord(44).text().c_str() + "\r\n");
    sim.close();

    MonitorProcess monitor(TestHome(), work);
    ASSERT_TRUE(monitor.start());
    BusClient client(monitor.busAddress());
    ASSERT_TRUE(client.waitForService(10000));
    const QString path = client.create("SkyreneII.OrvaneII");
    ASSERT_FALSE(path.isEmpty());

    // Timed on the steady clock so a change of wall time cannot affect the 5 s bound.
    const auto t0 = std::chrono::steady_clock::now();
    const QDBusMessage reply = client.call(path, OrvaneIIIface, "RoofClose");
    const auto took = std::chrono::steady_clock::now() - t0;
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // value(0) gives an invalid QVariant when the reply has no argument, so a missing one fails
    // the comparison instead of reading past the list.
    EXPECT_EQ(reply.arguments().value(0), QVariant(false));
    EXPECT_LT(took, std::chrono::seconds(5)) << "not after the head's time-out of 10 s";
}

} // namespace
