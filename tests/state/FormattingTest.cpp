/*
 * Checks the monitor's fixed-width formatting helpers: FormatDblRight and FormatIntRight format a
 * number by a pattern and right-align it in a given width, turning it into blanks when it does not
 * fit. ChopRight, Hex4 and SetUnitLabels are checked too; SetUnitLabels writes unit labels into
 * the shared State from its unit settings. The decimal separator follows the default QLocale, so
 * LocaleGuard sets that for the length of one test and puts back the C locale afterwards.
 */
#include "Formatting.h"
#include "MonitorState.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Restores the C locale, not whatever default was set before.
struct LocaleGuard {
    explicit LocaleGuard(QLocale::Language language) { QLocale::setDefault(QLocale(language)); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

struct DblCase {
    double value;
    const char* fmt;
    int width;
    const char* expected;
};

class FormatDblRightTable : public ::testing::TestWithParam<DblCase> {};

TEST_P(FormatDblRightTable, FormatsAndPads)
{
    LocaleGuard english(QLocale::English);
    const DblCase& c = GetParam();
    EXPECT_EQ(FormatDblRight(c.value, QString::fromLatin1(c.fmt), c.width), QString::fromLatin1(c.expected))
        << c.value << " with " << c.fmt;
}

// Cases cover the negative pattern section, halves rounding away from zero (0.9/3.6 = 0.25 gives
// 0.3), a small negative such as -0.04 shown as unsigned 0.0, and leading zeros from "0" digits
// (5.55 gives "05.6"). A result longer than the width becomes blanks: -1000.0 needs seven
// characters in six, while 999.95 rounds to "1000.0", which just fits.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatDblRightTable,
    ::testing::Values(
        // km/h shown in m/s: halves of the decimal value round away from zero
        DblCase{0.9 / 3.6, "##0.0;-##0.0", 6, "   0.3"}, DblCase{4.5 / 3.6, "##0.0;-##0.0", 6, "   1.3"},
        DblCase{8.1 / 3.6, "##0.0;-##0.0", 6, "   2.3"}, DblCase{-4.5 / 3.6, "##0.0;-##0.0", 6, "  -1.3"},
        DblCase{-12.345, "##0.0;-##0.0", 6, " -12.3"}, DblCase{-0.04, "##0.0;-##0.0", 6, "   0.0"},
        DblCase{0.0, "##0.0;-##0.0", 6, "   0.0"}, DblCase{999.95, "##0.0;-##0.0", 6, "1000.0"},
        DblCase{-999.0, "##0.0;-##0.0", 6, "-999.0"}, DblCase{-1000.0, "##0.0;-##0.0", 6, "      "},
        DblCase{9.96, "#0.0;-#0.0", 5, " 10.0"}, DblCase{-99.9, "#0.0;-#0.0", 5, "-99.9"},
        DblCase{-100.0, "#0.0;-#0.0", 5, "     "}, DblCase{-12.3456, "##0.000;-#0.000", 7, "-12.346"},
        DblCase{1.0005, "##0.000;-#0.000", 7, "  1.001"}, DblCase{-1.005, "0.00;-0.00", 6, " -1.01"},
        DblCase{0.125, "##0.00;-#0.00", 6, "  0.13"}, DblCase{5.55, "00.0", 4, "05.6"},
        DblCase{45.0, "00.0", 4, "45.0"}, DblCase{100.0, "00.0", 4, "    "}, DblCase{2.5, "00000", 5, "00003"},
        DblCase{99999.4, "00000", 5, "99999"}, DblCase{100000.0, "00000", 5, "     "},
        DblCase{45296.524305, "000000.00000", 12, "045296.52431"}, DblCase{42.5, "##0", 3, " 43"},
        DblCase{-7.0, "##0", 4, "  -7"}, DblCase{-5.0, "###0;-##0", 4, "  -5"},
        DblCase{1234.0, "###0;-##0", 4, "1234"}, DblCase{12345.0, "###0;-##0", 4, "    "}));

TEST(FormatIntRight, PadsAndOverflowsToBlanks)
{
    // 1234 needs four characters in a width of three, so the result is three blanks.
    EXPECT_EQ(FormatIntRight(5, "#0", 3), "  5");
    EXPECT_EQ(FormatIntRight(1234, "#0", 3), "   ");
    EXPECT_EQ(FormatIntRight(123, "#0", 3), "123");
    EXPECT_EQ(FormatIntRight(0, "###0", 4), "   0");
}

TEST(FormatDblRight, UsesTheLocaleDecimalSeparator)
{
    LocaleGuard german(QLocale::German);
    // German uses a comma as the decimal separator.
    EXPECT_EQ(FormatDblRight(12.5, "##0.0;-##0.0", 6), "  12,5");
    EXPECT_EQ(FormatDblRight(-3.25, "0.00;-0.00", 6), " -3,25");
    EXPECT_EQ(FormatDblRight(1234.0, "###0", 4), "1234");
}

TEST(FormatDblRight, NonNumbersBecomeBlanks)
{
    // NaN and infinity give blanks of the full width.
    EXPECT_EQ(FormatDblRight(std::numeric_limits<double>::quiet_NaN(), "##0.0", 6), "      ");
    EXPECT_EQ(FormatDblRight(std::numeric_limits<double>::infinity(), "##0.0", 6), "      ");
}

TEST(ChopRight, DropsTheLastCharactersButNeverAWholeShortText)
{
    // A count of zero or one reaching the text's length leaves the text unchanged; otherwise the
    // last `count` characters go.
    EXPECT_EQ(ChopRight("abc", 3), "abc");
    EXPECT_EQ(ChopRight("abc", 0), "abc");
    EXPECT_EQ(ChopRight("abc", 5), "abc");
    EXPECT_EQ(ChopRight(QString::fromLatin1("12.3\xB0" "C"), 2), "12.3");
}

TEST(Hex4, UpperCaseAtLeastFourDigits)
{
    // Values above FFFF get more digits, and -1 comes out as eight digits.
    EXPECT_EQ(Hex4(0), "0000");
    EXPECT_EQ(Hex4(15), "000F");
    EXPECT_EQ(Hex4(4095), "0FFF");
    EXPECT_EQ(Hex4(74565), "12345");
    EXPECT_EQ(Hex4(-1), "FFFFFFFF");
}

TEST(SetUnitLabels, FollowsTheChosenUnits)
{
    // tempunit 0 gives the C label and the other values tried give F; windunit 1 and 2 give their
    // own labels, while 0, 7 and -1 all give "K ". State is shared and stays changed after the
    // test.
    const struct {
        int16_t tempunit, windunit;
        const char *temp, *wind;
    } cases[] = {{0, 0, " C ", "K "}, {1, 1, " F ", "M "}, {5, 2, " F ", "m "}, {0, 7, " C ", "K "}, {0, -1, " C ", "K "}};
    for (const auto& c : cases) {
        State.Settings.tempunit = c.tempunit;
        State.Settings.windunit = c.windunit;
        SetUnitLabels();
        EXPECT_EQ(State.Settings.TempUnitLabel, c.temp);
        EXPECT_EQ(State.Settings.WindUnitLabel, c.wind);
    }
}

} // namespace
