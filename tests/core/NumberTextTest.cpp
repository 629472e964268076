/*
 * Checks the locale-aware text-to-number readers. ReadDouble, ReadInt16 and ReadInt32 return
 * whether the text was a finite number that fits, and they leave the output untouched otherwise.
 * An optional third argument tells EINVAL (not a number) apart from ERANGE (too large). Each test
 * sets the default QLocale itself, because the readers follow it.
 */
#include "NumberText.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct NumberCase {
    QLocale::Language language;
    const char* text;
    bool isNumber;
    // Expected only when isNumber is true; otherwise the output must keep its sentinel.
    double value;
};

// Surrounding blanks are accepted but blanks alone are not. Group separators, trailing text, nan,
// inf and overflowing exponents are all rejected.
TEST(ReadDouble, ReadsTheLocalesNumbersAndNothingElse)
{
    const NumberCase cases[] = {
        {QLocale::C, "12.5", true, 12.5},        {QLocale::C, "-0.25", true, -0.25},
        {QLocale::C, "1e3", true, 1000},         {QLocale::C, "", false, 0},
        {QLocale::C, "abc", false, 0},           {QLocale::C, "1,5", false, 0},  // no thousands separators
        {QLocale::C, "12.5x", false, 0},         {QLocale::C, "nan", false, 0},
        {QLocale::C, "inf", false, 0},           {QLocale::C, "-inf", false, 0},
        {QLocale::C, "1e999", false, 0},         {QLocale::German, "12,5", true, 12.5},
        {QLocale::German, "1.000", false, 0},    {QLocale::German, "NaN", false, 0},
        {QLocale::C, "  -5.0", true, -5},        {QLocale::C, "25   ", true, 25},  // as the boxes pad them
        {QLocale::German, " -12,5", true, -12.5}, {QLocale::C, "    ", false, 0},
    };
    for (const NumberCase& c : cases) {
        QLocale::setDefault(QLocale(c.language));
        // A sentinel showing whether a failed read wrote anything.
        double v = -7;
        EXPECT_EQ(ReadDouble(QString::fromLatin1(c.text), &v), c.isNumber) << c.text;
        EXPECT_EQ(v, c.isNumber ? c.value : -7) << c.text;
    }
    QLocale::setDefault(QLocale::c());
}

TEST(ReadWhole, RoundsHalvesToEvenAndMustFit)
{
    QLocale::setDefault(QLocale::c());
    const struct {
        const char* text;
        bool fits16;
        int16_t v16;
        bool fits32;
        int32_t v32;
    } cases[] = {
        {"2.5", true, 2, true, 2},          {"3.5", true, 4, true, 4},       {"-2.5", true, -2, true, -2},
        {"2.4999", true, 2, true, 2},       {"7", true, 7, true, 7},          {"32767.4", true, 32767, true, 32767},
        {"32767.5", false, 0, true, 32768}, {"-32768.5", true, -32768, true, -32768},
        {"-32769", false, 0, true, -32769}, {"2147483648", false, 0, false, 0}, {"x", false, 0, false, 0},
        {"inf", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        // The 99 sentinels must survive every read that fails.
        int16_t v16 = 99;
        int32_t v32 = 99;
        EXPECT_EQ(ReadInt16(c.text, &v16), c.fits16) << c.text;
        EXPECT_EQ(v16, c.fits16 ? c.v16 : 99) << c.text;
        EXPECT_EQ(ReadInt32(c.text, &v32), c.fits32) << c.text;
        EXPECT_EQ(v32, c.fits32 ? c.v32 : 99) << c.text;
    }
}

// Text that is not a number, empty text and inf give EINVAL, and values too large give ERANGE.
// 1e308 is a valid double, yet it gives ERANGE for 16 bits.
TEST(NumberText, TellsNotANumberFromTooLarge)
{
    QLocale::setDefault(QLocale::c());
    const struct {
        const char* text;
        int doubleError;  // 0: converts
        int int16Error;
    } cases[] = {
        {"abc", EINVAL, EINVAL}, {"", EINVAL, EINVAL},      {"inf", EINVAL, EINVAL},
        {"1e999", ERANGE, ERANGE}, {"-1e999", ERANGE, ERANGE}, {"32768", 0, ERANGE},
        {"-32768", 0, 0},        {"1e308", 0, ERANGE},
    };
    for (const auto& c : cases) {
        double d = 0;
        int16_t i = 0;
        // Preset to -1; the code is checked only when the read fails.
        int error = -1;
        EXPECT_EQ(ReadDouble(c.text, &d, &error), c.doubleError == 0) << c.text;
        if (c.doubleError != 0) {
            EXPECT_EQ(error, c.doubleError) << c.text;
        }
        error = -1;
        EXPECT_EQ(ReadInt16(c.text, &i, &error), c.int16Error == 0) << c.text;
        if (c.int16Error != 0) {
            EXPECT_EQ(error, c.int16Error) << c.text;
        }
    }
}

} // namespace
