// The real monitor against the head simulator, its automation classes used
// over a bus of the test's own: objects held by the test's connection, read
// by gdbus.

#include "BusClient.h"
#include "MonitorWithHead.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using headsim::DataRecord;
using headsim::DField;
using headsim::IdentityMessage;

namespace {

// Drives the real monitor, fed by the head simulator, through its automation classes on a bus of
// the test's own. SetUp waits until the head has seen a "c" frame, connects a BusClient, waits for
// the service name and then sends one known record, so every test starts after a handled record.
// Objects are created and released through that client's connection, so they live as long as it
// does. Reads go through gdbus processes that join and leave the bus for each call. Replies are
// compared as gdbus prints them, so type prefixes and the digits of doubles are part of each
// check.
class AutomationWithHead : public MonitorWithHead {
protected:
    void SetUp() override
    {
        MonitorWithHead::SetUp();
        // SetUp returns at the first failing assertion, so the client is only made once the head
        // has seen the frame within 10 s.
        ASSERT_TRUE(head.waitForFrame("c", 10s));
        client = std::make_unique<BusClient>(monitor.busAddress());
        // Creating objects before the monitor holds its name would fail, so SetUp waits up to
        // 10000 ms for it.
        ASSERT_TRUE(client->waitForService(10000));
        // A record handled means the first poll tick has passed: the monitor
        // counts as started by the user, and releases do not end it.
        recordArrives(knownRecord());
    }

    // A record whose every field the members show differently.
    static std::string knownRecord()
    {
        // The 44 given here comes back as FirmwareVersion int16 44 in the first test.
        DataRecord record(44);
        // The first test expects C, W, R and D back as CloudCondition 2, WindCondition 3,
        // RainCondition 3 and DayCondition 3, and One as the older class's SkyCondition 4.
        record.set(DField::C, 2).set(DField::W, 3).set(DField::R, 3).set(DField::One, 4).set(DField::c, 1);
        // SKY, AMB and WIND come back unchanged as RelSkyT, AmbientT and Wind; HUM 61 and HEA 35
        // come back as the doubles 61.0 and 35.0.
        record.set(DField::SKY, -21.5).set(DField::AMB, 7.5).set(DField::WIND, 12.5).set(DField::w, "w");
        // CASE 9.5 is read back by both classes as SensorT.
        record.set(DField::r, "R").set(DField::HUM, 61).set(DField::DEW, -2.5).set(DField::CASE, 9.5);
        // ADAY 700 is read back as DayLightV int16 700.
        record.set(DField::HEA, 35).set(DField::D, 3).set(DField::ADAY, 700);
        return record.text();
    }
    // Sends a record and waits until the monitor has written it to the data file.
    void recordArrives(const std::string& record)
    {
        // The wait ends only when the file text differs from this snapshot. A record that leaves
        // the text unchanged would time out after 10 s, which is why the DataReady test sends two
        // different ambient values.
        const QString before = fileText();
        head.queueMessage(record);
        // The non-empty check keeps an empty file from counting as written; before the SetUp
        // record the snapshot itself may be empty.
        ASSERT_TRUE(waitFor([&] { return !fileText().isEmpty() && fileText() != before; }, 10000));
    }
    GdbusResult get(const QString& path, const QString& property)
    {
        // The interface is chosen from the path, so the same helper reads Orvane and OrvaneII
        // objects.
        return GdbusGet(monitor.busAddress(), path, InterfaceOf(path), property);
    }
    GdbusResult dataReady(const QString& path)
    {
        // DataReady is called through gdbus, a client other than the one that created the object,
        // and the DataReady test expects it to be answered all the same.
        return Gdbus(monitor.busAddress(), path, OrvaneIIIface + ".DataReady");
    }

    // The objects created through this connection last only as long as it does; destroying the
    // client disconnects it.
    std::unique_ptr<BusClient> client;
};

// gdbus prints each value with its type where that is not the default: the
// 16-bit Integers as int16, Long and the enumerations as plain numbers.
TEST_F(AutomationWithHead, EveryPropertyReadsTheRecordAndIdentityWithItsType)
{
    const QString orvane = client->create("SkyreneII.Orvane");
    const QString orvaneII = client->create("SkyreneII.OrvaneII");
    ASSERT_FALSE(orvane.isEmpty());
    ASSERT_FALSE(orvaneII.isEmpty());

    // SecondsSinceGoodData changes with time, so it is matched as any single digit instead of
    // being compared.
    const QString seconds = QStringLiteral("\\(<\\d>,\\)");
    const std::vector<std::pair<QString, QString>> orvaneExpected{
        {"SkyCondition", "(<4>,)"}, {"RelSkyT", "(<-21.5>,)"}, {"AmbientT", "(<7.5>,)"}, {"SensorT", "(<9.5>,)"},
        {"WetF", "(<true>,)"}, {"HeatingF", "(<true>,)"}, {"HeaterPercent", "(<35.0>,)"},
        {"CloudyThreshT", "(<-13.5>,)"}, {"VCloudyThreshT", "(<-2.2000000000000002>,)"},
        {"Fahrenheit", "(<false>,)"}, {"SecondsSinceGoodData", seconds},
    };
    // Holds 29 entries, the number of properties the GetAll check below counts.
    const std::vector<std::pair<QString, QString>> orvaneIIExpected{
        {"SkyreneIIVersion", "(<'3.007'>,)"}, {"FirmwareVersion", "(<int16 44>,)"}, {"CloudCondition", "(<2>,)"},
        {"WindCondition", "(<3>,)"}, {"RainCondition", "(<3>,)"}, {"DayCondition", "(<3>,)"},
        {"RelSkyT", "(<-21.5>,)"}, {"AmbientT", "(<7.5>,)"}, {"SensorT", "(<9.5>,)"}, {"Wind", "(<12.5>,)"},
        {"HumidityPercent", "(<61.0>,)"}, {"DewPointT", "(<-2.5>,)"}, {"DayLightV", "(<int16 700>,)"},
        {"RainF", "(<true>,)"}, {"WetF", "(<true>,)"}, {"HeaterPercent", "(<35.0>,)"},
        {"CloudyThreshT", "(<-13.5>,)"}, {"VCloudyThreshT", "(<-2.2000000000000002>,)"},
        {"WindyThreshSpeed", "(<10.0>,)"}, {"VWindyThreshSpeed", "(<30.0>,)"}, {"DayThreshV", "(<8.0>,)"},
        {"VDayThreshV", "(<512.0>,)"}, {"RainThreshV", "(<int16 5>,)"}, {"WetThreshV", "(<int16 200>,)"},
        {"Fahrenheit", "(<false>,)"}, {"WindUnits", "(<int16 0>,)"}, {"Mph", "(<false>,)"},
        {"SecondsSinceGoodData", seconds}, {"RoofCloseRequested", "(<true>,)"},
    };
    for (const auto& [path, expected] : {std::pair{orvane, orvaneExpected}, std::pair{orvaneII, orvaneIIExpected}}) {
        for (const auto& [property, reply] : expected) {
            const GdbusResult r = get(path, property);
            EXPECT_EQ(r.exitCode, 0) << property.toStdString() << ": " << r.err.toStdString();
            // Only the seconds entry carries the pattern, so only it is matched as a regular
            // expression anchored at both ends.
            if (reply == seconds)
                EXPECT_TRUE(QRegularExpression("^" + seconds + "$").match(r.out).hasMatch()) << r.out.toStdString();
            else
                EXPECT_EQ(r.out, reply) << property.toStdString();
        }
    }

    const GdbusResult all = Gdbus(monitor.busAddress(), orvaneII, "org.freedesktop.DBus.Properties.GetAll",
                                  {OrvaneIIIface});
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_TRUE(all.out.contains("'DayLightV': <int16 700>")) << all.out.toStdString();
    // gdbus prints each dictionary entry as 'name': <value>, so 29 occurrences mean 29 properties,
    // one for each entry of orvaneIIExpected.
    EXPECT_EQ(all.out.count("': <"), 29);

    QProcess introspect;
    // gdbus introspect is run directly because Gdbus only runs `gdbus call`.
    introspect.start("gdbus", {"introspect", "--address", monitor.busAddress(), "--dest", Service, "--object-path", orvaneII});
    ASSERT_TRUE(introspect.waitForFinished(30000));
    const QString described = QString::fromUtf8(introspect.readAllStandardOutput());
    // "n" is the D-Bus signature of a 16-bit signed integer, matching the int16 prefix gdbus
    // prints for FirmwareVersion.
    EXPECT_TRUE(described.contains("readonly n FirmwareVersion")) << described.toStdString();
    EXPECT_TRUE(described.contains("RoofClose(out b result)")) << described.toStdString();

    const GdbusResult set = Gdbus(monitor.busAddress(), orvaneII, "org.freedesktop.DBus.Properties.Set",
                                  {OrvaneIIIface, "WetF", "<false>"});
    // Writing any property must fail; the test expects the read-only error name, not merely a
    // failure.
    EXPECT_NE(set.exitCode, 0);
    EXPECT_TRUE(set.err.contains("org.freedesktop.DBus.Error.PropertyReadOnly")) << set.err.toStdString();
}

TEST_F(AutomationWithHead, DataReadyTellsEachObjectOfEachNewRecordOnce)
{
    const QString a = client->create("SkyreneII.OrvaneII");
    const QString b = client->create("SkyreneII.OrvaneII");
    // An object made after the SetUp record is not ready until another record arrives.
    EXPECT_EQ(dataReady(a).out, "(false,)");
    EXPECT_EQ(dataReady(b).out, "(false,)");
    recordArrives(withAmbient(3.5));
    recordArrives(withAmbient(4.5));
    EXPECT_EQ(dataReady(a).out, "(true,)");
    // Two records that arrive between calls make one true reply, not two.
    EXPECT_EQ(dataReady(a).out, "(false,)") << "two records are reported once";
    EXPECT_EQ(dataReady(b).out, "(true,)") << "a's call left b's slot alone";
}

TEST_F(AutomationWithHead, OnlyTheCreatorReleasesAndAReleasedPathIsGone)
{
    const QString path = client->create("SkyreneII.OrvaneII");
    ASSERT_FALSE(path.isEmpty());

    const GdbusResult other = Gdbus(monitor.busAddress(), path, OrvaneIIIface + ".Release");
    // gdbus calls from its own connection, not from the creator's, so the monitor refuses the
    // release.
    EXPECT_TRUE(other.err.contains("org.freedesktop.DBus.Error.AccessDenied")) << other.err.toStdString();
    EXPECT_EQ(get(path, "AmbientT").exitCode, 0) << "the object outlived another client's release";

    QString error;
    // create returns an empty path for a class name the factory refuses. It writes "name: message"
    // into the error, so the check looks only at the start.
    EXPECT_TRUE(client->create("SkyreneII.Orvane3", &error).isEmpty());
    EXPECT_TRUE(error.startsWith("org.freedesktop.DBus.Error.InvalidArgs")) << error.toStdString();

    // The release comes from the connection that created the object, so it is accepted.
    EXPECT_EQ(client->call(path, OrvaneIIIface, "Release").type(), QDBusMessage::ReplyMessage);
    const GdbusResult gone = get(path, "AmbientT");
    EXPECT_TRUE(gone.err.contains("org.freedesktop.DBus.Error.UnknownObject")) << gone.err.toStdString();
    // The monitor was started by the SetUp record, as the fixture's comment says, so it keeps
    // running after its last object is released.
    EXPECT_TRUE(monitor.running()) << "a user start runs on after its last object";
}

TEST_F(AutomationWithHead, AnObjectGoesWithTheClientThatCreatedIt)
{
    // gdbus leaves the bus right after its call.
    const GdbusResult created = Gdbus(monitor.busAddress(), "/com/tarnwicksystems/SkyreneII",
                                      Service + ".CreateObject", {"SkyreneII.OrvaneII"});
    // The created path is taken out of gdbus's printed reply; the regular expression captures it
    // without its quotes.
    const QRegularExpressionMatch m = QRegularExpression("'(/com/tarnwicksystems/SkyreneII/OrvaneII/\\d+)'").match(created.out);
    ASSERT_TRUE(m.hasMatch()) << created.out.toStdString() << created.err.toStdString();
    // gdbus has already left the bus, so the object has to disappear on its own; the test polls
    // for up to 10 s until reads answer UnknownObject.
    EXPECT_TRUE(waitFor([&] { return get(m.captured(1), "AmbientT").err.contains("UnknownObject"); }, 10000));
    // Creating through another client must still work after that client left.
    EXPECT_FALSE(client->create("SkyreneII.OrvaneII").isEmpty());
    EXPECT_TRUE(monitor.running());
}

TEST_F(AutomationWithHead, AClientLeavingTakesExactlyItsOwnObjectsWhateverItReleasedBefore)
{
    // a's objects lie between the fixture client's; b gives its only object
    // back by hand and then creates another.
    auto a = std::make_unique<BusClient>(monitor.busAddress());
    auto b = std::make_unique<BusClient>(monitor.busAddress());
    std::vector<QString> aHeld, stay;
    // Interleaving creations puts a's objects between the fixture client's, so removing a's
    // objects must not take any neighbours with them.
    for (const char* className : {"SkyreneII.OrvaneII", "SkyreneII.Orvane", "SkyreneII.OrvaneII"}) {
        aHeld.push_back(a->create(className));
        stay.push_back(client->create(className));
    }
    const QString bFirst = b->create("SkyreneII.Orvane");
    // b now holds no objects. The next create must make the monitor watch b again, or b leaving
    // would not free bSecond.
    ASSERT_EQ(b->call(bFirst, OrvaneIface, "Release").type(), QDBusMessage::ReplyMessage);
    const QString bSecond = b->create("SkyreneII.OrvaneII");
    // a releases two of its three objects by hand, leaving only aHeld[2] to be freed when a
    // leaves.
    for (const QString& path : {aHeld[0], aHeld[1]})
        ASSERT_EQ(a->call(path, InterfaceOf(path), "Release").type(), QDBusMessage::ReplyMessage);
    ASSERT_FALSE(client->released(aHeld[2]));
    ASSERT_FALSE(client->released(bSecond));

    // Resetting destroys each BusClient, which disconnects its named connection and makes the
    // client leave the bus.
    a.reset();
    b.reset();
    EXPECT_TRUE(waitFor([&] { return client->released(aHeld[2]); }, 10000)) << "a was still watched with one object left";
    EXPECT_TRUE(waitFor([&] { return client->released(bSecond); }, 10000)) << "b was watched again after holding none";
    // Each object of the fixture client must still exist and still belong to it, so its own
    // Release must succeed.
    for (const QString& path : stay)
        EXPECT_EQ(client->call(path, InterfaceOf(path), "Release").type(), QDBusMessage::ReplyMessage)
            << "another client's object stayed, still its own";
    EXPECT_TRUE(monitor.running());
}

TEST_F(AutomationWithHead, AFirmwareNumberPastSixteenBitsOverflowsItsReadAloneAndTheMonitorGoesOn)
{
    const QString path = client->create("SkyreneII.OrvaneII");
    // 40000 is above 32767, the largest value an int16 can hold.
    head.queueMessage(IdentityMessage(40000).text());
    const QString overflow = "com.tarnwicksystems.SkyreneII.Error.Overflow";
    // Identity messages are handled asynchronously, so the test polls until FirmwareVersion reads
    // fail with the Overflow error.
    ASSERT_TRUE(waitFor([&] { return get(path, "FirmwareVersion").err.contains(overflow); }, 10000));
    const GdbusResult all = Gdbus(monitor.busAddress(), path, "org.freedesktop.DBus.Properties.GetAll", {OrvaneIIIface});
    // A single failing property makes the whole GetAll fail with the same error.
    EXPECT_TRUE(all.err.contains(overflow)) << all.err.toStdString();
    // Other identity properties still read normally while FirmwareVersion overflows.
    EXPECT_EQ(get(path, "SkyreneIIVersion").out, "(<'3.007'>,)");

    head.queueMessage(IdentityMessage(45).text());
    // A value that fits again gives a normal read, so the overflow left no lasting state behind.
    EXPECT_TRUE(waitFor([&] { return get(path, "FirmwareVersion").out == "(<int16 45>,)"; }, 10000));
    EXPECT_TRUE(monitor.running());
}

TEST_F(AutomationWithHead, RoofCloseIsTrueWhenTheHeadTakesTheCommand)
{
    const QString path = client->create("SkyreneII.OrvaneII");
    const QDBusMessage reply = client->call(path, OrvaneIIIface, "RoofClose");
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().value(0), QVariant(true));
    // A successful RoofClose means the head was sent a "b" frame.
    EXPECT_TRUE(head.observed().hasFrame("b"));
}

TEST_F(AutomationWithHead, WhileRoofCloseWaitsForTheHeadOtherClientsAreServed)
{
    const QString path = client->create("SkyreneII.OrvaneII");
    // The head now leaves commands unacknowledged, so RoofClose has to wait until the monitor
    // gives up.
    head.setAckMode(headsim::AckMode::Ignore);
    // The call is asynchronous and has a 30 s timeout, so the test can go on making reads while
    // the monitor is waiting for the head.
    QDBusPendingCall pending = client->connection.asyncCall(
        QDBusMessage::createMethodCall(Service, path, OrvaneIIIface, "RoofClose"), 30000);
    // Waiting for the "b" frame makes sure the read below happens while RoofClose is still
    // waiting.
    ASSERT_TRUE(head.waitForFrame("b", 10s));

    const GdbusResult read = get(path, "AmbientT");
    EXPECT_EQ(read.out, "(<7.5>,)") << read.err.toStdString();
    // If RoofClose had already finished, the read would not prove anything about being served
    // during the wait.
    EXPECT_FALSE(pending.isFinished()) << "the read was answered inside the wait";

    pending.waitForFinished();
    ASSERT_FALSE(pending.isError()) << pending.error().message().toStdString();
    // The call does not fail; it ends with a false reply when the head never acknowledges.
    EXPECT_EQ(pending.reply().arguments().value(0), QVariant(false)) << "the head never took it";
    EXPECT_TRUE(monitor.running());
}

// Run by hand with --gtest_also_run_disabled_tests: a read's round trip, and
// the poll period while a client reads every property in a loop.
TEST_F(AutomationWithHead, DISABLED_MeasureReadsAndThePollPeriodUnderThem)
{
    const QString path = client->create("SkyreneII.OrvaneII");
    // report treats v as sorted. With 200 samples it prints index 100 as the median, index 198 as
    // the 99th percentile and the last as the maximum; an empty vector prints nothing.
    const auto report = [](const char* what, const std::vector<double>& v) {
        if (!v.empty())
            std::cout << what << ": " << v.size() << " samples, median " << v[v.size() / 2] << " ms, 99th "
                      << v[v.size() * 99 / 100] << " ms, max " << v.back() << " ms\n";
    };

    std::vector<double> trips;
    // Sends blocking Get of AmbientT, or GetAll, calls one after another until span has passed,
    // adding each round trip in milliseconds to trips.
    const auto readFor = [&](std::chrono::seconds span, bool all) {
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until) {
            QDBusMessage m = QDBusMessage::createMethodCall(Service, path, "org.freedesktop.DBus.Properties",
                                                            all ? "GetAll" : "Get");
            m << OrvaneIIIface;
            if (!all)
                m << QStringLiteral("AmbientT");
            const auto t0 = std::chrono::steady_clock::now();
            const QDBusMessage reply = client->connection.call(m);
            trips.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            // An ASSERT inside the void lambda only leaves the lambda, which is then stopped for
            // this test.
            ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
        }
    };
    report("request gaps, idle", requestGapsDuring([] { std::this_thread::sleep_for(5s); }));
    // This loop also fills trips, and those samples are the GetAll round trips reported below.
    report("request gaps, GetAll in a loop", requestGapsDuring([&] { readFor(5s, true); }));
    // Sorted because report reads the median and percentiles by index.
    std::sort(trips.begin(), trips.end());
    report("GetAll round trip", trips);
    // Cleared so the Get samples are not mixed with the GetAll ones.
    trips.clear();
    readFor(5s, false);
    std::sort(trips.begin(), trips.end());
    report("Get round trip", trips);
}

} // namespace
