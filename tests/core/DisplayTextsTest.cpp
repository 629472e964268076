/*
 * Checks the fixed-width texts that MakeDisplayTexts builds from a head's readings for each unit
 * choice. It covers unit conversion, clamping at each box's bounds, the words that replace wind
 * and wet-sky codes, and each box's length. Each BoxCase row selects one DisplayTexts member by
 * pointer, sets only the reading it needs on a default HeadReadings, and compares that member
 * alone. The humidity limit and the head-info text are checked directly.
 */
#include "DisplayTexts.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Appended to the number in temperature boxes and the vane box.
const QString Deg = QString(QChar(0xB0));

struct BoxCase {
    const char* name;
    std::function<void(HeadReadings&)> set;
    int16_t tempunit;
    int16_t windunit;
    // Pointer to the one member of DisplayTexts that this row compares.
    QString DisplayTexts::*box;
    QString expected;
};

class BoxTexts : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxTexts, ShowTheReadingInTheChosenUnitWithinItsBounds)
{
    // The C locale gives a point as separator on any machine, so the expected texts do not depend
    // on the system's language.
    QLocale::setDefault(QLocale::c());
    const BoxCase& c = GetParam();
    HeadReadings r;
    c.set(r);
    // Applies the row's member pointer to the built texts.
    EXPECT_EQ(MakeDisplayTexts(r, c.tempunit, c.windunit).*c.box, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxTexts,
    ::testing::Values(
        // a difference gets the factor alone, an absolute temperature the offset too
        BoxCase{"SkyF", [](HeadReadings& r) { r.RelSkyTemp = -20; }, 1, 0, &DisplayTexts::SkyTemp, " -36.0" + Deg + "F"},
        BoxCase{"SkyTextF", [](HeadReadings& r) { r.RelSkyTemp = -20; }, 1, 0, &DisplayTexts::SkyText, " -36.0"},
        BoxCase{"AmbientF", [](HeadReadings& r) { r.AmbTemp = 20; }, 1, 0, &DisplayTexts::AmbientTemp, "  68.0" + Deg + "F"},
        BoxCase{"AmbientMinus40F", [](HeadReadings& r) { r.AmbTemp = -40; }, 1, 0, &DisplayTexts::AmbientTemp,
                " -40.0" + Deg + "F"},
        BoxCase{"ZeroSkyF", [](HeadReadings&) {}, 1, 0, &DisplayTexts::SkyTemp, "   0.0" + Deg + "F"},
        BoxCase{"ZeroDewF", [](HeadReadings&) {}, 1, 0, &DisplayTexts::DewPointTemp, "  32.0" + Deg + "F"},
        BoxCase{"ZeroSensorC", [](HeadReadings&) {}, 0, 0, &DisplayTexts::SensorTemp, "   0.0" + Deg + "C"},
        BoxCase{"OtherTempUnitIsC", [](HeadReadings& r) { r.AmbTemp = 20; }, 7, 0, &DisplayTexts::AmbientTemp,
                "  20.0" + Deg + "C"},
        BoxCase{"AmbientPastBoundInF", [](HeadReadings& r) { r.AmbTemp = 600; }, 1, 0, &DisplayTexts::AmbientTemp,
                " 999.0" + Deg + "F"},
        BoxCase{"SensorAtLowerBound", [](HeadReadings& r) { r.CaseTemp = -999; }, 0, 0, &DisplayTexts::SensorTemp,
                "-999.0" + Deg + "C"},
        BoxCase{"SkyFarBelow", [](HeadReadings& r) { r.RelSkyTemp = -5000; }, 1, 0, &DisplayTexts::SkyText, "-999.0"},
        BoxCase{"WetSky", [](HeadReadings& r) { r.RelSkyTemp = -998; }, 1, 0, &DisplayTexts::SkyTemp, "Wet     "},
        BoxCase{"WetSkyText", [](HeadReadings& r) { r.RelSkyTemp = -998; }, 0, 0, &DisplayTexts::SkyText, " -998."},
        BoxCase{"AlmostWetSky", [](HeadReadings& r) { r.RelSkyTemp = -997.9; }, 0, 0, &DisplayTexts::SkyTemp,
                "-997.9" + Deg + "C"},
        BoxCase{"WindKph", [](HeadReadings& r) { r.WindSpeed = 36; }, 0, 0, &DisplayTexts::Wind, "  36.0 kph"},
        BoxCase{"WindMph", [](HeadReadings& r) { r.WindSpeed = 36; }, 0, 1, &DisplayTexts::Wind, "  22.4 mph"},
        BoxCase{"WindMs", [](HeadReadings& r) { r.WindSpeed = 36; }, 0, 2, &DisplayTexts::Wind, "  10.0 m/s"},
        BoxCase{"WindTopMph", [](HeadReadings& r) { r.WindSpeed = 999.9; }, 0, 1, &DisplayTexts::WindText, " 999.0"},
        BoxCase{"WindTopMs", [](HeadReadings& r) { r.WindSpeed = 999.9; }, 0, 2, &DisplayTexts::Wind, " 999.0 m/s"},
        BoxCase{"WindBottom", [](HeadReadings& r) { r.WindSpeed = -999.9; }, 0, 0, &DisplayTexts::WindText, "-999.0"},
        BoxCase{"WindStartUp", [](HeadReadings& r) { r.WindSpeed = -1; }, 0, 0, &DisplayTexts::Wind, "Start Up  "},
        BoxCase{"WindWet", [](HeadReadings& r) { r.WindSpeed = -2; }, 0, 2, &DisplayTexts::Wind, "Wet       "},
        BoxCase{"WindUnplugged3", [](HeadReadings& r) { r.WindSpeed = -3; }, 0, 0, &DisplayTexts::Wind, "Unplug'd  "},
        BoxCase{"WindHeater", [](HeadReadings& r) { r.WindSpeed = -4; }, 0, 0, &DisplayTexts::Wind, "HeaterFail"},
        BoxCase{"WindShorted", [](HeadReadings& r) { r.WindSpeed = -5; }, 0, 0, &DisplayTexts::Wind, "Shorted   "},
        BoxCase{"WindUnplugged6", [](HeadReadings& r) { r.WindSpeed = -6; }, 0, 1, &DisplayTexts::Wind, "Unplug'd  "},
        BoxCase{"WindStatusText", [](HeadReadings& r) { r.WindSpeed = -6; }, 0, 1, &DisplayTexts::WindText, "   -6."},
        BoxCase{"WindBetweenCodes", [](HeadReadings& r) { r.WindSpeed = -2.5; }, 0, 0, &DisplayTexts::Wind, "  -2.5 kph"},
        BoxCase{"WindBetweenCodesMs", [](HeadReadings& r) { r.WindSpeed = -2.5; }, 0, 2, &DisplayTexts::Wind,
                "  -0.7 m/s"},
        BoxCase{"Humidity9995", [](HeadReadings& r) { r.Humidity = 99.95; }, 0, 0, &DisplayTexts::Humidity, "100%"},
        BoxCase{"Humidity454", [](HeadReadings& r) { r.Humidity = 45.4; }, 0, 0, &DisplayTexts::Humidity, " 45%"},
        BoxCase{"HumidityNegative", [](HeadReadings& r) { r.Humidity = -3; }, 0, 0, &DisplayTexts::Humidity, "  0%"},
        BoxCase{"DaylightUnknown", [](HeadReadings& r) { r.DaylightADU = 700; }, 0, 0, &DisplayTexts::Daylight, "    "},
        BoxCase{"Daylight", [](HeadReadings& r) { r.DaylightADU = 700; r.DayCondCode = 2; }, 0, 0,
                &DisplayTexts::Daylight, " 700"},
        BoxCase{"Heater1500", [](HeadReadings& r) { r.HeaterPct = 1500; }, 0, 0, &DisplayTexts::Heater, "999%"},
        BoxCase{"HeaterZero", [](HeadReadings&) {}, 0, 0, &DisplayTexts::Heater, "  0%"},
        BoxCase{"WindDifF", [](HeadReadings& r) { r.WindTempDif = 10; }, 1, 0, &DisplayTexts::WindDif, " 18.0" + Deg + "F"},
        BoxCase{"WindDifTop", [](HeadReadings& r) { r.WindTempDif = 150; }, 0, 0, &DisplayTexts::WindDif,
                " 99.9" + Deg + "C"},
        BoxCase{"WindDifBottomF", [](HeadReadings& r) { r.WindTempDif = -60; }, 1, 0, &DisplayTexts::WindDif,
                "-99.9" + Deg + "F"},
        BoxCase{"DavisMph", [](HeadReadings& r) { r.DavisWindKmh = 16.093; }, 0, 1, &DisplayTexts::DavisWind,
                "  10.0 mph"},
        BoxCase{"Vane", [](HeadReadings& r) { r.DavisVane = 270; }, 0, 0, &DisplayTexts::DavisVane, "270" + Deg},
        BoxCase{"VaneTooBig", [](HeadReadings& r) { r.DavisVane = 5000; }, 0, 0, &DisplayTexts::DavisVane, "999" + Deg},
        BoxCase{"VaneZero", [](HeadReadings&) {}, 0, 0, &DisplayTexts::DavisVane, "  0" + Deg}),
    [](const auto& info) { return std::string(info.param.name); });

// Box widths hold for all three wind units: eight for temperatures, ten for winds, four for the
// short boxes, seven for the wind difference and six for the bare numbers.
TEST(DisplayTexts, EveryBoxHasItsFixedLength)
{
    HeadReadings r;
    r.RelSkyTemp = -25.3;
    r.AmbTemp = 12.3;
    r.WindSpeed = 5.2;
    r.DayCondCode = 1;
    for (int16_t windunit : {0, 1, 2}) {
        const DisplayTexts t = MakeDisplayTexts(r, 0, windunit);
        for (const QString* box : {&t.SkyTemp, &t.AmbientTemp, &t.SensorTemp, &t.DewPointTemp})
            EXPECT_EQ(box->size(), 8) << box->toStdString();
        EXPECT_EQ(t.Wind.size(), 10);
        EXPECT_EQ(t.DavisWind.size(), 10);
        EXPECT_EQ(t.Humidity.size(), 4);
        EXPECT_EQ(t.Heater.size(), 4);
        EXPECT_EQ(t.WindDif.size(), 7);
        EXPECT_EQ(t.DavisVane.size(), 4);
        EXPECT_EQ(t.Daylight.size(), 4);
        EXPECT_EQ(t.SkyText.size(), 6);
        EXPECT_EQ(t.WindText.size(), 6);
    }
}

TEST(DisplayTexts, TheLimitKeepsHumidityBetween0And100)
{
    // 99.95 is already limited to 100 while 99.9 passes unchanged, and anything below 0 or above
    // 100 goes to the bound.
    EXPECT_EQ(LimitHumidity(99.95), 100);
    EXPECT_EQ(LimitHumidity(99.9), 99.9);
    EXPECT_EQ(LimitHumidity(-0.1), 0);
    EXPECT_EQ(LimitHumidity(1500), 100);
}

TEST(DisplayTexts, HeadInfoShowsSerialAndBothCalibrationStatuses)
{
    HeadIdentity id;
    id.WetCalStatus = "-";
    id.ThermopileCalStatus = "-";
    // With no serial the text is empty, whatever the two statuses are.
    EXPECT_EQ(SensorHeadInfoText(id), "");
    id.SerialText = "1234";
    EXPECT_EQ(SensorHeadInfoText(id), "1234 - -");
    id.WetCalStatus = "3";
    id.ThermopileCalStatus = "";
    // An empty status still keeps its separating space, so the text ends in a space.
    EXPECT_EQ(SensorHeadInfoText(id), "1234 3 ");
}

} // namespace
