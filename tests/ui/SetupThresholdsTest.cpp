// The setup dialog's boxes without the window: a threshold shown in each
// unit, and a box's text read back into storage units or refused.

#include "SetupThresholds.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// Both suffixes start with a space because the refusal puts them straight after the box's label
// and its text, as in "Clear/Cloudy Thresh. abc error: Invalid argument"; the table's refusals are
// built from these so the wording is kept in one place.
const char* const NotANumber = " error: Invalid argument";
const char* const TooLarge = " error: Numerical result out of range";

// One box text read in one unit pair; `row` indexes ThresholdRows, `tunits` 1 means deg F and
// `wunits` 1 mph, 2 m/s, and `stored` is the value expected in storage units (deg C, km/h).
struct ReadCase {
    std::size_t row;
    int16_t tunits;
    int16_t wunits;
    const char* text;
    std::optional<double> stored;  // nothing: refused with `refusal`
    QString refusal;
};

// Worked conversions in the table: deg F is read as a difference, so "-18" gives -18 * 5 / 9 = -10
// and "-180.0" gives -100, the bound; m/s is multiplied by 3.6, so 27.7 gives 99.72 and passes
// while 27.8 gives 100.08 and is refused; daylight "2.5" rounds to 2 but rain "3.5" to 4, halves
// going to the even neighbour.
TEST(SetupThresholds, EachBoxIsReadInItsUnitCheckedAndRefusedWithItsMessage)
{
    // The C locale makes "." the decimal separator; other locales are tested separately below.
    QLocale::setDefault(QLocale::c());
    const ReadCase cases[] = {
        // Clear/cloudy and cloudy/very cloudy: deg C, or deg F as a difference.
        {0, 0, 0, "-100", -100, {}},
        {0, 0, 0, "0", 0, {}},
        {0, 0, 0, "-100.1", {}, "Illegal Clear/Cloudy Thresh. value -100.1"},
        {0, 0, 0, "0.1", {}, "Illegal Clear/Cloudy Thresh. value 0.1"},
        {0, 0, 0, "abc", {}, QString("Clear/Cloudy Thresh. abc") + NotANumber},
        {0, 0, 0, "     ", {}, QString("Clear/Cloudy Thresh.      ") + NotANumber},  // a value too wide for its box
        {0, 0, 0, "-1e999", {}, QString("Clear/Cloudy Thresh. -1e999") + TooLarge},
        {0, 1, 0, "-18", -10, {}},
        {0, 1, 0, "-180.0", -100, {}},
        {0, 1, 0, "-180.1", {}, "Illegal Clear/Cloudy Thresh. value -180.1"},
        {1, 1, 0, " -36.0", -20, {}},  // a box as the dialog fills it
        {1, 1, 0, "-1e308", {}, QString("Cloudy/V.C. Thresh. -1e308") + TooLarge},  // x 5 overflows before / 9
        {1, 0, 0, "-1e308", {}, "Illegal Cloudy/V.C. Thresh. value -1e308"},
        // Calm/windy and windy/very windy: km/h, mph or m/s.
        {2, 0, 0, "100", 100, {}},
        {2, 0, 0, "100.1", {}, "Illegal Wind Thresh. value 100.1"},
        {2, 0, 0, "-0.1", {}, "Illegal Wind Thresh. value -0.1"},
        {2, 0, 1, "  6.2", 6.2 * 1.6093, {}},
        {2, 0, 1, "62.2", {}, "Illegal Wind Thresh. value 62.2"},
        {3, 0, 2, " 27.7", 27.7 * 3.6, {}},
        {3, 0, 2, "27.8", {}, "Illegal V.Wind Thresh. value 27.8"},
        {3, 0, 2, "1e308", {}, QString("V.Wind Thresh. 1e308") + TooLarge},
        {3, 0, 2, "x", {}, QString("V.Wind Thresh. x") + NotANumber},
        // Daylight: whole numbers from 1, halves to even.
        {4, 1, 2, "1", 1, {}},
        {4, 0, 0, "32767", 32767, {}},
        {4, 0, 0, "0", {}, "Illegal Daylight Thresh. value 0"},
        {4, 0, 0, "   0", {}, "Illegal Daylight Thresh. value    0"},
        {4, 0, 0, "32768", {}, QString("Daylight Thresh. 32768") + TooLarge},
        {5, 0, 0, "2.5", 2, {}},
        {5, 0, 0, "  abc", {}, QString("V.Daylight Thresh.   abc") + NotANumber},
        // Rain 0 to 100, wet 0 to 1000.
        {6, 0, 0, "100", 100, {}},
        {6, 0, 0, "0", 0, {}},
        {6, 0, 0, "101", {}, "Illegal Rain Thresh. value 101"},
        {6, 0, 0, "3.5", 4, {}},
        {7, 0, 0, "1000", 1000, {}},
        {7, 0, 0, "1001", {}, "Illegal Wet Thresh. value 1001"},
        {7, 0, 0, "-1", {}, "Illegal Wet Thresh. value -1"},
        {7, 0, 0, "", {}, QString("Wet Thresh. ") + NotANumber},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " row " + std::to_string(c.row));
        HeadThresholds into;
        // Kept to prove that a refused read leaves the row's stored value as it was.
        const HeadThresholds before = into;
        QString refusal;
        const bool read = ReadThreshold(ThresholdRows[c.row], c.text, c.tunits, c.wunits, &into, &refusal);
        // ASSERT ends the whole test on the first mismatch, since a wrong read result makes the
        // later checks of this case meaningless; the refusal text is printed to show why it
        // refused.
        ASSERT_EQ(read, c.stored.has_value()) << refusal.toStdString();
        if (read) {
            EXPECT_NEAR(ThresholdValue(into, ThresholdRows[c.row]), *c.stored, 1e-9);
        } else {
            EXPECT_EQ(refusal, c.refusal);
            // The refused read must not have written a partial or clamped value into `into`.
            EXPECT_EQ(ThresholdValue(into, ThresholdRows[c.row]), ThresholdValue(before, ThresholdRows[c.row]));
        }
    }
}

// Under a comma locale the comma is the only separator read, so a dot makes the text not a number,
// and shown values use the comma too.
TEST(SetupThresholds, ADecimalCommaLocaleIsReadAndShown)
{
    QLocale::setDefault(QLocale(QLocale::German));
    HeadThresholds into;
    QString refusal;
    EXPECT_TRUE(ReadThreshold(ThresholdRows[0], " -12,5", 0, 0, &into, &refusal));
    EXPECT_EQ(into.CloudyThresh, -12.5);
    EXPECT_FALSE(ReadThreshold(ThresholdRows[0], "-12.5", 0, 0, &into, &refusal));
    EXPECT_EQ(refusal, QString("Clear/Cloudy Thresh. -12.5") + NotANumber);
    // Row 2 holds 10 km/h, shown in mph as 10 / 1.6093 = 6.21, rounded to one decimal and padded
    // to the wind box width of 5.
    EXPECT_EQ(ThresholdText(ThresholdRows[2], 10, 0, 1), "  6,2");
    QLocale::setDefault(QLocale::c());
}

// The widest valid value of each row fits its box in every unit; read back
// from its one-decimal display it is what the table says.
TEST(SetupThresholds, TheWidestValueOfEachRowShowsInEveryUnit)
{
    // Box widths follow from the table: 6 for temperatures, 5 for wind and daylight, 4 for rain
    // and wet. Worked: -55.6 C in deg F is -100.08, shown as "-100.1", which reads back as -100.1
    // * 5 / 9 = -55.6111; 10 km/h shows as 6.2 mph and reads back as 6.2 * 1.6093 = 9.97766.
    QLocale::setDefault(QLocale::c());
    const struct {
        std::size_t row;
        double value;
        int16_t tunits;
        int16_t wunits;
        const char* text;
        std::optional<double> readBack;
    } cases[] = {
        {0, -100, 0, 0, "-100.0", -100},
        {1, -100, 1, 0, "-180.0", -100},
        {0, -55.6, 1, 0, "-100.1", -55.61111111111111},
        {0, -10, 1, 0, " -18.0", -10},
        {2, 100, 0, 0, "100.0", 100},
        {3, 100, 0, 1, " 62.1", 62.1 * 1.6093},
        // 27.8 m/s is 100.08 km/h: the rounded display itself is out of range.
        {3, 100, 0, 2, " 27.8", {}},
        {2, 10, 0, 1, "  6.2", 9.97766},
        {4, 32767, 0, 0, "32767", 32767},
        {5, 25, 0, 0, "   25", 25},
        {6, 100, 0, 0, " 100", 100},
        {7, 1000, 0, 0, "1000", 1000},
        {0, 0, 0, 0, "   0.0", 0},
        {6, 0, 0, 0, "   0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = ThresholdText(ThresholdRows[c.row], c.value, c.tunits, c.wunits);
        EXPECT_EQ(text, c.text);
        HeadThresholds into;
        QString refusal;
        // The displayed text, not `c.value`, is read back, so the rounding of the display is part
        // of what is checked.
        EXPECT_EQ(ReadThreshold(ThresholdRows[c.row], text, c.tunits, c.wunits, &into, &refusal), c.readBack.has_value());
        if (c.readBack) {
            EXPECT_NEAR(ThresholdValue(into, ThresholdRows[c.row]), *c.readBack, 1e-9);
        }
    }
}

// Unlike the thresholds, a port refusal puts a number between "error:" and the reason; " 3.6" is
// rounded to 4.
TEST(SetupThresholds, ThePortIsAWholeNumberFrom1To99)
{
    QLocale::setDefault(QLocale::c());
    const struct {
        const char* text;
        int16_t port;  // 0: refused
        const char* refusal;
    } cases[] = {
        {"1", 1, ""},   {"99", 99, ""},   {" 3.6", 4, ""},
        {"0", 0, "Illegal COM Port value 0"},
        {"100", 0, "Illegal COM Port value 100"},
        {"x", 0, "COM Port x error: 22 Invalid argument"},
        {"40000", 0, "COM Port 40000 error: 34 Numerical result out of range"},
    };
    for (const auto& c : cases) {
        // -1 is never a valid port, so it shows whether a refused read left the output untouched.
        int16_t port = -1;
        QString refusal;
        EXPECT_EQ(ReadComPort(c.text, &port, &refusal), c.port != 0) << c.text;
        EXPECT_EQ(port, c.port != 0 ? c.port : -1) << c.text;
        EXPECT_EQ(refusal, c.refusal) << c.text;
    }
}

} // namespace
