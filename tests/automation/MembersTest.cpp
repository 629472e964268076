// The members of both classes read the shared state as it stands, converted
// only as each member says.

#include "DBusProperties.h"
#include "Fakes.h"
#include "MonitorState.h"
#include "Orvane.h"
#include "OrvaneII.h"

#include <QDBusMetaType>
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace {

// Tests the static readers of both classes against the global State, with no bus involved. SetUp
// fills State through FreshState with a fake window, each test writes the fields a member reads
// and compares what Orvane and OrvaneII return, and TearDown clears State so no test sees
// another's values. Readers that can overflow return a result that tests false when they fail.
class MembersTest : public ::testing::Test {
protected:
    void SetUp() override { FreshState(&window); }
    void TearDown() override { ClearMonitorState(); }

    FakeWindow window;
};

TEST_F(MembersTest, SecondsSinceGoodDataRoundsTiesToEvenAndOnlyTheOlderClassAddsHalfASecond)
{
    struct Case {
        int32_t ticks;
        int32_t orvane;
        int32_t orvaneII;
    };
    // The cases fit 50 ms per tick: 10 ticks are 500 ms, which OrvaneII rounds to 0 and Orvane,
    // after adding 0.5 s, to 1. 20 ticks give 1 and 1.5 rounded to 2; 50 ticks give 2.5 rounded to
    // 2 and 3.0. 42,949,672 ticks are 2,147,483,600 ms, or 2,147,484 s.
    for (const Case& c : {Case{0, 0, 0}, Case{10, 1, 0}, Case{20, 2, 1}, Case{30, 2, 2}, Case{40, 2, 2},
                          Case{50, 3, 2}, Case{160, 8, 8}, Case{42'949'672, 2'147'484, 2'147'484}}) {
        State.Link.TicksSinceData = c.ticks;
        EXPECT_EQ(Orvane::SecondsSinceGoodData(), c.orvane) << c.ticks << " ticks";
        EXPECT_EQ(OrvaneII::SecondsSinceGoodData(), c.orvaneII) << c.ticks << " ticks";
    }
}

TEST_F(MembersTest, SecondsSinceGoodDataOverflowsOnceTheMillisecondsPassThirtyTwoBits)
{
    // 42,949,673 ticks are 2,147,483,650 ms, just above 2,147,483,647, the largest int32 value;
    // the int32 maximum itself overflows as well.
    for (int32_t ticks : {42'949'673, std::numeric_limits<int32_t>::max()}) {
        State.Link.TicksSinceData = ticks;
        EXPECT_FALSE(Orvane::SecondsSinceGoodData()) << ticks;
        EXPECT_FALSE(OrvaneII::SecondsSinceGoodData()) << ticks;
    }
}

TEST_F(MembersTest, FirmwareVersionOverflowsPastSixteenBits)
{
    // 32767, the largest int16 value, still reads; 32768 is the first value that overflows.
    State.Identity.FirmwareVer = 32767;
    EXPECT_EQ(OrvaneII::FirmwareVersion(), int16_t{32767});
    for (int32_t firmware : {32768, 65534}) {
        State.Identity.FirmwareVer = firmware;
        EXPECT_FALSE(OrvaneII::FirmwareVersion()) << firmware;
    }
}

TEST_F(MembersTest, OnlyTheFullClassHoldsSkyAndSensorTemperaturesToNineHundredNinetyNine)
{
    struct Case {
        double stored;
        double orvaneII;
    };
    // OrvaneII holds values to the range -999 to 999 on both sides, so 999.5 reads as 999 and -1e9
    // as -999. Orvane returns the stored value unchanged.
    for (const Case& c : {Case{1000, 999}, Case{999.5, 999}, Case{999, 999}, Case{-998, -998}, Case{-999, -999},
                          Case{-1000, -999}, Case{-1e9, -999}}) {
        State.Readings.RelSkyTemp = c.stored;
        State.Readings.CaseTemp = c.stored;
        EXPECT_EQ(OrvaneII::RelSkyT(), c.orvaneII) << c.stored;
        EXPECT_EQ(OrvaneII::SensorT(), c.orvaneII) << c.stored;
        EXPECT_EQ(Orvane::RelSkyT(), c.stored) << c.stored;
        EXPECT_EQ(Orvane::SensorT(), c.stored) << c.stored;
    }
}

TEST_F(MembersTest, TheOlderWetFlagIsAnyKnownRainOrWindConditionTheNewOneTheWetCode)
{
    struct Case {
        int32_t rainCond;
        int32_t windCond;
        int16_t wetCode;
        bool orvane;
        bool orvaneII;
    };
    // Orvane's flag is set when either the rain or the wind condition is known, whatever the wet
    // code. OrvaneII's flag follows only the wet code, so a wet code of 1 with both conditions
    // unknown is wet only for OrvaneII.
    for (const Case& c : {Case{rainDry, windUnknown, 0, true, false}, Case{rainUnknown, windCalm, 0, true, false},
                          Case{rainUnknown, windUnknown, 0, false, false},
                          Case{rainUnknown, windUnknown, 1, false, true}, Case{rainRain, windWindy, 1, true, true}}) {
        State.Readings.RainCondCode = c.rainCond;
        State.Readings.WindCondCode = c.windCond;
        State.Readings.WetCode = c.wetCode;
        EXPECT_EQ(Orvane::WetF(), c.orvane) << c.rainCond << " " << c.windCond << " " << c.wetCode;
        EXPECT_EQ(OrvaneII::WetF(), c.orvaneII) << c.rainCond << " " << c.windCond << " " << c.wetCode;
    }
}

TEST_F(MembersTest, WindUnitsAreReportedAndMphIsTrueForEveryUnitButKmh)
{
    // Only unit 0 makes Mph false; units 1 and 2 both make it true.
    for (int16_t unit : {0, 1, 2}) {
        State.Settings.windunit = unit;
        EXPECT_EQ(OrvaneII::WindUnits(), unit);
        EXPECT_EQ(OrvaneII::Mph(), unit != 0) << unit;
    }
}

TEST_F(MembersTest, FlagsTakeAnyValueAboveZeroAsSet)
{
    struct Case {
        int16_t value;
        bool set;
    };
    // RainF, RoofCloseRequested and HeatingF need a value above zero, so -1 is unset. Fahrenheit
    // is set by any nonzero unit, including -1.
    for (const Case& c : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{5, true}}) {
        State.Readings.RainCode = c.value;
        State.Readings.RoofCloseHold = c.value;
        State.Readings.HeaterPct = c.value;
        State.Settings.tempunit = c.value;
        EXPECT_EQ(OrvaneII::RainF(), c.set) << c.value;
        EXPECT_EQ(OrvaneII::RoofCloseRequested(), c.set) << c.value;
        EXPECT_EQ(Orvane::HeatingF(), c.set) << c.value;
        EXPECT_EQ(OrvaneII::Fahrenheit(), c.value != 0) << c.value;
        EXPECT_EQ(Orvane::Fahrenheit(), c.value != 0) << c.value;
    }
}

TEST_F(MembersTest, DataReadyIsTrueOncePerRecordForEachInstanceAlone)
{
    // Setting every slot to 1 makes all instances ready; each call reads its own slot by instance
    // number and clears it.
    State.Automation.DataReadyFlags.fill(1);
    EXPECT_TRUE(OrvaneII::DataReady(3));
    EXPECT_FALSE(OrvaneII::DataReady(3));
    EXPECT_TRUE(OrvaneII::DataReady(4)) << "another instance keeps its own slot";
    // Any nonzero value counts as ready, so -1 also gives true.
    State.Automation.DataReadyFlags[3] = -1;
    EXPECT_TRUE(OrvaneII::DataReady(3)) << "any value but 0 is ready";
}

TEST_F(MembersTest, RoofCloseIsFalseAtOnceWithoutAnOpenLink)
{
    // With the link closed, RoofClose returns false without sending anything or waiting for the
    // head.
    State.Link.ProtocolOpen = false;
    EXPECT_FALSE(OrvaneII::RoofClose());
}

// The introspection that clients read names every property the bus answers
// with, in the classes' order and with the type each reply carries.
TEST_F(MembersTest, IntrospectionListsEveryPropertyWithTheTypeItsValueHas)
{
    // A firmware number that fits in int16 keeps FirmwareVersion from overflowing, so every
    // property yields a value for the type check below.
    State.Identity.FirmwareVer = 44;
    const auto check = [](const QString& interface, const std::vector<DBusProperty>& properties) {
        QFile file(":/automation/" + interface + ".xml");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << interface.toStdString();
        QXmlStreamReader xml(&file);
        std::vector<std::pair<QString, QString>> listed;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("property"))
                listed.emplace_back(xml.attributes().value("name").toString(),
                                    xml.attributes().value("type").toString());
        ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        // Equal counts are checked first so that the index loop below cannot run past the end of
        // listed.
        ASSERT_EQ(listed.size(), properties.size()) << interface.toStdString();
        for (std::size_t i = 0; i < properties.size(); ++i) {
            const std::optional<QVariant> value = properties[i].read();
            ASSERT_TRUE(value);
            EXPECT_EQ(listed[i].first, QLatin1String(properties[i].name));
            // The XML type must equal the D-Bus signature of the QVariant each reader actually
            // returns, for example "n" for an int16.
            EXPECT_EQ(listed[i].second, QLatin1String(QDBusMetaType::typeToSignature(value->metaType())))
                << properties[i].name;
        }
    };
    check("com.tarnwicksystems.SkyreneII.Orvane", OrvaneProperties());
    check("com.tarnwicksystems.SkyreneII.OrvaneII", OrvaneIIProperties());
}

} // namespace
